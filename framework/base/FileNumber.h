// Numbers read from content and saved files (scene, layer, picture and profile files): positions,
// sizes, times, angles. A file may hold anything ("1e39", "3e9", "nan", "inf"); what the game goes
// on with is finite and small enough that a few such numbers added together, or scaled by a
// screen size, and then cast to a 32-bit integer stay inside the integer's range.
#pragma once

#include <cmath>

namespace Pavo {

// Far beyond any screen position, size or time the game uses; every whole number up to it is
// exact in a float, so integers that pass through keep their value.
inline constexpr float kFileNumberLimit = 1.0e6f;

// What names no finite number (NaN, an infinity) reads as 0, as text that is no number does; a
// finite value beyond the limit as the limit with its sign.
inline float BoundFileNumber(double value)
{
    if (!std::isfinite(value))
        return 0.0f;
    if (value > kFileNumberLimit)
        return kFileNumberLimit;
    if (value < -kFileNumberLimit)
        return -kFileNumberLimit;
    return static_cast<float>(value);
}

} // namespace Pavo
