#include "src/game/shell/ShellGameFlow.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/MovieParams.h"
#include "src/game/shell/SavePoints.h"

namespace Pavo {

// A step ended at once for the game's end or a switch of player leads to no board: where its actions
// lead is the place the next Play starts from.
void ShellGameFlow::ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    if (IsEndingStep()) {
        RecordSceneAsPlace(sceneName);
        return;
    }
    Pavo::ShowScene(sceneName, fadeFrom);
}

void ShellGameFlow::ShowMovie(const std::string& movieName, const QstMovieParams& params)
{
    MovieParams movieParams;
    movieParams.mReturnScene = params.mNextScene;
    movieParams.mAction = params.mDoneGroupName;
    movieParams.mActionScene = params.mSceneName;
    movieParams.mItem = params.mItem;
    if (IsEndingStep()) {
        RecordMovieAsPlace(movieName, movieParams);
        return;
    }
    Pavo::ShowMovie(movieName, &movieParams);
    // The cut scene's start is a save point: a kill during it keeps the step that started it, and
    // the restart plays the cut scene again, its end actions with it.
    RequestSavePoint();
}

bool ShellGameFlow::ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData& record)
{
    return ShowHogLevel(levelName, record, IsEndingStep());
}

void ShellGameFlow::AddProgress()
{
    // Saved with the rest of its step: written at once, the file would hold the progress without
    // what the same step changed, and the step taken again after a restart would add it twice.
    GameControllerCommon::Instance()->GetPlayerInfo()->AddProgress();
    RequestSavePoint();
}

void ShellGameFlow::SaveStep()
{
    RequestSavePoint();
}

void ShellGameFlow::Install()
{
    static ShellGameFlow flow;
    QstGameFlow::Set(&flow);
}

} // namespace Pavo
