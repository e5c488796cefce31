/*
 * Keeps the board's play clock from tick messages and turns quick runs of misses into a penalty
 * message. A find clears the miss history, and so does each penalty. Dot and dash messages are
 * subscribed to but fall to the default case.
 */
#include "src/game/ispy/TStatistic.h"

#include <cmath>

namespace Pavo {

TStatistic::TStatistic()
{
    Subscribe(kMsgMiss);
    Subscribe(kMsgObjectFound);
    Subscribe(kMsgUnsentDot);
    Subscribe(kMsgUnsentDash);
    Subscribe(kMsgTick);
}

void TStatistic::OnMessage(int id, TMessenger*, TMessageData* data)
{
    switch (id) {
    case kMsgTick:
        mPlayTime += data->mDt;
        break;
    case kMsgObjectFound:
        mMissTimes.clear();
        break;
    case kMsgMiss:
        OnMiss();
        break;
    default:
        break;
    }
}

void TStatistic::OnMiss()
{
    mMissTimes.push_back(mPlayTime);
    const size_t count = mMissTimes.size();
    // Misses at 10, 11, 12 and 12.5 s: the fourth compares 12.5 with 11, and 1.5 < 3 sends a
    // penalty.
    if (count <= 3)
        return;
    const float newest = mMissTimes[count - 1];
    const float thirdNewest = mMissTimes[count - 3];
    if (std::fabs(newest - thirdNewest) < mPenaltyWindow) {
        mMissTimes.clear();
        TMessageData data(kPenaltyValue);
        Send(kMsgPenalty, &data);
    }
}

} // namespace Pavo
