#include "src/game/shell/SavePoints.h"

#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameFlow.h"

#include "framework/log/ProcessLog.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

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

void EndAfterSavePointIfAsked()
{
    static const long long asked = [] {
        const char* text = std::getenv("PAVO_KILL_AFTER_SAVE");
        if (!text || !*text)
            return -1LL;
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        if (*end != '\0' || value < 1) {
            std::fprintf(stderr,
                         "PAVO_KILL_AFTER_SAVE: malformed value \"%s\" (expected a count from 1); ignored\n",
                         text);
            return -1LL;
        }
        return value;
    }();
    static long long written = 0;
    if (asked < 0 || ++written < asked)
        return;
    PLOG_INFO("Save point %lld written: killed as PAVO_KILL_AFTER_SAVE asks", written);
    std::raise(SIGKILL);
}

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
