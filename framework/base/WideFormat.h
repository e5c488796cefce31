// Wide printf formatting with standard C specifiers, where a narrow "%s" or "%c" argument is
// text in the ANSI code page (the C library cannot convert those bytes by itself).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace Pavo {

// Formats at most `limit` code units; a longer result is cut there.
std::wstring FormatWideText(const wchar_t* format, va_list args, size_t limit);

} // namespace Pavo
