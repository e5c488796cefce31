// The hint-id pass of a new game. (Apart from the search: the game ini's reader and the language
// table's do not share a file.)
#include "src/game/quest/QstScene.h"

#include "src/game/quest/QstGameControllerScene.h"

#include "framework/resources/IniFile.h"

namespace Pavo {

void QstScene::GenerateHintIds()
{
    std::vector<QstScene*> scenes;
    CollectClusterScenes(scenes);
    GenerateHintIds(scenes);
}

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
