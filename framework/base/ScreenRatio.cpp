/*
 * Reduces a width and height by their greatest common divisor, then scales and compares through
 * the reduced ratio.
 */
#include "framework/base/ScreenRatio.h"

namespace Pavo {

void AspectRatio::Set(int32_t width, int32_t height)
{
    int32_t a = width;
    int32_t b = height;
    // Euclid's algorithm. For 1920 and 1080 it ends with a = 120, which gives 16:9.
    while (b != 0) {
        int32_t r = a % b;
        a = b;
        b = r;
    }
    // 0:0 has no ratio; keep it 0:0 rather than divide by zero.
    if (a == 0) {
        mNumerator = 0;
        mDenominator = 0;
        return;
    }
    // % can leave a negative divisor, so it is made positive and the input's own signs carry
    // through to the ratio.
    if (a < 0)
        a = -a;
    mNumerator = width / a;
    mDenominator = height / a;
}

int32_t AspectRatio::Scale(int32_t n) const
{
    if (mDenominator == 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(n) * mNumerator / mDenominator);
}

bool AspectRatio::IsNarrowerThan(const AspectRatio& o) const
{
    if (mDenominator == 0 || o.mDenominator == 0)
        return false;
    // Integer cross-scaling in each direction. For 4:3 against 16:9, 9 * 4 / 3 = 12 < 16, so 4:3
    // is narrower.
    return static_cast<int64_t>(o.mDenominator) * mNumerator / mDenominator < o.mNumerator ||
           mNumerator < static_cast<int64_t>(o.mNumerator) * mDenominator / o.mDenominator;
}

} // namespace Pavo
