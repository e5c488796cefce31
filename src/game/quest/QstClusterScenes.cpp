// Kept apart from the store's profile code: the game ini reader and the profile document do not
// share a translation unit.
#include "src/game/quest/QstGameControllerScene.h"

#include "framework/resources/IniFile.h"

#include <set>

namespace Pavo {

void CollectClusterScenes(std::vector<QstScene*>& list)
{
    std::vector<std::string> keys;
    GameIni().GetKeyNames("Clusters", keys);
    std::set<std::string> names;
    for (const std::string& key : keys) {
        std::vector<std::string> scenes;
        GameIni().GetValueList("Clusters", key, scenes);
        for (const std::string& scene : scenes)
            if (!scene.empty())
                names.insert(scene);
    }
    QstGameControllerScene* store = QstGameControllerScene::Instance();
    for (const std::string& name : names)
        list.push_back(store->GetScene(name));
}

} // namespace Pavo
