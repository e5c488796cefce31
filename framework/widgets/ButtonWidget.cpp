/*
 * A push button that draws either a bevelled face from its colour table or its state images, with
 * an optional label. Mouse callbacks invalidate where the look changes and report to the
 * ButtonListener by id. Update reports holding and steps the over-image alpha each frame. Draw
 * decides the pressed look, which mToggledLook inverts, and takes the bevel path or the image
 * path.
 */
#include "framework/widgets/ButtonWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinGdiText.h"

#include <algorithm>

namespace Pavo {

namespace {

// The default colour table, six RGB rows read back through GetColorAt by BUTTON_COLOR_ index.
constexpr int32_t kButtonColors[6][3] = {
    {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212},
};

} // namespace

ButtonWidget::ButtonWidget(int32_t id, ButtonListener* listener) : mId(id), mListener(listener)
{
    mInvalidatesBeneath = true;
    SetColorTableRGB(kButtonColors, 6);
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::Update()
{
    Widget::Update();
    // Held is reported on every update while pressed and over, not once per press.
    if (mIsDown && mIsOver && mListener)
        mListener->OnButtonHeld(mId);
    if (mIsOver) {
        // A fade-in speed of 0.1 takes the alpha from 0 to 1 in ten updates. With speed 0 the
        // alpha stays put, and Draw uses the plain over image instead.
        if (mOverFadeInSpeed > 0 && mOverAlpha < 1) {
            mOverAlpha = std::min(mOverAlpha + mOverFadeInSpeed, 1.0);
            Invalidate();
        }
    } else if (!mIsDown && mOverAlpha > 0) {
        // The fade-out waits until the button is released. A speed of 0 drops the alpha to zero in
        // one step.
        mOverAlpha = mOverFadeOutSpeed > 0 ? std::max(mOverAlpha - mOverFadeOutSpeed, 0.0) : 0.0;
        Invalidate();
    }
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Only a button with a disabled image looks different when disabled, so only then is a redraw
    // needed.
    if (HasStateImage(mDisabledImage, mDisabledRect))
        Invalidate();
}

void ButtonWidget::OnMouseEnter()
{
    // Without a fade-in, an alpha left from a fade-out is cleared so the alpha blend path does not
    // draw.
    if (mOverFadeInSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    // Redraw only if entering changes the look: the pressed look returns, an over image exists, or
    // the label colour differs when highlighted.
    const bool lookChanges = mIsDown || HasStateImage(mOverImage, mOverRect) ||
                             GetColorAt(BUTTON_COLOR_LABEL) != GetColorAt(BUTTON_COLOR_LABEL_HILITE);
    if (lookChanges)
        Invalidate();
    if (mListener)
        mListener->OnButtonHoverStart(mId);
}

void ButtonWidget::OnMouseLeave()
{
    // Without a fade-out the over image disappears at once.
    if (mOverFadeOutSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    // The over image fades out from full.
    if (mOverFadeOutSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1;
    const bool lookChanges = mIsDown || HasStateImage(mOverImage, mOverRect) ||
                             GetColorAt(BUTTON_COLOR_LABEL) != GetColorAt(BUTTON_COLOR_LABEL_HILITE);
    if (lookChanges)
        Invalidate();
    if (mListener)
        mListener->OnButtonHoverEnd(mId);
}

void ButtonWidget::OnMouseMove(int32_t x, int32_t y)
{
    if (mListener)
        mListener->OnButtonHoverMove(mId, x, y);
}

void ButtonWidget::OnMouseButtonDown(int32_t, int32_t, int32_t button, int32_t)
{
    // Only the left button presses the button down; the others are reported all the same.
    mIsDown = button == 0;
    if (mListener)
        mListener->OnButtonPressed(mId, button);
    Invalidate();
}

void ButtonWidget::OnMouseButtonUp(int32_t, int32_t, int32_t button, int32_t)
{
    // The manager sends the release to the button that took the press, wherever the mouse is now:
    // it is a click only when the mouse is still over it.
    if (mIsOver && mManager && mManager->mAppActive && mListener)
        mListener->OnButtonReleased(mId, button);
    Invalidate();
}

void ButtonWidget::DrawStateImage(Graphics& graphics, Image* image, const Rect& cell, int32_t x, int32_t y)
{
    // A nonzero cell width means this state is a cell of the normal image's sheet, cut out at the
    // rect. Otherwise the state's own image is drawn whole. Both paths draw nothing when the image
    // is null.
    if (cell.mWidth != 0) {
        if (mNormalImage)
            graphics.DrawImagePart(mNormalImage, x, y, cell);
    } else if (image) {
        graphics.DrawImageAt(image, x, y);
    }
}

void ButtonWidget::SetLabelFont(Font* font)
{
    mLabelFont = font;
    // The owned default font is released only when a different font replaces it. Passing null
    // releases it too, and the next Draw with a label makes a new one.
    if (mOwnedFont.get() != font)
        mOwnedFont.reset();
    Invalidate();
}

bool ButtonWidget::IsPressedLook() const
{
    // A disabled button never looks pressed. A press dragged off the button looks unpressed until
    // the mouse returns.
    return mIsDown && mIsOver && !mDisabled;
}

Font* ButtonWidget::EnsureOwnedFont(int32_t pointSize, int32_t charSet)
{
    // Made only when no font has been set, so later Draws reuse it.
    if (!mLabelFont) {
        mOwnedFont = std::make_unique<SysFont>("Arial Unicode MS", pointSize, charSet);
        mLabelFont = mOwnedFont.get();
    }
    return mLabelFont;
}

void ButtonWidget::DrawCaption(Graphics& graphics, int32_t x, int32_t y, int32_t colorIndex)
{
    graphics.mColor = GetColorAt(colorIndex);
    graphics.DrawText(mLabel, x, y);
}

void ButtonWidget::FillIn(Graphics& graphics, int32_t colorIndex, const Rect& a, const Rect& b)
{
    graphics.mColor = GetColorAt(colorIndex);
    graphics.FillRectangle(a);
    graphics.FillRectangle(b);
}

void ButtonWidget::DrawBevelled(Graphics& graphics, bool pressed, int32_t textX, int32_t textY)
{
    const int32_t w = mWidth;
    const int32_t h = mHeight;
    // A frameless button skips both the face and the bevel but keeps its caption.
    if (!mFrameless) {
        graphics.mColor = GetColorAt(BUTTON_COLOR_FACE);
        graphics.FillRectangle(0, 0, w, h);
    }
    const int32_t caption = mIsOver ? BUTTON_COLOR_LABEL_HILITE : BUTTON_COLOR_LABEL;
    if (!pressed) {
        if (!mFrameless) {
            // Raised look: light top and left edges, dark bottom and right edges, and an inner
            // shadow just inside the dark ones.
            FillIn(graphics, BUTTON_COLOR_LIGHT_BEVEL, Rect(0, 0, w - 1, 1), Rect(0, 0, 1, h - 1));
            FillIn(graphics, BUTTON_COLOR_DARK_BEVEL, Rect(0, h - 1, w, 1), Rect(w - 1, 0, 1, h));
            FillIn(graphics, BUTTON_COLOR_INNER_SHADOW, Rect(1, h - 2, w - 2, 1), Rect(w - 2, 1, 1, h - 2));
        }
        DrawCaption(graphics, textX, textY, caption);
        return;
    }
    if (!mFrameless) {
        // Sunken look: light and dark swap, the inner shadow moves to the top-left, and the
        // caption shifts one pixel down-right.
        FillIn(graphics, BUTTON_COLOR_DARK_BEVEL, Rect(0, 0, w - 1, 1), Rect(0, 0, 1, h - 1));
        FillIn(graphics, BUTTON_COLOR_LIGHT_BEVEL, Rect(0, h - 1, w, 1), Rect(w - 1, 0, 1, h));
        FillIn(graphics, BUTTON_COLOR_INNER_SHADOW, Rect(1, 1, w - 3, 1), Rect(1, 1, 1, h - 3));
    }
    DrawCaption(graphics, textX + 1, textY + 1, caption);
}

void ButtonWidget::DrawImages(Graphics& graphics, bool pressed, int32_t textX, int32_t textY)
{
    const bool hasOver = HasStateImage(mOverImage, mOverRect);
    const bool hasNormal = HasStateImage(mNormalImage, mNormalRect);
    if (pressed) {
        if (HasStateImage(mDownImage, mDownRect))
            DrawStateImage(graphics, mDownImage, mDownRect, mDownOffset.mX, mDownOffset.mY);
        else if (hasOver)
            DrawStateImage(graphics, mOverImage, mOverRect, mOverOffset.mX + 1, mOverOffset.mY + 1);
        else
            DrawStateImage(graphics, mNormalImage, mNormalRect, mNormalOffset.mX + 1, mNormalOffset.mY + 1);
        // The pressed caption always uses the highlight colour, shifted like the image.
        DrawCaption(graphics, textX + 1, textY + 1, BUTTON_COLOR_LABEL_HILITE);
        return;
    }
    if (mDisabled && HasStateImage(mDisabledImage, mDisabledRect)) {
        DrawStateImage(graphics, mDisabledImage, mDisabledRect, mDisabledOffset.mX, mDisabledOffset.mY);
    } else if (mOverAlpha > 0 && hasOver) {
        // During a partial fade the normal image shows beneath the translucent over image.
        if (hasNormal && mOverAlpha < 1)
            DrawStateImage(graphics, mNormalImage, mNormalRect, mNormalOffset.mX, mNormalOffset.mY);
        const bool colorize = graphics.mColorizeImages;
        graphics.mColorizeImages = true;
        // The alpha is truncated, so 0.5 gives 127.
        graphics.mColor = Color(255, 255, 255, static_cast<int32_t>(mOverAlpha * 255));
        DrawStateImage(graphics, mOverImage, mOverRect, mOverOffset.mX, mOverOffset.mY);
        // Restores the caller's colourise setting so later drawing is unchanged.
        graphics.mColorizeImages = colorize;
    } else if ((mIsOver || mIsDown) && hasOver) {
        DrawStateImage(graphics, mOverImage, mOverRect, mOverOffset.mX, mOverOffset.mY);
    } else if (hasNormal) {
        DrawStateImage(graphics, mNormalImage, mNormalRect, mNormalOffset.mX, mNormalOffset.mY);
    }
    DrawCaption(graphics, textX, textY, mIsOver ? BUTTON_COLOR_LABEL_HILITE : BUTTON_COLOR_LABEL);
}

void ButtonWidget::Draw(Graphics& graphics)
{
    // Skips the label as well as the images.
    if (mDrawsNothing)
        return;
    if (!mLabel.empty())
        EnsureOwnedFont(10, ANSI_CHARSET);
    // Exclusive or: a toggled button looks pressed while up and unpressed while held.
    const bool pressed = IsPressedLook() != mToggledLook;
    int32_t textX = 0;
    int32_t textY = 0;
    if (mLabelFont) {
        const int32_t captionWidth = mLabelFont->WideTextWidth(mLabel, 1, 1, 0);
        // 0 centres the label, 1 aligns it right, and any other value leaves it at x 0.
        if (mLabelJustify == 0)
            textX = (mWidth - captionWidth) / 2;
        else if (mLabelJustify == 1)
            textX = mWidth - captionWidth;
        const int32_t ascent = mLabelFont->Ascent();
        // Height 30 and ascent 12 give (30 - 2 - 1 + 12) / 2 = 19.
        textY = (mHeight - ascent / 6 - 1 + ascent) / 2;
        graphics.mFont = mLabelFont;
    }
    // The bevel is drawn only when neither a normal nor a down image exists. An over or disabled
    // image alone still gets the bevel.
    if (!mNormalImage && !mDownImage)
        DrawBevelled(graphics, pressed, textX, textY);
    else
        DrawImages(graphics, pressed, textX, textY);
}

} // namespace Pavo
