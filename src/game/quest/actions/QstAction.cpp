/*
 * The out-of-line virtual destructor, so running actions can be deleted through a base pointer.
 */
#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

QstAction::~QstAction() = default;

} // namespace Pavo
