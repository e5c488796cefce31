// The level controller's base: the level the player is in and the stores of levels.
#pragma once

#include "framework/base/Delegate.h"

#include <vector>

namespace Pavo {

class LevelBase;

class GameControllerBase
{
public:
    // The level the player is in, or null.
    LevelBase* mCurrentLevel = nullptr;
    // Tells the current level's store to forget its cached current level.
    Delegate<void()> mReleaseCurrentLevel;
    // One callback per level store, in registration order; each empties its store.
    std::vector<Delegate<void()>> mStoreClearers;

    GameControllerBase() = default;
    GameControllerBase(const GameControllerBase&) = delete;
    GameControllerBase& operator=(const GameControllerBase&) = delete;
    virtual ~GameControllerBase();
};

} // namespace Pavo
