/*
 * Times boards from the Windows performance counter. Reset seeds a sample window, and each Step
 * adds the clamped time since the last reading. It returns the mean of at most mSampleLimit
 * samples, so the seed drops out after 20 steps.
 */
#include "src/game/ground/BoardFrameTimer.h"

#include "platform/win32/WinTime.h"

namespace Pavo {

int64_t ReadPerformanceCounter()
{
    LARGE_INTEGER value{};
    QueryPerformanceCounter(&value);
    return value.QuadPart;
}

int64_t ReadPerformanceFrequency()
{
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    // A counter without a rate would divide by zero in every use.
    return value.QuadPart > 0 ? value.QuadPart : 1;
}

BoardFrameTimer& BoardFrameTimer::Instance()
{
    static BoardFrameTimer timer;
    return timer;
}

BoardFrameTimer::BoardFrameTimer()
{
    Reset();
}

void BoardFrameTimer::Reset()
{
    mFrequency = ReadPerformanceFrequency();
    mLastReading = ReadPerformanceCounter();
    mSamples.clear();
    mSamples.push_back(mSeedSample);
    mSampleLimit = 20;
}

float BoardFrameTimer::Step()
{
    const int64_t reading = ReadPerformanceCounter();
    // Example: right after Reset, a first frame of 0.016 seconds averages with the 0.03 seed to
    // 0.023.
    double raw = static_cast<double>(reading - mLastReading) / static_cast<double>(mFrequency);
    if (raw > kLongestFrame)
        raw = kLongestFrame;
    mSamples.push_back(static_cast<float>(raw));
    while (static_cast<int32_t>(mSamples.size()) > mSampleLimit)
        mSamples.pop_front();
    float sum = 0.0f;
    for (float sample : mSamples)
        sum += sample;
    mSmoothedFrameTime = sum / static_cast<float>(mSamples.size());
    mLastReading = reading;
    return mSmoothedFrameTime;
}

} // namespace Pavo
