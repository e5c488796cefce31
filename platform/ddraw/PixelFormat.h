// Pixel layouts of the display stand-in's surfaces: 16- and 32-bit RGB(A) given by masks, and
// 8-bit palette indices.  Internal to platform/ddraw.
#pragma once

#include <cstdint>

#include "platform/ddraw/DDraw.h"

namespace Pavo::DDraw {

struct PixelFormat
{
    int bitsPerPixel = 0; // 8, 16 or 32
    bool palettized = false;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;

    int BytesPerPixel() const { return bitsPerPixel / 8; }
    // The bits that carry the picture (colour keys compare these).
    uint32_t ValueMask() const { return palettized ? 0xFFu : (red | green | blue | alpha); }
    bool operator==(const PixelFormat&) const = default;
};

PixelFormat Format565();
PixelFormat Format555();
PixelFormat FormatX8888();
PixelFormat FormatPalette8();

// Checks a caller's DDPIXELFORMAT: RGB at 16 or 32 bits with contiguous, disjoint masks inside the
// pixel (alpha too when DDPF_ALPHAPIXELS), or 8-bit palette indices.  False for anything else.
bool FromDDPixelFormat(const DDPIXELFORMAT& in, PixelFormat* out);
void ToDDPixelFormat(const PixelFormat& format, DDPIXELFORMAT* out);

// One pixel value to 0xAARRGGBB: each channel widened by repeating its bits (a 5-bit 0x1F becomes
// 0xFF), alpha 0xFF when the layout has none.  Not for palettized layouts.
uint32_t ExpandToArgb(uint32_t value, const PixelFormat& format);
// 0xAARRGGBB to a pixel value: each channel cut to its width (low bits dropped); alpha dropped
// when the layout has none, and unused bits zero.
uint32_t PackFromArgb(uint32_t argb, const PixelFormat& format);

} // namespace Pavo::DDraw
