// A developer facility that can record live heap allocations with their source location and
// write the ones never freed to "mem_leaks.txt" and the debugger output. Nothing in the program
// records allocations and the report at exit is off; the tracker is set up before start-up and
// torn down at exit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Pavo {

void LeakTrackerStart();
void LeakTrackerExit();
// Writes the report of the allocations still tracked (nothing unless the tracker is set up).
void WriteLeakReport();

// Recording, for an allocation hook.
void LeakTrackerAdd(const void* address, int32_t size, const char* file, int32_t line);
void LeakTrackerRemove(const void* address);
void LeakTrackerSetReportAtExit(bool report);

} // namespace Pavo
