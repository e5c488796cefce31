/*
 * Implements the Windows file, folder, current-directory and module-path calls on the host's POSIX
 * file system. Each exported A or W call turns its path into a host path with ResolveAnsiPath or
 * ResolveWidePath and passes it to one shared host helper, so both character widths behave the
 * same. Host failures become Windows last errors through SetErrorForPath, which tells a missing
 * file from a missing folder. Each successful change to a folder's entries is followed by
 * ForgetDirectoryListing on that folder. Text results go back through CopyOutA/CopyOutW, except
 * module names, which use a truncating copy.
 */
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include "platform/win32/FileUtil.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinText.h"

namespace Pavo::Platform {

// Counts 100-nanosecond ticks and adds PAVO_FILETIME_UNIX_EPOCH. For example, 1 s and 500 ns give
// 10000005 ticks plus that offset, which is then split into low and high DWORDs. Nanoseconds below
// 100 are dropped, not rounded.
FILETIME ToFileTime(const struct timespec& ts)
{
    ULONGLONG t = PAVO_FILETIME_UNIX_EPOCH + static_cast<ULONGLONG>(ts.tv_sec) * 10000000ull +
                  static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

// lstat runs first so a final link is seen as a link; only then is it followed with stat, so the
// attributes and *out describe the target.
DWORD AttributesOf(const std::string& hostPath, struct stat* out)
{
    struct stat link, st;
    if (::lstat(hostPath.c_str(), &link) != 0)
        return INVALID_FILE_ATTRIBUTES;
    if (!S_ISLNK(link.st_mode)) {
        *out = link;
        return AttributesFromStat(link);
    }
    // If the link's target cannot be reached, the link's own stat is used, so the call still
    // succeeds and still carries the reparse flag.
    if (::stat(hostPath.c_str(), &st) != 0)
        st = link; // a dangling link is reported as a plain file
    *out = st;
    return AttributesFromStat(st) | FILE_ATTRIBUTE_REPARSE_POINT;
}

DWORD AttributesFromStat(const struct stat& st)
{
    // Any type other than folder or regular file, such as a pipe, socket or device node, also gets
    // FILE_ATTRIBUTE_DEVICE. Only the owner's write bit decides read-only: mode 0444 gives ARCHIVE
    // | READONLY, while 0644 gives ARCHIVE alone.
    DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DEVICE;
    if (!(st.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

std::string ParentOf(const std::string& hostPath)
{
    // Cuts at the last slash: "a/b" gives "a", "/a" gives "/" so the root is kept, and a bare
    // "name" gives "".
    size_t slash = hostPath.find_last_of('/');
    if (slash == std::string::npos)
        return "";
    if (slash == 0)
        return "/";
    return hostPath.substr(0, slash);
}

void SetErrorForPath(int err, const std::string& hostPath)
{
    // For ENOENT the parent is checked. If the parent is missing or is not a folder, as for
    // "/x/y/z" when "/x/y" does not exist, the error becomes ERROR_PATH_NOT_FOUND instead of the
    // usual mapping of ENOENT.
    if (err == ENOENT) {
        std::string parent = ParentOf(hostPath);
        struct stat st;
        if (::stat(parent.empty() ? "." : parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return;
        }
    }
    SetLastError(PavoErrorFromErrno(err));
}

DWORD CopyOutA(const std::string& text, DWORD bufferLength, LPSTR buffer)
{
    // With a null or short buffer, nothing is written and the size needed including the terminator
    // is returned. For "abc", a length of 3 returns 4; a length of 4 copies four chars and returns
    // 3.
    if (!buffer || text.size() + 1 > bufferLength)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

DWORD CopyOutW(const std::wstring& text, DWORD bufferLength, LPWSTR buffer)
{
    if (!buffer || text.size() + 1 > bufferLength)
        return static_cast<DWORD>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    return static_cast<DWORD>(text.size());
}

} // namespace Pavo::Platform

using namespace Pavo::Platform;

namespace {

BOOL CreateDirectoryHost(const std::string& path)
{
    // An empty host path fails as a missing folder before mkdir is tried. Mode 0777 is narrowed by
    // the process umask.
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(path.c_str(), 0777) != 0) {
        SetErrorForPath(errno, path);
        return FALSE;
    }
    ForgetDirectoryListing(ParentOf(path));
    return TRUE;
}

BOOL RemoveDirectoryHost(const std::string& path)
{
    struct stat st, target;
    // lstat keeps a link from being taken for its target. A non-folder fails with ERROR_DIRECTORY
    // unless it is a link that leads to a folder.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (!S_ISLNK(st.st_mode) || ::stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        // A link to a folder: remove the link itself, never the folder it leads to.
        if (::unlink(path.c_str()) != 0) {
            SetErrorForPath(errno, path);
            return FALSE;
        }
        ForgetDirectoryListing(ParentOf(path));
        return TRUE;
    }
    if (::rmdir(path.c_str()) != 0) {
        // POSIX lets rmdir report a non-empty folder as either EEXIST or ENOTEMPTY; both are
        // passed on as ENOTEMPTY so the Windows error is the same.
        SetErrorForPath(errno == EEXIST ? ENOTEMPTY : errno, path);
        return FALSE;
    }
    ForgetDirectoryListing(ParentOf(path));
    // The removed folder is forgotten as well as its parent.
    ForgetDirectoryListing(path);
    return TRUE;
}

BOOL DeleteFileHost(const std::string& path)
{
    struct stat st;
    // Only a real folder is refused. lstat reports a link to a folder as a link, so such a link is
    // unlinked. If lstat fails, unlink still runs and its errno is reported.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(path.c_str()) != 0) {
        SetErrorForPath(errno, path);
        return FALSE;
    }
    ForgetDirectoryListing(ParentOf(path));
    return TRUE;
}

DWORD GetAttributesHost(const std::string& path)
{
    struct stat st;
    // An empty host path is reported as ENOENT without touching the file system.
    DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : AttributesOf(path, &st);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        SetErrorForPath(path.empty() ? ENOENT : errno, path);
    return attributes;
}

BOOL GetAttributesExHost(const std::string& path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    // Only GetFileExInfoStandard is filled; any other level, or a null buffer, gives
    // ERROR_INVALID_PARAMETER.
    if (level != GetFileExInfoStandard || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : AttributesOf(path, &st);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        SetErrorForPath(path.empty() ? ENOENT : errno, path);
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    data->dwFileAttributes = attributes;
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    // Folders report size 0. The 64-bit size is split in two: 5 GiB (0x140000000) gives high 1 and
    // low 0x40000000.
    ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    return TRUE;
}

std::string CurrentDirectoryUtf8()
{
    std::vector<char> buf(PATH_MAX + 1);
    // Returns "" when getcwd fails and leaves errno for the caller to map.
    if (!::getcwd(buf.data(), buf.size()))
        return {};
    return buf.data();
}

BOOL SetCurrentDirectoryHost(const std::string& path)
{
    if (path.empty() || ::chdir(path.c_str()) != 0) {
        SetErrorForPath(path.empty() ? ENOENT : errno, path);
        return FALSE;
    }
    return TRUE;
}

std::string ProgramPath()
{
    std::vector<char> buf(PATH_MAX + 1);
    // readlink writes no terminator, so the string is built from the n bytes it returns; a result
    // of 0 or -1 gives "".
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}

} // namespace

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    return CreateDirectoryHost(ResolveAnsiPath(path));
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES)
{
    return CreateDirectoryHost(ResolveWidePath(path));
}

BOOL RemoveDirectoryA(LPCSTR path)
{
    return RemoveDirectoryHost(ResolveAnsiPath(path));
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    return RemoveDirectoryHost(ResolveWidePath(path));
}

BOOL DeleteFileA(LPCSTR path)
{
    return DeleteFileHost(ResolveAnsiPath(path));
}

BOOL DeleteFileW(LPCWSTR path)
{
    return DeleteFileHost(ResolveWidePath(path));
}

DWORD GetFileAttributesA(LPCSTR path)
{
    return GetAttributesHost(ResolveAnsiPath(path));
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    return GetAttributesHost(ResolveWidePath(path));
}

BOOL GetFileAttributesExA(LPCSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    return GetAttributesExHost(ResolveAnsiPath(path), level, info);
}

BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    return GetAttributesExHost(ResolveWidePath(path), level, info);
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer)
{
    std::string dir = CurrentDirectoryUtf8();
    // An empty result means getcwd failed: its errno becomes the last error and 0 is returned.
    if (dir.empty()) {
        SetLastError(PavoErrorFromErrno(errno));
        return 0;
    }
    return CopyOutA(Utf8ToAnsi(dir), bufferLength, buffer);
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    std::string dir = CurrentDirectoryUtf8();
    if (dir.empty()) {
        SetLastError(PavoErrorFromErrno(errno));
        return 0;
    }
    return CopyOutW(Utf8ToWide(dir), bufferLength, buffer);
}

BOOL SetCurrentDirectoryA(LPCSTR path)
{
    return SetCurrentDirectoryHost(ResolveAnsiPath(path));
}

BOOL SetCurrentDirectoryW(LPCWSTR path)
{
    return SetCurrentDirectoryHost(ResolveWidePath(path));
}

namespace {

// Unlike CopyOutA/W, a short buffer still receives the start of the path, cut and terminated, and
// the return value is size with ERROR_INSUFFICIENT_BUFFER set. For example, "abcdef" into a size
// of 4 gives "abc" and returns 4. A null buffer or a size of 0 returns 0.
template <typename Char> DWORD CopyModuleName(const std::basic_string<Char>& path, LPVOID out, DWORD size)
{
    Char* buffer = static_cast<Char*>(out);
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() + 1 > size) {
        std::memcpy(buffer, path.data(), (size - 1) * sizeof(Char));
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(Char));
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

bool IsProgramModule(HMODULE module)
{
    // A null module, or the handle that GetModuleHandleA(nullptr) returns, means the program
    // itself; its path comes from /proc/self/exe.
    return module == nullptr || module == GetModuleHandleA(nullptr);
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string path = IsProgramModule(module) ? ProgramPath() : PavoModuleName(module);
    // An empty path, from a failed readlink or a module PavoModuleName has no name for, is
    // reported as ERROR_FILE_NOT_FOUND.
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return CopyModuleName(Utf8ToAnsi(path), buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    std::string path = IsProgramModule(module) ? ProgramPath() : PavoModuleName(module);
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return CopyModuleName(Utf8ToWide(path), buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size)
{
    // Returns a fixed host folder, using the CopyOut convention.
    return CopyOutA("/usr/lib", size, buffer);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    return CopyOutW(L"/usr/lib", size, buffer);
}
