/*
 * Gives the two shared tool tip colours their values, one packed constant each.
 */
#include "framework/widgets/UiColors.h"

namespace Pavo {

const Color ToolTipLight(0xFFFFF398u);
const Color ToolTipDark(0xFF2B0E00u);

} // namespace Pavo
