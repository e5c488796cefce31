/*
 * Fixes the shared visible-group description to showing by passing true as mShow.
 */
#include "src/game/quest/actions/QstActionDataShowVisibleGroup.h"

namespace Pavo {

QstActionDataShowVisibleGroup::QstActionDataShowVisibleGroup(const std::string& name)
    : QstActionDataVisibleGroup(name, true)
{
}

} // namespace Pavo
