// An instrumenting profiler for named code sections. While it runs, section begins and ends
// are only queued; they are folded into per-name timers when the outermost section ends, and
// the fold's own cost is taken off the run's total. Only the thread that started profiling is
// recorded; sections on other threads are ignored.
#pragma once

#include <cstdint>
#include <string>

namespace Pavo {

void StartProfiling();
void StopProfiling();
std::string GetProfileReport();
bool IsProfiling();

// `name` must be a text that outlives the run (a literal).
void PerfBeginSection(const char* name);
void PerfEndSection(const char* name);

// Counter ticks per second, measured once and cached (never 0).
uint64_t GetCpuTicksPerSecond();

class PerfSection
{
public:
    explicit PerfSection(const char* name);
    ~PerfSection() { Stop(); }
    PerfSection(const PerfSection&) = delete;
    PerfSection& operator=(const PerfSection&) = delete;

    void Stop();

private:
    const char* mName;
    bool mRunning;
};

// Test hook: a fake counter and its rate (null restores the real one).
using PerfCounterFunction = uint64_t (*)();
void SetPerfCounterForTest(PerfCounterFunction counter, uint64_t ticksPerSecond);

} // namespace Pavo
