/*
 * Implements Win32 thread and mutex calls on std::thread and std::mutex. Each thread or mutex is a
 * KernelObject registered with AddHandle, and WaitForSingleObject looks the object up and
 * dispatches on its dynamic type. A ThreadObject is shared by the handle table and the detached
 * thread's lambda, which records the kernel thread id, runs the start routine, and then stores the
 * exit code and wakes waiters. Mutex handles share one MutexState per name in the process through
 * a weak map. A flock on a file in the runtime folder makes the name exclusive across processes.
 * Thread priorities are recorded but not applied.
 */
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "platform/win32/Handles.h"
#include "platform/win32/HomeFolder.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinThread.h"

using namespace Pavo::Platform;

namespace {

struct ThreadObject;
thread_local int t_priority = THREAD_PRIORITY_NORMAL; // threads not started through CreateThread
// Set by the start lambdas to the running thread's object and null on other threads; the priority
// calls use it for the pseudo-handle.
thread_local ThreadObject* t_self = nullptr;

// mutex guards done, exitCode and id, and finished is signalled when done turns true. idKnown is
// atomic so CreateThread can block on it without the mutex.
struct ThreadObject : KernelObject
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Stays STILL_ACTIVE until the start routine returns, so GetExitCodeThread reports that value
    // while the thread runs.
    DWORD exitCode = STILL_ACTIVE;
    DWORD id = 0;
    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    std::atomic<bool> idKnown{false};
};

// State shared by every handle to one named (or unnamed) mutex in this process.
struct MutexState
{
    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    // Counts recursive acquisitions by owner; 0 means free, and released is notified when it falls
    // back to 0.
    int depth = 0;
    int lockFd = -1; // the machine-wide claim on the name
    std::string name;
    ~MutexState()
    {
        if (lockFd >= 0)
            ::close(lockFd); // releases the flock
    }
};

struct MutexObject : KernelObject
{
    std::shared_ptr<MutexState> state;
};

std::mutex g_namedMutex;
// Weak pointers do not keep a state alive: once the last handle goes, the state and its flock are
// freed, and a later create for the name builds a new one.
std::map<std::string, std::weak_ptr<MutexState>> g_named;

// With a timeout, wait_for returns the predicate's final value, so a signal that arrives as the
// time runs out still counts as success.
template <typename Pred>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms, Pred pred)
{
    if (ms == INFINITE) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
}

DWORD WaitThread(ThreadObject& t, DWORD ms)
{
    std::unique_lock<std::mutex> lock(t.mutex);
    // A finished thread satisfies every later wait at once.
    return WaitFor(t.finished, lock, ms, [&] { return t.done; }) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

DWORD WaitMutex(MutexState& m, DWORD ms)
{
    std::unique_lock<std::mutex> lock(m.mutex);
    std::thread::id me = std::this_thread::get_id();
    // The owner acquires again without waiting and only deepens the count. Ownership belongs to
    // the thread, not to the handle.
    if (m.depth > 0 && m.owner == me) {
        ++m.depth;
        return WAIT_OBJECT_0;
    }
    if (!WaitFor(m.released, lock, ms, [&] { return m.depth == 0; }))
        return WAIT_TIMEOUT;
    m.owner = me;
    m.depth = 1;
    return WAIT_OBJECT_0;
}

// Escapes every byte outside [A-Za-z0-9_-] as %XX, including '%' itself, so no name can hold '/'
// and distinct names give distinct files. For example, "a/b" becomes "pavo-mutex-a%2Fb".
std::string LockFileName(const std::string& name)
{
    std::string out = "pavo-mutex-";
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_')
            out += static_cast<char>(c);
        else {
            // Room for '%', two hex digits and the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Claims a name across the machine; false when another process holds it.  A name that cannot be
// claimed for lack of a usable folder counts as free (the guard is then per process only).
bool ClaimName(MutexState& state)
{
    std::string folder = RuntimeFolder();
    if (folder.empty())
        return true;
    std::string path = folder + "/" + LockFileName(state.name);
    // O_NOFOLLOW stops a symlink at the path from being followed.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true;
    // LOCK_NB returns at once. EWOULDBLOCK means another process holds the name; any other error
    // counts as free.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return errno != EWOULDBLOCK;
    }
    // The descriptor stays open for the state's lifetime; closing it in ~MutexState gives the name
    // up.
    state.lockFd = fd;
    return true;
}

HANDLE CreateMutexUtf8(BOOL initialOwner, const std::string* name)
{
    std::shared_ptr<MutexState> state;
    bool existed = false;
    if (name) {
        // "Global\" and "Local\" name the same machine-wide object here.
        std::string key = *name;
        // Tries both prefixes in order, so "Global\Local\x" reduces to "x".
        for (const char* prefix : {"Global\\", "Local\\"}) {
            if (key.rfind(prefix, 0) == 0)
                key = key.substr(std::strlen(prefix));
        }
        std::lock_guard<std::mutex> lock(g_namedMutex);
        // For a name not yet seen, operator[] inserts an empty weak_ptr, and lock() then yields
        // null.
        state = g_named[key].lock();
        if (state) {
            existed = true;
        } else {
            state = std::make_shared<MutexState>();
            state->name = key;
            // When another process holds the name, the call reports ERROR_ALREADY_EXISTS and
            // grants no initial ownership, but the state is still published and works within this
            // process.
            existed = !ClaimName(*state);
            // Owned before it is published: another thread may wait on the name at once.
            if (initialOwner && !existed) {
                state->owner = std::this_thread::get_id();
                state->depth = 1;
            }
            g_named[key] = state;
        }
    } else {
        state = std::make_shared<MutexState>();
        if (initialOwner) {
            state->owner = std::this_thread::get_id();
            state->depth = 1;
        }
    }
    auto object = std::make_shared<MutexObject>();
    object->state = state;
    HANDLE h = AddHandle(object);
    // Sets ERROR_SUCCESS explicitly so callers can test GetLastError after a successful create.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

} // namespace

DWORD GetCurrentThreadId()
{
    // Returns the kernel thread id, which is unique among live threads of the process.
    return static_cast<DWORD>(::syscall(SYS_gettid));
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(::getpid());
}

HANDLE GetCurrentThread()
{
    // A pseudo-handle that is not in the handle table; only the priority calls recognise it, by
    // comparison.
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));
}

// Security attributes and stack size are ignored. The handle is registered before the thread
// starts, and the call returns only after the new thread has stored its id.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (flags & CREATE_SUSPENDED) {
        PavoUnexpectedCall("CreateThread (CREATE_SUSPENDED)");
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    HANDLE handle = AddHandle(object);
    try {
        std::thread([object, start, parameter] {
            {
                std::lock_guard<std::mutex> lock(object->mutex);
                object->id = GetCurrentThreadId();
            }
            t_self = object.get();
            // The id is stored under the mutex before idKnown is set, so CreateThread reads a
            // filled-in id once its wait ends. t_self is set before the routine runs, so priority
            // calls made inside it reach this object.
            object->idKnown = true;
            object->idKnown.notify_all();
            DWORD code = start(parameter);
            std::lock_guard<std::mutex> lock(object->mutex);
            object->exitCode = code;
            object->done = true;
            object->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        RemoveHandle(handle);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Blocks while the flag is still false.
    object->idKnown.wait(false);
    if (threadId) {
        std::lock_guard<std::mutex> lock(object->mutex);
        *threadId = object->id;
    }
    return handle;
}

// Returns -1 with errno set on failure. It does not wait for the thread id, and it records an exit
// code of 0.
uintptr_t _beginthread(void (*start)(void*), unsigned, void* argument)
{
    if (!start) {
        errno = EINVAL;
        return static_cast<uintptr_t>(-1);
    }
    auto object = std::make_shared<ThreadObject>();
    HANDLE handle = AddHandle(object);
    try {
        std::thread([object, handle, start, argument] {
            {
                std::lock_guard<std::mutex> lock(object->mutex);
                object->id = GetCurrentThreadId();
            }
            t_self = object.get();
            start(argument);
            {
                std::lock_guard<std::mutex> lock(object->mutex);
                object->exitCode = 0;
                object->done = true;
                object->finished.notify_all();
            }
            // The lambda's copy of object keeps the object alive after the handle goes, but the
            // returned handle is invalid once the thread ends.
            RemoveHandle(handle); // as documented: the handle closes when the thread ends
        }).detach();
    } catch (const std::system_error&) {
        RemoveHandle(handle);
        errno = EAGAIN;
        return static_cast<uintptr_t>(-1);
    }
    return reinterpret_cast<uintptr_t>(handle);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto object = FindHandleAs<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(object->mutex);
    *exitCode = object->exitCode;
    return TRUE;
}

// Handles of any other kind, and unknown handles, yield WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    std::shared_ptr<KernelObject> object = FindHandle(handle);
    if (auto thread = std::dynamic_pointer_cast<ThreadObject>(object))
        return WaitThread(*thread, milliseconds);
    if (auto mutex = std::dynamic_pointer_cast<MutexObject>(object))
        return WaitMutex(*mutex->state, milliseconds);
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    // Accepts LOWEST..HIGHEST plus the IDLE and TIME_CRITICAL values.
    bool valid = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
                 priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // For threads started here the value goes to their object, so a read through a real handle to
    // the same thread agrees with it.
    if (thread == GetCurrentThread()) {
        if (t_self)
            t_self->priority = priority;
        else
            t_priority = priority;
        return TRUE;
    }
    auto object = FindHandleAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    object->priority = priority; // recorded only: the host scheduler is left alone
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    if (thread == GetCurrentThread())
        return t_self ? t_self->priority.load() : t_priority;
    auto object = FindHandleAs<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    return object->priority;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    if (!name)
        return CreateMutexUtf8(initialOwner, nullptr);
    // Names are converted to UTF-8 so that the W and A spellings of one name meet in g_named. A
    // names are decoded through the ANSI code page.
    std::string utf8 = WideToUtf8(name);
    return CreateMutexUtf8(initialOwner, &utf8);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name)
{
    if (!name)
        return CreateMutexUtf8(initialOwner, nullptr);
    std::string utf8 = AnsiToUtf8(name);
    return CreateMutexUtf8(initialOwner, &utf8);
}

BOOL ReleaseMutex(HANDLE handle)
{
    auto object = FindHandleAs<MutexObject>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MutexState& m = *object->state;
    std::lock_guard<std::mutex> lock(m.mutex);
    // Only the owning thread may release, through any handle that shares this state. Each call
    // undoes one acquisition, and waiters wake only when the count reaches 0.
    if (m.depth == 0 || m.owner != std::this_thread::get_id()) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m.depth == 0)
        m.released.notify_all();
    return TRUE;
}
