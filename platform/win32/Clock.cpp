/*
 * Serves the Win32 tick, performance-counter, sleep and date calls from one clock. The clock runs
 * in real time, or as a manual counter that moves only when told to, once PAVO_CLOCK=manual or
 * PavoClockSetManual switches it. In manual mode a Sleep on the main thread advances the counter
 * itself, while other threads wait on a condition variable until the counter reaches their wake
 * time. Switching back to real time releases those threads, and Sleep then sleeps the rest for
 * real. Local and system time follow the manual counter, starting from the wall time at the
 * switch. Apart from main-thread sleeps in manual mode, interruptible sleeps also end when
 * PavoClockWakeSleepers bumps a generation number the caller read earlier.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win32/WinError.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinTime.h"

namespace {

// The manual clock starts at this tick so that a zero tick never looks like "unset".
constexpr ULONGLONG kManualStartMs = 1000;
constexpr LONGLONG kCounterFrequency = 10000000; // 100 ns units, as on common Windows systems

struct ClockState
{
    std::mutex mutex;
    std::condition_variable advanced;
    // Atomic so the tick calls can test the mode without taking the mutex; the mutex still guards
    // manualMs and the switch.
    std::atomic<bool> manual{false};
    // Milliseconds on the manual clock. It is reset to kManualStartMs at each switch to manual and
    // then moves only forward.
    ULONGLONG manualMs = kManualStartMs;
    // The number of threads blocked on the manual clock right now, reported by
    // PavoClockSleepingThreads.
    int sleepers = 0;
    // Bumped by PavoClockWakeSleepers: interruptible sleeps begun before it end at once.
    unsigned long long wakeGeneration = 0;
    // Wall-clock time when the manual clock was switched on; local time runs on from there.
    struct timespec manualWallStart
    {
    };
    std::chrono::steady_clock::time_point realStart = std::chrono::steady_clock::now();

    ClockState()
    {
        // Read once, when the first clock call creates the state.
        const char* mode = std::getenv("PAVO_CLOCK");
        if (mode && std::strcmp(mode, "manual") == 0)
            SwitchToManual();
    }
    void SwitchToManual()
    {
        manualMs = kManualStartMs;
        // Records the wall time at the switch so local time carries on from it.
        clock_gettime(CLOCK_REALTIME, &manualWallStart);
        manual.store(true);
    }
};

ClockState& Clock()
{
    // Never destroyed: destroying a condition variable that a thread still waits on (an exit()
    // while the program's threads sleep on the clock) blocks the exit for ever.
    static ClockState& state = *new ClockState;
    return state;
}

bool IsMainThread()
{
    // On Linux the main thread's thread id equals the process id.
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

// Milliseconds since an arbitrary start: 100 ns resolution in real mode.
ULONGLONG NowHundredNs()
{
    ClockState& c = Clock();
    if (c.manual.load()) {
        std::lock_guard<std::mutex> lock(c.mutex);
        // 1 ms is 10000 units of 100 ns, so at the start the manual clock reads 1000 ms, which is
        // 10,000,000 units.
        return c.manualMs * 10000;
    }
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // CLOCK_MONOTONIC in 100 ns units: 2 s and 500 ns give 20,000,005.
    return static_cast<ULONGLONG>(ts.tv_sec) * 10000000ull + static_cast<ULONGLONG>(ts.tv_nsec) / 100;
}

struct timespec WallNow()
{
    ClockState& c = Clock();
    struct timespec ts;
    if (c.manual.load()) {
        std::lock_guard<std::mutex> lock(c.mutex);
        // Adds the elapsed manual time to the wall time at the switch. Starting from 10 s and
        // 600,000,000 ns, 1500 ms elapsed gives 11 s and 1,100,000,000 ns, which carries to 12 s
        // and 100,000,000 ns.
        ULONGLONG elapsed = c.manualMs - kManualStartMs;
        ts = c.manualWallStart;
        ts.tv_sec += static_cast<time_t>(elapsed / 1000);
        ts.tv_nsec += static_cast<long>(elapsed % 1000) * 1000000L;
        if (ts.tv_nsec >= 1000000000L) {
            ts.tv_sec += 1;
            ts.tv_nsec -= 1000000000L;
        }
        return ts;
    }
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

void FillSystemTime(const struct tm& t, long nsec, LPSYSTEMTIME out)
{
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(nsec / 1000000L);
}

} // namespace

DWORD timeGetTime()
{
    // Cut to 32 bits, so the DWORD tick wraps after about 49.7 days of clock time.
    return static_cast<DWORD>(NowHundredNs() / 10000);
}

DWORD GetTickCount()
{
    return static_cast<DWORD>(NowHundredNs() / 10000);
}

ULONGLONG GetTickCount64()
{
    return NowHundredNs() / 10000;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (!counter)
        return FALSE;
    // The counter is the same 100 ns value, which matches the fixed frequency of 10,000,000 per
    // second.
    counter->QuadPart = static_cast<LONGLONG>(NowHundredNs());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = kCounterFrequency;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    ClockState& c = Clock();
    if (!c.manual.load()) {
        if (milliseconds == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // On the main thread in manual mode the sleep itself moves the clock, so time passes only as
    // that thread sleeps.
    if (IsMainThread()) {
        PavoClockAdvance(milliseconds);
        std::this_thread::yield(); // let woken threads run, as a real sleep would
        return;
    }
    std::unique_lock<std::mutex> lock(c.mutex);
    // Wakes once the counter reaches the current value plus the request. A 0 ms sleep returns at
    // once, because the condition already holds.
    ULONGLONG wake = c.manualMs + milliseconds;
    ++c.sleepers;
    c.advanced.wait(lock, [&] { return c.manualMs >= wake || !c.manual.load(); });
    --c.sleepers;
    // The clock went back to real time mid-sleep: the rest of the sleep is slept for real.
    ULONGLONG rest = wake > c.manualMs ? wake - c.manualMs : 0;
    lock.unlock();
    if (rest > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(rest));
}

UINT timeBeginPeriod(UINT periodMs)
{
    // There is no timer resolution to change, so any nonzero period is accepted.
    return periodMs == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT periodMs)
{
    return periodMs == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    struct timespec ts = WallNow();
    struct tm t;
    localtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, time);
}

void GetSystemTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    struct timespec ts = WallNow();
    struct tm t;
    gmtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, ts.tv_nsec, time);
}

void GetSystemTimeAsFileTime(LPFILETIME time)
{
    if (!time)
        return;
    struct timespec ts = WallNow();
    // Unix seconds and nanoseconds are turned into 100 ns units, shifted by
    // PAVO_FILETIME_UNIX_EPOCH, then split into two 32-bit halves.
    ULONGLONG t = PAVO_FILETIME_UNIX_EPOCH + static_cast<ULONGLONG>(ts.tv_sec) * 10000000ull +
                  static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    time->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
    time->dwHighDateTime = static_cast<DWORD>(t >> 32);
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime)
{
    ULONGLONG t =
        fileTime ? (static_cast<ULONGLONG>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime : 0;
    // Values with the top bit set are rejected.
    if (!fileTime || !systemTime || t >= 0x8000000000000000ull) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Days from 1601-01-01 by the proleptic Gregorian calendar (civil-from-days).
    ULONGLONG totalSeconds = t / 10000000ull;
    long long days = static_cast<long long>(totalSeconds / 86400) - 134774; // to 1970-01-01
    ULONGLONG secs = totalSeconds % 86400;
    // Moves day 0 from 1970-01-01 to the start of a March-based 400-year era of 146097 days, so
    // each leap day falls at the end of its year.
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    // March-based months 0 to 11 map back to 3 to 12 and then 1 to 2. January and February belong
    // to the next civil year, hence the ++y.
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2)
        ++y;
    // 30827 is the same top year that SystemTimeToFileTime accepts.
    if (y > 30827)
        return FALSE;
    systemTime->wYear = static_cast<WORD>(y);
    systemTime->wMonth = static_cast<WORD>(m);
    systemTime->wDay = static_cast<WORD>(d);
    // days is 0 on 1970-01-01, and (0 + 11) % 7 = 4, Thursday with Sunday as 0. Adding 11 keeps a
    // negative remainder from going below zero.
    systemTime->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    systemTime->wHour = static_cast<WORD>(secs / 3600);
    systemTime->wMinute = static_cast<WORD>((secs / 60) % 60);
    systemTime->wSecond = static_cast<WORD>(secs % 60);
    systemTime->wMilliseconds = static_cast<WORD>((t / 10000) % 1000);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, LPFILETIME fileTime)
{
    static const WORD kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (!st || !fileTime || st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 ||
        st->wDay < 1 || st->wHour > 23 || st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool leap = (st->wYear % 4 == 0 && st->wYear % 100 != 0) || st->wYear % 400 == 0;
    // February 29 passes only in leap years: 1900 is not one, but 2000 is.
    if (st->wDay > kDaysIn[st->wMonth - 1] + (st->wMonth == 2 && leap ? 1 : 0)) {
        SetLastError(ERROR_INVALID_PARAMETER); // no such day in that month
        return FALSE;
    }
    long long y = st->wYear, m = st->wMonth, d = st->wDay;
    // Counts January and February with the previous year, so the leap day ends the March-based
    // year.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era * 146097 + doe comes to 719468, so days comes out as 134774.
    long long days = era * 146097 + doe - 719468 + 134774; // days since 1601-01-01
    ULONGLONG t =
        (static_cast<ULONGLONG>(days) * 86400ull + st->wHour * 3600ull + st->wMinute * 60ull + st->wSecond) *
            10000000ull +
        st->wMilliseconds * 10000ull;
    fileTime->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
    fileTime->dwHighDateTime = static_cast<DWORD>(t >> 32);
    return TRUE;
}

void PavoClockSetManual(bool manual)
{
    ClockState& c = Clock();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // Switching to manual when the clock is already manual keeps the current counter; each
        // fresh switch restarts it at kManualStartMs.
        if (manual && !c.manual.load())
            c.SwitchToManual();
        else if (!manual)
            c.manual.store(false);
    }
    c.advanced.notify_all(); // sleepers waiting on the manual clock continue in real time
}

bool PavoClockIsManual()
{
    return Clock().manual.load();
}

void PavoClockAdvance(DWORD milliseconds)
{
    ClockState& c = Clock();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.manualMs += milliseconds;
    }
    // Waiters whose wake time has now been reached return; the others go back to waiting.
    c.advanced.notify_all();
}

unsigned long long PavoClockWakeGeneration()
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.wakeGeneration;
}

void PavoClockWakeSleepers()
{
    ClockState& c = Clock();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        // Only sleeps that were given an older generation end. Later calls pass the new value and
        // sleep normally.
        ++c.wakeGeneration;
    }
    c.advanced.notify_all();
}

bool PavoSleepUnlessWoken(DWORD milliseconds, unsigned long long generation)
{
    ClockState& c = Clock();
    std::unique_lock<std::mutex> lock(c.mutex);
    // On the main thread in manual mode the sleep advances the clock instead, cannot be woken, and
    // reports a full sleep.
    if (c.manual.load() && IsMainThread()) {
        lock.unlock();
        Sleep(milliseconds);
        return true;
    }
    auto woken = [&] { return c.wakeGeneration != generation; };
    if (!c.manual.load()) {
        // In real time this is a timed wait that ends early only when the generation changes, and
        // it returns true when the time ran out. If the generation already changed before the
        // call, it returns false at once.
        c.advanced.wait_for(lock, std::chrono::milliseconds(milliseconds), woken);
        return !woken();
    }
    ULONGLONG wake = c.manualMs + milliseconds;
    ++c.sleepers;
    // On the manual clock the wait ends at the wake time, on a switch to real time, or on a wake.
    // Unlike Sleep, a switch to real time ends it with no real-time remainder.
    c.advanced.wait(lock, [&] { return c.manualMs >= wake || !c.manual.load() || woken(); });
    --c.sleepers;
    return !woken();
}

int PavoClockSleepingThreads()
{
    ClockState& c = Clock();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.sleepers;
}
