/*
 * Gives the abstract item listener its defaulted virtual destructor.
 */
#include "src/game/quest/QstItemListener.h"

namespace Pavo {

QstItemListener::~QstItemListener() = default;

} // namespace Pavo
