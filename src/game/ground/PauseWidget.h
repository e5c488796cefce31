// The pause overlay of a playing board: the board darkened with "Pause" in the middle, faded in
// and out. Shown while the application had no focus, its first click only dismisses it.
#pragma once

#include "framework/widgets/Widget.h"

#include <string>

namespace Pavo {

class PauseWidget : public Widget
{
public:
    // Fade step per update.
    static constexpr float kFadeStep = 0.08f;

    std::wstring mText;
    float mAlpha = 0.0f;
    bool mShown = false;
    bool mDismissOnClick = false;

    PauseWidget();

    // inactive: the application has no focus; the overlay then waits for a click to go.
    void SetShown(bool show, bool inactive);
    void Update() override;
    void Draw(Graphics& graphics) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
};

} // namespace Pavo
