// Numbers read back from a saved game: a damaged profile must not carry NaN or infinity into
// truncations, positions or rotation matrices.
#pragma once

#include <cmath>

namespace Pavo {

inline float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

} // namespace Pavo
