/*
 * Keeps the one installed host in a file-local pointer that Get returns and Set replaces.
 */
#include "src/game/ground/GameHost.h"

namespace Pavo {

namespace {

GameHost* gGameHost = nullptr;

} // namespace

GameHost::~GameHost() = default;

GameHost* GameHost::Get()
{
    return gGameHost;
}

void GameHost::Set(GameHost* host)
{
    gGameHost = host;
}

} // namespace Pavo
