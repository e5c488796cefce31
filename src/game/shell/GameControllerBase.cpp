#include "src/game/shell/GameControllerBase.h"

namespace Pavo {

GameControllerBase::~GameControllerBase() = default;

void GameControllerBase::ReleaseCurrentLevel()
{
    if (mReleaseCurrentLevel.IsBound()) {
        const Delegate<void()> release = mReleaseCurrentLevel;
        mReleaseCurrentLevel.Clear();
        release();
    }
    mCurrentLevel = nullptr;
}

void GameControllerBase::SetCurrentLevel(LevelBase* level, const Delegate<void()>& release)
{
    mCurrentLevel = level;
    mReleaseCurrentLevel = release;
}

} // namespace Pavo
