// The smoothed real frame time every board hands to its tweens and content: the mean of the last
// few frames on the performance counter, so one slow frame does not jolt the animations. One record
// shared by all boards; main thread only.
#pragma once

#include <cstdint>
#include <deque>

namespace Pavo {

class BoardFrameTimer
{
public:
    // A frame longer than this counts as this many seconds.
    static constexpr double kLongestFrame = 30.0;

    int64_t mFrequency = 1;
    int64_t mLastReading = 0;
    float mSmoothedFrameTime = 0.0f;
    std::deque<float> mSamples;
    int32_t mSampleLimit = 20;
    // What a freshly activated board's mean starts from.
    float mSeedSample = 0.03f;

    // Created on first use, emptied at process exit.
    static BoardFrameTimer& Instance();

    // Counter read anew, the samples emptied down to the one seed sample.
    void Reset();
    // One frame: reads the counter and returns the new smoothed frame time (seconds).
    float Step();

private:
    BoardFrameTimer();
};

// The high-resolution performance counter and its rate (never 0), for the boards' timing.
int64_t ReadPerformanceCounter();
int64_t ReadPerformanceFrequency();

} // namespace Pavo
