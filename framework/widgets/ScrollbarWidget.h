// A scroll bar: two arrow buttons, a range, a page size and a draggable thumb. Pressing the track
// pages towards the pointer, repeating while held; holding an arrow steps by one, repeating too.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

class ScrollListener;
class ScrollbuttonWidget;

// Rows of the bar's colour table.
enum ScrollbarColor : int32_t
{
    SCROLLBAR_COLOR_TRACK = 0,
    SCROLLBAR_COLOR_PRESSED_TRACK = 1,
};

class ScrollbarWidget : public Widget, public ButtonListener
{
public:
    // Children of the bar, ids 0 and 1, reporting to it.
    ScrollbuttonWidget* mUpButton;
    ScrollbuttonWidget* mDownButton;
    bool mHideWhenNotScrollable = false;
    int32_t mId = 0;
    double mValue = 0;
    double mMaximum = 0;
    double mPageSize = 0;
    bool mHorizontal = false;
    bool mThumbDragging = false;
    int32_t mDragStartThumb = 0;
    int32_t mDragStartX = 0;
    int32_t mDragStartY = 0;
    // 0 none, 1 paging back, 2 paging forward.
    int32_t mPageRepeatMode = 0;
    int32_t mPageRepeatCounter = 0;
    int32_t mArrowHoldCounter = 0;
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    // May be null.
    ScrollListener* mListener;
    // The thumb fills the whole track.
    bool mFullLengthThumb = false;

    explicit ScrollbarWidget(ScrollListener* listener);
    ~ScrollbarWidget() override;

    virtual void HideWhenNotScrollable(bool hide);
    virtual void ChangeRange(double maximum);
    virtual void ChangePage(double pageSize);
    virtual void ChangePosition(double value);
    virtual void ChooseOrientation(bool horizontal);
    virtual void PlaceInside(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual bool IsAtLimit();
    virtual void JumpToLimit();
    virtual void PaintThumb(Graphics& graphics, int32_t x, int32_t y, int32_t width, int32_t height);
    virtual int32_t TrackSpan();
    virtual int32_t ThumbLength();
    virtual int32_t ThumbOffset();
    virtual void ClampPosition();
    virtual void PlaceThumb(int32_t pixel);
    // -1 before the thumb, 0 on it, 1 after it.
    virtual int32_t LocateOnTrack(int32_t x, int32_t y);

    void Update() override;
    void Draw(Graphics& graphics) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseDrag(int32_t x, int32_t y) override;

    using ButtonListener::OnButtonPressed;
    void OnButtonPressed(int32_t id) override;
    void OnButtonHeld(int32_t id) override;

private:
    void ShowAll(bool visible);
    void DisableAll(bool disabled);
};

} // namespace Pavo
