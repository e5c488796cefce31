/*
 * Scroll bar logic: ClampPosition keeps the value in [0, maximum - page size] and enables,
 * disables or hides the bar by whether maximum exceeds the page size. The thumb's length and pixel
 * offset come from value, page and maximum over the track between the two square arrow buttons,
 * and PlaceThumb maps a pixel back to a value. A press on the track pages once and arms a repeat
 * that Update drives while the pointer stays on that side of the thumb. The arrow buttons report
 * back through the button listener methods and step the value by one.
 */
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbuttonWidget.h"

#include <algorithm>

namespace Pavo {

namespace {

// Floor for the thumb length, so a large range still leaves something to grab.
constexpr int32_t kMinThumbLength = 8;
// Updates before a held press repeats, and the counter it drops back to after each repeat.
constexpr int32_t kPageRepeatDelay = 25;
// After the first repeat at 25 updates, dropping back to 20 makes each later repeat come 5 updates
// apart.
constexpr int32_t kPageRepeatRestart = 20;
// Held calls before an arrow first repeats.
constexpr int32_t kArrowRepeatDelay = 25;

// Rows in ScrollbarColor order: the track, then the pressed track.
const int32_t kColours[][3] = {{232, 232, 232}, {48, 48, 48}};

} // namespace

ScrollbarWidget::ScrollbarWidget(ScrollListener* listener)
    : mUpButton(new ScrollbuttonWidget(0, this)), mDownButton(new ScrollbuttonWidget(1, this)),
      mListener(listener)
{
    SetColorTableRGB(kColours, 2);
    // Starts disabled; with maximum and page size both 0 there is nothing to scroll.
    DisableAll(true);
    AddChild(mUpButton);
    AddChild(mDownButton);
}

ScrollbarWidget::~ScrollbarWidget()
{
    RemoveAllChildren(true, false);
}

void ScrollbarWidget::ShowAll(bool visible)
{
    SetVisible(visible);
    mUpButton->SetVisible(visible);
    mDownButton->SetVisible(visible);
}

void ScrollbarWidget::DisableAll(bool disabled)
{
    SetDisabled(disabled);
    mUpButton->SetDisabled(disabled);
    mDownButton->SetDisabled(disabled);
}

void ScrollbarWidget::HideWhenNotScrollable(bool hide)
{
    mHideWhenNotScrollable = hide;
    if (hide)
        ShowAll(false);
}

void ScrollbarWidget::ChangeRange(double maximum)
{
    mMaximum = maximum;
    // Range, page and position changes all re-clamp, which may move the value and report it.
    ClampPosition();
    Invalidate();
}

void ScrollbarWidget::ChangePage(double pageSize)
{
    mPageSize = pageSize;
    ClampPosition();
    Invalidate();
}

void ScrollbarWidget::ChangePosition(double value)
{
    mValue = value;
    ClampPosition();
    // The listener hears every call here, even when the value did not change.
    if (mListener)
        mListener->OnScrollChanged(mId, mValue);
    Invalidate();
}

void ScrollbarWidget::ChooseOrientation(bool horizontal)
{
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

// The arrow buttons are squares at each end with the bar's thickness as side, e.g. a vertical bar
// 16 by 200 puts them at y 0 and y 184.
void ScrollbarWidget::PlaceInside(int32_t x, int32_t y, int32_t width, int32_t height)
{
    SetBounds(x, y, width, height);
    if (mHorizontal) {
        mUpButton->SetBounds(0, 0, height, height);
        mDownButton->SetBounds(width - height, 0, height, height);
    } else {
        mUpButton->SetBounds(0, 0, width, width);
        mDownButton->SetBounds(0, height - width, width, width);
    }
}

bool ScrollbarWidget::IsAtLimit()
{
    // True within one unit of the end, e.g. maximum 100, page 20 and value 79.5 leave 0.5.
    return mMaximum - mPageSize - mValue <= 1;
}

void ScrollbarWidget::JumpToLimit()
{
    mValue = mMaximum - mPageSize;
    // Clamped first, so a page larger than the range lands on 0.
    ClampPosition();
    ChangePosition(mValue);
}

int32_t ScrollbarWidget::TrackSpan()
{
    // The track between the two buttons, taking the up button's width as each button's size, e.g.
    // height 200 and buttons 16 wide give 168.
    return (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth;
}

int32_t ScrollbarWidget::ThumbLength()
{
    // Nothing to scroll: no thumb at all.
    if (mMaximum <= mPageSize)
        return 0;
    if (mFullLengthThumb)
        return mHorizontal ? mHeight : mWidth;
    // The thumb's share of the track matches the visible share, rounded, e.g. track 168, page 20
    // and maximum 100 give 34.
    return std::max(kMinThumbLength, static_cast<int32_t>(TrackSpan() * mPageSize / mMaximum + 0.5));
}

int32_t ScrollbarWidget::ThumbOffset()
{
    const int32_t buttonSize = mUpButton->mWidth;
    if (mMaximum <= mPageSize)
        return buttonSize;
    // Value 0 puts the thumb just after the up button, and maximum - page puts its end against the
    // down button, e.g. track 168, thumb 34 and value 40 of 80 give 67 + 16 = 83.
    return static_cast<int32_t>((TrackSpan() - ThumbLength()) * mValue / (mMaximum - mPageSize) + 0.5) +
           buttonSize;
}

void ScrollbarWidget::PlaceThumb(int32_t pixel)
{
    // A thumb filling the track has nowhere to go.
    const int32_t travel = TrackSpan() - ThumbLength();
    if (travel == 0)
        return;
    // The inverse of ThumbOffset, e.g. pixel 83 with button 16, travel 134 and range 80 gives 67 *
    // 80 / 134 = 40.
    ChangePosition((pixel - mUpButton->mWidth) * (mMaximum - mPageSize) / travel);
}

int32_t ScrollbarWidget::LocateOnTrack(int32_t x, int32_t y)
{
    const int32_t q = mHorizontal ? x : y;
    const int32_t offset = ThumbOffset();
    // Before the thumb, which includes the up button's area.
    if (q < offset)
        return -1;
    if (q >= offset + ThumbLength())
        return 1;
    return 0;
}

void ScrollbarWidget::ClampPosition()
{
    const double old = mValue;
    // The upper bound is applied before 0, so a page larger than the range pins the value at 0.
    mValue = std::max(std::min(mValue, mMaximum - mPageSize), 0.0);
    const bool scrollable = mMaximum > mPageSize;
    // Runs on every change, so being enabled always matches whether there is anything to scroll.
    DisableAll(!scrollable);
    if (mHideWhenNotScrollable)
        ShowAll(scrollable);
    // Reports only when clamping moved the value.
    if (mValue != old && mListener)
        mListener->OnScrollChanged(mId, mValue);
}

void ScrollbarWidget::OnMouseButtonDown(int32_t x, int32_t y, int32_t, int32_t)
{
    // Only an enabled bar reacts, but the pointer is recorded regardless so that Update can test
    // it.
    if (!mDisabled) {
        switch (LocateOnTrack(x, y)) {
        case -1:
            // Pages once now; Update repeats this while the pointer stays before the thumb.
            ChangePosition(mValue - mPageSize);
            mPageRepeatMode = 1;
            mPageRepeatCounter = 0;
            break;
        case 0:
            mThumbDragging = true;
            // A drag then places the thumb's start pixel plus the pointer's travel, so grabbing
            // the thumb anywhere does not make it jump.
            mDragStartThumb = ThumbOffset();
            mDragStartX = x;
            mDragStartY = y;
            break;
        default:
            ChangePosition(mValue + mPageSize);
            mPageRepeatMode = 2;
            mPageRepeatCounter = 0;
            break;
        }
    }
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::OnMouseDrag(int32_t x, int32_t y)
{
    if (mThumbDragging)
        PlaceThumb(mDragStartThumb + (mHorizontal ? x - mDragStartX : y - mDragStartY));
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::OnMouseButtonUp(int32_t, int32_t, int32_t, int32_t)
{
    // Release stops paging and dragging; the redraw clears the pressed track colour.
    mPageRepeatMode = 0;
    mThumbDragging = false;
    Invalidate();
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mPageRepeatMode == 0)
        return;
    // The thumb moves with each page, so paging stops once the thumb reaches the pointer.
    const int32_t where = LocateOnTrack(mLastMouseX, mLastMouseY);
    const bool backward = mPageRepeatMode == 1;
    if ((backward && where == -1) || (!backward && where == 1)) {
        if (++mPageRepeatCounter >= kPageRepeatDelay) {
            ChangePosition(backward ? mValue - mPageSize : mValue + mPageSize);
            mPageRepeatCounter = kPageRepeatRestart;
        }
        return;
    }
    // The pointer left the paging side: stop, and redraw the track unpressed.
    mPageRepeatMode = 0;
    Invalidate();
}

void ScrollbarWidget::OnButtonPressed(int32_t id)
{
    // A fresh press restarts the hold delay.
    mArrowHoldCounter = 0;
    // Id 0 is the up or left button and steps back by one unit; any other id steps forward.
    ChangePosition(id == 0 ? mValue - 1 : mValue + 1);
}

void ScrollbarWidget::OnButtonHeld(int32_t id)
{
    if (++mArrowHoldCounter < kArrowRepeatDelay)
        return;
    ChangePosition(id == 0 ? mValue - 1 : mValue + 1);
    // Held at one below the delay, so each later held call steps again.
    mArrowHoldCounter = kArrowRepeatDelay - 1;
}

void ScrollbarWidget::PaintThumb(Graphics& graphics, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // A bevelled block: grey face, white top and left highlight, black bottom and right edge, then
    // a darker grey inner shadow.
    graphics.mColor = Color(212, 212, 212, 255);
    graphics.FillRectangle(x, y, width, height);
    graphics.mColor = Color(255, 255, 255, 255);
    graphics.FillRectangle(x + 1, y + 1, width - 2, 1);
    graphics.FillRectangle(x + 1, y + 1, 1, height - 2);
    graphics.mColor = Color(0, 0, 0, 255);
    graphics.FillRectangle(x, y + height - 1, width, 1);
    graphics.FillRectangle(x + width - 1, y, 1, height);
    graphics.mColor = Color(132, 132, 132, 255);
    graphics.FillRectangle(x + 1, y + height - 2, width - 2, 1);
    graphics.FillRectangle(x + width - 2, y + 1, 1, height - 2);
}

void ScrollbarWidget::Draw(Graphics& graphics)
{
    const int32_t s = ThumbLength();
    const int32_t o = ThumbOffset();
    // The track before the thumb, pressed while paging back; it starts at 0, so it also lies under
    // the up button.
    graphics.mColor = GetColorAt(mPageRepeatMode == 1 ? SCROLLBAR_COLOR_PRESSED_TRACK : SCROLLBAR_COLOR_TRACK);
    if (mHorizontal)
        graphics.FillRectangle(0, 0, o, mHeight);
    else
        graphics.FillRectangle(0, 0, mWidth, o);
    // No thumb is painted when there is nothing to scroll.
    if (s > 0) {
        if (mHorizontal)
            PaintThumb(graphics, o, 0, s, mHeight);
        else
            PaintThumb(graphics, 0, o, mWidth, s);
    }
    // The track after the thumb, pressed while paging forward.
    graphics.mColor = GetColorAt(mPageRepeatMode == 2 ? SCROLLBAR_COLOR_PRESSED_TRACK : SCROLLBAR_COLOR_TRACK);
    if (mHorizontal)
        graphics.FillRectangle(o + s, 0, mWidth - o - s, mHeight);
    else
        graphics.FillRectangle(0, o + s, mWidth, mHeight - o - s);
}

} // namespace Pavo
