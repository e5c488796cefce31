// A "ShowVisibleGroup" element.
#pragma once

#include "src/game/quest/actions/QstActionDataVisibleGroup.h"

namespace Pavo {

// Adds only a constructor; loading, the cursor and the action all come from
// QstActionDataVisibleGroup.
class QstActionDataShowVisibleGroup : public QstActionDataVisibleGroup
{
public:
    explicit QstActionDataShowVisibleGroup(const std::string& name);
};

} // namespace Pavo
