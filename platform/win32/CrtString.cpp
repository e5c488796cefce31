/*
 * Provides MSVC runtime string and directory helpers: ASCII-only case-insensitive comparison,
 * _splitpath, and the _findfirst family built on FindFirstFileA and FindNextFileA. Find results
 * are copied into the runtime's find-data structures with times in Unix seconds. The find handle
 * is returned as an integer.
 */
#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/win32/WinCrt.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinFile.h"

namespace {

// Folds only A-Z. Narrow characters are read as unsigned, so bytes above 0x7F sort after ASCII
// instead of as negative values.
template <typename Char> int FoldAscii(Char c)
{
    int v = static_cast<int>(c);
    if constexpr (sizeof(Char) == 1)
        v = static_cast<unsigned char>(c);
    return v >= 'A' && v <= 'Z' ? v + 32 : v;
}

// Stops at the first difference, a shared terminator, or after count characters, and returns the
// difference of the folded codes. For example, "abc" against "ABD" gives 'c' - 'd' = -1; a count
// of 0 gives 0.
template <typename Char> int CompareNoCase(const Char* a, const Char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        int ca = FoldAscii(a[i]), cb = FoldAscii(b[i]);
        if (ca != cb)
            return ca - cb;
        if (ca == 0)
            return 0;
    }
    return 0;
}

// Copies at most size - 1 bytes and always terminates. A null out skips that piece, so callers may
// ask for only some parts.
void CopyCut(char* out, size_t size, const char* from, size_t length)
{
    if (!out)
        return;
    if (length >= size)
        length = size - 1;
    std::memcpy(out, from, length);
    out[length] = '\0';
}

// FILETIME counts 100 ns ticks; subtracting the epoch constant and dividing by 10,000,000 gives
// whole seconds. Times before the epoch become 0.
int64_t UnixTime(const FILETIME& ft)
{
    ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    if (t < PAVO_FILETIME_UNIX_EPOCH)
        return 0;
    return static_cast<int64_t>((t - PAVO_FILETIME_UNIX_EPOCH) / 10000000ull);
}

template <typename Data> void FromFindData(const WIN32_FIND_DATAA& found, Data* data)
{
    data->attrib = found.dwFileAttributes & (_A_RDONLY | _A_HIDDEN | _A_SYSTEM | _A_SUBDIR | _A_ARCH);
    data->time_create = UnixTime(found.ftCreationTime);
    data->time_access = UnixTime(found.ftLastAccessTime);
    data->time_write = UnixTime(found.ftLastWriteTime);
    // Only the low 32 bits of the size are kept, for both find-data structures.
    data->size = found.nFileSizeLow;
    std::memcpy(data->name, found.cFileName, sizeof data->name);
}

template <typename Data> intptr_t FindFirst(const char* pattern, Data* data)
{
    if (!pattern || !data) {
        errno = EINVAL;
        return -1;
    }
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) {
        errno = ENOENT;
        return -1;
    }
    FromFindData(found, data);
    return reinterpret_cast<intptr_t>(h);
}

template <typename Data> int FindNext(intptr_t handle, Data* data)
{
    if (!data) {
        errno = EINVAL;
        return -1;
    }
    WIN32_FIND_DATAA found;
    if (!FindNextFileA(reinterpret_cast<HANDLE>(handle), &found)) {
        // The end of the listing reports ENOENT; any other failure reports EINVAL.
        errno = GetLastError() == ERROR_NO_MORE_FILES ? ENOENT : EINVAL;
        return -1;
    }
    FromFindData(found, data);
    return 0;
}

} // namespace

int _stricmp(const char* a, const char* b)
{
    // The largest size_t serves as an unlimited count, so only a difference or the terminator ends
    // the comparison.
    return CompareNoCase(a, b, static_cast<size_t>(-1));
}

int _strnicmp(const char* a, const char* b, size_t count)
{
    return CompareNoCase(a, b, count);
}

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    return CompareNoCase(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count)
{
    return CompareNoCase(a, b, count);
}

// A null path is treated as empty. "C:\dir\file.tar.gz" splits into "C:", "\dir\", "file.tar" and
// ".gz": the directory keeps its last slash or backslash, and the last dot is searched only within
// the name.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    if (!path)
        path = "";
    const char* p = path;
    if (p[0] && p[1] == ':') {
        CopyCut(drive, _MAX_DRIVE, p, 2);
        p += 2;
    } else {
        CopyCut(drive, _MAX_DRIVE, p, 0);
    }
    const char* lastSep = nullptr;
    for (const char* q = p; *q; ++q) {
        if (*q == '\\' || *q == '/')
            lastSep = q;
    }
    const char* name = lastSep ? lastSep + 1 : p;
    CopyCut(dir, _MAX_DIR, p, static_cast<size_t>(name - p));
    const char* dot = std::strrchr(name, '.');
    const char* end = name + std::strlen(name);
    if (!dot)
        dot = end;
    CopyCut(fname, _MAX_FNAME, name, static_cast<size_t>(dot - name));
    CopyCut(ext, _MAX_EXT, dot, static_cast<size_t>(end - dot));
}

intptr_t _findfirst(const char* pattern, _finddata_t* data)
{
    return FindFirst(pattern, data);
}

int _findnext(intptr_t handle, _finddata_t* data)
{
    return FindNext(handle, data);
}

intptr_t _findfirst64i32(const char* pattern, _finddata64i32_t* data)
{
    return FindFirst(pattern, data);
}

int _findnext64i32(intptr_t handle, _finddata64i32_t* data)
{
    return FindNext(handle, data);
}

int _findclose(intptr_t handle)
{
    if (!FindClose(reinterpret_cast<HANDLE>(handle))) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}
