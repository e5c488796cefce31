/*
 * Checks that text put on the clipboard by the application appears both as narrow CF_TEXT and as
 * converted CF_UNICODETEXT, read back through local helpers that open the real clipboard. It also
 * checks that a playing demo neither writes nor reads it.
 */
#include "AppTestSupport.h"

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Pavo;

namespace {

// Answers a marker text when the clipboard will not open, so that a failed open fails the
// comparison instead of passing as an empty text.
std::string ReadNarrow(UINT format)
{
    std::string text;
    if (!OpenClipboard(nullptr))
        return "<not opened>";
    HANDLE block = GetClipboardData(format);
    if (block) {
        const char* bytes = static_cast<const char*>(GlobalLock(block));
        // Bounding strnlen by the block size keeps the read inside the block even without a
        // terminating zero.
        text.assign(bytes, strnlen(bytes, GlobalSize(block)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

std::wstring ReadWide()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"<not opened>";
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (block) {
        const WCHAR* units = static_cast<const WCHAR*>(GlobalLock(block));
        // GlobalSize counts bytes, so it is divided by the unit size before it bounds wcsnlen: a
        // 14-byte block gives 7 units.
        size_t count = GlobalSize(block) / sizeof(WCHAR);
        text.assign(units, wcsnlen(units, count));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST(AppClipboard, TextGoesOnInBothFormats)
{
    AppScratch scratch;
    PavoAppBase app;
    // "Привет, Tessaly" in the ANSI code page (Windows-1251).
    const std::string ansi = "\xCF\xF0\xE8\xE2\xE5\xF2, Tessaly";
    app.PutClipboardText(ansi);
    EXPECT_EQ(ReadNarrow(CF_TEXT), ansi);
    EXPECT_EQ(ReadWide(), L"\u041F\u0440\u0438\u0432\u0435\u0442, Tessaly");
    EXPECT_EQ(app.GetClipboardText(), ansi);
    EXPECT_GE(CountOf(scratch.Trace(), "clipboard"), 1) << scratch.Trace();

    // Replacing the text replaces both formats; an empty text is an empty clipboard text.
    app.PutClipboardText("second");
    EXPECT_EQ(ReadWide(), L"second");
    app.PutClipboardText("");
    EXPECT_EQ(ReadNarrow(CF_TEXT), "");
    EXPECT_EQ(ReadWide(), L"");
}

TEST(AppClipboard, APlayedDemoLeavesTheClipboardAlone)
{
    AppScratch scratch;
    PavoAppBase app;
    app.PutClipboardText("before");
    // Setting the flag directly stands for demo playback. While it is set, the put must be dropped
    // and the get must answer empty.
    app.mPlaying = true;
    app.PutClipboardText("from the demo");
    EXPECT_EQ(app.GetClipboardText(), "");
    app.mPlaying = false;
    // Finding "before" afterwards shows the put made during playback never reached the clipboard.
    EXPECT_EQ(app.GetClipboardText(), "before");
}
