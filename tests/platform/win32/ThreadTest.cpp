/*
 * Tests the thread, priority and mutex calls of the Win32 layer. They cover creating and joining
 * threads and reading their exit codes, recorded priorities, recursive and exclusive mutex
 * ownership, and named mutexes seen across processes. The cross-process test runs this same binary
 * again, filtered to MutexProbeChild. It hands the child the parent's pid through
 * PAVO_MUTEX_PROBE, so both build one mutex name, and the child answers through its exit code.
 * MutexProbeChild skips itself in a normal run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "platform/win32/Win32.h"

namespace {

// Writes the id of the thread it runs on into the atomic it is given and returns 7, the exit code
// the tests read back.
DWORD Worker(LPVOID p)
{
    auto* seen = static_cast<std::atomic<DWORD>*>(p);
    *seen = GetCurrentThreadId();
    return 7;
}

std::atomic<int> g_ran{0};
// g_ran is atomic because the main thread polls it while this runs on another thread.
void CrtWorker(void* p)
{
    g_ran = *static_cast<int*>(p);
}

// Unique per test run, so that runs of this suite in parallel (other build folders) do not meet.
std::string MutexName()
{
    // In the child this is the parent's pid, so both build the same name; otherwise it is this
    // process's own pid.
    const char* inherited = std::getenv("PAVO_MUTEX_PROBE");
    return "Lanternmoor-test-" + std::string(inherited ? inherited : std::to_string(getpid()));
}

} // namespace

TEST(Threads, CreateWaitAndExitCode)
{
    std::atomic<DWORD> seen{0};
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, Worker, &seen, 0, &id);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
    // The id passed back by CreateThread is the one the thread saw for itself, and it differs from
    // the caller's.
    EXPECT_EQ(seen.load(), id);
    EXPECT_NE(id, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(CloseHandle(h));
    // Once closed, the handle names nothing and waiting on it fails.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);

    int value = 3;
    // _beginthread returns -1 on failure and gives no handle to wait on, hence the polling below.
    // value must stay alive until the worker has read it, and the loop waits for exactly that.
    uintptr_t t = _beginthread(CrtWorker, 0, &value);
    ASSERT_NE(t, static_cast<uintptr_t>(-1));
    while (g_ran != 3)
        Sleep(1);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(Threads, PrioritiesAreRecorded)
{
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
    // 7 is not one of the priority levels, so it is refused.
    EXPECT_FALSE(SetThreadPriority(GetCurrentThread(), 7));
    // Back to normal, so the main thread leaves this test as it entered.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    std::atomic<DWORD> seen{0};
    HANDLE h = CreateThread(nullptr, 0, Worker, &seen, 0, nullptr);
    // Set through the new thread's handle, which is still open even if Worker has already
    // returned.
    EXPECT_TRUE(SetThreadPriority(h, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_HIGHEST);
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
}

TEST(Threads, MutexOwnershipIsRecursiveAndExclusive)
{
    HANDLE m = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    // Created owned, so this is the second acquisition; the two ReleaseMutex calls below bring the
    // count to 0 and the third fails.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0); // owner re-enters
    DWORD other = 0;
    // Another thread cannot take it within 10 ms while this one owns it.
    std::thread([&] { other = WaitForSingleObject(m, 10); }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    std::thread([&] {
        // Now free, another thread takes it at once and gives it back.
        other = WaitForSingleObject(m, 1000);
        ReleaseMutex(m);
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);
    CloseHandle(m);
}

// Run in a child process by the test below: reports through its exit code whether the name was
// already taken.
TEST(Threads, MutexProbeChild)
{
    if (!std::getenv("PAVO_MUTEX_PROBE"))
        GTEST_SKIP() << "only run as the child of NamedMutexGuardsAcrossProcesses";
    HANDLE m = CreateMutexA(nullptr, TRUE, MutexName().c_str());
    // _Exit skips gtest teardown and exit handlers; 42 when the name was already held, 1
    // otherwise.
    std::_Exit(m && GetLastError() == ERROR_ALREADY_EXISTS ? 42 : 1);
}

TEST(Threads, NamedMutexGuardsAcrossProcesses)
{
    TempDir runtime; // the lock files live here, and go with it
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    const std::string name = MutexName();
    auto childSees = [&] {
        char self[4096];
        // The path of this test binary, which the child runs again.
        DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
        EXPECT_GT(n, 0u);
        pid_t pid = fork();
        // In the child: the parent's pid goes into the environment for MutexName, then the binary
        // replaces itself running only MutexProbeChild; exit code 2 only if execl fails.
        if (pid == 0) {
            ::setenv("PAVO_MUTEX_PROBE", std::to_string(getppid()).c_str(), 1);
            ::execl(self, self, "--gtest_filter=Threads.MutexProbeChild", static_cast<char*>(nullptr));
            std::_Exit(2);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // -1 when the child did not exit normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    HANDLE first = CreateMutexW(nullptr, TRUE, Pavo::Platform::Utf8ToWide(name).c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // With the Global prefix the name still refers to the mutex made above, so this create finds
    // it.
    HANDLE second = CreateMutexA(nullptr, TRUE, ("Global\\" + name).c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A separate process finds the name taken while these handles are open.
    EXPECT_EQ(childSees(), 42);
    CloseHandle(second);
    CloseHandle(first);
    EXPECT_EQ(childSees(), 1); // released: the next instance may start
    ::unsetenv("XDG_RUNTIME_DIR");
}
