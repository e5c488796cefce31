/*
 * Draws and hit-tests a game button zoomed about its own centre. TakeLayerImages records the
 * layout centre. SetZoom stores the scale and, when asked, moves the button so that this centre
 * scales about a pivot, keeping the sub-pixel remainder for drawing. Draw sets the graphics' scale
 * origin to the button's centre and tints the label colours for one draw. DrawStateImage applies
 * that scale around the same origin, and HitTest undoes it before the base test.
 */
#include "framework/widgets/ScaleButton.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

// Splits a position into its floor and the fraction in [0, 1).
void SplitPosition(float position, int32_t& whole, float& fraction)
{
    // The cast truncates toward zero, so negative positions are corrected: -2.25 gives -2 and
    // -0.25, then -3 and 0.75.
    whole = static_cast<int32_t>(position);
    fraction = position - static_cast<float>(whole);
    if (fraction < 0) {
        fraction += 1;
        whole -= 1;
    }
}

} // namespace

ScaleButton::ScaleButton(int32_t id, ButtonListener* listener) : TGameButton(id, listener) {}

void ScaleButton::TakeLayerImages(LayoutLayer* normal, LayoutLayer* over)
{
    TGameButton::TakeLayerImages(normal, over);
    // Taken from the bounds the base set from the layers; SetZoom always scales from this centre,
    // not from the moved mX and mY.
    mCentreX = mWidth / 2 + mX;
    mCentreY = mHeight / 2 + mY;
}

void ScaleButton::SetZoom(float scale, bool move, int32_t pivotX, int32_t pivotY)
{
    mScale = scale;
    if (!move)
        return;
    // Centre 100, pivot 0, scale 1.5, width 40: fx = 150 - 20 = 130, so the button's centre lands
    // at 150.
    const float fx = static_cast<float>(mCentreX - pivotX) * scale + static_cast<float>(pivotX) -
                     static_cast<float>(mWidth / 2);
    const float fy = static_cast<float>(mCentreY - pivotY) * scale + static_cast<float>(pivotY) -
                     static_cast<float>(mHeight / 2);
    SplitPosition(fx, mX, mRemainderX);
    SplitPosition(fy, mY, mRemainderY);
}

void ScaleButton::Draw(Graphics& graphics)
{
    graphics.SaveState();
    // The button's centre in graphics coordinates, since mTransX and mTransY hold its offset.
    graphics.mScaleOrigX = static_cast<float>(mWidth) * 0.5f + graphics.mTransX;
    graphics.mScaleOrigY = static_cast<float>(mHeight) * 0.5f + graphics.mTransY;
    graphics.mScaleX = mScale;
    graphics.mScaleY = mScale;
    // The scaled picture may reach past the button's own bounds.
    graphics.mClipRect = Rect(0, 0, graphics.mDestImage->mWidth, graphics.mDestImage->mHeight);
    // Written straight into the table: a draw must not mark the button dirty again.
    const Color label = GetColorAt(BUTTON_COLOR_LABEL);
    const Color hilite = GetColorAt(BUTTON_COLOR_LABEL_HILITE);
    // A short table is padded with opaque black so both indices exist. The original colours, read
    // above, are put back after the base draws.
    mColorTable.resize(std::max<size_t>(mColorTable.size(), BUTTON_COLOR_LABEL_HILITE + 1),
                       Color(0, 0, 0, 255));
    mColorTable[BUTTON_COLOR_LABEL] = Color::Modulate(label, mScaleColour);
    mColorTable[BUTTON_COLOR_LABEL_HILITE] = Color::Modulate(hilite, mScaleColour);
    TGameButton::Draw(graphics);
    mColorTable[BUTTON_COLOR_LABEL] = label;
    mColorTable[BUTTON_COLOR_LABEL_HILITE] = hilite;
    graphics.RestoreState();
}

void ScaleButton::DrawStateImage(Graphics& graphics, Image* image, const Rect&, int32_t x, int32_t y)
{
    if (!image)
        return;
    graphics.SaveState();
    graphics.mColor = Color::Modulate(graphics.GetImageColor(), mScaleColour);
    graphics.mColorizeImages = true;
    DrawTransform transform;
    transform.Translate(static_cast<float>(image->mWidth) * 0.5f + static_cast<float>(x) + mRemainderX,
                        static_cast<float>(image->mHeight) * 0.5f + static_cast<float>(y) + mRemainderY);
    if (graphics.mScaleX != 1 || graphics.mScaleY != 1) {
        // The scale origin relative to the translation: moving it to 0, scaling and moving it back
        // scales the image about the button's centre.
        const float dx = graphics.mScaleOrigX - graphics.mTransX;
        const float dy = graphics.mScaleOrigY - graphics.mTransY;
        transform.Translate(-dx, -dy);
        transform.Scale(graphics.mScaleX, graphics.mScaleY);
        transform.Translate(dx, dy);
    }
    graphics.DrawImagePartTransformed(image, transform, Rect(0, 0, image->mWidth, image->mHeight), 0, 0,
                                      true);
    graphics.RestoreState();
}

bool ScaleButton::HitTest(int32_t x, int32_t y)
{
    // A button zoomed to nothing (or by a broken scale) covers no point.
    if (!(mScale != 0) || !std::isfinite(mScale))
        return false;
    const float halfW = static_cast<float>(mWidth) * 0.5f;
    const float halfH = static_cast<float>(mHeight) * 0.5f;
    // The inverse of scaling about the centre. Scale 2, width 100, x = 70: 50 - (50 - 70) / 2 =
    // 60.
    const float ux = halfW - (halfW - static_cast<float>(x)) / mScale;
    const float uy = halfH - (halfH - static_cast<float>(y)) / mScale;
    // A tiny scale throws the point far beyond any image (and beyond an int).
    if (!(std::fabs(ux) < 1e9f && std::fabs(uy) < 1e9f))
        return false;
    // The cast truncates toward zero, so points just left of or above the button map to 0.
    return TGameButton::HitTest(static_cast<int32_t>(ux), static_cast<int32_t>(uy));
}

} // namespace Pavo
