#include "src/game/shell/StartHogLocation.h"

#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/SBackFromHOGData.h"
#include "src/game/shell/GameNavigation.h"

namespace Pavo {

// A saved game resumes inside the level; a level that cannot be shown (it logged why) sends the
// player back to the scene they entered it from.
void StartHogLocation(const std::string& name, const std::string& params)
{
    SBackFromHOGData record;
    record.Parse(params);
    if (ShowHogLevel(name, record))
        return;
    ShowScene(record.mScene);
}

} // namespace Pavo
