/*
 * Load starts a new scenario game and then loads the player info; Save writes the level records,
 * the player info and then the profile. SetCurrentLevel and ReleaseCurrentLevel keep the current
 * level together with the delegate that makes its store forget it.
 */
#include "src/game/shell/GameControllerBase.h"

#include "src/Profiles.h"
#include "src/game/shell/PlayerInfoBase.h"
#include "src/game/shell/Scenario.h"

namespace Pavo {

GameControllerBase::~GameControllerBase() = default;

void GameControllerBase::Load()
{
    Scenario::Instance()->NewGame();
    if (mPlayerInfoBase)
        mPlayerInfoBase->Load();
}

void GameControllerBase::Save()
{
    Scenario::Instance()->SaveLevelInfos();
    if (mPlayerInfoBase)
        mPlayerInfoBase->Save();
    Profiles::Instance()->SaveCurrentProfile();
}

void GameControllerBase::ReleaseCurrentLevel()
{
    if (mReleaseCurrentLevel.IsBound()) {
        // The delegate is copied and cleared before the call, so a ReleaseCurrentLevel reached
        // from inside the callback finds nothing bound and does not run it a second time.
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
