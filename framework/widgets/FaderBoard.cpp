/*
 * Runs the fade for FaderBoard. Each Update advances the fade clock by one fixed step and turns it
 * into an alpha: the alpha rises along a quarter sine while darkening and falls along a quarter
 * cosine while clearing. Draw fills the widget's clipped area with black at that alpha. Reaching
 * the end of a half switches the state, pins the alpha and fires the owner's delegate.
 */
#include "framework/widgets/FaderBoard.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Pavo {

namespace {

// Single precision on purpose: 40 steps of 0.01f stay just below 0.4f, so each half takes 41.
constexpr float kFadeStep = 0.01f;
constexpr float kFadeHalf = 0.4f;

// Truncates a wave in [0, 1] to a byte, for example sin giving 0.5 becomes 127; the clamp keeps
// small float overshoots inside 0..255.
int32_t FadeAlpha(double wave)
{
    return std::clamp(static_cast<int32_t>(wave * 255.0), 0, 255);
}

} // namespace

FaderBoard::FaderBoard()
{
    mMouseVisible = false;
}

void FaderBoard::Update()
{
    Widget::Update();
    // Idle, or any other value, leaves the alpha and clock untouched.
    if (mFadeState != FADE_DARKENING && mFadeState != FADE_CLEARING)
        return;
    const int32_t before = mFadeAlpha;
    mFadeTime += kFadeStep;
    // The clock is mapped onto a quarter turn, for example 0.2 of 0.4 gives pi/4, sin 0.707 and
    // alpha 180.
    const double angle =
        static_cast<double>(mFadeTime) * (std::numbers::pi / 2) / static_cast<double>(kFadeHalf);
    if (mFadeState == FADE_DARKENING) {
        if (mFadeTime < kFadeHalf) {
            mFadeAlpha = FadeAlpha(std::sin(angle));
        } else {
            // The state is already CLEARING before mOnDark runs, so the callback sees the board
            // fully dark and about to clear.
            mFadeState = FADE_CLEARING;
            mFadeAlpha = 255;
            mFadeTime = 0;
            Invalidate();
            mOnDark();
            return;
        }
    } else {
        if (mFadeTime < kFadeHalf) {
            mFadeAlpha = FadeAlpha(std::cos(angle));
        } else {
            mFadeState = FADE_IDLE;
            mFadeAlpha = 0;
            mFadeTime = 0;
            Invalidate();
            mOnClear();
            return;
        }
    }
    // Repaints only when the alpha byte actually changed.
    if (mFadeAlpha != before)
        Invalidate();
}

void FaderBoard::Draw(Graphics& graphics)
{
    if (mFadeAlpha == 0)
        return;
    // The widget's area sits at the graphics translation and is cut to the clip before the fill.
    const Rect area(static_cast<int32_t>(graphics.mTransX), static_cast<int32_t>(graphics.mTransY), mWidth,
                    mHeight);
    const Rect visible = Rect::Intersect(area, graphics.mClipRect);
    graphics.mDestImage->FillRectangle(visible, Color(0, 0, 0, mFadeAlpha), graphics.mDrawMode);
}

} // namespace Pavo
