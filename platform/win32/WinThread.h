// Threads, waits, thread priorities (recorded, no effect) and named mutexes.  A named mutex is
// also a lock file (flock) under the user's runtime folder, so a second process creating the same
// name gets ERROR_ALREADY_EXISTS: the single-instance guard works across the machine.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID);
constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
// The runtime's thread start: the handle closes itself when the thread ends; -1 on failure.
uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Threads and mutexes.  Timeouts are in real milliseconds.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// The pseudo handle meaning "the calling thread".
HANDLE GetCurrentThread();
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);

// A named mutex that exists already (in this or another process) gives a handle and the last
// error ERROR_ALREADY_EXISTS; the initial ownership is then not taken.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
