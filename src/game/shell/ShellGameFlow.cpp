#include "src/game/shell/ShellGameFlow.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/MovieParams.h"
#include "src/game/shell/SavePoints.h"

namespace Pavo {

void ShellGameFlow::ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    Pavo::ShowScene(sceneName, fadeFrom);
}

void ShellGameFlow::ShowMovie(const std::string& movieName, const QstMovieParams& params)
{
    MovieParams movieParams;
    movieParams.mReturnScene = params.mNextScene;
    movieParams.mAction = params.mDoneGroupName;
    movieParams.mActionScene = params.mSceneName;
    movieParams.mItem = params.mItem;
    Pavo::ShowMovie(movieName, &movieParams);
}

bool ShellGameFlow::ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData& record)
{
    return ShowHogLevel(levelName, record);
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
