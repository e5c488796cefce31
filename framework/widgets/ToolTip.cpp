/*
 * Tool tip behaviour: SetText hands the text to the shared fading-text rules, and Layout takes the
 * pending text, measures it wrapped at 300 pixels and sizes the box. Each Update places the box
 * below and right of the pointer. It slides the box above by mAboveFraction when the box would
 * reach the screen's bottom or cover any rect in mKeepClear, then counts the display time down.
 * Draw fills and outlines the box and writes the text with a four-offset outline, all faded by
 * mFade.
 */
#include "framework/widgets/ToolTip.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/FadingTextRules.h"
#include "framework/widgets/UiColors.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Pavo {

namespace {

constexpr float kDefaultDisplayTime = 3.0f;
constexpr int32_t kWrapWidth = 300;
// Below and to the right of the pointer.
constexpr int32_t kPointerGapX = 10;
constexpr int32_t kPointerGapY = 40;

} // namespace

ToolTip::ToolTip()
{
    mPriority = 10;
}

ToolTip::~ToolTip() = default;

void ToolTip::SetText(const std::wstring& text, float displayTime)
{
    // -1 asks for the default of 3 seconds.
    SetFadingText(*this, text, displayTime == -1.0f ? kDefaultDisplayTime : displayTime);
}

void ToolTip::Layout()
{
    // The fade restarts from 0 for the new text.
    mFade = 0;
    mShownText = mPendingText;
    mPendingText.clear();
    int32_t widest = 0;
    int32_t textHeight = 0;
    // Without the font, the box is only the 12 by 8 padding.
    if (FONT_CORBEL) {
        // Measured with the screen as the clip, as if drawn anywhere on it.
        Graphics measure;
        WidgetManager* manager = GetWidgetHost()->GetWidgetManager();
        // Without a manager, the default clip stays.
        if (manager)
            measure.mClipRect = Rect(0, 0, manager->mWidth, manager->mHeight);
        measure.mFont = FONT_CORBEL;
        textHeight = measure.MeasureWrappedTextHeight(kWrapWidth, mShownText, -1, &widest);
    }
    // Padding of 12 across and 8 down around the measured text.
    SetBounds(mX, mY, widest + 12, textHeight + 8);
    // How far the box moves up when shown above, e.g. text 40 high gives 93: the 40-pixel gap
    // below the pointer, plus the box's height of 48, plus 5.
    mPointerOffsetY = static_cast<float>(textHeight + 53);
}

void ToolTip::Update(float frameTime)
{
    if (!StepFadingText(*this, frameTime))
        return;
    const float step = frameTime * kTextFadeRate;
    if (WidgetManager* manager = GetWidgetHost()->GetWidgetManager()) {
        int32_t x = manager->mMouseX + kPointerGapX;
        int32_t y = manager->mMouseY + kPointerGapY;
        // Above when the box below would reach the bottom, e.g. pointer y 700 and a box 28 high on
        // a 768 screen give 740 + 28 >= 768.
        mAbove = y + mHeight >= manager->mHeight;
        // The keep-clear rects are tested against the box at its below position, pulled in from
        // the right edge as it would be drawn.
        const int32_t belowX = std::min(x, manager->mWidth - mWidth);
        for (const Rect& clear : mKeepClear) {
            const Rect overlap = Rect::Intersect(Rect(belowX, y, mWidth, mHeight), clear);
            if (overlap.mWidth > 0 && overlap.mHeight > 0)
                mAbove = true;
        }
        // Slides between below and above at the fade rate instead of jumping.
        StepTowards(mAboveFraction, step, mAbove ? 1.0f : 0.0f);
        x -= static_cast<int32_t>(mPointerOffsetX * mAboveFraction);
        y -= static_cast<int32_t>(mPointerOffsetY * mAboveFraction);
        // Keeps the box's right edge on screen.
        if (x + mWidth >= manager->mWidth)
            x = manager->mWidth - mWidth;
        SetBounds(x, y, mWidth, mHeight);
    }
    CountDownFadingText(*this, frameTime);
}

void ToolTip::Draw(Graphics& graphics)
{
    const Color box = Faded(ToolTipDark, mFade, 0.3f);
    // A fully faded fill is skipped.
    if (box.mAlpha != 0) {
        graphics.mColor = box;
        graphics.FillRectangle(0, 0, mWidth, mHeight);
    }
    const Color outline = Faded(ToolTipDark, mFade, 0.6f);
    if (FONT_CORBEL) {
        graphics.mFont = FONT_CORBEL;
        graphics.mColor = outline;
        // Four diagonal offsets around (6, 4), where the light text is drawn last, form the
        // outline.
        static const Point kOutline[] = {{5, 3}, {5, 5}, {7, 3}, {7, 5}};
        for (const Point& at : kOutline)
            graphics.WriteWrappedText(mShownText, Rect(at.mX, at.mY, mWidth - 10, mHeight), -1, -1, nullptr);
        graphics.mColor = Faded(ToolTipLight, mFade, 1.0f);
        graphics.WriteWrappedText(mShownText, Rect(6, 4, mWidth - 10, mHeight), -1, -1, nullptr);
    }
    graphics.mColor = outline;
    graphics.OutlineRectangle(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Pavo
