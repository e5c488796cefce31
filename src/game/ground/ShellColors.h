// The two text colours of the shell's screens.
#pragma once

#include "framework/graphics/Color.h"

namespace Pavo {

// Texts and most button labels of the options, exit, in-game menu and profile screens.
extern const Color ShellTextColor;
// The player's name in the main menu, the choice buttons' labels, profile names and the name dialog.
extern const Color ShellHighlightColor;

} // namespace Pavo
