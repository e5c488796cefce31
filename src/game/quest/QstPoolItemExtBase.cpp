/*
 * Defines the virtual destructor out of line, once, for every ext item.
 */
#include "src/game/quest/QstPoolItemExtBase.h"

namespace Pavo {

QstPoolItemExtBase::~QstPoolItemExtBase() = default;

} // namespace Pavo
