// The centre of a float rectangle.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/graphics/Vector2F.h"

namespace Pavo {

inline Vector2F GetRectCenter(const RectF& r)
{
    return Vector2F(static_cast<float>(r.mX + r.mWidth * 0.5), static_cast<float>(r.mY + r.mHeight * 0.5));
}

} // namespace Pavo
