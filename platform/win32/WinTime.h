// The platform clock behind every time call.  Real by default; with PAVO_CLOCK=manual (or
// PavoClockSetManual) time moves only when the process's main thread calls Sleep, by exactly the
// time asked, and Sleep on any other thread waits until the clock reaches its wake time.
#pragma once

#include "platform/win32/WinTypes.h"

constexpr UINT TIMERR_NOERROR = 0;
constexpr UINT TIMERR_NOCANDO = 97;

DWORD timeGetTime();
DWORD GetTickCount();
ULONGLONG GetTickCount64();
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
void Sleep(DWORD milliseconds);
UINT timeBeginPeriod(UINT periodMs);
UINT timeEndPeriod(UINT periodMs);
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);
void GetSystemTimeAsFileTime(LPFILETIME time);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime);

// Test and harness control of the clock.
void PavoClockSetManual(bool manual);
bool PavoClockIsManual();
// Moves the manual clock forward (from any thread) and wakes sleepers whose time has come.
void PavoClockAdvance(DWORD milliseconds);
// A Sleep that PavoClockWakeSleepers ends early: a thread that must stop promptly takes the
// generation, checks its stop flag, then sleeps; whoever sets the flag wakes the sleepers, so the
// thread never waits for time that nobody will move. False when woken early (or the generation
// had already changed).
unsigned long long PavoClockWakeGeneration();
bool PavoSleepUnlessWoken(DWORD milliseconds, unsigned long long generation);
void PavoClockWakeSleepers();
// How many threads are asleep on the manual clock (lets a harness wait until a thread sleeps).
int PavoClockSleepingThreads();
