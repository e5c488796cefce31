// The darkening full-screen backdrop behind a popup: fades towards its target, and a click on it
// once the fade has finished calls its owner's close callback, once.
#pragma once

#include "framework/base/Delegate.h"
#include "framework/widgets/Widget.h"

namespace Pavo {

class DarkBack : public Widget
{
public:
    // Usually set by the owner once the popup it closes exists.
    Delegate<void()> mCloseCallback;
    float mShownFraction = 0.0f;
    float mTargetFraction = 1.0f;
    // Once faded out to 0, the backdrop leaves its parent and is deleted.
    bool mRemoveWhenHidden = false;

    explicit DarkBack(const Delegate<void()>& closeCallback = Delegate<void()>());

    void Update() override;
    void Draw(Graphics& graphics) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
};

} // namespace Pavo
