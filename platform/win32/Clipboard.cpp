/*
 * Holds an in-process clipboard of text and locale blocks, keyed by format. One thread at a time
 * opens, fills and reads it through the Win32 clipboard calls. A text format the caller did not
 * set is converted on request from the best one that was set and marked as derived, so the next
 * set drops it. On SDL's video thread with real windows, opening, or checking availability while
 * closed, picks up text copied elsewhere, and closing after a change hands the text to SDL;
 * lastShared stops those two steps from echoing each other. The state is a never-freed singleton
 * whose blocks are freed at process exit.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <SDL2/SDL.h>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinClipboard.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinMemory.h"
#include "platform/win32/WinText.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

struct ClipboardState
{
    std::mutex mutex;
    bool open = false;
    // The opening thread. Every call that needs the clipboard open checks it, so any other thread
    // gets ERROR_CLIPBOARD_NOT_OPEN.
    pid_t openThread = 0;
    // openOwner is the window given to OpenClipboard. It becomes owner only when EmptyClipboard
    // runs, and text picked up from SDL sets owner to null.
    HWND openOwner = nullptr;
    HWND owner = nullptr;
    // Each block here belongs to the clipboard and is freed when it is replaced, when the
    // clipboard is emptied, or at exit.
    std::map<UINT, HGLOBAL> data;
    std::set<UINT> derived;  // formats made here from another one (not traced, made again as needed)
    bool changed = false;    // set since the clipboard was opened: SDL gets the text at close
    std::string lastShared;  // the text last given to or taken from SDL
};

ClipboardState& Clip()
{
    static ClipboardState& state = *new ClipboardState;
    return state;
}

bool IsText(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

const char* FormatName(UINT format)
{
    switch (format) {
    case CF_TEXT:
        return "CF_TEXT";
    case CF_OEMTEXT:
        return "CF_OEMTEXT";
    case CF_UNICODETEXT:
        return "CF_UNICODETEXT";
    case CF_LOCALE:
        return "CF_LOCALE";
    default:
        return "format";
    }
}

// The OEM code page that goes with the ANSI one (the console's).
UINT OemCodePage()
{
    switch (GetACP()) {
    case 1250:
        return 852;
    case 1251:
        return 866;
    case 1253:
        return 737;
    case 1254:
        return 857;
    case 1257:
        return 775;
    // Any other ANSI code page falls back to 437.
    default:
        return 437;
    }
}

// The locale that goes with the ANSI code page.
DWORD LocaleOfCodePage()
{
    switch (GetACP()) {
    case 1250:
        return 0x0405; // Czech
    case 1251:
        return 0x0419; // Russian
    case 1253:
        return 0x0408; // Greek
    case 1254:
        return 0x041F; // Turkish
    case 1257:
        return 0x0426; // Latvian
    default:
        return 0x0409; // English (United States)
    }
}

// The text of a block, up to its terminator or its end.
template <typename Char> std::basic_string<Char> BlockText(HGLOBAL block)
{
    const SIZE_T size = GlobalSize(block);
    const Char* p = static_cast<const Char*>(GlobalLock(block));
    std::basic_string<Char> text;
    if (p) {
        // The size is rounded down to whole characters and the scan stops at the first zero. A
        // 10-byte CF_TEXT block holding "hi" and then zeros gives "hi"; a block with no zero gives
        // its whole length.
        const size_t units = size / sizeof(Char);
        size_t n = 0;
        while (n < units && p[n])
            ++n;
        text.assign(p, n);
    }
    GlobalUnlock(block);
    return text;
}

std::string Utf8Of(UINT format, HGLOBAL block)
{
    switch (format) {
    case CF_UNICODETEXT:
        return WideToUtf8(BlockText<wchar_t>(block));
    case CF_TEXT:
        return AnsiToUtf8(BlockText<char>(block));
    case CF_OEMTEXT: {
        const std::string oem = BlockText<char>(block);
        // The wide buffer has one unit per OEM byte. A result of 0 or less leaves an empty string.
        std::wstring wide(oem.size(), L'\0');
        int n = MultiByteToWideChar(OemCodePage(), 0, oem.data(), static_cast<int>(oem.size()), wide.data(),
                                    static_cast<int>(wide.size()));
        wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return WideToUtf8(wide);
    }
    default:
        return {};
    }
}

template <typename Char> HGLOBAL NewBlock(const std::basic_string<Char>& text)
{
    // The extra character holds the terminator copied from c_str().
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(Char));
    if (!block)
        return nullptr;
    auto* p = static_cast<Char*>(GlobalLock(block));
    std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(Char));
    GlobalUnlock(block);
    return block;
}

HGLOBAL BlockOf(UINT format, const std::string& utf8)
{
    switch (format) {
    case CF_UNICODETEXT:
        return NewBlock(Utf8ToWide(utf8));
    case CF_TEXT:
        return NewBlock(Utf8ToAnsi(utf8));
    case CF_OEMTEXT: {
        const std::wstring wide = Utf8ToWide(utf8);
        // Allows two bytes per wide character plus one. A failed conversion still produces a
        // block, holding only the terminator.
        std::string oem(wide.size() * 2 + 1, '\0');
        int n = WideCharToMultiByte(OemCodePage(), 0, wide.data(), static_cast<int>(wide.size()), oem.data(),
                                    static_cast<int>(oem.size()), nullptr, nullptr);
        oem.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return NewBlock(oem);
    }
    default:
        return nullptr;
    }
}

void FreeAllLocked(ClipboardState& c)
{
    // Frees caller-set and derived blocks alike, since both live in data; derived only marks which
    // blocks were made here.
    for (auto& entry : c.data)
        GlobalFree(entry.second);
    c.data.clear();
    c.derived.clear();
}

// The text on the clipboard in UTF-8, from the best text format there, and whether there is one.
bool TextLocked(ClipboardState& c, std::string* utf8)
{
    // Only caller-set formats count as a source, so a derived copy is never read back as if it
    // were the original. The order of preference is CF_UNICODETEXT, then CF_TEXT, then CF_OEMTEXT.
    for (UINT format : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}) {
        auto it = c.data.find(format);
        if (it != c.data.end() && !c.derived.count(format)) {
            *utf8 = Utf8Of(format, it->second);
            return true;
        }
    }
    return false;
}

bool UsesSdl()
{
    return Sdl::HasRealWindows() && Sdl::VideoThread() == CurrentThread();
}

// Text copied elsewhere since we last looked replaces what the clipboard held.
void FollowSdlLocked(ClipboardState& c)
{
    if (!UsesSdl() || !SDL_HasClipboardText())
        return;
    char* text = SDL_GetClipboardText();
    if (!text)
        return;
    std::string now = text;
    SDL_free(text);
    // If the text is unchanged since it was last shared, including text this code handed to SDL at
    // close, the current blocks and owner stay.
    if (now == c.lastShared)
        return;
    // New outside text replaces every format with a single CF_UNICODETEXT block, and no window
    // owns it.
    FreeAllLocked(c);
    c.data[CF_UNICODETEXT] = BlockOf(CF_UNICODETEXT, now);
    c.owner = nullptr;
    c.lastShared = now;
}

bool CheckOpenLocked(const ClipboardState& c)
{
    // If the clipboard is open on another thread, it counts as not open for this one.
    if (!c.open || c.openThread != CurrentThread()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return false;
    }
    return true;
}

// The blocks still on the clipboard at exit are given back, as the system would free them.
void FreeAtExit()
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    FreeAllLocked(c);
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    static std::once_flag atExit;
    std::call_once(atExit, [] { std::atexit(FreeAtExit); });
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Reopening on the thread that already has it open succeeds and just resets the opener window
    // and the changed flag.
    if (c.open && c.openThread != CurrentThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.open = true;
    c.openThread = CurrentThread();
    c.openOwner = owner;
    c.changed = false;
    // Outside text is picked up here, at open, before the caller reads or empties the clipboard.
    FollowSdlLocked(c);
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!CheckOpenLocked(c))
        return FALSE;
    c.open = false;
    std::string text;
    // Only text goes to SDL, and only if something was set or emptied during this open. An emptied
    // clipboard with no text hands SDL nothing.
    if (c.changed && UsesSdl() && TextLocked(c, &text)) {
        SDL_SetClipboardText(text.c_str());
        c.lastShared = text;
    }
    c.changed = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!CheckOpenLocked(c))
        return FALSE;
    FreeAllLocked(c);
    // The window given to OpenClipboard becomes the owner only at this point.
    c.owner = c.openOwner;
    c.changed = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!CheckOpenLocked(c))
        return nullptr;
    // A null handle (delayed rendering) is reported and refused, and so is any format other than
    // the three text ones and CF_LOCALE.
    if (!data) {
        PavoUnexpectedCall("SetClipboardData (delayed rendering)");
        return nullptr;
    }
    if (!IsText(format) && format != CF_LOCALE) {
        PavoUnexpectedCall(("SetClipboardData (format " + std::to_string(format) + ")").c_str());
        return nullptr;
    }
    for (const auto& entry : c.data) {
        if (entry.second == data && entry.first != format) {
            // The clipboard frees each format's block: one block for two formats would be freed
            // twice.
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    // Formats derived from the old text go: they are made again from the new one.
    for (UINT derived : c.derived) {
        GlobalFree(c.data[derived]);
        c.data.erase(derived);
    }
    c.derived.clear();
    auto old = c.data.find(format);
    // Setting the same block again for its own format keeps it; a different block frees the old
    // one.
    if (old != c.data.end() && old->second != data)
        GlobalFree(old->second);
    c.data[format] = data;
    c.changed = true;
    if (format == CF_LOCALE) {
        const DWORD* lcid = static_cast<const DWORD*>(GlobalLock(data));
        char text[16];
        // The locale id is read only when the block holds at least 4 bytes; otherwise the trace
        // shows 0.
        std::snprintf(text, sizeof text, "%#06x", lcid && GlobalSize(data) >= 4 ? *lcid : 0u);
        GlobalUnlock(data);
        PavoTrace(std::string("clipboard set CF_LOCALE ") + text);
    } else {
        PavoTrace(std::string("clipboard set ") + FormatName(format) + " \"" + Utf8Of(format, data) + "\"");
    }
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!CheckOpenLocked(c))
        return nullptr;
    // A format already present, whether set or derived, is returned as it is, and the clipboard
    // keeps ownership of the handle.
    auto it = c.data.find(format);
    if (it != c.data.end())
        return it->second;
    std::string text;
    // Conversions are made only from caller-set text, and only into text formats or CF_LOCALE.
    if (!TextLocked(c, &text) || (!IsText(format) && format != CF_LOCALE))
        return nullptr;
    HGLOBAL block;
    if (format == CF_LOCALE) {
        // CF_LOCALE is derived from the ANSI code page, not from the text itself.
        block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
        *static_cast<DWORD*>(GlobalLock(block)) = LocaleOfCodePage();
        GlobalUnlock(block);
    } else {
        block = BlockOf(format, text);
    }
    c.data[format] = block;
    // Marked as derived, so TextLocked ignores it and the next SetClipboardData frees it.
    c.derived.insert(format);
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    // While closed, outside text is picked up here too. While open, the state the opener sees is
    // left unchanged.
    if (!c.open)
        FollowSdlLocked(c);
    if (c.data.count(format))
        return TRUE;
    std::string text;
    // A text format or CF_LOCALE that is missing still counts as available when there is
    // caller-set text to convert into it.
    return (IsText(format) || format == CF_LOCALE) && TextLocked(c, &text);
}

HWND GetClipboardOwner()
{
    ClipboardState& c = Clip();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.owner;
}
