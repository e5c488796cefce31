// A widget showing one image at its own size, hit only on the image's opaque pixels.
#pragma once

#include "framework/widgets/Widget.h"

namespace Pavo {

class TImageWidget : public Widget
{
public:
    // Not owned; the hit test reads its pixels when it is a memory image.
    Image* mShownImage;

    explicit TImageWidget(Image* image);

    void Draw(Graphics& graphics) override;
    // The size always follows the image; the width and height given are ignored.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool HitTest(int32_t x, int32_t y) override;
};

} // namespace Pavo
