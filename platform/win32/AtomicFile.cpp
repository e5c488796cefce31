#include "platform/win32/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/win32/PathResolver.h"

namespace Pavo::Platform {

namespace {

constexpr std::string_view kTempMarker = ".tmp";

std::string FolderOf(const std::string& hostPath)
{
    const size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? std::string()
           : slash == 0               ? std::string("/")
                                      : hostPath.substr(0, slash);
}

std::string NameOf(const std::string& hostPath)
{
    const size_t slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// The writer's process id in "<pid>" or "<pid>-<n>"; 0 when the text has another form.
pid_t TempOwner(std::string_view suffix)
{
    size_t i = 0;
    long long pid = 0;
    while (i < suffix.size() && suffix[i] >= '0' && suffix[i] <= '9' && pid <= 0x7FFFFFFF)
        pid = pid * 10 + (suffix[i++] - '0');
    if (i == 0 || pid <= 0 || pid > 0x7FFFFFFF)
        return 0;
    if (i < suffix.size()) {
        if (suffix[i] != '-' || i + 1 == suffix.size())
            return 0;
        for (++i; i < suffix.size(); ++i)
            if (suffix[i] < '0' || suffix[i] > '9')
                return 0;
    }
    return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid)
{
    // EPERM: the process exists but belongs to someone else.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

void RemoveStaleTempFiles(const std::string& hostPath)
{
    const std::string folder = FolderOf(hostPath);
    const std::string prefix = NameOf(hostPath) + std::string(kTempMarker);
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
            continue;
        const pid_t owner = TempOwner(name.substr(prefix.size()));
        if (owner == 0 || ProcessRuns(owner))
            continue;
        const std::string path = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
        removed |= ::unlink(path.c_str()) == 0;
    }
    ::closedir(dir);
    if (removed)
        ForgetDirectoryListing(folder);
}

bool WriteFileAtomic(const std::string& hostPath, std::string_view bytes, mode_t mode)
{
    if (hostPath.empty())
        return false;
    RemoveStaleTempFiles(hostPath);
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // A name already taken is a leftover of an earlier process that had our id and was cut off
    // mid-save: pass over it rather than fail every later save of this file.
    for (int attempt = 0; fd < 0 && attempt < 10000; ++attempt) {
        temp = hostPath + std::string(kTempMarker) + std::to_string(::getpid()) + "-" +
               std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    if (ok && ::rename(temp.c_str(), hostPath.c_str()) != 0)
        ok = false;
    if (!ok)
        ::unlink(temp.c_str());
    ForgetDirectoryListing(FolderOf(hostPath));
    return ok;
}

} // namespace Pavo::Platform
