// The store of quest scenes: every scene loaded so far, made on demand by name; the current scene;
// the inventory pools, one per cluster; names of the form "scene:item" resolved across scenes; and
// what the player changed in scenes and pools, written to and read from the current profile.
#pragma once

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GameControllerDer.h"
#include "src/game/quest/QstScene.h"

#include "framework/resources/IniDocument.h"

#include <map>
#include <string>
#include <vector>

namespace Pavo {

class QstField;
class QstItem;
class QstPoolData;

class QstGameControllerScene : public GameControllerDer<QstScene, GameControllerCommon, StoreAll>
{
public:
    // Names found without regard to ASCII case, as the profile's keys are: a scene asking for its
    // cluster's pool gets the pool loaded under any spelling of that name.
    using PoolMap = std::map<std::string, QstPoolData*, IniLessNoCase<char>>;

    // Owned, by pool name (a cluster name).
    PoolMap mPools;
    // Oldest first; at most the current scene and the one before it between calls. Only these
    // keep their images prepared.
    std::vector<std::string> mRecentScenes;

    // Made on first use, destroyed at process exit.
    static QstGameControllerScene* Instance();

    ~QstGameControllerScene() override;

    QstScene* GetScene(const std::string& name) { return GetLevel(name); }
    // Null while no scene is current.
    QstScene* GetCurrentScene() { return GetCurrentLevel(); }
    // The scene of the current name when it is loaded, without making it the controller's current
    // level: a hidden-object level in play stays current. Null while no scene is current (a game
    // resumed inside a level or a cut scene has shown no quest board yet).
    QstScene* FindCurrentScene() const { return mCurrentName.empty() ? nullptr : FindLevel(mCurrentName); }
    void SetCurrentName(const std::string& name) override { SetCurrentLevel(name); }
    // Also records the place in the profile and unprepares the scene that drops out of the recent
    // list.
    void SetCurrentLevel(const std::string& name);
    // Made empty on first request.
    QstPoolData* GetPool(const std::string& name);

    // Pools first, then scenes; everything is deleted.
    void ClearStore() override;
    // Every scene's state and the pools, whatever level is current.
    void SaveStore() override;
    void SavePools();
    // The pools listed in [Main] "Pools", then those of [Pools] the list leaves out (logged when
    // they hold something), and the pool "" of the scenes outside the clusters (which that list
    // cannot name) when the profile has one. Every [Pools] entry makes its pool, under the entry's
    // own spelling, so the next save lists every pool it keeps an entry for.
    void LoadPools();
    // Every scene the profile's [Scenes] holds a state for, other than those given (which have read
    // theirs), is made and reads it: a scene outside the clusters keeps what the player did there.
    // One whose scene file is gone is not made (logged): its entry stays as it is.
    void LoadOtherSavedScenes(const std::vector<QstScene*>& done);

    // "scene:item"; null for anything else, a missing item, or a scene name that is not a plain
    // name (no scene is made for it).
    QstItem* FindItemByFullName(const std::string& text);
    // "scene:rest" → the scene, and `text` becomes "rest"; otherwise null and `text` unchanged.
    QstScene* SplitSceneName(std::string& text);
    // "scene:field" in that scene, or "field" in `scene`; opened as a popup. Null when nothing
    // opened.
    QstField* OpenFieldByFullName(QstScene* scene, const std::string& name);

    static const char* const kScenesSection;
    static const char* const kPoolsSection;
    static const char* const kMainSection;
    static const char* const kPoolsKey;
    static const char* const kLastSceneKey;

private:
    QstGameControllerScene();
    void DeletePools();
};

// Set by the first Instance call.
extern QstGameControllerScene* gQstGameControllerScene;

// Every scene named in the game ini's [Clusters], once each, in byte order of the names; made and
// loaded on demand.
void CollectClusterScenes(std::vector<QstScene*>& list);
// False, with a line and a box naming the game ini, when its [Clusters] names no cluster.
bool CheckGameIniClusters();

} // namespace Pavo
