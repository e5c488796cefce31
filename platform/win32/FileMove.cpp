#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/FileUtil.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WinError.h"

using namespace Pavo::Platform;

namespace {

bool SyncPath(const std::string& hostPath, int flags)
{
    int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

BOOL MoveHostFile(const std::string& from, const std::string& to, DWORD flags)
{
    if ((flags & MOVEFILE_WRITE_THROUGH) && !SyncPath(from, O_RDONLY)) {
        SetErrorForPath(errno, from);
        return FALSE;
    }
    // Without replacing, an existing target (under any case, as the resolver finds it) is never
    // touched, even when another process creates it at the same moment.
    int moved = (flags & MOVEFILE_REPLACE_EXISTING)
                    ? ::rename(from.c_str(), to.c_str())
                    : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (moved != 0) {
        if (errno == EEXIST)
            SetLastError(ERROR_ALREADY_EXISTS);
        else
            SetErrorForPath(errno, to);
        return FALSE;
    }
    ForgetDirectoryListing(ParentOf(from));
    ForgetDirectoryListing(ParentOf(to));
    if (flags & MOVEFILE_WRITE_THROUGH) {
        std::string folder = ParentOf(to);
        SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    }
    return TRUE;
}

} // namespace

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags)
{
    if (!existing || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return MoveHostFile(ResolveAnsiPath(existing), ResolveAnsiPath(target), flags);
}

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags)
{
    if (!existing || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return MoveHostFile(ResolveWidePath(existing), ResolveWidePath(target), flags);
}
