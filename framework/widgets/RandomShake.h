// A random jitter: an offset that chases a random target within the amplitudes, the target being
// drawn anew at random intervals. The minigames that shake a picture set it up.
#pragma once

#include "framework/base/Random.h"

#include <cstdint>

namespace Pavo {

struct RandomShake
{
    // Pixels, at least 1; the target lies in [-amplitude, amplitude - 1].
    int32_t mAmplitudeX = 1;
    int32_t mAmplitudeY = 1;
    // Seconds between new targets.
    FloatRange mInterval;
    // Pixels per second.
    float mSpeed = 0.0f;
    int32_t mTargetX = 0;
    int32_t mTargetY = 0;
    float mOffsetX = 0.0f;
    float mOffsetY = 0.0f;
    // Seconds left until a new target.
    float mTimer = 0.0f;

    // frameTime in seconds. An amplitude below 1 keeps that axis's target at 0.
    void Update(float frameTime);

    // The fine jitter the minigames shake with: 2 x 2 pixels, a new target every 0.02 to 0.05 s,
    // 1000 pixels per second.
    static RandomShake Fine();
};

} // namespace Pavo
