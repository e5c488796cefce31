/*
 * Derives each channel's shift, width and clamp table from three masks: SetPixelFormat stores the
 * masks, then passes each to MaskShift, to MaskBits, and passes that width to SaturationTable.
 */
#include "framework/graphics/NativeDisplay.h"

#include <cstddef>

namespace Pavo {

int32_t NativeDisplay::MaskShift(uint32_t mask)
{
    // Zero has no set bit, so without this return the loop below would never end.
    if (mask == 0)
        return 0;
    int32_t shift = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int32_t NativeDisplay::MaskBits(uint32_t mask)
{
    if (mask == 0)
        return 0;
    // For example, 0x07E0 shifts right by 5 to 0x3F and counts as 6 bits; a gap inside a mask is
    // counted too.
    mask >>= MaskShift(mask);
    int32_t bits = 0;
    while (mask) {
        mask >>= 1;
        ++bits;
    }
    return bits;
}

void NativeDisplay::SetPixelFormat(int32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                                   uint32_t blueMask)
{
    mBitsPerPixel = bitsPerPixel;
    mRedMask = redMask;
    mGreenMask = greenMask;
    mBlueMask = blueMask;
    mRedShift = MaskShift(redMask);
    mGreenShift = MaskShift(greenMask);
    mBlueShift = MaskShift(blueMask);
    mRedBits = MaskBits(redMask);
    mGreenBits = MaskBits(greenMask);
    mBlueBits = MaskBits(blueMask);
    mRedSaturation = SaturationTable(mRedBits);
    mGreenSaturation = SaturationTable(mGreenBits);
    mBlueSaturation = SaturationTable(mBlueBits);
}

std::vector<int32_t> NativeDisplay::SaturationTable(int32_t bits)
{
    // A mask wider than 16 bits is no channel any surface has; keep the table small.
    bits = bits < 0 ? 0 : (bits > 16 ? 16 : bits);
    // For 5 bits: top is 31, the table has 63 entries, and entry 62 (31 + 31) reads 31.
    const int32_t top = (1 << bits) - 1;
    std::vector<int32_t> table(static_cast<size_t>(2 * top + 1));
    for (int32_t i = 0; i <= 2 * top; ++i)
        table[static_cast<size_t>(i)] = i < top ? i : top;
    return table;
}

} // namespace Pavo
