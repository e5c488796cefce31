// Fade through black: the old board darkens to black over the first half, the new board comes out
// of it over the second. Without a new board it ends black at half time. Frozen while disabled.
#pragma once

#include "framework/widgets/BoardTransformer.h"

namespace Pavo {

class BoardTransformerFade : public BoardTransformer
{
public:
    float mElapsed = 0.0f;
    // [Game] "ScreenFade", seconds.
    float mDuration = 0.0f;

    BoardTransformerFade();

    void Advance(float seconds) override;
    void Draw(Graphics& graphics) override;
    void DrawAfterChildren(Graphics& graphics) override;
};

} // namespace Pavo
