#include "src/game/shell/GameControllerBase.h"

#include "src/game/shell/PlayerInfoBase.h"

namespace Pavo {

GameControllerBase::~GameControllerBase() = default;

void GameControllerBase::Load()
{
    if (mPlayerInfoBase)
        mPlayerInfoBase->Load();
}

void GameControllerBase::Save()
{
    if (mPlayerInfoBase)
        mPlayerInfoBase->Save();
}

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
