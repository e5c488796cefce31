// An integer aspect ratio kept reduced (4:3 by default).
#pragma once

#include <cstdint>

namespace Pavo {

class AspectRatio
{
public:
    AspectRatio() = default;
    AspectRatio(int32_t width, int32_t height) { Set(width, height); }

    void Set(int32_t width, int32_t height);
    // n * numerator / denominator, multiplying first.
    int32_t Scale(int32_t n) const;
    bool IsNarrowerThan(const AspectRatio& other) const;

    bool operator==(const AspectRatio& o) const
    {
        return mNumerator == o.mNumerator && mDenominator == o.mDenominator;
    }
    bool operator!=(const AspectRatio& o) const { return !(*this == o); }

    int32_t mNumerator = 4;
    int32_t mDenominator = 3;
};

} // namespace Pavo
