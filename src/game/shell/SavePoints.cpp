#include "src/game/shell/SavePoints.h"

#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameFlow.h"

#include "framework/log/ProcessLog.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Pavo {

namespace {

bool gSavePointRequested = false;
bool gEndingStep = false;
// A wait whose end starts another wait is a step of several rounds; content whose waits start
// each other without end must not hang the exit.
const int kMostRounds = 64;
// Longer than any wait content may hold: one round ends every wait running.
const float kRoundTime = 1.0e6f;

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

void EndStepUnderWay()
{
    if (gEndingStep || !ActionsStillRunning())
        return;
    PLOG_INFO("The step under way ends at once, before the profile is written");
    gEndingStep = true;
    auto& store = QstGameControllerScene::Instance()->mStore;
    for (int round = 0; round < kMostRounds && ActionsStillRunning(); ++round) {
        // Copied: an action may make the store load another scene.
        std::vector<QstScene*> scenes;
        for (auto& [name, scene] : store)
            scenes.push_back(scene);
        for (QstScene* scene : scenes)
            scene->RunActions(kRoundTime);
    }
    if (ActionsStillRunning())
        PLOG_ERROR("The step under way did not end in %d rounds of its waits: saved as it stands", kMostRounds);
    gEndingStep = false;
}

bool IsEndingStep()
{
    return gEndingStep;
}

void RequestSavePoint()
{
    gSavePointRequested = true;
}

void WriteRequestedSavePoint(bool inPlay)
{
    if (!gSavePointRequested)
        return;
    if (ActionsStillRunning()) {
        if (inPlay)
            return;
        EndStepUnderWay();
    }
    gSavePointRequested = false;
    SaveAllProgress();
}

} // namespace Pavo
