/*
 * Backs Win32 critical sections with a heap-allocated std::recursive_mutex stored in Impl, so a
 * thread may re-enter a section it already holds. Initialize must come before any other call, and
 * Delete frees the mutex and clears Impl.
 */
#include <mutex>

#include "platform/win32/WinSync.h"

namespace {
std::recursive_mutex* MutexOf(LPCRITICAL_SECTION section)
{
    return static_cast<std::recursive_mutex*>(section->Impl);
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->Impl = new std::recursive_mutex();
}

// The spin count is ignored.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD)
{
    InitializeCriticalSection(section);
    return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    MutexOf(section)->lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return MutexOf(section)->try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    MutexOf(section)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete MutexOf(section);
    section->Impl = nullptr;
}
