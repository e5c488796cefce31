/*
 * Draws a dialog button's box from a box image, either stretched whole as a grid or as cells
 * picked from a sheet by state, and centres the caption on it. While the button is pressed, the
 * graphics translation is shifted by the press offset and taken back at the end of Draw. The
 * caption moves with it, and so does a single-image box. Without a box image the plain button
 * drawing is used.
 */
#include "framework/widgets/DialogButton.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "platform/win32/WinGdiText.h"

namespace Pavo {

namespace {

// Six RGB rows handed to the colour table by the constructor.
constexpr int32_t kDialogButtonColors[6][3] = {
    {255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

} // namespace

DialogButton::DialogButton(int32_t id, ButtonListener* listener) : ButtonWidget(id, listener)
{
    mLinkCursorOnHover = true;
    SetColorTableRGB(kDialogButtonColors, 6);
}

void DialogButton::DrawBoxCells(Graphics& graphics, bool pressed)
{
    const Rect dest(0, 0, mWidth, mHeight);
    if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
        graphics.DrawImageGrid(dest, mDisabledRect, mBoxImage);
    } else if (pressed) {
        graphics.DrawImageGrid(dest, mDownRect, mBoxImage);
    } else if (mOverAlpha > 0) {
        // During a hover fade the normal cell lies under the over cell, which is tinted to alpha
        // mOverAlpha * 255 (0.5 gives 127).
        if (mOverAlpha < 1)
            graphics.DrawImageGrid(dest, mNormalRect, mBoxImage);
        graphics.mColorizeImages = true;
        graphics.mColor = Color(255, 255, 255, static_cast<int32_t>(mOverAlpha * 255));
        graphics.DrawImageGrid(dest, mOverRect, mBoxImage);
        graphics.mColorizeImages = false;
    } else {
        graphics.DrawImageGrid(dest, mIsOver ? mOverRect : mNormalRect, mBoxImage);
    }
}

void DialogButton::Draw(Graphics& graphics)
{
    if (mDrawsNothing)
        return;
    if (!mBoxImage) {
        ButtonWidget::Draw(graphics);
        return;
    }
    if (!mLabel.empty())
        EnsureOwnedFont(12, DEFAULT_CHARSET);
    const bool pressed = IsPressedLook();
    const float shiftX = pressed ? static_cast<float>(mPressOffsetX) : 0.0f;
    const float shiftY = pressed ? static_cast<float>(mPressOffsetY) : 0.0f;
    if (mNormalRect.mWidth != 0) {
        // A sheet of boxes: the box stays put and only the caption moves when pressed.
        DrawBoxCells(graphics, pressed);
        graphics.mTransX += shiftX;
        graphics.mTransY += shiftY;
    } else {
        graphics.mTransX += shiftX;
        graphics.mTransY += shiftY;
        graphics.DrawImageGrid(Rect(0, 0, mWidth, mHeight), mBoxImage);
    }
    if (mLabelFont) {
        const int32_t ascent = mLabelFont->Ascent();
        const int32_t x = (mWidth - mLabelFont->WideTextWidth(mLabel, 1, 1, 0)) / 2 + mLabelOffsetX;
        // With ascent 12, height 24 and no extra spacing this is (12 + 24 - 2 - 0 - 1) / 2 = 16,
        // plus the label offset.
        const int32_t y =
            mLabelOffsetY + (ascent + mHeight - ascent / 6 - mLabelFont->ExtraLineSpacing() - 1) / 2;
        graphics.mFont = mLabelFont;
        DrawCaption(graphics, x, y, mIsOver ? BUTTON_COLOR_LABEL_HILITE : BUTTON_COLOR_LABEL);
    }
    graphics.mTransX -= shiftX;
    graphics.mTransY -= shiftY;
}

} // namespace Pavo
