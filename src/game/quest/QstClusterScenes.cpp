// Kept apart from the store's profile code: the game ini reader and the profile document do not
// share a translation unit.
#include "src/game/quest/QstGameControllerScene.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "platform/win32/Win32.h"

#include <set>

namespace Pavo {

void CollectClusterScenes(std::vector<QstScene*>& list)
{
    std::vector<std::string> keys;
    GameIni().GetKeyNames("Clusters", keys);
    // The set drops scenes listed under several clusters and yields them in name order; empty
    // entries are skipped.
    std::set<std::string> names;
    for (const std::string& key : keys) {
        std::vector<std::string> scenes;
        GameIni().GetValueList("Clusters", key, scenes);
        for (const std::string& scene : scenes)
            if (!scene.empty())
                names.insert(scene);
    }
    QstGameControllerScene* store = QstGameControllerScene::Instance();
    // Appends to the caller's list without clearing it first.
    for (const std::string& name : names)
        list.push_back(store->GetScene(name));
}

bool CheckGameIniClusters()
{
    std::vector<std::string> keys;
    GameIni().GetKeyNames("Clusters", keys);
    if (!keys.empty())
        return true;
    // The default path text is used only in the message when the ini has no path recorded.
    const std::string path = GameIni().mPath.empty() ? "res\\game.ini" : GameIni().mPath;
    const std::string text = "\"" + path + "\" has no section [Clusters]: no scene belongs to a cluster";
    PLOG_ERROR("%s", text.c_str());
    // Blocks until the player dismisses the box; the caller then gets false.
    MessageBoxA(nullptr, text.c_str(), "Error", MB_OK);
    return false;
}

} // namespace Pavo
