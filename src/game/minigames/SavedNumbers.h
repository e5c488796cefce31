// Numbers read back from a saved game: a damaged profile must not carry NaN or infinity into
// truncations, positions or rotation matrices.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace Pavo {

inline float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// A whole decimal number and nothing else (no sign of damage such as "2x" or an overflow).
inline bool ParseSavedInt(const char* text, int32_t& value)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

} // namespace Pavo
