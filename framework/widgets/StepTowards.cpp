#include "framework/widgets/StepTowards.h"

#include <cmath>

namespace Pavo {

bool StepTowards(float& value, float step, float target)
{
    if (value == target)
        return true;
    const float gap = std::fabs(value - target);
    if (gap < step) {
        value = target;
        return true;
    }
    value += target < value ? -step : step;
    return false;
}

bool StepAngleTowards(float& angle, float step, float target)
{
    if (angle == target)
        return true;
    if (std::fabs(angle - target) > PI_F) {
        if (target < angle)
            target += TWO_PI_F;
        else
            target -= TWO_PI_F;
    }
    const bool arrived = StepTowards(angle, step, target);
    NormalizeAngle(angle);
    return arrived;
}

void NormalizeAngle(float& angle)
{
    if (!std::isfinite(angle))
        return;
    // Whole turns one at a time, as long as a turn still changes the value; beyond that (huge
    // angles) the remainder does it at once instead of looping for ever.
    while (angle >= TWO_PI_F) {
        const float next = angle - TWO_PI_F;
        if (next == angle) {
            angle = std::fmod(angle, TWO_PI_F);
            break;
        }
        angle = next;
    }
    while (angle < 0.0f) {
        const float next = angle + TWO_PI_F;
        if (next == angle) {
            angle = std::fmod(angle, TWO_PI_F) + TWO_PI_F;
            break;
        }
        angle = next;
    }
}

} // namespace Pavo
