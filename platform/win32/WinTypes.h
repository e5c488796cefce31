// Windows-style base types, handles and result codes of the platform stand-in.
// Values follow the public documentation of the Windows API; wide characters are
// wchar_t holding UTF-16 code units (surrogate pairs stay pairs).
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using BOOLEAN = uint8_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using CHAR = char;
using UCHAR = unsigned char;
using WCHAR = wchar_t;
using FLOAT = float;
using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using DWORD64 = uint64_t;
using DWORDLONG = uint64_t;
using INT_PTR = intptr_t;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using HRESULT = int32_t;
using ATOM = WORD;
using COLORREF = DWORD;

using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using PLONG = LONG*;

using HANDLE = void*;
// Each handle is a pointer to its own struct, so an HWND passed where an HDC is expected fails to
// compile, while null and pointer size stay as for HANDLE.
#define PAVO_DECLARE_HANDLE(name)                                                                            \
    struct name##__                                                                                          \
    {                                                                                                        \
        int unused;                                                                                          \
    };                                                                                                       \
    using name = name##__*
PAVO_DECLARE_HANDLE(HWND);
PAVO_DECLARE_HANDLE(HINSTANCE);
PAVO_DECLARE_HANDLE(HKEY);
PAVO_DECLARE_HANDLE(HDC);
PAVO_DECLARE_HANDLE(HFONT);
PAVO_DECLARE_HANDLE(HBITMAP);
PAVO_DECLARE_HANDLE(HBRUSH);
PAVO_DECLARE_HANDLE(HRGN);
PAVO_DECLARE_HANDLE(HCURSOR);
PAVO_DECLARE_HANDLE(HICON);
PAVO_DECLARE_HANDLE(HMENU);
PAVO_DECLARE_HANDLE(HMONITOR);
PAVO_DECLARE_HANDLE(HGDIOBJ_);
using HMODULE = HINSTANCE;
using HGDIOBJ = void*;
using HGLOBAL = HANDLE;
using FARPROC = void (*)();

#ifndef TRUE
// Defined only when no earlier header has, so an earlier definition is kept rather than redefined.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
// All bits set, distinct from a null HANDLE; a failure test must compare against whichever of the
// two the call returns.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define MAX_PATH 260

#define WINAPI
#define CALLBACK
#define APIENTRY

// HRESULT helpers and common results.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
// Only the sign bit decides: S_FALSE (1) succeeds, and every value from 0x80000000 up fails.
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
// Codes of the form 0x8007xxxx carry a Win32 error in the low word: E_OUTOFMEMORY holds 14,
// E_INVALIDARG 87.
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// One 64-bit value in two halves, (high << 32) | low; the struct is only 4-byte aligned, so it is
// read by combining the halves rather than through a 64-bit pointer.
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME
{
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// QuadPart overlays u, whose LowPart and HighPart are its halves only on a little-endian machine;
// HighPart is signed, being the top of a signed value.
union LARGE_INTEGER {
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};

struct POINT
{
    LONG x;
    LONG y;
};

// right and bottom lie outside the rectangle, as documented: {10, 20, 110, 70} is 100 wide and 50
// high.
struct RECT
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

using LPRECT = RECT*;
using LPCRECT = const RECT*;

struct SIZE
{
    LONG cx;
    LONG cy;
};

struct GUID
{
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;

// Keep only bits 0-15 or 16-31 and are unsigned: 0x1234FFFF gives 0xFFFF and 0x1234, so a negative
// coordinate packed in lParam needs a cast to SHORT to come back as -1.
constexpr WORD LOWORD(DWORD_PTR v)
{
    return static_cast<WORD>(v & 0xFFFF);
}
constexpr WORD HIWORD(DWORD_PTR v)
{
    return static_cast<WORD>((v >> 16) & 0xFFFF);
}
// The inverse of LOWORD and HIWORD: MAKELONG(0xFFFF, 0x1234) is 0x1234FFFF.
constexpr DWORD MAKELONG(WORD lo, WORD hi)
{
    return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
}
// Red lands in the low byte and the top byte stays zero: RGB(255, 128, 0) is 0x000080FF.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b)
{
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}

using PVOID = void*;
using LPBOOL = BOOL*;
using LPLONG = LONG*;
using LPWORD = WORD*;
using PDWORD = DWORD*;
using LPINT = int*;
using HLOCAL = HANDLE;
using LPHANDLE = HANDLE*;
using errno_t = int;

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using LPFILETIME = FILETIME*;
using LPSYSTEMTIME = SYSTEMTIME*;
