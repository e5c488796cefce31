/*
 * Draws the plain slider scaled about its own centre and tinted by setting the scale and colour on
 * the graphics first, and SetBoundsRect keeps the stored centre current with every bounds change.
 */
#include "framework/widgets/ScaleSlider.h"

#include "framework/graphics/Graphics.h"

namespace Pavo {

ScaleSlider::ScaleSlider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener)
    : Slider(trackImage, thumbImage, id, listener)
{
}

void ScaleSlider::Draw(Graphics& graphics)
{
    // The origin is the slider's centre in the graphics' translated space, e.g. width 100 with
    // mTransX 20 gives 70.
    graphics.mScaleOrigX = graphics.mTransX + static_cast<float>(mWidth) * 0.5f;
    graphics.mScaleOrigY = graphics.mTransY + static_cast<float>(mHeight) * 0.5f;
    graphics.mScaleX = mScale;
    graphics.mScaleY = mScale;
    graphics.mColor = mColour;
    graphics.mColorizeImages = true;
    Slider::Draw(graphics);
    // Only colourising is turned back off here; the scale origin and scale set above stay on the
    // graphics.
    graphics.mColorizeImages = false;
}

void ScaleSlider::SetBoundsRect(const Rect& rect)
{
    Slider::SetBoundsRect(rect);
    // Integer halves, e.g. x 10 and width 101 give a centre of 60.
    mCentreX = mX + mWidth / 2;
    mCentreY = mY + mHeight / 2;
}

} // namespace Pavo
