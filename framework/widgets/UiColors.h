// Colours shared by the text widgets of the interface (tool tips, message bubbles).
#pragma once

#include "framework/graphics/Color.h"

namespace Pavo {

// The pale yellow of a tool tip's box.
extern const Color ToolTipLight;
// The dark brown of its text and frame.
extern const Color ToolTipDark;

} // namespace Pavo
