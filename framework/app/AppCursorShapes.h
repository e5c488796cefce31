// The application's two custom cursors as 32 x 32 monochrome planes (4 bytes per row, most
// significant bit leftmost).
#pragma once

#include <cstdint>

namespace Pavo {

struct CursorPlanes
{
    uint8_t andPlane[128];
    uint8_t xorPlane[128];
    int hotX = 0;
    int hotY = 0;
};

CursorPlanes PointingHandPlanes();
CursorPlanes OpenHandPlanes();

} // namespace Pavo
