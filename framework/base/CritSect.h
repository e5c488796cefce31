// A re-entrant lock over the platform's CRITICAL_SECTION, and its scope guard.
#pragma once

#include "platform/win32/WinSync.h"

namespace Pavo {

// Owns one CRITICAL_SECTION from construction to destruction. Copying is deleted because the
// section must stay at one address.
class CriticalSection
{
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    void Leave();
    // The pointer is valid only while this object lives.
    CRITICAL_SECTION* Native() { return &mSection; }

private:
    CRITICAL_SECTION mSection;
};

// Does not own the section, which must outlive the lock.
class ScopedLock
{
public:
    explicit ScopedLock(CRITICAL_SECTION* section);
    explicit ScopedLock(CriticalSection& section) : ScopedLock(section.Native()) {}
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CRITICAL_SECTION* mSection;
};

} // namespace Pavo
