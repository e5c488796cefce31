// Code page conversions.  CP_ACP is a process setting (default Windows-1251); any single-byte
// code page iconv knows ("CP<n>") can be used.  Double-byte code pages are not supported.
#pragma once

#include <string>

#include "platform/win32/WinTypes.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcBytes, LPWSTR dst, int dstUnits);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcUnits, LPSTR dst, int dstBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);
UINT GetACP();

// Changes the ANSI code page (CP_ACP).  FALSE when iconv does not know it as a single-byte page.
BOOL PavoSetAnsiCodePage(UINT codePage);

namespace Pavo::Platform {

// Conversions used by the platform layer itself.  Unconvertible characters become '?' (narrow)
// or U+FFFD (wide); they never fail.
std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
std::string WideToUtf8(const std::wstring& utf16);
std::wstring Utf8ToWide(const std::string& utf8);

} // namespace Pavo::Platform
