/*
 * Builds the fixed 565, 555, X8888 and palette layouts, and checks and converts between a caller's
 * DDPIXELFORMAT and the internal PixelFormat. It also converts single pixel values to and from
 * 0xAARRGGBB, taking each channel's shift from the trailing zeros of its mask and its width from
 * the mask's bit count.
 */
#include "platform/ddraw/PixelFormat.h"

#include <bit>

namespace Pavo::DDraw {

PixelFormat Format565()
{
    return {16, false, 0xF800, 0x07E0, 0x001F, 0};
}

PixelFormat Format555()
{
    return {16, false, 0x7C00, 0x03E0, 0x001F, 0};
}

PixelFormat FormatX8888()
{
    return {32, false, 0xFF0000, 0xFF00, 0xFF, 0};
}

PixelFormat FormatPalette8()
{
    return {8, true, 0, 0, 0, 0};
}

namespace {

bool Contiguous(uint32_t mask)
{
    if (mask == 0)
        return false;
    // After the trailing zeros are shifted off, a contiguous mask is 2^n−1. For example, 0x07E0
    // becomes 0x3F, and 0x3F & 0x40 is 0. A gapped 0x0505 becomes 0x101, and 0x101 & 0x102 is
    // 0x100, so it is rejected.
    uint32_t shifted = mask >> std::countr_zero(mask);
    return (shifted & (shifted + 1)) == 0;
}

// Widens an n-bit channel value to 8 bits by repeating its bits.
uint32_t Widen(uint32_t v, int bits)
{
    // Channels of 8 bits or more keep their top 8 bits.
    if (bits >= 8)
        return v >> (bits - 8);
    uint32_t out = 0;
    int filled = 0;
    // Repeats the value until at least 8 bits are filled, then drops the surplus low bits. A 5-bit
    // 0x1F grows to 0x3FF and shifts down by 2 to 0xFF; a 6-bit 0x20 grows to 0x820 and shifts
    // down by 4 to 0x82.
    while (filled < 8) {
        out = (out << bits) | v;
        filled += bits;
    }
    return out >> (filled - 8);
}

uint32_t ExpandChannel(uint32_t value, uint32_t mask)
{
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    return Widen((value & mask) >> shift, bits);
}

uint32_t PackChannel(uint32_t v8, uint32_t mask)
{
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    // Keeps the top bits of the 8-bit value. For example, 0xFF in mask 0xF800 gives 0x1F, and
    // shifting it by 11 gives 0xF800.
    uint32_t v = bits >= 8 ? v8 << (bits - 8) : v8 >> (8 - bits);
    return (v << shift) & mask;
}

} // namespace

bool FromDDPixelFormat(const DDPIXELFORMAT& in, PixelFormat* out)
{
    if (in.dwSize != sizeof(DDPIXELFORMAT))
        return false;
    if (in.dwFlags & DDPF_PALETTEINDEXED8) {
        // With DDPF_RGB also set, the bit count must be 8; without it, the bit count is not
        // checked.
        if (in.dwFlags & DDPF_RGB ? in.dwRGBBitCount != 8 : false)
            return false;
        *out = FormatPalette8();
        return true;
    }
    // DDPF_RGB is required, and DDPF_ALPHAPIXELS is the only other flag allowed.
    if (!(in.dwFlags & DDPF_RGB) || (in.dwFlags & ~(DDPF_RGB | DDPF_ALPHAPIXELS)))
        return false;
    if (in.dwRGBBitCount != 16 && in.dwRGBBitCount != 32)
        return false;
    uint32_t alpha = (in.dwFlags & DDPF_ALPHAPIXELS) ? in.dwRGBAlphaBitMask : 0;
    uint32_t masks[4] = {in.dwRBitMask, in.dwGBitMask, in.dwBBitMask, alpha};
    uint32_t all = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == 3 && !(in.dwFlags & DDPF_ALPHAPIXELS))
            continue;
        // A mask that overlaps an earlier one is rejected, so the channels are disjoint.
        if (!Contiguous(masks[i]) || (all & masks[i]))
            return false;
        all |= masks[i];
    }
    // A 16-bit layout's masks must all fit in the low 16 bits.
    if (in.dwRGBBitCount == 16 && (all >> 16))
        return false;
    *out = {static_cast<int>(in.dwRGBBitCount), false, masks[0], masks[1], masks[2], alpha};
    return true;
}

void ToDDPixelFormat(const PixelFormat& format, DDPIXELFORMAT* out)
{
    *out = {};
    out->dwSize = sizeof(DDPIXELFORMAT);
    if (format.palettized) {
        out->dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
        out->dwRGBBitCount = 8;
        return;
    }
    out->dwFlags = DDPF_RGB | (format.alpha ? DDPF_ALPHAPIXELS : 0);
    out->dwRGBBitCount = static_cast<DWORD>(format.bitsPerPixel);
    out->dwRBitMask = format.red;
    out->dwGBitMask = format.green;
    out->dwBBitMask = format.blue;
    out->dwRGBAlphaBitMask = format.alpha;
}

uint32_t ExpandToArgb(uint32_t value, const PixelFormat& format)
{
    uint32_t a = format.alpha ? ExpandChannel(value, format.alpha) : 0xFF;
    return a << 24 | ExpandChannel(value, format.red) << 16 | ExpandChannel(value, format.green) << 8 |
           ExpandChannel(value, format.blue);
}

uint32_t PackFromArgb(uint32_t argb, const PixelFormat& format)
{
    return PackChannel(argb >> 16 & 0xFF, format.red) | PackChannel(argb >> 8 & 0xFF, format.green) |
           PackChannel(argb & 0xFF, format.blue) | PackChannel(argb >> 24, format.alpha);
}

} // namespace Pavo::DDraw
