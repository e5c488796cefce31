#include "src/game/ispy/GameControllerISpy.h"

#include <memory>

namespace Pavo {

GameControllerISpy* gGameControllerISpy = nullptr;

GameControllerISpy* GameControllerISpy::Instance()
{
    // Made on first use rather than during static initialisation, where the controller it
    // registers with and the profile store may not exist yet.
    static std::unique_ptr<GameControllerISpy> instance(new GameControllerISpy());
    gGameControllerISpy = instance.get();
    return instance.get();
}

GameControllerISpy::~GameControllerISpy()
{
    if (gGameControllerISpy == this)
        gGameControllerISpy = nullptr;
}

} // namespace Pavo
