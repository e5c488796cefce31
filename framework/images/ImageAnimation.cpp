/*
 * Maps elapsed time to a cell by walking the steps in order. Each step lasts its mPerFrameDelay
 * entry or else mFrameDelay, clamped to at least 1, and shows its mFrameMap entry or else its own
 * step number.
 */
#include "framework/images/ImageAnimation.h"

#include <algorithm>

namespace Pavo {

int32_t ImageAnimation::CellAt(int64_t hundredths) const
{
    // A frame count of zero or below is treated as a single step.
    const int32_t steps = std::max(mFrameCount, 1);
    auto delayOf = [&](int32_t step) {
        const int32_t delay = static_cast<size_t>(step) < mPerFrameDelay.size()
                                  ? mPerFrameDelay[static_cast<size_t>(step)]
                                  : mFrameDelay;
        return static_cast<int64_t>(std::max(delay, 1));
    };
    auto cellOf = [&](int32_t step) {
        return static_cast<size_t>(step) < mFrameMap.size() ? mFrameMap[static_cast<size_t>(step)] : step;
    };
    if (mType == ANIM_NONE || hundredths < 0)
        return cellOf(0);
    int64_t total = 0;
    for (int32_t step = 0; step < steps; ++step)
        total += delayOf(step);
    // Delays 10, 10, 10 give a total of 30. At 45, a looping animation wraps to 15 and shows step
    // 1, while ANIM_ONCE shows step 2. Every type other than ANIM_ONCE wraps this way.
    if (hundredths >= total) {
        if (mType == ANIM_ONCE)
            return cellOf(steps - 1);
        hundredths %= total;
    }
    for (int32_t step = 0; step < steps; ++step) {
        hundredths -= delayOf(step);
        if (hundredths < 0)
            return cellOf(step);
    }
    return cellOf(steps - 1);
}

} // namespace Pavo
