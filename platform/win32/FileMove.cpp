#include <cerrno>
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

} // namespace

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags)
{
    if (!existing || !target) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from = ResolveAnsiPath(existing);
    std::string to = ResolveAnsiPath(target);
    struct stat st;
    if (!(flags & MOVEFILE_REPLACE_EXISTING) && ::lstat(to.c_str(), &st) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) && !SyncPath(from, O_RDONLY)) {
        SetErrorForPath(errno, from);
        return FALSE;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetErrorForPath(errno, to);
        return FALSE;
    }
    if (flags & MOVEFILE_WRITE_THROUGH) {
        std::string folder = ParentOf(to);
        SyncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    }
    return TRUE;
}
