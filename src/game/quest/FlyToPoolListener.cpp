/*
 * Gives the listener interface's virtual destructor its one out-of-line definition.
 */
#include "src/game/quest/FlyToPoolListener.h"

namespace Pavo {

FlyToPoolListener::~FlyToPoolListener() = default;

} // namespace Pavo
