/*
 * Tests the emulated clock that timeGetTime, GetTickCount, QueryPerformanceCounter and
 * GetLocalTime all read. In manual mode only the main thread's Sleep and PavoClockAdvance move
 * time, and every reader moves by the same amount. Sleeps on other threads end only when
 * main-thread time passes their deadline, and they finish in real time if the clock turns real.
 * The real clock is checked for movement and for exact FILETIME and SYSTEMTIME conversions.
 * PAVO_CLOCK in the environment selects manual mode in a child process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/win32/Win32.h"

namespace {

// Puts the clock in manual mode for one test and back afterwards.
class ManualClock : public ::testing::Test
{
protected:
    // Saves the mode in force so TearDown can put it back, leaving manual mode switched off for
    // the tests that use the real clock.
    void SetUp() override
    {
        wasManual = PavoClockIsManual();
        PavoClockSetManual(true);
    }
    void TearDown() override { PavoClockSetManual(wasManual); }
    bool wasManual = false;
};

} // namespace

TEST_F(ManualClock, MainThreadSleepAdvancesEveryClockByExactlyThatMuch)
{
    DWORD t0 = timeGetTime(), k0 = GetTickCount();
    LARGE_INTEGER c0, c1, freq;
    QueryPerformanceCounter(&c0);
    QueryPerformanceFrequency(&freq);
    // Real time passing does not move the manual clock at all.
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // real time does not count
    EXPECT_EQ(timeGetTime(), t0);
    Sleep(16);
    // Sleep(0) adds nothing: only the 16 ms count.
    Sleep(0);
    EXPECT_EQ(timeGetTime(), t0 + 16);
    EXPECT_EQ(GetTickCount(), k0 + 16);
    QueryPerformanceCounter(&c1);
    // Turns the counter delta into milliseconds through the frequency, so the performance counter
    // must also have moved by exactly 16 ms.
    EXPECT_EQ((c1.QuadPart - c0.QuadPart) * 1000 / freq.QuadPart, 16);
    PavoClockAdvance(1000);
    EXPECT_EQ(GetTickCount(), k0 + 1016);

    SYSTEMTIME a, b;
    GetLocalTime(&a);
    Sleep(60000);
    GetLocalTime(&b);
    // Adding 60 before the modulo keeps the difference right across an hour boundary, for example
    // 59 to 0 gives (0 + 60 - 59) % 60 = 1.
    EXPECT_EQ((b.wMinute + 60 - a.wMinute) % 60, 1);
    EXPECT_EQ(b.wSecond, a.wSecond);
    EXPECT_EQ(b.wMilliseconds, a.wMilliseconds);
}

TEST_F(ManualClock, OtherThreadsWakeOnlyWhenTheMainThreadAdvances)
{
    std::atomic<bool> woke{false};
    DWORD start = GetTickCount();
    std::atomic<DWORD> wokeAt{0};
    std::thread worker([&] {
        Sleep(50);
        wokeAt = GetTickCount();
        woke = true;
    });
    // Waits until the worker is asleep on the clock, so its 50 ms run from start rather than from
    // some later tick the main thread has already passed.
    while (PavoClockSleepingThreads() == 0)
        std::this_thread::yield();
    Sleep(20);
    // Real waiting gives a worker that wakes early time to set woke, so the check after it means
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke);
    Sleep(29);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(woke); // 49 of 50
    Sleep(1);
    worker.join();
    EXPECT_TRUE(woke);
    EXPECT_GE(wokeAt - start, 50u);
}

// An exit() from inside a library (Xlib's, when the display goes) runs the statics' destructors
// while the program's threads still sleep on the clock: the process must end all the same.
TEST_F(ManualClock, AnExitWhileAThreadSleepsOnTheClockEnds)
{
    // The threadsafe style starts the death-test child afresh instead of forking a process that
    // already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A hung exit ends by this signal rather than by the test's time-out.
            ::alarm(60);
            std::thread([] { Sleep(1000000); }).detach();
            while (PavoClockSleepingThreads() == 0)
                std::this_thread::yield();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

TEST_F(ManualClock, SleepersFinishInRealTimeWhenTheClockTurnsReal)
{
    std::atomic<bool> woke{false};
    std::thread worker([&] {
        Sleep(100);
        woke = true;
    });
    while (PavoClockSleepingThreads() == 0)
        std::this_thread::yield();
    // 40 of the worker's 100 ms pass on the manual clock, and the remaining 60 must then pass in
    // real time once manual mode ends.
    Sleep(40);
    auto off = std::chrono::steady_clock::now();
    PavoClockSetManual(false);
    worker.join();
    EXPECT_TRUE(woke);
    // The 60 ms left were slept for real rather than dropped.
    EXPECT_GE(std::chrono::steady_clock::now() - off, std::chrono::milliseconds(60));
}

TEST(Clock, RealClockMovesAndConversionsRoundTrip)
{
    // Runs without the fixture and needs the real clock, so manual mode must not be left on by
    // another test or by the environment.
    ASSERT_FALSE(PavoClockIsManual());
    DWORD t0 = GetTickCount();
    Sleep(20);
    EXPECT_GE(GetTickCount() - t0, 20u);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);

    // FILETIME counts 100 ns units since 1601-01-01, which is day-of-week 1; the Unix epoch falls
    // on day 4, and the third case adds 1234567 units (123.4567 ms) on a leap day.
    struct Case
    {
        ULONGLONG fileTime;
        SYSTEMTIME st;
    } cases[] = {
        {PAVO_FILETIME_UNIX_EPOCH, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
        {PAVO_FILETIME_UNIX_EPOCH + 951782400ull * 10000000ull + 1234567, {2000, 2, 2, 29, 0, 0, 0, 123}},
        {PAVO_FILETIME_UNIX_EPOCH + 1700000000ull * 10000000ull, {2023, 11, 2, 14, 22, 13, 20, 0}},
    };
    for (const Case& c : cases) {
        // Splits the 64-bit count into the low and high DWORD halves that FILETIME holds.
        FILETIME ft{static_cast<DWORD>(c.fileTime), static_cast<DWORD>(c.fileTime >> 32)};
        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        EXPECT_EQ(st.wYear, c.st.wYear);
        EXPECT_EQ(st.wMonth, c.st.wMonth);
        EXPECT_EQ(st.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(st.wDay, c.st.wDay);
        EXPECT_EQ(st.wHour, c.st.wHour);
        EXPECT_EQ(st.wMinute, c.st.wMinute);
        EXPECT_EQ(st.wSecond, c.st.wSecond);
        EXPECT_EQ(st.wMilliseconds, c.st.wMilliseconds);
        FILETIME back;
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back));
        ULONGLONG b = (static_cast<ULONGLONG>(back.dwHighDateTime) << 32) | back.dwLowDateTime;
        // SYSTEMTIME keeps whole milliseconds only, so the round trip drops the sub-millisecond
        // part: 1234567 % 10000 removes 4567 units and leaves 123 ms.
        EXPECT_EQ(b, c.fileTime - c.fileTime % 10000);
    }
    // Days a month does not have are refused.
    const WORD badDays[][3] = {{2001, 2, 29}, {2100, 2, 29}, {2023, 4, 31}, {2023, 13, 1}, {2023, 1, 0}};
    // Covers February 29 in a plain year and in 2100, a century year not divisible by 400, as well
    // as April 31, month 13 and day 0.
    for (const auto& d : badDays) {
        SYSTEMTIME st{d[0], d[1], 0, d[2], 0, 0, 0, 0};
        FILETIME ft;
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << d[0] << "-" << d[1] << "-" << d[2];
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // 2000 is divisible by 400 and so is a leap year; the day of week 0 is accepted even though
    // the date is a Tuesday (2 in the cases above).
    SYSTEMTIME leapDay{2000, 2, 0, 29, 0, 0, 0, 0};
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leapDay, &ft));
}

// Run in a child process by the test below, with PAVO_CLOCK set before the clock's first use.
TEST(Clock, EnvironmentProbeChild)
{
    if (!std::getenv("PAVO_CLOCK_PROBE"))
        GTEST_SKIP() << "only run as the child of ManualModeComesFromTheEnvironment";
    DWORD t0 = GetTickCount();
    Sleep(250);
    // _Exit skips the test framework's own exit handling, so the parent sees 42 only if manual
    // mode was on and 250 ms passed exactly.
    std::_Exit(PavoClockIsManual() && GetTickCount() - t0 == 250 ? 42 : 1);
}

TEST(Clock, ManualModeComesFromTheEnvironment)
{
    char self[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    // The child sets both variables before exec, so the new process reads PAVO_CLOCK before its
    // clock is first used.
    pid_t pid = fork();
    if (pid == 0) {
        ::setenv("PAVO_CLOCK_PROBE", "1", 1);
        ::setenv("PAVO_CLOCK", "manual", 1);
        ::execl(self, self, "--gtest_filter=Clock.EnvironmentProbeChild", static_cast<char*>(nullptr));
        // Exit code 2 tells the parent that execl failed.
        std::_Exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 42);
}
