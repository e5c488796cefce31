/*
 * Empty defaults, so a listener overrides only the reports it needs.
 */
#include "framework/widgets/DialogListener.h"

namespace Pavo {

void DialogListener::OnDialogButtonPressed(int32_t, int32_t) {}
void DialogListener::OnDialogButtonReleased(int32_t, int32_t) {}

} // namespace Pavo
