// The pixel format of the display's primary surface: what the image code needs to lay pixels out
// in the display's own channel order. All zero until a display sets it.
#pragma once

#include <cstdint>
#include <vector>

namespace Pavo {

class NativeDisplay
{
public:
    int32_t mBitsPerPixel = 0;
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    // Number of bit positions from the lowest to the highest set bit of each mask.
    int32_t mRedBits = 0;
    int32_t mGreenBits = 0;
    int32_t mBlueBits = 0;
    // Index of the lowest set bit of each mask.
    int32_t mRedShift = 0;
    int32_t mGreenShift = 0;
    int32_t mBlueShift = 0;

    // Per channel 2^(bits + 1) - 1 entries, entry i = min(i, 2^bits - 1): the sum of two channel
    // values looked up saturated. Filled by SetPixelFormat.
    std::vector<int32_t> mRedSaturation;
    std::vector<int32_t> mGreenSaturation;
    std::vector<int32_t> mBlueSaturation;
    // The primary's blue mask lies below its green mask and that below its red mask; set by the
    // display when it makes a surface.
    bool mRGBOrdered = false;

    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    // Stores the masks and derives each channel's shift, bit count and saturation table.
    void SetPixelFormat(int32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

    static int32_t MaskShift(uint32_t mask);
    static int32_t MaskBits(uint32_t mask);
    static bool IsRGBOrdered(uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
    {
        return blueMask < greenMask && greenMask < redMask;
    }
    // The saturation table of a channel `bits` wide.
    static std::vector<int32_t> SaturationTable(int32_t bits);
};

} // namespace Pavo
