// A fade of its area to black and back: onDark fires when fully dark, onClear when clear again.
// Each half takes 41 updates (0.41 s at 10 ms per update).
#pragma once

#include "framework/base/Delegate.h"
#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

enum FadeState : int32_t
{
    FADE_IDLE = 0,
    FADE_DARKENING = 1,
    FADE_CLEARING = 2,
};

class FaderBoard : public Widget
{
public:
    // The owner starts a fade by setting FADE_DARKENING.
    int32_t mFadeState = FADE_IDLE;
    Delegate<void()> mOnDark;
    Delegate<void()> mOnClear;
    int32_t mFadeAlpha = 0;
    float mFadeTime = 0.0f;

    FaderBoard();

    void Update() override;
    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
