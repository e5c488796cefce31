// The hint search of a quest scene and what it drives: the hint itself, the idle glint, the
// developer view, and the hint-id pass of a new game.
#include "src/game/quest/QstScene.h"

#include "src/game/quest/QstItem.h"

#include "framework/resources/IniFile.h"

namespace Pavo {

void QstScene::GenerateHintIds(const std::vector<QstScene*>& scenes)
{
    for (QstScene* scene : scenes)
        scene->LinkItemUses();
    if (GameIniGetInt("Game", "GenerateHintIds", 0, -1) != 1)
        return;
    for (QstScene* scene : scenes)
        scene->GenerateItemHintIds();
}

} // namespace Pavo
