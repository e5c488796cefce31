#include "src/game/shell/GameFlow.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

void StartGameFlow()
{
    PLOG_ERROR("StartGameFlow: not built yet");
}

void SaveAllProgress()
{
    PLOG_ERROR("SaveAllProgress: not built yet");
}

} // namespace Pavo
