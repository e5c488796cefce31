#include "platform/win32/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// Removes the folder's entries "<target>.tmp<pid>[-<n>]" of processes no longer running whose
// target name is accepted.
template <class TargetTest> void RemoveStaleTemps(const std::string& folder, TargetTest acceptsTarget)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // The last marker: a target's own name may hold ".tmp".
        const size_t marker = name.rfind(kTempMarker);
        if (marker == std::string_view::npos || marker == 0 || !acceptsTarget(name.substr(0, marker)))
            continue;
        const pid_t owner = TempOwner(name.substr(marker + kTempMarker.size()));
        if (owner == 0 || ProcessRuns(owner))
            continue;
        const std::string path = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
        removed |= ::unlink(path.c_str()) == 0;
    }
    ::closedir(dir);
    if (removed)
        ForgetDirectoryListing(folder);
}

std::atomic<FolderSync> gFolderSync{&::fsync};

// Flushes the folder's entries (a rename in it) to the disk. A file system that cannot flush a
// folder (EINVAL) has nothing to flush.
bool SyncFolder(const std::string& folder, int& error)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = gFolderSync.load()(fd) == 0 || errno == EINVAL;
    if (!ok)
        error = errno;
    ::close(fd);
    return ok;
}

// The leftovers of earlier saves of this one file.
void RemoveStaleTempsOf(const std::string& hostPath)
{
    RemoveStaleTemps(FolderOf(hostPath), [name = NameOf(hostPath)](std::string_view n) { return n == name; });
}

// As many links as the kernel follows in one path before it gives up (ELOOP).
constexpr int kMostLinkHops = 40;

// The target of the symbolic link at path, as stored; false (errno set) when it cannot be read.
bool ReadLink(const std::string& path, std::string& target)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The file a save of hostPath replaces: hostPath itself, or, when it is a symbolic link (a player's
// file kept in a synced folder), the end of its chain of links, a relative target counted from
// its link's folder. 0, or the errno of a chain that never ends (ELOOP) or cannot be read.
int FollowLinks(const std::string& hostPath, std::string& target)
{
    target = hostPath;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ELOOP ? ELOOP : 0; // nothing there yet: the save makes it
        if (!S_ISLNK(st.st_mode))
            return 0;
        if (hops == kMostLinkHops)
            return ELOOP;
        std::string next;
        if (!ReadLink(target, next))
            return errno != 0 ? errno : EIO;
        if (next.empty())
            return ENOENT;
        const std::string folder = FolderOf(target);
        target = next[0] == '/' || folder.empty() ? next : folder == "/" ? "/" + next : folder + "/" + next;
    }
}

// Writes bytes into a new file beside path and renames it over path (a symbolic link there is
// replaced, not followed). 0 once the new content is in place, else the errno of the failed step.
int ReplaceWhole(const std::string& path, std::string_view bytes, mode_t mode)
{
    RemoveStaleTempsOf(path);
    int failure = 0;
    auto fail = [&](int code) {
        if (failure == 0)
            failure = code != 0 ? code : EIO;
    };
    // The file replaced keeps its permission bits (a player's 0600 stays 0600): the new one is made
    // for the owner alone and given them before anything is written into it.
    struct stat old;
    const bool replacing = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    // A name already taken is a leftover of an earlier process that had our id and was cut off
    // mid-save: pass over it rather than fail every later save of this file.
    for (int attempt = 0; fd < 0 && attempt < 10000; ++attempt) {
        temp = path + std::string(kTempMarker) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (fd < 0)
        return errno != 0 ? errno : EIO;
    // A file system without permission bits refuses this: the file then stays the owner's alone,
    // never looser than the one it replaces.
    if (replacing)
        ::fchmod(fd, old.st_mode & 0777);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing has met a full disk.
            fail(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (failure == 0 && ::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0)
        fail(errno);
    if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        fail(errno);
    if (failure != 0)
        ::unlink(temp.c_str());
    ForgetDirectoryListing(FolderOf(path));
    return failure;
}

} // namespace

void RemoveStaleTempFiles(const std::string& hostPath)
{
    RemoveStaleTempsOf(hostPath);
    // A linked file's saves are made beside its target.
    std::string target;
    if (FollowLinks(hostPath, target) == 0 && target != hostPath)
        RemoveStaleTempsOf(target);
}

void RemoveStaleTempFilesIn(const std::string& hostFolder, std::string_view extension)
{
    std::string folder = hostFolder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    auto isTarget = [&](std::string_view name) {
        return name.size() > extension.size() && name.substr(name.size() - extension.size()) == extension;
    };
    RemoveStaleTemps(folder, isTarget);
    // A linked file's saves are made beside its target, wherever that lies.
    std::vector<std::string> linked;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (!isTarget(name))
                continue;
            const std::string path = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                linked.push_back(path);
        }
        ::closedir(dir);
    }
    for (const std::string& path : linked) {
        std::string target;
        if (FollowLinks(path, target) == 0 && target != path)
            RemoveStaleTempsOf(target);
    }
}

bool WriteFileAtomic(const std::string& hostPath, std::string_view bytes, mode_t mode, int* error)
{
    if (hostPath.empty()) {
        if (error)
            *error = ENOENT;
        return false;
    }
    // Through a symbolic link to its target, replaced beside it: the link stays, and the folder it
    // leads to gets the save. A target that cannot be reached (a synced or removable drive away, a
    // loop) fails the save and leaves the link as it is: the link is the player's arrangement, and
    // the file it leads to comes back with the drive.
    std::string written;
    const int chain = FollowLinks(hostPath, written);
    const int failure = chain == 0 ? ReplaceWhole(written, bytes, mode) : chain;
    if (failure != 0) {
        if (error)
            *error = failure;
        return false;
    }
    // The new content is in place from here on, whatever the flush says: the caller must not
    // tell the player a save was lost.
    int flushFailure = 0;
    SyncFolder(FolderOf(written), flushFailure);
    if (error)
        *error = flushFailure;
    return true;
}

void SetFolderSyncForTest(FolderSync sync)
{
    gFolderSync = sync ? sync : &::fsync;
}

int ReachLinkEnd(const std::string& hostPath, bool* present)
{
    if (present)
        *present = false;
    std::string end;
    if (const int error = FollowLinks(hostPath, end); error != 0)
        return error;
    struct stat st;
    if (::lstat(end.c_str(), &st) == 0) {
        if (present)
            *present = true;
        return 0;
    }
    if (errno != ENOENT)
        return errno;
    const std::string folder = FolderOf(end);
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

} // namespace Pavo::Platform
