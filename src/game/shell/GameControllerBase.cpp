#include "src/game/shell/GameControllerBase.h"

namespace Pavo {

GameControllerBase::~GameControllerBase() = default;

} // namespace Pavo
