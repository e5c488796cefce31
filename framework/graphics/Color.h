// Colour value passed to every drawing call.
#pragma once

#include <cstdint>

namespace Pavo {

class Color
{
public:
    // Channels are normally 0..255; assignment does not clamp, only the operations that say so do.
    int32_t mRed;
    int32_t mGreen;
    int32_t mBlue;
    int32_t mAlpha;

    static const Color White;
    static const Color Black;

    // Opaque black.
    Color() : mRed(0), mGreen(0), mBlue(0), mAlpha(255) {}
    Color(int32_t red, int32_t green, int32_t blue) : mRed(red), mGreen(green), mBlue(blue), mAlpha(255) {}
    Color(int32_t red, int32_t green, int32_t blue, int32_t alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha)
    {
    }
    // From 0xAARRGGBB. A value below 0x1000000 (no alpha byte) means opaque, never transparent.
    Color(uint32_t argb);

    // Channel-wise product / 255, truncated and clamped to 0..255.
    static Color Modulate(const Color& a, const Color& b);
    // The colour with alpha = clamp(trunc(f * 255), 0, 255).
    static Color WithAlpha(const Color& c, float f);
    static bool IsWhite(const Color& c) { return c == White; }

    // (alpha << 24) | (red << 16) | (green << 8) | blue.
    uint32_t ToARGB() const;

    bool operator==(const Color& o) const
    {
        return mRed == o.mRed && mGreen == o.mGreen && mBlue == o.mBlue && mAlpha == o.mAlpha;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

} // namespace Pavo
