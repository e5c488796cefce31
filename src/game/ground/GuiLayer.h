// One layer of a screen layout: a painted layer's name, position, stacking depth and (once loaded)
// its image. Buttons read the position, image and visibility through the LayoutLayer base.
#pragma once

#include "framework/widgets/LayoutLayer.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Pavo {

class GuiLayer : public LayoutLayer
{
public:
    // Lower-case, as in the index file; also the image's path inside the layout's folder.
    std::string mName;
    bool mNeedsLoad = true;
    int32_t mHomeX = 0;
    int32_t mHomeY = 0;
    // Added to the position when the layer is drawn.
    int32_t mOffsetX = 0;
    int32_t mOffsetY = 0;
    int32_t mDepth = 0;
    // Drawn flipped left to right.
    bool mMirrored = false;

    GuiLayer() = default;
    // `value` is the key's first value in the index file: x, y, four unused numbers and the depth.
    GuiLayer(std::string name, std::string_view value);

    // Reads folder + name in any supported format; a failure leaves the image null.
    void LoadImage(const std::string& folder);
};

// The index file's "%d%d%d%d%d%d%d": up to `count` integers separated by white space, stopping at
// the first text that is not a number. Numbers beyond 32 bits saturate. Returns how many were read.
int ScanLayerNumbers(std::string_view text, int32_t* numbers, int count);

} // namespace Pavo
