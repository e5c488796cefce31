/*
 * The default does nothing, so a listener overrides it only if it cares.
 */
#include "framework/widgets/CheckboxListener.h"

namespace Pavo {

void CheckboxListener::OnCheckboxChanged(int32_t, bool) {}

} // namespace Pavo
