#include "src/game/ispy/GameControllerISpy.h"

namespace Pavo {

GameControllerISpy* gGameControllerISpy = nullptr;

GameControllerISpy* GameControllerISpy::Instance()
{
    // Made on first use rather than during static initialisation, where the controller it
    // registers with and the profile store may not exist yet; never destroyed, since its levels
    // reach the other singletons, which no destruction order at exit could keep alive for them.
    static GameControllerISpy* const instance = new GameControllerISpy();
    gGameControllerISpy = instance;
    return instance;
}

GameControllerISpy::~GameControllerISpy()
{
    if (gGameControllerISpy == this)
        gGameControllerISpy = nullptr;
}

} // namespace Pavo
