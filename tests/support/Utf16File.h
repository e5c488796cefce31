// The bytes of a UTF-16 little-endian text file with its byte-order mark, as the language table
// and other wide ini files are stored.
#pragma once

#include <string>

namespace PavoTest {

inline std::string Utf16File(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

} // namespace PavoTest
