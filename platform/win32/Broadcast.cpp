/*
 * Registers window message names and carries them between processes of the same user over Unix
 * sockets. Each process numbers its names from 0xC000 in registration order, so peers send the
 * name rather than the number, and each receiver maps it back to its own number.
 * StartBroadcastListener binds "pavo-broadcast-<pid>.sock" in the runtime folder and serves one
 * connection at a time on a detached thread. BroadcastToPeers writes one record to every other
 * such socket, and the receiving side posts the message to its top-level windows.
 */
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/win32/BroadcastRecord.h"
#include "platform/win32/HomeFolder.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinText.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

// Numbers 0xC000 to 0xFFFF inclusive give room for 0x4000 names.
constexpr UINT kFirstRegistered = 0xC000;
constexpr UINT kLastRegistered = 0xFFFF;
constexpr char kSocketPrefix[] = "pavo-broadcast-";
constexpr char kSocketSuffix[] = ".sock";
constexpr int kIoTimeoutMs = 1000; // a peer that neither reads nor answers is given up

// Shared by Register, MessageNameOf and NumberOf. Each of them holds the mutex for the whole
// lookup.
struct Registry
{
    std::mutex mutex;
    std::vector<std::wstring> names; // index i is message kFirstRegistered + i
};

Registry& Names()
{
    // The Registry is never destroyed, so it can still be used while the process exits and static
    // objects are being torn down.
    static Registry& registry = *new Registry;
    return registry;
}

// A negative value makes Receive use the real peer credentials.
std::atomic<long> g_peerUidForTest{-1};
std::string g_socketPath; // written once by the listener's start

std::wstring Lower(const std::wstring& s)
{
    std::wstring out = s;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// Lookup ignores case, so "Foo" and "FOO" get the same number, and the first spelling is kept.
// Example: the first name gets 0xC000 and the second 0xC001. With 0x3FFF names stored, one more
// gets 0xFFFF. With 0x4000 stored, the check fails and the call returns 0 with
// ERROR_NOT_ENOUGH_MEMORY.
UINT Register(const std::wstring& name)
{
    if (name.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Registry& r = Names();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::wstring key = Lower(name);
    for (size_t i = 0; i < r.names.size(); ++i) {
        if (Lower(r.names[i]) == key)
            return static_cast<UINT>(kFirstRegistered + i);
    }
    if (kFirstRegistered + r.names.size() > kLastRegistered) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    r.names.push_back(name);
    return static_cast<UINT>(kFirstRegistered + r.names.size() - 1);
}

// The registered name of a message number, empty when it is not one of ours.
std::wstring MessageNameOf(UINT message)
{
    Registry& r = Names();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The subtraction happens only after the lower-bound test, so it cannot wrap.
    if (message < kFirstRegistered || message - kFirstRegistered >= r.names.size())
        return {};
    return r.names[message - kFirstRegistered];
}

// This process's number for a name, 0 when it never registered it.
UINT NumberOf(const std::wstring& name)
{
    Registry& r = Names();
    std::lock_guard<std::mutex> lock(r.mutex);
    const std::wstring key = Lower(name);
    for (size_t i = 0; i < r.names.size(); ++i) {
        if (Lower(r.names[i]) == key)
            return static_cast<UINT>(kFirstRegistered + i);
    }
    return 0;
}

// The address of a socket file. A path too long for sun_path (a deep runtime folder) is reached
// through an open handle of its folder, /proc/self/fd/N/name, which lives as long as this.
class SocketAddress
{
public:
    // A path that fits is copied with its terminating NUL. Otherwise path.substr(slash) keeps the
    // leading '/', giving "/proc/self/fd/N/name". Ok() stays false when there is no folder part,
    // when the folder cannot be opened, or when even that form is too long.
    explicit SocketAddress(const std::string& path)
    {
        std::memset(&address_, 0, sizeof address_);
        address_.sun_family = AF_UNIX;
        if (path.size() < sizeof address_.sun_path) {
            std::memcpy(address_.sun_path, path.c_str(), path.size() + 1);
            ok_ = true;
            return;
        }
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return;
        folder_ = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0)
            return;
        const std::string via = "/proc/self/fd/" + std::to_string(folder_) + path.substr(slash);
        if (via.size() >= sizeof address_.sun_path)
            return;
        std::memcpy(address_.sun_path, via.c_str(), via.size() + 1);
        ok_ = true;
    }
    ~SocketAddress()
    {
        if (folder_ >= 0)
            ::close(folder_);
    }
    // Copying is disabled because the object owns folder_, and a copy would close it twice.
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool Ok() const { return ok_; }
    sockaddr* Get() { return reinterpret_cast<sockaddr*>(&address_); }

private:
    sockaddr_un address_;
    int folder_ = -1;
    bool ok_ = false;
};

void SetTimeouts(int fd)
{
    // 1000 ms becomes {1 s, 0 µs}. The same timeout applies to both send and receive.
    timeval tv = {kIoTimeoutMs / 1000, (kIoTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

std::string Hex(uint64_t v)
{
    // "%#llx" turns 255 into "0xff", while 0 stays "0".
    char text[32];
    std::snprintf(text, sizeof text, "%#llx", static_cast<unsigned long long>(v));
    return text;
}

// One connection: the record, from a peer that must be the same user.
void Receive(int fd)
{
    // The timeouts bound the blocking read below, so a silent peer holds this single-threaded
    // listener for at most about a second per read.
    SetTimeouts(fd);
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return;
    const long overridden = g_peerUidForTest.load();
    const uid_t peerUid = overridden >= 0 ? static_cast<uid_t>(overridden) : credentials.uid;
    // The buffer has room for one byte more than the maximum record, so an oversized record
    // reaches the parser longer than the limit instead of being cut down to a size that fits.
    // Reading stops at end of stream (the sender's shutdown), on an error or timeout, or when the
    // buffer is full.
    uint8_t buffer[kBroadcastRecordMax + 1];
    size_t size = 0;
    while (size < sizeof buffer) {
        ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
        if (n <= 0)
            break;
        size += static_cast<size_t>(n);
    }
    std::string name;
    uint64_t wParam = 0, lParam = 0;
    if (peerUid != ::getuid()) {
        PavoTrace("broadcast refused: peer uid " + std::to_string(peerUid) + " is not this user");
        return;
    }
    if (!ParseBroadcastRecord(buffer, size, &name, &wParam, &lParam)) {
        PavoTrace("broadcast refused: malformed record");
        return;
    }
    // The name is mapped to this process's own number. A name this process never registered is
    // dropped.
    const UINT message = NumberOf(Utf8ToWide(name));
    if (!message) {
        PavoTrace("broadcast ignored: \"" + name + "\" is not registered here");
        return;
    }
    PavoTrace("broadcast received \"" + name + "\" wParam=" + Hex(wParam) + " lParam=" + Hex(lParam));
    for (HWND top : TopLevelWindows(false)) {
        // The lock is taken anew for each window, and PostLocked runs with it held.
        std::lock_guard<std::mutex> lock(S().mutex);
        PostLocked(top, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    }
}

// Connections are handled one after another on the listener thread. Any accept error other than
// EINTR ends the thread.
void Listen(int listener)
{
    for (;;) {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        Receive(fd);
        ::close(fd);
    }
}

void RemoveSocket()
{
    if (!g_socketPath.empty())
        ::unlink(g_socketPath.c_str());
}

bool IsPeerSocketName(const char* name)
{
    const size_t n = std::strlen(name);
    // The prefix is 15 characters and the suffix is 5, so a name must be longer than 20
    // characters. That requires at least one character between them, as in
    // "pavo-broadcast-42.sock".
    const size_t prefix = sizeof kSocketPrefix - 1, suffix = sizeof kSocketSuffix - 1;
    return n > prefix + suffix && std::strncmp(name, kSocketPrefix, prefix) == 0 &&
           std::strcmp(name + n - suffix, kSocketSuffix) == 0;
}

// Writes the record to one peer; false when nobody listens there any more.
bool SendTo(const std::string& path, const std::string& record)
{
    // Local failures return true, so BroadcastToPeers does not delete a socket that may still be
    // in use.
    SocketAddress address(path);
    if (!address.Ok())
        return true;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return true;
    SetTimeouts(fd);
    if (::connect(fd, address.Get(), sizeof(sockaddr_un)) != 0) {
        // Only a refused connection or a missing file means no listener is left.
        const bool gone = errno == ECONNREFUSED || errno == ENOENT;
        ::close(fd);
        return !gone;
    }
    size_t sent = 0;
    while (sent < record.size()) {
        // MSG_NOSIGNAL turns a peer that closed early into an error result instead of a SIGPIPE.
        ssize_t n = ::send(fd, record.data() + sent, record.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    return true;
}

} // namespace

namespace Pavo::Platform::User {

void StartBroadcastListener()
{
    // Repeated calls are no-ops after the first, including when that first call failed and bound
    // nothing.
    static std::once_flag once;
    std::call_once(once, [] {
        const std::string folder = RuntimeFolder();
        if (folder.empty())
            return;
        const std::string path = folder + "/" + kSocketPrefix + std::to_string(::getpid()) + kSocketSuffix;
        SocketAddress address(path);
        if (!address.Ok())
            return;
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        ::unlink(path.c_str()); // left by an earlier process that had this number
        // With umask 077 the socket file is created for the owner alone, so other users cannot
        // connect to it. The previous mask is restored right after bind.
        const mode_t old = ::umask(077);
        const bool bound = ::bind(fd, address.Get(), sizeof(sockaddr_un)) == 0;
        ::umask(old);
        if (!bound || ::listen(fd, 16) != 0) {
            ::close(fd);
            return;
        }
        // This is set before the atexit registration, so RemoveSocket always sees the final path.
        // The detached thread takes ownership of fd.
        g_socketPath = path;
        std::atexit(RemoveSocket);
        std::thread(Listen, fd).detach();
    });
}

void BroadcastToPeers(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A message number this process never registered has no name, so nothing is sent.
    const std::wstring name = MessageNameOf(message);
    const std::string folder = RuntimeFolder();
    if (name.empty() || folder.empty())
        return;
    const std::string record = WriteBroadcastRecord(WideToUtf8(name), static_cast<uint64_t>(wParam),
                                                    static_cast<uint64_t>(lParam));
    const std::string own = std::string(kSocketPrefix) + std::to_string(::getpid()) + kSocketSuffix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> peers;
    while (dirent* entry = ::readdir(dir)) {
        if (IsPeerSocketName(entry->d_name) && own != entry->d_name)
            peers.push_back(folder + "/" + entry->d_name);
    }
    ::closedir(dir);
    // Written to every peer before returning: the sender usually exits right after.
    for (const std::string& peer : peers) {
        struct stat st;
        // lstat does not follow links, so a link or a non-socket named like a peer is skipped. So
        // is a socket owned by another user.
        if (::lstat(peer.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::getuid())
            continue;
        if (!SendTo(peer, record))
            ::unlink(peer.c_str()); // its process has ended
    }
}

} // namespace Pavo::Platform::User

UINT RegisterWindowMessageA(LPCSTR name)
{
    // A null name becomes empty, which Register rejects with ERROR_INVALID_PARAMETER.
    return Register(name ? Utf8ToWide(AnsiToUtf8(name)) : std::wstring());
}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    return Register(name ? std::wstring(name) : std::wstring());
}

void PavoSetBroadcastPeerUidForTest(long uid)
{
    g_peerUidForTest.store(uid);
}
