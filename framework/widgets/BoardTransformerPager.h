// Page turn: the old board, taken once as a 1024 x 768 snapshot, turns away to the left over the
// new board (black without one). It advances even while disabled.
#pragma once

#include "framework/widgets/BoardTransformer.h"
#include "framework/widgets/PageMesh.h"

namespace Pavo {

class BoardTransformerPager : public BoardTransformer
{
public:
    static constexpr int32_t SNAPSHOT_WIDTH = 1024;
    static constexpr int32_t SNAPSHOT_HEIGHT = 768;

    // Owned: the old board's tree drawn once.
    Image* mSnapshot = nullptr;
    PageMesh mMesh;
    float mElapsed = 0.0f;
    // [Game] "ScreenFade", seconds.
    float mDuration = 0.0f;

    BoardTransformerPager();
    ~BoardTransformerPager() override;

    void Begin() override;
    void Advance(float seconds) override;
    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
