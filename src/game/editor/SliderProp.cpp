#include "src/game/editor/SliderProp.h"

#include "framework/widgets/ScrollbarWidget.h"

namespace Pavo {

SliderProp::SliderProp(float initial, const Delegate<void(float)>& onChange, float minimum, float maximum)
    : ValEditorBase<float, PropertyBase>(initial, onChange), mMinimum(minimum), mMaximum(maximum)
{
    mRowInsetTop = 0;
    mRowInsetBottom = 10;
    // Set up unheard: the bar's own clamping must not write a value back through the delegate.
    mScrollBar = new ScrollbarWidget(nullptr);
    mScrollBar->mId = 0;
    mScrollBar->ChooseOrientation(true);
    // The thumb is as long as the bar is thick.
    mScrollBar->mFullLengthThumb = true;
    const double page = (static_cast<double>(mMaximum) - mMinimum) / 10;
    mScrollBar->ChangePage(page);
    mScrollBar->ChangeRange((static_cast<double>(mMaximum) - mMinimum) + page);
    mScrollBar->mListener = this;
    AddChild(mScrollBar);
    ShowValue();
    Invalidate();
}

SliderProp::~SliderProp()
{
    RemoveChild(mScrollBar);
    delete mScrollBar;
}

void SliderProp::ShowValue()
{
    mScrollBar->mValue = static_cast<double>(mCached) - mMinimum;
    ScrollListener* listener = mScrollBar->mListener;
    mScrollBar->mListener = nullptr;
    mScrollBar->ClampPosition();
    mScrollBar->mListener = listener;
    Invalidate();
}

void SliderProp::Place(int32_t x, int32_t y, int32_t width)
{
    PropertyBase::Place(x, y, width);
    mScrollBar->PlaceInside(0, 0, width, 10);
}

void SliderProp::OnScrollChanged(int32_t, double value)
{
    SetValue(static_cast<float>(mMinimum + value));
}

} // namespace Pavo
