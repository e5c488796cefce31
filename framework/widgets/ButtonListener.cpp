/*
 * Every handler body is empty except the two-argument press and release. An owner that overrides
 * only the id forms still hears left, right and middle clicks alike.
 */
#include "framework/widgets/ButtonListener.h"

namespace Pavo {

void ButtonListener::OnButtonPressed(int32_t id, int32_t)
{
    OnButtonPressed(id);
}

void ButtonListener::OnButtonPressed(int32_t) {}

void ButtonListener::OnButtonReleased(int32_t id, int32_t)
{
    OnButtonReleased(id);
}

void ButtonListener::OnButtonReleased(int32_t) {}
void ButtonListener::OnButtonHeld(int32_t) {}
void ButtonListener::OnButtonHoverStart(int32_t) {}
void ButtonListener::OnButtonHoverEnd(int32_t) {}
void ButtonListener::OnButtonHoverMove(int32_t, int32_t, int32_t) {}

} // namespace Pavo
