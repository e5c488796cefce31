#include "src/game/ground/PopInAnimation.h"

#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

constexpr float kPeakAt = 0.8f;
constexpr float kHalfPi = 1.57079637f;
constexpr float kPeakScale = 1.2f;
constexpr float kPi = 3.14159274f;

// The integer part, from a range wide enough that the clamp to a colour channel afterwards gives
// the same result, so no out-of-range float is ever converted.
int32_t IntegerPart(float value)
{
    return static_cast<int32_t>(std::clamp(value, -1000.0f, 1000.0f));
}

// The clip grows by the scaled size (at least by its own size), half on each side.
void Widen(int32_t& start, int32_t& size, float scale)
{
    const int32_t m = std::max(size, static_cast<int32_t>(scale * static_cast<float>(size)) + 1);
    start -= m / 2;
    size += m;
}

} // namespace

float PopInScale(float t)
{
    if (t < kPeakAt)
        return std::sin(t / kPeakAt * kHalfPi) * kPeakScale;
    // In 32-bit floats these are 0.19999998807907104 and 0.10000002384185791.
    const float settle = 1.0f - kPeakAt;
    const float halfOvershoot = (kPeakScale - 1.0f) / 2.0f;
    return (std::cos((t - kPeakAt) / settle * kPi) + 1.0f) * halfOvershoot + 1.0f;
}

Color PopInColor(float t)
{
    const int32_t grey = std::clamp(100 + IntegerPart(155.0f * t), 0, 255);
    const int32_t alpha = std::clamp(IntegerPart(255.0f * t), 0, 255);
    return Color(grey, grey, grey, alpha);
}

void ApplyPopInTransform(Graphics& g, float t, int32_t width, int32_t height)
{
    g.mColorizeImages = true;
    g.mColor = PopInColor(t);
    const float scale = PopInScale(t);
    g.mScaleX = scale;
    g.mScaleY = scale;
    g.mScaleOrigX = static_cast<float>(width) * 0.5f + g.mTransX;
    g.mScaleOrigY = static_cast<float>(height) * 0.5f + g.mTransY;
    Widen(g.mClipRect.mX, g.mClipRect.mWidth, scale);
    Widen(g.mClipRect.mY, g.mClipRect.mHeight, scale);
}

} // namespace Pavo
