/*
 * Records named sections on the thread that started profiling, in three stages. Begin and end
 * calls queue stamped events. The end of the outermost open section folds the queue into a
 * case-insensitive map of per-name timers. StopProfiling then turns the timers' ticks into
 * milliseconds. All state lives in one function-local ProfilerState, so StartProfiling must run
 * before any section is recorded, and StopProfiling before GetProfileReport has results to show.
 * Each fold times itself into overhead, which StopProfiling subtracts from the run's total.
 */
#include "framework/base/Profiler.h"
#include "framework/base/StrUtil.h"

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace Pavo {

namespace {

// One queued begin or end. The name is held only as a pointer until the next fold, and stamp is
// the counter value when the event was queued.
struct PerfEvent
{
    const char* name;
    bool start;
    uint64_t stamp;
};

struct PerfTimer
{
    std::string name;
    uint64_t startTicks = 0;
    uint64_t totalTicks = 0;
    double totalMs = 0;
    double longest = 0; // ticks while running, milliseconds after stopping
    // Open sections of this name. Only the begin that raises it from 0 and the end that drops it
    // back to 0 are timed, so recursion is not counted twice.
    int32_t depth = 0;
    int32_t calls = 0;
};

// The high-resolution clock stands in for the processor's time-stamp counter; its rate is known,
// so no calibration run is needed.
uint64_t SteadyTicks()
{
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
constexpr uint64_t kSteadyTicksPerSecond =
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;

struct ProfilerState
{
    std::atomic<bool> active{false};
    std::atomic<std::thread::id> owner{};
    // Open sections across all names. Falling back to zero triggers a fold.
    int32_t depth = 0;
    std::vector<PerfEvent> events;
    // Number of events in use. The events vector keeps its size between folds, so its slots are
    // overwritten rather than reallocated.
    size_t queued = 0;
    uint64_t overhead = 0;
    uint64_t startTicks = 0;
    double totalMs = 0;
    std::map<std::string, PerfTimer, LessNoCase> timers;
    PerfCounterFunction counter = &SteadyTicks;
    // Stays 0 until GetCpuTicksPerSecond fills it in.
    uint64_t ticksPerSecond = 0;
};

ProfilerState& State()
{
    static ProfilerState state;
    return state;
}

bool Recording(ProfilerState& s)
{
    // Sections from any thread other than the one that called StartProfiling are dropped.
    return s.active.load(std::memory_order_relaxed) && s.owner.load() == std::this_thread::get_id();
}

void ApplyEvent(ProfilerState& s, const PerfEvent& e)
{
    // Example: begin A at 100, begin A at 150, end A at 200, end A at 300 gives calls 2 and
    // totalTicks 200, since only the outermost pair is stamped.
    if (e.start) {
        auto it = s.timers.find(e.name);
        if (it == s.timers.end()) {
            it = s.timers.emplace(e.name, PerfTimer{}).first;
            it->second.name = e.name;
        }
        PerfTimer& t = it->second;
        ++t.calls;
        if (t.depth == 0)
            t.startTicks = e.stamp;
        ++t.depth;
        return;
    }
    auto it = s.timers.find(e.name);
    // An end for an unknown name, or for a name with no open begin, is ignored.
    if (it == s.timers.end() || it->second.depth <= 0)
        return;
    PerfTimer& t = it->second;
    if (--t.depth == 0) {
        uint64_t d = e.stamp - t.startTicks;
        t.totalTicks += d;
        if (static_cast<double>(d) > t.longest)
            t.longest = static_cast<double>(d);
    }
}

void Fold(ProfilerState& s)
{
    // The fold measures its own duration, so that duration can be removed from the run's total.
    uint64_t t0 = s.counter();
    for (size_t i = 0; i < s.queued; ++i)
        ApplyEvent(s, s.events[i]);
    s.queued = 0;
    s.overhead += s.counter() - t0;
}

void Queue(ProfilerState& s, const char* name, bool start)
{
    PerfEvent e{name, start, s.counter()};
    if (s.queued < s.events.size())
        s.events[s.queued] = e;
    else
        s.events.push_back(e);
    ++s.queued;
}

} // namespace

void SetPerfCounterForTest(PerfCounterFunction counter, uint64_t ticksPerSecond)
{
    ProfilerState& s = State();
    s.counter = counter ? counter : &SteadyTicks;
    // A zero rate becomes 1. Restoring the real counter clears the rate, so the next
    // GetCpuTicksPerSecond recomputes it.
    s.ticksPerSecond = counter ? (ticksPerSecond ? ticksPerSecond : 1) : 0;
}

uint64_t GetCpuTicksPerSecond()
{
    ProfilerState& s = State();
    if (s.ticksPerSecond == 0)
        s.ticksPerSecond = kSteadyTicksPerSecond ? kSteadyTicksPerSecond : 1;
    return s.ticksPerSecond;
}

bool IsProfiling()
{
    return State().active.load();
}

void StartProfiling()
{
    ProfilerState& s = State();
    s.timers.clear();
    s.queued = 0;
    s.depth = 0;
    s.overhead = 0;
    s.owner.store(std::this_thread::get_id());
    s.startTicks = s.counter();
    // Set after every field has been reset, so Recording never passes against leftover state.
    s.active.store(true);
}

void StopProfiling()
{
    ProfilerState& s = State();
    if (!Recording(s))
        return;
    // The end stamp is taken before the final fold. A section still open at this point has its
    // calls counted but adds no time.
    uint64_t t = s.counter();
    Fold(s);
    s.active.store(false);
    double cps = static_cast<double>(GetCpuTicksPerSecond());
    // Example: start 1000, end 5000 and overhead 1000 at 1,000,000 ticks per second give 3000
    // ticks, which is 3 ms.
    s.totalMs = static_cast<double>(t - s.overhead - s.startTicks) * 1000.0 / cps;
    for (auto& [name, timer] : s.timers) {
        timer.totalMs = static_cast<double>(timer.totalTicks) * 1000.0 / cps;
        timer.longest = timer.longest * 1000.0 / cps;
    }
}

std::string GetProfileReport()
{
    ProfilerState& s = State();
    std::string report = FormatString("Total Time: %.2f\n", s.totalMs);
    for (const auto& [name, t] : s.timers) {
        // A zero total or zero calls gives 0 rather than a division by zero. In the format, %%
        // prints a literal percent sign before the share.
        double percent = s.totalMs != 0 ? t.totalMs / s.totalMs * 100.0 : 0.0;
        double average = t.calls != 0 ? t.totalMs / t.calls : 0.0;
        report += FormatString("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", t.name.c_str(),
                               t.calls, percent, t.totalMs, average, t.longest);
    }
    return report;
}

void PerfBeginSection(const char* name)
{
    ProfilerState& s = State();
    if (!Recording(s) || !name)
        return;
    ++s.depth;
    Queue(s, name, true);
}

void PerfEndSection(const char* name)
{
    ProfilerState& s = State();
    if (!Recording(s) || !name)
        return;
    Queue(s, name, false);
    // Surplus ends clamp the count back to 0 and still fold.
    if (--s.depth <= 0) {
        s.depth = 0;
        Fold(s);
    }
}

PerfSection::PerfSection(const char* name) : mName(name), mRunning(true)
{
    PerfBeginSection(name);
}

void PerfSection::Stop()
{
    if (!mRunning)
        return;
    mRunning = false;
    PerfEndSection(mName);
}

} // namespace Pavo
