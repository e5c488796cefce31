// The arrow button at each end of a scroll bar: a bevelled square with an arrow of four lines, or
// a plain image button. Id 0 always points up (or left), whatever its arrow type says.
#pragma once

#include "framework/widgets/ButtonWidget.h"

namespace Pavo {

enum ScrollArrow : int32_t
{
    SCROLL_ARROW_BY_ID = 0,
    SCROLL_ARROW_UP = 1,
    SCROLL_ARROW_DOWN = 2,
    SCROLL_ARROW_LEFT = 3,
    SCROLL_ARROW_RIGHT = 4,
};

class ScrollbuttonWidget : public ButtonWidget
{
public:
    bool mHorizontal = false;
    bool mUsesImages = false;
    int32_t mArrowType = SCROLL_ARROW_BY_ID;

    ScrollbuttonWidget(int32_t id, ButtonListener* listener);

    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
