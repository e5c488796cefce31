/*
 * Fixes the shared visible-group description to hiding by passing false as mShow.
 */
#include "src/game/quest/actions/QstActionDataHideVisibleGroup.h"

namespace Pavo {

QstActionDataHideVisibleGroup::QstActionDataHideVisibleGroup(const std::string& name)
    : QstActionDataVisibleGroup(name, false)
{
}

} // namespace Pavo
