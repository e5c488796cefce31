/*
 * Both conversions use the two-pass Win32 pattern: the first call measures the output, the second
 * converts into a string of exactly that size. Empty input, or a measurement of zero or less,
 * yields an empty string.
 */
#include "framework/base/AnsiText.h"

#include "platform/win32/WinText.h"

namespace Pavo {

std::string WideToAnsiText(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    // Passing an explicit length leaves the terminator out of the conversion, so the result has no
    // trailing null.
    int length = static_cast<int>(text.size());
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), length, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring AnsiToWideText(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    int length = static_cast<int>(text.size());
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), length, out.data(), n);
    return out;
}

} // namespace Pavo
