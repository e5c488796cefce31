// A horizontal slider row, 10 pixels high, reporting minimum + the bar's value to a delegate.
#pragma once

#include "framework/widgets/ScrollListener.h"
#include "src/game/editor/PropertyBase.h"
#include "src/game/editor/ValEditorBase.h"

namespace Pavo {

class ScrollbarWidget;

class SliderProp : public ValEditorBase<float, PropertyBase>, public ScrollListener
{
public:
    // An owned widget child, not a row.
    ScrollbarWidget* mScrollBar = nullptr;
    float mMinimum;
    float mMaximum;

    SliderProp(float initial, const Delegate<void(float)>& onChange, float minimum, float maximum);
    ~SliderProp() override;

    // The bar shows the value; its listener is not told.
    void ShowValue() override;
    void Place(int32_t x, int32_t y, int32_t width) override;
    void OnScrollChanged(int32_t id, double value) override;
};

} // namespace Pavo
