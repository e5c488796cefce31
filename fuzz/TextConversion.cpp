// fuzz-libs: pavo_win32
// Code page conversion of arbitrary bytes: size queries agree with the conversion, nothing is
// written past the buffer, UTF-8 that decodes without replacement encodes back to itself, and
// ANSI text always does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/Win32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    int n = static_cast<int>(size);
    for (UINT cp : {CP_UTF8, CP_ACP}) {
        int needed = MultiByteToWideChar(cp, 0, bytes, n, nullptr, 0);
        if (needed <= 0 || needed > n)
            std::abort();
        std::vector<wchar_t> wide(static_cast<size_t>(needed) + 1, L'\x5A5A');
        if (MultiByteToWideChar(cp, 0, bytes, n, wide.data(), needed) != needed || wide[needed] != L'\x5A5A')
            std::abort();
        if (needed > 1 && MultiByteToWideChar(cp, 0, bytes, n, wide.data(), needed - 1) != 0)
            std::abort();
        int back = WideCharToMultiByte(cp, 0, wide.data(), needed, nullptr, 0, nullptr, nullptr);
        if (back <= 0)
            std::abort();
        std::string out(static_cast<size_t>(back), '\0');
        if (WideCharToMultiByte(cp, 0, wide.data(), needed, out.data(), back, nullptr, nullptr) != back)
            std::abort();
        bool strictOk = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes, n, nullptr, 0) > 0;
        if (cp == CP_UTF8 && strictOk && out != std::string(bytes, size))
            std::abort();
        if (cp == CP_ACP && out != std::string(bytes, size)) // every ANSI byte round-trips
            std::abort();
    }
    return 0;
}
