// A small box that follows the mouse pointer with a hint, word-wrapped at 300 pixels. It fades a
// text in, fades it out when it is replaced, cleared or its time is up, and glides above and to the
// left of the pointer when it would leave the screen at the bottom, or cover a rectangle its owner
// keeps clear. Its owner calls Update once per frame.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"

#include <string>
#include <vector>

namespace Pavo {

class ToolTip : public Widget
{
public:
    // The last text given was empty: the tip is fading out.
    bool mEmpty = false;
    float mPointerOffsetX = 10.0f;
    // The text height + 53, set by the layout.
    float mPointerOffsetY = 0.0f;
    // Below the pointer the tip would reach the bottom of the screen or cover a kept-clear rectangle.
    bool mAbove = false;
    // Screen rectangles the tip keeps clear of (the owner's HUD widgets that must stay readable).
    std::vector<Rect> mKeepClear;
    // 0 to 1, animated toward mAbove.
    float mAboveFraction = 0.0f;
    float mFade = 0.0f;
    std::wstring mShownText;
    // Waits for the shown text to fade out.
    std::wstring mPendingText;
    // Seconds left.
    float mDisplayTime = 0.0f;

    ToolTip();
    ~ToolTip() override;

    // displayTime -1 means 3 seconds.
    void SetText(const std::wstring& text, float displayTime);
    using Widget::Update;
    void Update(float frameTime);
    void Draw(Graphics& graphics) override;

    // The pending text becomes the shown one, fading in from 0, and the box is sized to it.
    void Layout();
};

} // namespace Pavo
