#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/FileMove.h"
#include "platform/win32/FileUtil.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WinError.h"

using namespace Pavo::Platform;

namespace {

int RenameNoReplace(const char* from, const char* to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

std::atomic<NoReplaceRename> gNoReplaceRename{&RenameNoReplace};

// For a file system that refuses the flag (EINVAL; ENOSYS where the kernel lacks the call): a hard
// link takes the new name only while it is free, then the old name goes. Where links are refused
// too (a folder, a file system without them) the name is checked and then renamed: one game runs
// per user and its moves go to names of their own, so nothing takes the name in between.
int MoveWithoutFlag(const char* from, const char* to)
{
    if (::link(from, to) == 0) {
        if (::unlink(from) == 0)
            return 0;
        const int error = errno;
        ::unlink(to);
        errno = error;
        return -1;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK)
        return -1;
    struct stat st;
    if (::lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return ::rename(from, to);
}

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
    // touched, even when another process creates it at the same moment (but see MoveWithoutFlag).
    int moved = 0;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        moved = ::rename(from.c_str(), to.c_str());
    } else {
        moved = gNoReplaceRename.load()(from.c_str(), to.c_str());
        if (moved != 0 && (errno == EINVAL || errno == ENOSYS))
            moved = MoveWithoutFlag(from.c_str(), to.c_str());
    }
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

void Pavo::Platform::SetNoReplaceRenameForTest(NoReplaceRename rename)
{
    gNoReplaceRename = rename ? rename : &RenameNoReplace;
}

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
