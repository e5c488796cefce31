/*
 * Defines the two shared colour constants and converts between packed 0xAARRGGBB words and four
 * separate int channels. It also provides channel-wise modulation and alpha replacement. Each
 * operation builds and returns a new Color rather than changing its inputs.
 */
#include "framework/graphics/Color.h"

#include <algorithm>

namespace Pavo {

const Color Color::White(255, 255, 255, 255);
const Color Color::Black(0, 0, 0, 255);

// 0x00FF8000 has no alpha byte and gives (255, 128, 0, 255); 0x80FF8000 gives the same channels
// with alpha 128.
Color::Color(uint32_t argb)
    : mRed(static_cast<int32_t>((argb >> 16) & 0xFF)), mGreen(static_cast<int32_t>((argb >> 8) & 0xFF)),
      mBlue(static_cast<int32_t>(argb & 0xFF)),
      mAlpha(argb < 0x1000000u ? 255 : static_cast<int32_t>(argb >> 24))
{
}

static int32_t ModulateChannel(int32_t a, int32_t b)
{
    // The product is a 32-bit integer, the division is done in double and truncated.
    int32_t product = static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    // For example, 200 × 100 = 20000, and 20000 / 255 = 78.4, stored as 78; 255 × 255 gives 255.
    double q = static_cast<double>(product) / 255.0;
    int64_t t = static_cast<int64_t>(q);
    return static_cast<int32_t>(std::clamp<int64_t>(t, 0, 255));
}

Color Color::Modulate(const Color& a, const Color& b)
{
    return Color(ModulateChannel(a.mRed, b.mRed), ModulateChannel(a.mGreen, b.mGreen),
                 ModulateChannel(a.mBlue, b.mBlue), ModulateChannel(a.mAlpha, b.mAlpha));
}

Color Color::WithAlpha(const Color& c, float f)
{
    // f = 0.5 gives 127.5, which is truncated to 127; a negative f gives 0.
    float scaled = f * 255.0f;
    int32_t alpha;
    if (!(scaled > 0.0f)) // also NaN
        alpha = 0;
    else if (scaled >= 255.0f)
        alpha = 255;
    else
        alpha = static_cast<int32_t>(scaled);
    return Color(c.mRed, c.mGreen, c.mBlue, alpha);
}

uint32_t Color::ToARGB() const
{
    // Channels are not masked, so a value outside 0..255 spills into the neighbouring bytes.
    return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16) |
           (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
}

} // namespace Pavo
