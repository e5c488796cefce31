#include "src/game/shell/SavePoints.h"

#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameFlow.h"

#include <algorithm>

namespace Pavo {

namespace {

bool gSavePointRequested = false;

// Every loaded scene's actions run while a quest board updates: a wait in any of them may still
// end the step that asked for the save.
bool ActionsStillRunning()
{
    const auto& scenes = QstGameControllerScene::Instance()->mStore;
    return std::any_of(scenes.begin(), scenes.end(),
                       [](const auto& entry) { return entry.second->HasUnfinishedActions(); });
}

} // namespace

void RequestSavePoint()
{
    gSavePointRequested = true;
}

void WriteRequestedSavePoint(bool questBoardCurrent)
{
    if (!gSavePointRequested)
        return;
    // Away from the quest boards nothing runs the actions on: the step is as whole as it gets.
    if (questBoardCurrent && ActionsStillRunning())
        return;
    gSavePointRequested = false;
    SaveAllProgress();
}

} // namespace Pavo
