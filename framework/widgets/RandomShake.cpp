/*
 * Each update moves both offsets toward their targets at mSpeed pixels per second and runs the
 * timer down. When StepTowards reports that the timer has reached 0, new targets and a new
 * interval are drawn.
 */
#include "framework/widgets/RandomShake.h"

#include "framework/widgets/StepTowards.h"

namespace Pavo {

namespace {

int32_t RandomTarget(int32_t amplitude)
{
    // The remainder by 2 * amplitude would divide by zero (or wrap) for amplitudes below 1.
    if (amplitude < 1)
        return 0;
    const uint32_t span = 2u * static_cast<uint32_t>(amplitude);
    // Amplitude 2: span 4, remainder 0..3, target -2..1.
    return static_cast<int32_t>(gMersenneRandom.Next() % span) - amplitude;
}

} // namespace

void RandomShake::Update(float frameTime)
{
    StepTowards(mOffsetX, frameTime * mSpeed, static_cast<float>(mTargetX));
    StepTowards(mOffsetY, frameTime * mSpeed, static_cast<float>(mTargetY));
    if (StepTowards(mTimer, frameTime, 0.0f)) {
        mTargetX = RandomTarget(mAmplitudeX);
        mTargetY = RandomTarget(mAmplitudeY);
        mTimer = RandomInRange(mInterval);
    }
}

RandomShake RandomShake::Fine()
{
    RandomShake shake;
    shake.mAmplitudeX = 2;
    shake.mAmplitudeY = 2;
    shake.mInterval = FloatRange{0.02f, 0.05f};
    shake.mSpeed = 1000.0f;
    return shake;
}

} // namespace Pavo
