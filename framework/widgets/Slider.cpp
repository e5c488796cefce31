/*
 * Slider behaviour: the value in [0, 1] maps the thumb's start over the length the thumb does not
 * cover. Draw tiles the middle cell of the track image between its two caps and then places the
 * thumb. A press either grabs the thumb, keeping the grab offset so it does not jump, or jumps the
 * value to the clicked fraction. The cursor changes through the widget host. The listener hears
 * each drag change and every release.
 */
#include "framework/widgets/Slider.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetHost.h"

#include <algorithm>

namespace Pavo {

namespace {

void ApplyCursor(int32_t kind)
{
    WidgetHost* host = GetWidgetHost();
    host->SetCursorKind(kind);
    host->ApplyCursorImage();
}

} // namespace

Slider::Slider(Image* trackImage, Image* thumbImage, int32_t id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

void Slider::ChangeValue(double value)
{
    // Out-of-range input is clamped, e.g. 1.4 gives 1.
    mValue = std::clamp(value, 0.0, 1.0);
    InvalidateFull();
}

bool Slider::AnswersTrue()
{
    return true;
}

int32_t Slider::Length() const
{
    return mHorizontal ? mWidth : mHeight;
}

int32_t Slider::ThumbSize() const
{
    if (!mThumbImage)
        return 0;
    return mHorizontal ? mThumbImage->mWidth : mThumbImage->mHeight;
}

int32_t Slider::ThumbPos() const
{
    // Truncated, e.g. value 0.5, length 200 and thumb 20 give 90.
    return static_cast<int32_t>(mValue * (Length() - ThumbSize()));
}

bool Slider::OnThumb(int32_t x, int32_t y) const
{
    const int32_t along = Along(x, y);
    const int32_t start = ThumbPos();
    // The half-open span [start, start + size); a null thumb image has size 0 and is never hit.
    return along >= start && along < start + ThumbSize();
}

void Slider::Draw(Graphics& graphics)
{
    Image* t = mTrackImage;
    if (!t)
        return;
    Image* p = mThumbImage;
    if (mHorizontal) {
        // The track image is three equal cells across, e.g. 30 wide gives 10 each; the remainder
        // of a width not divisible by three is never drawn.
        const int32_t a = t->mWidth / 3;
        const int32_t b = t->mHeight;
        const int32_t y = (mHeight - b) / 2;
        graphics.DrawImagePart(t, 0, y, Rect(0, 0, a, b));
        // A track narrower than three pixels has no middle cell to tile.
        if (a > 0) {
            // A copy clipped to the middle span, so the last tile cannot draw over the right cap.
            Graphics middle(graphics);
            middle.IntersectClip(a, y, mWidth - 2 * a, b);
            // E.g. width 100 and cell 10 give count 8: tiles at 10 to 80 reach 90, where the right
            // cap begins.
            const int32_t count = (mWidth - a - 1) / a;
            for (int32_t i = 1; i <= count; ++i)
                middle.DrawImagePart(t, a * i, y, Rect(a, 0, a, b));
        }
        graphics.DrawImagePart(t, mWidth - a, y, Rect(2 * a, 0, a, b));
        if (p)
            graphics.DrawImageAt(p, static_cast<int32_t>((mWidth - p->mWidth) * mValue), (mHeight - p->mHeight) / 2);
    } else {
        // Vertically the three cells are stacked top to bottom instead.
        const int32_t a = t->mWidth;
        const int32_t b = t->mHeight / 3;
        graphics.DrawImagePart(t, 0, 0, Rect(0, 0, a, b));
        if (b > 0) {
            Graphics middle(graphics);
            middle.IntersectClip(0, b, a, mHeight - 2 * b);
            const int32_t count = (mHeight - b - 1) / b;
            for (int32_t i = 1; i <= count; ++i)
                middle.DrawImagePart(t, 0, b * i, Rect(0, b, a, b));
        }
        graphics.DrawImagePart(t, 0, mHeight - b, Rect(0, 2 * b, a, b));
        if (p)
            graphics.DrawImageAt(p, (mWidth - p->mWidth) / 2, static_cast<int32_t>((mHeight - p->mHeight) * mValue));
    }
}

void Slider::OnMouseMove(int32_t x, int32_t y)
{
    // The dragging cursor over the thumb shows that it can be grabbed.
    ApplyCursor(OnThumb(x, y) ? CURSOR_DRAGGING : CURSOR_DEFAULT);
}

void Slider::OnMouseDown(int32_t x, int32_t y, int32_t)
{
    if (OnThumb(x, y)) {
        ApplyCursor(CURSOR_DRAGGING);
        mDragging = true;
        // The pointer's offset within the thumb along the slider; the value on the other axis is
        // the raw coordinate.
        mGrabOffsetX = x - (mHorizontal ? ThumbPos() : 0);
        mGrabOffsetY = y - (mHorizontal ? 0 : ThumbPos());
        return;
    }
    // A slider of no length has no fraction to jump to.
    const int32_t length = Length();
    if (length != 0)
        ChangeValue(static_cast<double>(Along(x, y)) / length);
}

void Slider::OnMouseDrag(int32_t x, int32_t y)
{
    if (!mDragging)
        return;
    // A thumb as long as the slider cannot move.
    const int32_t travel = Length() - ThumbSize();
    if (travel == 0)
        return;
    const int32_t grab = mHorizontal ? mGrabOffsetX : mGrabOffsetY;
    // The thumb's start over the travel, e.g. along 120, grab 10 and travel 180 give 0.611.
    const double value = std::clamp(static_cast<double>(Along(x, y) - grab) / travel, 0.0, 1.0);
    // Unchanged values are neither reported nor redrawn.
    if (value == mValue)
        return;
    mValue = value;
    if (mListener)
        mListener->OnSliderChanged(mId, mValue);
    InvalidateFull();
}

void Slider::OnMouseRelease(int32_t, int32_t)
{
    mDragging = false;
    ApplyCursor(CURSOR_DEFAULT);
    // Every release reports, even without a drag or a change.
    if (mListener)
        mListener->OnSliderChanged(mId, mValue);
}

void Slider::OnMouseLeave()
{
    // During a drag the dragging cursor stays until release.
    if (!mDragging)
        ApplyCursor(CURSOR_DEFAULT);
}

} // namespace Pavo
