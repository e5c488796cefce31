#include "src/game/shell/StartHogLocation.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

// Hidden-object boards are not built yet: the player stays on the current board.
void StartHogLocation(const std::string& name, const std::string& /*params*/)
{
    PLOG_ERROR("hidden-object levels are not built yet: \"%s\" is not shown", name.c_str());
}

} // namespace Pavo
