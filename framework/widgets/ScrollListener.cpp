/*
 * Gives the scroll report an empty default, so a listener overrides it only when it needs it.
 */
#include "framework/widgets/ScrollListener.h"

namespace Pavo {

void ScrollListener::OnScrollChanged(int32_t, double) {}

} // namespace Pavo
