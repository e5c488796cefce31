// Cross-fade: the new board, taken once as a snapshot, fades in over the old board. Frozen while
// disabled. It needs a new board (CreateBoardTransformer makes a fade otherwise).
#pragma once

#include "framework/widgets/BoardTransformer.h"

namespace Pavo {

class BoardTransformerFadeIn : public BoardTransformer
{
public:
    // Owned: the new board's tree drawn once.
    Image* mSnapshot = nullptr;
    float mElapsed = 0.0f;
    // [Game] "ScreenFade", seconds.
    float mDuration = 0.0f;

    BoardTransformerFadeIn();
    ~BoardTransformerFadeIn() override;

    void Begin() override;
    void Advance(float seconds) override;
    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
