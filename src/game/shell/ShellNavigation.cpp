#include "src/game/shell/GameNavigation.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

// The shell screens are not built yet: the player stays on the current board.
void ShowMainMenu()
{
    PLOG_ERROR("No main menu yet: the player stays on the current board");
}

void ShowCredits()
{
    PLOG_ERROR("No credits yet: the player stays on the current board");
}

void ShowTitleScreen()
{
    PLOG_ERROR("No title screen yet");
}

} // namespace Pavo
