// What a button built from a screen layout reads of a layout layer: its position, its image and
// whether the layout still draws it. The layouts' own layer type derives from it.
#pragma once

#include <cstdint>

namespace Pavo {

class Image;

class LayoutLayer
{
public:
    virtual ~LayoutLayer() = default;

    int32_t mX = 0;
    int32_t mY = 0;
    // Not owned.
    Image* mImage = nullptr;
    // Cleared when a button takes the image over and draws it itself.
    bool mVisible = true;
};

} // namespace Pavo
