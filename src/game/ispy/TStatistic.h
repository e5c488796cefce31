// The play clock of a hidden-object board and its punishment of random clicking: several misses in
// quick succession announce a penalty, to which the board answers by dragging the cursor away.
#pragma once

#include "src/game/ispy/TMessenger.h"

#include <vector>

namespace Pavo {

class TStatistic : public TMessenger
{
public:
    // Seconds of board ticks; not saved.
    float mPlayTime = 0.0f;
    float mPenaltyWindow = 3.0f;
    // Play time of each miss since the last find or penalty, oldest first.
    std::vector<float> mMissTimes;

    TStatistic();

    void OnMessage(int id, TMessenger* sender, TMessageData* data) override;
    // A penalty needs four misses, the last three within less than the window.
    void OnMiss();

    static constexpr int kPenaltyValue = 20;
};

} // namespace Pavo
