/*
 * Gives the slider report an empty default, so a listener overrides it only when it needs it.
 */
#include "framework/widgets/SliderListener.h"

namespace Pavo {

void SliderListener::OnSliderChanged(int32_t, double) {}

} // namespace Pavo
