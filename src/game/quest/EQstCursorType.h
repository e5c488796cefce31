// What an action or an item state offers the mouse: the kind decides the cursor and the hint.
#pragma once

#include <cstdint>

namespace Pavo {

enum EQstCursorType : int32_t
{
    // Nothing to do: no such action, or a condition that does not hold.
    CursorNone = 0,
    // Leaves for another scene or a movie.
    CursorLeave = 1,
    CursorHiddenObject = 3,
    CursorAction = 4,
    // No action, but a click shows the state's text.
    CursorHint = 5,
    CursorPopupField = 6,
};

} // namespace Pavo
