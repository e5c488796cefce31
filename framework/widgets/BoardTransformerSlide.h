// Slide: the old board leaves downward while the new one comes in from above (black without a
// new board). It advances even while disabled.
#pragma once

#include "framework/widgets/BoardTransformer.h"

namespace Pavo {

class BoardTransformerSlide : public BoardTransformer
{
public:
    float mElapsed = 0.0f;
    // [Game] "ScreenFade", seconds.
    float mDuration = 0.0f;

    BoardTransformerSlide();

    void Advance(float seconds) override;
    void Draw(Graphics& graphics) override;
    // How far down the old board has moved: trunc(t x height).
    int32_t GetOffset() const;
};

} // namespace Pavo
