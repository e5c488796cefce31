// Float 2-D vector and the sign helper.
#pragma once

#include <cmath>

namespace Pavo {

class Vector2F
{
public:
    float mX = 0;
    float mY = 0;

    Vector2F() = default;
    Vector2F(float x, float y) : mX(x), mY(y) {}

    // The sum of squares is rounded to float before the square root.
    float Length() const
    {
        float sum = mX * mX + mY * mY;
        return std::sqrt(sum);
    }

    bool operator==(const Vector2F& o) const { return mX == o.mX && mY == o.mY; }
    bool operator!=(const Vector2F& o) const { return !(*this == o); }
};

// 1 above zero, -1 below, else 0 (NaN included).
inline int Sign(float f)
{
    if (f > 0)
        return 1;
    if (f < 0)
        return -1;
    return 0;
}

} // namespace Pavo
