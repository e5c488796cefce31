// Conversions between UTF-16 and the ANSI code page for the application's texts (keys, names,
// box texts), with no length limit.
#pragma once

#include <string>

namespace Pavo {

std::string WideToAnsiText(const std::wstring& text);
std::wstring AnsiToWideText(const std::string& text);

} // namespace Pavo
