/*
 * Each method passes straight to the matching Win32 critical-section call. ScopedLock pairs one
 * enter at construction with one leave at destruction.
 */
#include "framework/base/CritSect.h"

namespace Pavo {

CriticalSection::CriticalSection()
{
    InitializeCriticalSection(&mSection);
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(&mSection);
}

void CriticalSection::Enter()
{
    EnterCriticalSection(&mSection);
}

void CriticalSection::Leave()
{
    LeaveCriticalSection(&mSection);
}

ScopedLock::ScopedLock(CRITICAL_SECTION* section) : mSection(section)
{
    EnterCriticalSection(mSection);
}

ScopedLock::~ScopedLock()
{
    LeaveCriticalSection(mSection);
}

} // namespace Pavo
