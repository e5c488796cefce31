/*
 * Defines the shell's two text colours, both fully opaque.
 */
#include "src/game/ground/ShellColors.h"

namespace Pavo {

const Color ShellTextColor(43, 14, 0, 255);
const Color ShellHighlightColor(255, 243, 152, 255);

} // namespace Pavo
