/*
 * Checks that clipboard text set in one format can be read back in related formats, all converted
 * through the ANSI code page that PavoSetAnsiCodePage sets, and that the clipboard keeps Windows
 * open and close rules. Text goes in through movable global blocks built by Block and comes out
 * through Read, which copies it before unlocking. Each set is also written to the file named by
 * PAVO_TRACE, which the test reads at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "TempDir.h"
#include "platform/win32/Win32.h"

namespace {

// Copies the text and its terminator into a new movable block; n counts the terminator, so a
// six-character string takes 7 units.
template <typename Char> HGLOBAL Block(const Char* text)
{
    size_t n = std::char_traits<Char>::length(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n * sizeof(Char));
    std::memcpy(GlobalLock(block), text, n * sizeof(Char));
    GlobalUnlock(block);
    return block;
}

// Returns an empty string when the format is neither set nor derivable, and copies the text out
// before unlocking the block.
template <typename Char> std::basic_string<Char> Read(UINT format)
{
    HANDLE block = GetClipboardData(format);
    if (!block)
        return {};
    std::basic_string<Char> text(static_cast<const Char*>(GlobalLock(block)));
    GlobalUnlock(block);
    return text;
}

} // namespace

TEST(Clipboard, TextFormatsRoundTripAndDeriveEachOther)
{
    TempDir dir;
    ::setenv("PAVO_TRACE", (dir / "trace.txt").c_str(), 1);
    // Every narrow form derived below is converted through code page 1251, so the expected bytes
    // hold only under this setting.
    PavoSetAnsiCodePage(1251);
    // Clipboard calls before OpenClipboard must fail with ERROR_CLIPBOARD_NOT_OPEN.
    EXPECT_FALSE(EmptyClipboard()); // not open
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // "Привет" in Windows-1251, as the program puts it: CF_TEXT and CF_UNICODETEXT.
    const char ansi[] = "\xCF\xF0\xE8\xE2\xE5\xF2";
    HGLOBAL text = Block(ansi);
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    // The block already belongs to CF_TEXT, so handing it to a second format is refused with
    // nullptr.
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, text), nullptr); // one block, one format
    HGLOBAL wide = Block(L"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, wide), wide);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());

    // Only CF_TEXT and CF_UNICODETEXT were set, yet CF_OEMTEXT and CF_LOCALE are also reported, as
    // formats derived from them.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_OEMTEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_LOCALE));
    EXPECT_FALSE(IsClipboardFormatAvailable(2)); // CF_BITMAP
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Read<char>(CF_TEXT), ansi);
    EXPECT_EQ(Read<wchar_t>(CF_UNICODETEXT), L"\u041f\u0440\u0438\u0432\u0435\u0442");
    EXPECT_EQ(Read<char>(CF_OEMTEXT), "\x8F\xE0\xA8\xA2\xA5\xE2"); // code page 866
    HANDLE locale = GetClipboardData(CF_LOCALE);
    ASSERT_NE(locale, nullptr);
    EXPECT_EQ(*static_cast<DWORD*>(GlobalLock(locale)), 0x0419u);
    GlobalUnlock(locale);
    CloseClipboard();

    // Only Unicode text set: the narrow forms come from it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, Block(L"caf\u00e9 \u043c\u0438\u0440"));
    // CF_TEXT is derived from the wide text through code page 1251, and a character with no
    // mapping there becomes '?'.
    EXPECT_EQ(Read<char>(CF_TEXT), "caf? \xEC\xE8\xF0"); // é is not in Windows-1251
    CloseClipboard();

    // The trace shows the text of each set as UTF-8, so one check covers both the narrow and the
    // wide sets.
    std::string trace = dir.Read("trace.txt");
    EXPECT_NE(trace.find("clipboard set CF_TEXT \"Привет\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("clipboard set CF_UNICODETEXT \"café мир\""), std::string::npos) << trace;
    ::unsetenv("PAVO_TRACE");
}

TEST(Clipboard, AnotherThreadCannotOpenItWhileOpen)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    BOOL other = TRUE;
    // The clipboard belongs to the thread that opened it: a second thread fails while it is open
    // and succeeds once it has been closed.
    std::thread([&] { other = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(other);
    CloseClipboard();
    std::thread([&] {
        other = OpenClipboard(nullptr);
        CloseClipboard();
    }).join();
    EXPECT_TRUE(other);
}
