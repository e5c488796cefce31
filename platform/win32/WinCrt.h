// The Windows C runtime pieces the code uses: file opening with Windows names and text mode,
// case-insensitive comparisons, _splitpath and the _find* listing functions.
#pragma once

#include <cstdio>
#include <ctime>

#include "platform/win32/WinTypes.h"

// Opens a file named the Windows way (see PathResolver.h).  Mode letters as in the Windows
// runtime: r, w, a, optional '+', then 'b' (binary, byte-exact) or 't' (text); with neither the
// file is opened in text mode.  Text mode writes "\r\n" for '\n', and on reading drops the '\r' of
// "\r\n" and ends the file at a Ctrl-Z byte; ftell/fseek positions are byte offsets in the file.
// The result is a normal FILE* for fread/fgets/fclose.  fopen_s returns 0 or an errno value.
errno_t fopen_s(FILE** file, const char* name, const char* mode);
FILE* _wfopen(const wchar_t* name, const wchar_t* mode);
errno_t _wfopen_s(FILE** file, const wchar_t* name, const wchar_t* mode);
// The narrow form of the above for code that calls fopen.
FILE* PavoFopen(const char* name, const char* mode);

// ASCII case folding, as the runtime does in the "C" locale.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);
int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count);

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Splits "d:\dir\name.ext" into "d:", "\dir\", "name", ".ext"; any output may be null.  Both '\'
// and '/' separate folders.  Outputs are cut to the _MAX_* sizes.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

#define _A_NORMAL 0x00
#define _A_RDONLY 0x01
#define _A_HIDDEN 0x02
#define _A_SYSTEM 0x04
#define _A_SUBDIR 0x10
#define _A_ARCH 0x20

using _fsize_t = unsigned long;

struct _finddata_t
{
    unsigned attrib;
    int64_t time_create;
    int64_t time_access;
    int64_t time_write;
    _fsize_t size;
    char name[260];
};
struct _finddata64i32_t
{
    unsigned attrib;
    int64_t time_create;
    int64_t time_access;
    int64_t time_write;
    _fsize_t size;
    char name[260];
};

// Listings over FindFirstFileA: -1 (errno ENOENT) when nothing matches, else a handle.
intptr_t _findfirst(const char* pattern, _finddata_t* data);
int _findnext(intptr_t handle, _finddata_t* data);
intptr_t _findfirst64i32(const char* pattern, _finddata64i32_t* data);
int _findnext64i32(intptr_t handle, _finddata64i32_t* data);
int _findclose(intptr_t handle);
