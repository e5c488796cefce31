/*
 * Wraps one property row in a frame with an optional fill and an optional outline, keeping the
 * content 4 pixels in from the sides and 2 from the top and bottom.
 */
#include "src/game/editor/BorderProp.h"

#include "framework/graphics/Graphics.h"

namespace Pavo {

BorderProp::BorderProp(PropertyBase* content, const Color& outline, const Color& fill)
    : mOutlineColour(outline), mFillColour(fill)
{
    mRowInsetLeft = 4;
    mRowInsetTop = 2;
    mRowInsetRight = 4;
    mRowInsetBottom = 2;
    mMouseVisible = false;
    AddProperty(content);
}

void BorderProp::Draw(Graphics& graphics)
{
    // A colour with zero alpha skips that layer entirely, so either part of the frame can be
    // turned off.
    if (mFillColour.mAlpha != 0) {
        graphics.mColor = mFillColour;
        graphics.FillRectangle(0, 0, mWidth, mHeight);
    }
    if (mOutlineColour.mAlpha != 0) {
        graphics.mColor = mOutlineColour;
        graphics.OutlineRectangle(0, 0, mWidth - 1, mHeight - 1);
    }
}

} // namespace Pavo
