// The level controller's base: the level the player is in and the stores of levels.
#pragma once

#include "framework/base/Delegate.h"

#include <vector>

namespace Pavo {

class LevelBase;
class PlayerInfoBase;

class GameControllerBase
{
public:
    // The level the player is in, or null.
    LevelBase* mCurrentLevel = nullptr;
    // The player's progress record (owned by the controller kind that makes it).
    PlayerInfoBase* mPlayerInfoBase = nullptr;
    // Tells the current level's store to forget its cached current level.
    Delegate<void()> mReleaseCurrentLevel;
    // One callback per level store, in registration order; each empties its store.
    std::vector<Delegate<void()>> mStoreClearers;

    GameControllerBase() = default;
    GameControllerBase(const GameControllerBase&) = delete;
    GameControllerBase& operator=(const GameControllerBase&) = delete;
    virtual ~GameControllerBase();

    // A profile's game: a new scenario, then the player's progress.
    virtual void Load();
    // The level records and the progress into the profile, then its file written.
    virtual void Save();

    // The current level's store forgets its cache (the callback is cleared before it runs, so a
    // store that asks again meets an empty one); no level is current afterwards.
    void ReleaseCurrentLevel();
    // The level becomes current; `release` is called when it stops being so.
    void SetCurrentLevel(LevelBase* level, const Delegate<void()>& release);
};

} // namespace Pavo
