// 5-6-5 pixels, cleared to 0, and the surface DC target that describes them.
#pragma once

#include "platform/win32/WinSurfaceDC.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PavoTest {

struct Pixels565
{
    Pixels565(int width, int height) : pixels(static_cast<size_t>(width) * height, 0)
    {
        target.bits = pixels.data();
        // Each 5-6-5 pixel takes two bytes, so a row of 320 pixels is 640 bytes.
        target.pitch = width * 2;
        target.width = width;
        target.height = height;
        target.bitsPerPixel = 16;
        // Red takes the top 5 bits, green the middle 6 and blue the low 5.
        target.redMask = 0xF800;
        target.greenMask = 0x07E0;
        target.blueMask = 0x001F;
    }
    // A copy's target would still point at the original's pixels, since target.bits holds the
    // address of that vector's data.
    Pixels565(const Pixels565&) = delete;
    Pixels565& operator=(const Pixels565&) = delete;

    std::vector<uint16_t> pixels;
    PavoDCTarget target;
};

} // namespace PavoTest
