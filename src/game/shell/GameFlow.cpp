#include "src/game/shell/GameFlow.h"

#include "framework/log/ProcessLog.h"
#include "src/Profiles.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ispy/GameControllerISpy.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/Scenario.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/MovieParams.h"
#include "src/game/shell/SavePoints.h"
#include "src/game/shell/StartHogLocation.h"

namespace Pavo {

namespace {

const char* const kStartActionName = "StartAction";
const char* const kFinalMovieName = "final";

// A saved place can name a scene a content update removed since: the player then starts at the
// start scene (not afresh: its start action belongs to a new game) rather than nowhere.
bool IsGoneScene(const std::string& name)
{
    return QstScene::IsPlainSceneName(name) && !SceneFileExists(name);
}

void StartInsteadOfGoneScene(const std::string& gone)
{
    const std::string start = GameFlowStartScene();
    PLOG_ERROR("Play: scene \"%s\" is gone (no scene file); starting at the start scene \"%s\"", gone.c_str(),
               start.c_str());
    if (IsShowableScene(start, "Play (start scene)"))
        Scenario::Instance()->GoToLevel(start);
}

void StartSceneLocation(const std::string& name, bool fresh)
{
    if (!fresh && IsGoneScene(name)) {
        StartInsteadOfGoneScene(name);
        return;
    }
    if (!IsShowableScene(name, "Play"))
        return;
    if (fresh) {
        // The start action leads the player on by itself (usually into a movie).
        QstScene* scene = QstGameControllerScene::Instance()->GetScene(name);
        if (scene->FindActionData(kStartActionName)) {
            scene->DoCreateAction(nullptr, kStartActionName, true, true);
            return;
        }
    }
    Scenario::Instance()->GoToLevel(name);
}

void StartMovieLocation(const std::string& name, const std::string& paramsText)
{
    if (!QstScene::IsPlainSceneName(name)) {
        PLOG_ERROR("Play: \"%s\" is not a movie name", name.c_str());
        return;
    }
    MovieParams params;
    params.Parse(paramsText);
    for (const std::string* scene : {&params.mReturnScene, &params.mActionScene}) {
        if (IsGoneScene(*scene) && (scene == &params.mReturnScene || !params.mAction.empty())) {
            StartInsteadOfGoneScene(*scene);
            return;
        }
    }
    if (!IsShowableScene(params.mReturnScene, "Play (movie return scene)"))
        return;
    if (!params.mAction.empty() && !IsShowableScene(params.mActionScene, "Play (movie action scene)"))
        return;
    ShowMovie(name, &params);
}

void GoToLocation(const std::string& text, bool fresh = false)
{
    const Location location = ParseLocation(text);
    if (location.mTag == SceneLocationTag())
        StartSceneLocation(location.mName, fresh);
    else if (location.mTag == HogLocationTag())
        StartHogLocation(location.mName, location.mParams);
    else if (location.mTag == MovieLocationTag())
        StartMovieLocation(location.mName, location.mParams);
    else
        PLOG_ERROR("Play: unknown location \"%s\"", text.c_str());
}

} // namespace

void StartSavedScene(const std::string& name)
{
    StartSceneLocation(name, false);
}

void StartGameFlow()
{
    if (GameControllerCommon::Instance()->GetPlayerInfo()->mGameComplete) {
        ShowMovie(kFinalMovieName);
        return;
    }
    Profiles* profiles = Profiles::Instance();
    TidyPlacesToCome();
    if (profiles->HasValue(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey))
        GoToLocation(
            profiles->GetString(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey));
    else
        GoToLocation(MakeLocation(SceneLocationTag(), GameFlowStartScene()), true);
}

void GoOnToPlaceToCome(std::string& underWay, bool settled, bool onQuestBoard)
{
    if (!settled)
        return;
    if (!underWay.empty()) {
        // Its board has taken over, or it could not be shown (logged): either way it is done.
        DropPlaceToCome(underWay);
        underWay.clear();
    }
    if (!onQuestBoard)
        return;
    const std::string place = NextPlaceToCome();
    if (place.empty())
        return;
    PLOG_INFO("A place that waited behind the last one comes now: \"%s\"", place.c_str());
    underWay = place;
    GoToLocation(place);
}

void SaveAllProgress()
{
    QstGameControllerScene::Instance()->SaveStore();
    // A store never made holds no level to save.
    if (gGameControllerISpy)
        gGameControllerISpy->SaveStore();
    Scenario::Instance()->SaveLevelInfos();
    // The progress and the diary too: a step's record and part of progress go with its scenes.
    GameControllerCommon::Instance()->GetPlayerInfo()->Save();
    Profiles::Instance()->SaveCurrentProfile();
    EndAfterSavePointIfAsked();
}

} // namespace Pavo
