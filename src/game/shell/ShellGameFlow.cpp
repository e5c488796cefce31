#include "src/game/shell/ShellGameFlow.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/MovieParams.h"
#include "src/game/shell/SavePoints.h"

namespace Pavo {

// A step ended at once as the game leaves play leads to no board: where its actions lead is a place
// the next Play goes to.
void ShellGameFlow::ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    if (IsEndingStep()) {
        RecordPlaceToCome(MakeLocation(SceneLocationTag(), sceneName));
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
        RecordPlaceToCome(MakeLocation(MovieLocationTag(), movieName, movieParams.ToString()));
        return;
    }
    Pavo::ShowMovie(movieName, &movieParams);
    // The cut scene's start is a save point: a kill during it keeps the step that started it, and
    // the restart plays the cut scene again, its end actions with it.
    RequestSavePoint();
}

bool ShellGameFlow::ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData& record)
{
    if (!IsEndingStep())
        return ShowHogLevel(levelName, record);
    const std::string place = HogLevelPlace(levelName, record);
    if (place.empty())
        return false;
    RecordPlaceToCome(place);
    return true;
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
