// The store of hidden-object levels: every level entered since the profile was opened, made on
// demand by name, and the current one.
#pragma once

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GameControllerDer.h"
#include "src/game/ispy/TLevel.h"

namespace Pavo {

class GameControllerISpy : public GameControllerDer<TLevel, GameControllerCommon, StoreAll>
{
public:
    // Made on first use (which registers its ClearStore with the controller), destroyed at
    // process exit.
    static GameControllerISpy* Instance();

    ~GameControllerISpy() override;

private:
    GameControllerISpy() = default;
};

// Set by the first Instance call.
extern GameControllerISpy* gGameControllerISpy;

} // namespace Pavo
