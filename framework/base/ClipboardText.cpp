/*
 * Writing opens the clipboard once, empties it and places the text in two formats before closing.
 * Reading takes only CF_TEXT. Each block is copied in whole, and ownership passes to the clipboard
 * only when SetClipboardData accepts it.
 */
#include "framework/base/ClipboardText.h"

#include "framework/base/AnsiText.h"
#include "platform/win32/Win32.h"

#include <cstring>

namespace Pavo {

namespace {

// One block per format: the clipboard owns each block it accepts.
void PlaceOnClipboard(UINT format, const void* bytes, size_t size)
{
    // Sized by the caller, including the terminator.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!block)
        return;
    void* target = GlobalLock(block);
    if (!target) {
        GlobalFree(block);
        return;
    }
    std::memcpy(target, bytes, size);
    GlobalUnlock(block);
    // A refused block still belongs to this code, so it is freed here.
    if (!SetClipboardData(format, block))
        GlobalFree(block);
}

} // namespace

void WriteClipboardText(HWND owner, const std::string& text)
{
    if (!OpenClipboard(owner))
        return;
    EmptyClipboard();
    // size() + 1 copies the terminating null.
    PlaceOnClipboard(CF_TEXT, text.c_str(), text.size() + 1);
    const std::wstring wide = AnsiToWideText(text);
    // Wide size in bytes, including the wide terminator.
    PlaceOnClipboard(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    CloseClipboard();
}

std::string ReadClipboardText(HWND owner)
{
    std::string text;
    if (!OpenClipboard(owner))
        return text;
    HANDLE block = GetClipboardData(CF_TEXT);
    if (block) {
        const char* bytes = static_cast<const char*>(GlobalLock(block));
        if (bytes) {
            // strnlen is bounded by the block size, so text without a terminator is not read past
            // its block.
            text.assign(bytes, strnlen(bytes, GlobalSize(block)));
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace Pavo
