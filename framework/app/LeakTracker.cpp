/*
 * Keeps a map from allocation address to the size and source location recorded for it, guarded by
 * the tracker's critical section, and writes whatever is still in the map to "mem_leaks.txt" and
 * the debugger output. A file-scope lifetime object calls LeakTrackerStart during static
 * initialisation and LeakTrackerExit during static destruction. Exit writes the report only when
 * LeakTrackerSetReportAtExit(true) was called, then deletes the tracker. Add, Remove and the
 * report return at once while the tracker is inactive.
 */
#include "framework/app/LeakTracker.h"
#include "framework/base/CritSect.h"
#include "framework/base/StrUtil.h"

#include "platform/win32/Win32.h"

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace Pavo {

namespace {

// One live allocation as LeakTrackerAdd recorded it; the map key holds its address.
struct TrackedAllocation
{
    int32_t size;
    std::string file; // at most 259 characters
    int32_t line;
};

struct Tracker
{
    CriticalSection lock;
    std::map<uintptr_t, TrackedAllocation> allocations;
};

// Set only after gTracker is allocated and cleared before it is deleted, so the calls that test it
// first see either no tracker or a whole one.
std::atomic<bool> gActive{false};
std::atomic<bool> gReportAtExit{false};
Tracker* gTracker = nullptr;

void Emit(FILE* file, const std::string& text)
{
    std::fputs(text.c_str(), file);
    OutputDebugStringA(text.c_str());
}

// Set up before start-up and torn down at exit, as the program's other process-wide pieces.
struct LeakTrackerLifetime
{
    LeakTrackerLifetime() { LeakTrackerStart(); }
    ~LeakTrackerLifetime() { LeakTrackerExit(); }
} gLeakTrackerLifetime;

} // namespace

void LeakTrackerStart()
{
    // A second start is a no-op, so an existing tracker and its records are never replaced.
    if (gActive.load())
        return;
    gTracker = new Tracker();
    gActive.store(true);
}

void LeakTrackerExit()
{
    if (!gActive.load())
        return;
    if (gReportAtExit.load())
        WriteLeakReport();
    // Cleared before the delete so that later Add, Remove and report calls return early instead of
    // using the freed tracker.
    gActive.store(false);
    delete gTracker;
    gTracker = nullptr;
}

void LeakTrackerSetReportAtExit(bool report)
{
    gReportAtExit.store(report);
}

void LeakTrackerAdd(const void* address, int32_t size, const char* file, int32_t line)
{
    if (!gActive.load())
        return;
    ScopedLock guard(gTracker->lock);
    // A null file gives an empty name; a longer name keeps only its first 259 characters, so a
    // 300-character path is stored as 259.
    std::string name = file ? std::string(file).substr(0, 259) : std::string();
    // operator[] means an address that is already tracked has its entry replaced rather than
    // duplicated.
    gTracker->allocations[reinterpret_cast<uintptr_t>(address)] = TrackedAllocation{size, name, line};
}

void LeakTrackerRemove(const void* address)
{
    if (!gActive.load())
        return;
    ScopedLock guard(gTracker->lock);
    gTracker->allocations.erase(reinterpret_cast<uintptr_t>(address));
}

void WriteLeakReport()
{
    if (!gActive.load())
        return;
    ScopedLock guard(gTracker->lock);
    // "wt" truncates the report a previous call wrote.
    FILE* file = PavoFopen("mem_leaks.txt", "wt");
    if (!file)
        return;

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", &local); // the asctime layout
    std::string header = FormatString("Memory Leak Report for %s\n", when);
    std::fputs(header.c_str(), file);
    // The debugger copy gets an extra leading newline to separate it from earlier output; the file
    // copy does not.
    OutputDebugStringA(("\n" + header).c_str());

    int64_t total = 0;
    for (const auto& [address, a] : gTracker->allocations) {
        // Sizes above 1 get a plural: 1 gives "1 byte", 40 gives "40 bytes".
        Emit(file, FormatString("%s(%d) : Leak %d byte%s\n", a.file.c_str(), a.line, a.size,
                                a.size > 1 ? "s" : ""));
        total += a.size;
    }
    Emit(file, "-----------------------------------------------------------\n");
    // Kilobytes are whole units by integer division: a total of 3000 bytes prints "(2KB)".
    Emit(file, FormatString("Total Unfreed: %d bytes (%dKB)\n\n", static_cast<int>(total),
                            static_cast<int>(total / 1024)));
    std::fclose(file);
}

} // namespace Pavo
