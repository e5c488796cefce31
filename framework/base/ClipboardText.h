// The clipboard's plain text, shared by the application and the stand-in widget host.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

namespace Pavo {

// Replaces the clipboard with the text as CF_TEXT and as CF_UNICODETEXT converted from the ANSI
// code page (the system derives OEM text and the locale); nothing when it cannot be opened.
void WriteClipboardText(HWND owner, const std::string& text);
// The clipboard's CF_TEXT; empty when there is none or it cannot be opened.
std::string ReadClipboardText(HWND owner);

} // namespace Pavo
