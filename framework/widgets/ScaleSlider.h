// A slider drawn scaled about its centre and tinted (the volume sliders of the options screen).
#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/Slider.h"

namespace Pavo {

class ScaleSlider : public Slider
{
public:
    // The owner changes scale and colour directly.
    float mScale = 1.0f;
    Color mColour = Color(255, 255, 255, 255);
    // Kept by SetBoundsRect.
    int32_t mCentreX = 0;
    int32_t mCentreY = 0;
    // The parts below one pixel of the position an animation placed the slider at; not drawn.
    float mFractionX = 0;
    float mFractionY = 0;

    ScaleSlider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener);

    void Draw(Graphics& graphics) override;
    void SetBoundsRect(const Rect& rect) override;
};

} // namespace Pavo
