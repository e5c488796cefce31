#include "framework/base/Profiler.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Pavo;

namespace {

// A counter that moves only when the test says so; the fold reads it too, so folding costs
// nothing unless a step is queued for it.
uint64_t gNow = 0;
uint64_t FakeCounter()
{
    return gNow;
}

class ProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 1000;
        SetPerfCounterForTest(&FakeCounter, 1000); // one tick per millisecond
    }
    void TearDown() override
    {
        if (IsProfiling())
            StopProfiling();
        SetPerfCounterForTest(nullptr, 0);
    }
};

} // namespace

TEST_F(ProfilerTest, EmptyRunReportsOnlyTheTotal)
{
    StartProfiling();
    gNow += 250;
    StopProfiling();
    EXPECT_EQ("Total Time: 250.00\n", GetProfileReport());
}

TEST_F(ProfilerTest, RecursionCountsCallsButTimesTheOutermostSpan)
{
    StartProfiling();
    gNow += 10;
    PerfBeginSection("Redraw");
    gNow += 5;
    PerfBeginSection("REDRAW");
    gNow += 5;
    PerfBeginSection("redraw");
    gNow += 5;
    PerfEndSection("redraw");
    PerfEndSection("Redraw");
    gNow += 5;
    PerfEndSection("Redraw");
    gNow += 10;
    {
        PerfSection update("PavoAppBase::DoUpdateFrames");
        gNow += 20;
        PerfEndSection("NeverBegun"); // ignored
        gNow += 20;
    }
    PerfSection stopped("PavoAppBase::DoUpdateFrames");
    gNow += 6;
    stopped.Stop();
    stopped.Stop(); // a second stop does nothing
    gNow += 14;
    StopProfiling();
    EXPECT_EQ("Total Time: 100.00\n"
              "PavoAppBase::DoUpdateFrames (2 calls, %46.00 time): 46.00 (23.00 avg, 40.00 longest)\n"
              "Redraw (3 calls, %20.00 time): 20.00 (6.67 avg, 20.00 longest)\n",
              GetProfileReport());
}

TEST_F(ProfilerTest, FoldOverheadIsSubtracted)
{
    // A counter that advances on every read makes the fold cost measurable.
    static uint64_t ticking = 0;
    SetPerfCounterForTest([] { return ticking++; }, 1000);
    StartProfiling();      // read 0
    PerfBeginSection("a"); // read 1
    PerfEndSection("a");   // read 2; fold reads 3 and 4
    StopProfiling();       // read 5; fold reads 6 and 7
    // Run = 5 - 0 minus the two folds' 1 + 1 ticks.
    EXPECT_EQ("Total Time: 3.00\na (1 calls, %33.33 time): 1.00 (1.00 avg, 1.00 longest)\n",
              GetProfileReport());
}

TEST_F(ProfilerTest, OtherThreadsAndInactiveSectionsAreIgnored)
{
    PerfBeginSection("before"); // profiling is off
    PerfEndSection("before");
    StartProfiling();
    std::thread other([] {
        PerfBeginSection("other");
        PerfEndSection("other");
    });
    other.join();
    StopProfiling();
    EXPECT_EQ("Total Time: 0.00\n", GetProfileReport());
    EXPECT_GT(GetCpuTicksPerSecond(), 0u);
}

TEST(ProfilerRealClock, TicksPerSecondIsKnownAndRunsAreTimed)
{
    EXPECT_GE(GetCpuTicksPerSecond(), 1000000u);
    StartProfiling();
    {
        PerfSection s("Work");
    }
    StopProfiling();
    EXPECT_EQ(0u, GetProfileReport().find("Total Time: "));
    EXPECT_NE(std::string::npos, GetProfileReport().find("Work (1 calls, %"));
}
