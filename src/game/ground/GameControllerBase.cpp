/*
 * Loading and saving a profile's game through the installed host and the progress record, and
 * handing the one current level from store to store.
 */
#include "src/game/ground/GameControllerBase.h"

#include "src/Profiles.h"
#include "src/game/ground/GameHost.h"
#include "src/game/ground/PlayerInfoBase.h"

namespace Pavo {

GameControllerBase::~GameControllerBase() = default;

void GameControllerBase::Load()
{
    if (GameHost* host = GameHost::Get())
        host->NewGame();
    if (mPlayerInfoBase)
        mPlayerInfoBase->Load();
}

void GameControllerBase::Save()
{
    if (GameHost* host = GameHost::Get()) {
        host->EndStepUnderWay();
        host->SaveLevels();
    }
    if (mPlayerInfoBase)
        mPlayerInfoBase->Save();
    Profiles::Instance()->SaveCurrentProfile();
}

void GameControllerBase::ReleaseCurrentLevel()
{
    if (mReleaseCurrentLevel.IsBound()) {
        // Copied and cleared first, so a callback that reaches back into ReleaseCurrentLevel finds
        // nothing bound and does not run twice.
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
