// Float-to-integer steps of the layer arithmetic that never convert an out-of-range value:
// positions and sizes come from files and scripts and may be anything a float holds.
#pragma once

#include <cmath>
#include <cstdint>

namespace Pavo {

// The whole part (toward zero), limited to the 32-bit range; NaN gives 0.
inline int32_t WholePart(double value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// depth + offset, limited to the 32-bit range.
inline int32_t OffsetDepth(int32_t depth, int64_t offset)
{
    const int64_t sum = static_cast<int64_t>(depth) + offset;
    return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
}

} // namespace Pavo
