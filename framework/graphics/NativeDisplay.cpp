#include "framework/graphics/NativeDisplay.h"

namespace Pavo {

int32_t NativeDisplay::MaskShift(uint32_t mask)
{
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
}

} // namespace Pavo
