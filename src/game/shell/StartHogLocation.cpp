#include "src/game/shell/StartHogLocation.h"

#include "src/game/ispy/ISpy.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/LocationString.h"

namespace Pavo {

// A saved game resumes inside the level; a level that cannot be shown (it logged why) sends the
// player back to the scene they entered it from; when that scene is gone, the start scene takes
// the place of both.
void StartHogLocation(const std::string& name, const std::string& params)
{
    SBackFromHOGData record;
    record.Parse(params);
    // The level leads back to its scene: without that scene it is not entered.
    if (SceneFileExists(record.mScene) && ShowHogLevel(name, record))
        return;
    StartSavedScene(record.mScene);
}

} // namespace Pavo
