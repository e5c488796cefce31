/*
 * Fades a darkened, captioned overlay in and out by one step per Update. SetShown and clicks set
 * the fade target and whether the overlay catches the mouse.
 */
#include "src/game/ground/PauseWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "src/Lang.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

int32_t AlphaByte(float alpha)
{
    return std::clamp(static_cast<int32_t>(alpha * 255.0f), 0, 255);
}

} // namespace

PauseWidget::PauseWidget()
{
    mText = (*Lang::Instance())("Interface", "Pause");
    mPriority = 5;
}

void PauseWidget::SetShown(bool show, bool inactive)
{
    mShown = show;
    mMouseVisible = show;
    // mDismissOnClick is cleared only by a click, so hiding the overlay while it waits keeps it
    // catching the mouse until that click.
    if (inactive && show)
        mDismissOnClick = true;
    else if (mDismissOnClick && !show)
        mMouseVisible = true; // it goes on catching the mouse while it fades out
}

void PauseWidget::Update()
{
    Widget::Update();
    const float target = mShown ? 1.0f : 0.0f;
    if (mAlpha != target) {
        // From 0 the alpha reaches 1 on the 13th update: twelve steps of 0.08 leave 0.04, which is
        // below one step and snaps to the target.
        if (std::fabs(target - mAlpha) < kFadeStep)
            mAlpha = target;
        else
            mAlpha += target > mAlpha ? kFadeStep : -kFadeStep;
        mVisible = true;
        Invalidate();
    }
    // mVisible stays true through the fade and settles to mShown only once the target is reached.
    if (mAlpha == target)
        mVisible = mShown;
}

void PauseWidget::Draw(Graphics& graphics)
{
    // At full alpha the backdrop's alpha byte is 153 (0.6 × 255).
    graphics.mColor = Color(0, 0, 0, AlphaByte(mAlpha * 0.6f));
    graphics.FillRectangle(0, 0, mWidth, mHeight);
    if (!FONT_CORBEL)
        return;
    graphics.mFont = FONT_CORBEL;
    const int32_t x = (mWidth - graphics.MeasureTextWidth(mText)) / 2;
    const int32_t y = mHeight / 2 - FONT_CORBEL->Ascent();
    const int32_t alpha = AlphaByte(mAlpha);
    graphics.mColor = Color(0, 0, 0, alpha);
    const int32_t shadow[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& offset : shadow)
        graphics.DrawText(mText, x + offset[0], y + offset[1]);
    graphics.mColor = Color(255, 255, 255, alpha);
    graphics.DrawText(mText, x, y);
}

void PauseWidget::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    if (!mDismissOnClick)
        return;
    mDismissOnClick = false;
    mShown = false;
    mMouseVisible = false;
}

} // namespace Pavo
