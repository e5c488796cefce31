#include "src/game/shell/ShellGameFlow.h"

#include "framework/log/ProcessLog.h"
#include "src/GameApp.h"
#include "src/game/ground/GameBase.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/MovieParams.h"
#include "src/game/shell/SavePoints.h"

namespace Pavo {

namespace {

// The cut scene or level a board a step asks for now must wait behind; null when none has its end
// to come.
BaseBoard* BoardAhead()
{
    return gGameApp ? gGameApp->BoardWithEndToCome() : nullptr;
}

// A board a step asks for that cannot be shown now is a place to come instead.
bool MustHoldBack()
{
    return IsEndingStep() || BoardAhead();
}

// A step ended at once as the game leaves play leads to no board: the next Play goes there. While a
// cut scene or level asked for earlier still has its end to come, the new board must not cut it
// short: it waits behind it, in the order asked, and comes once the game stands on a quest board
// after that end and the boards it asks for (GoOnToPlaceToCome); the profile holds it meanwhile, so
// a game ended on the way shows it after a restart.
void HoldBackAsPlace(const std::string& place)
{
    if (IsEndingStep()) {
        RecordPlaceToCome(place);
        return;
    }
    PLOG_INFO("\"%s\" waits behind %s until its end", place.c_str(), BoardLabel(BoardAhead()).c_str());
    AddPlaceToCome(place);
    // Part of the step that asked for it.
    RequestSavePoint();
}

} // namespace

void ShellGameFlow::ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    if (MustHoldBack()) {
        HoldBackAsPlace(MakeLocation(SceneLocationTag(), sceneName));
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
    if (MustHoldBack()) {
        HoldBackAsPlace(MakeLocation(MovieLocationTag(), movieName, movieParams.ToString()));
        return;
    }
    Pavo::ShowMovie(movieName, &movieParams);
    // The cut scene's start is a save point: a kill during it keeps the step that started it, and
    // the restart plays the cut scene again, its end actions with it.
    RequestSavePoint();
}

bool ShellGameFlow::ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData& record)
{
    if (!MustHoldBack())
        return ShowHogLevel(levelName, record);
    // A level that cannot be entered is refused now, as the switch would refuse it (the step then
    // counts it as won), not at the next Play.
    const std::string place = HogLevelPlace(levelName, record);
    if (place.empty())
        return false;
    HoldBackAsPlace(place);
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
