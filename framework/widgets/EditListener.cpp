/*
 * Defaults: Enter is ignored and every key, character and text is accepted.
 */
#include "framework/widgets/EditListener.h"

namespace Pavo {

void EditListener::OnEditEnter(int32_t, const std::wstring&) {}

bool EditListener::AcceptsKey(int32_t, int32_t)
{
    return true;
}

bool EditListener::AcceptsCharacter(int32_t, char16_t)
{
    return true;
}

bool EditListener::AcceptsText(int32_t, const std::wstring&)
{
    return true;
}

} // namespace Pavo
