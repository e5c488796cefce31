// The clipboard: text formats in GlobalAlloc blocks.  With a display it follows SDL's UTF-8
// clipboard (text placed by others reads as CF_UNICODETEXT, and CF_TEXT, CF_OEMTEXT and CF_LOCALE
// derived from it); headless it is local to the process.  Each format set is traced.
//
// As documented: SetClipboardData needs the clipboard opened and emptied by the caller, the
// clipboard owns the block afterwards (one block per format: a block already on the clipboard is
// refused), and GetClipboardData's blocks belong to the clipboard.  CF_TEXT, CF_OEMTEXT and
// CF_UNICODETEXT not set are derived from the one that is (ANSI and OEM code pages), and
// CF_LOCALE from the thread's locale.
#pragma once

#include "platform/win32/WinTypes.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_LOCALE = 16;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
HWND GetClipboardOwner();
