/*
 * Keeps the editor's scene copies and their pools in a singleton that is made on first use and
 * published through a global. GetCurrentEditor makes the copy with the current name the common
 * controller's current level, loading that copy only once. The controller drops the cached level
 * through the ForgetCurrentLevel delegate. Teardown drops the cached level, clears each scene's
 * pool pointers, deletes the pools and then deletes the levels.
 */
#include "src/game/editor/QstGameControllerSceneEditor.h"

#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstGameControllerSceneEditor* gQstGameControllerSceneEditor = nullptr;

QstGameControllerSceneEditor* QstGameControllerSceneEditor::Instance()
{
    if (!gQstGameControllerSceneEditor)
        gQstGameControllerSceneEditor = new QstGameControllerSceneEditor();
    return gQstGameControllerSceneEditor;
}

void QstGameControllerSceneEditor::DestroyInstance()
{
    delete gQstGameControllerSceneEditor;
    // After this, callers that check the global, such as the panel sink, see null.
    gQstGameControllerSceneEditor = nullptr;
}

QstGameControllerSceneEditor::QstGameControllerSceneEditor() = default;

QstGameControllerSceneEditor::~QstGameControllerSceneEditor()
{
    DropCachedLevel();
    DeletePools();
    DeleteLevels();
}

QstSceneEditor* QstGameControllerSceneEditor::GetCurrentEditor()
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    // A cached level with a different name is released. The release may already clear the cache
    // through the delegate; if it does not, the cache is forgotten here. The loop ends once the
    // cache matches the current name or is empty.
    while (mCachedLevel) {
        if (mCachedLevel->mName == mCurrentName)
            return mCachedLevel;
        controller->ReleaseCurrentLevel();
        // A cache the controller no longer knew of goes too.
        if (mCachedLevel)
            ForgetCurrentLevel();
    }
    // When there is no usable cache, the controller's current level is released before a new one
    // is set.
    controller->ReleaseCurrentLevel();
    if (mCurrentName.empty())
        return nullptr;
    // A scene already in the store is reused and not loaded again.
    QstSceneEditor* scene = FindLevel(mCurrentName);
    if (!scene) {
        scene = new QstSceneEditor(mCurrentName);
        // Before Init, whose opening actions may already reach for a pool.
        QstPoolData* pool = GetPool(scene->GetCluster());
        scene->mPool = pool;
        scene->mActor->mPool = pool;
        mStore.emplace(mCurrentName, scene);
        scene->Init();
    }
    mCachedLevel = scene;
    // Through this delegate the controller clears mCachedLevel when it releases the scene.
    controller->SetCurrentLevel(scene, Delegate<void()>(this, &QstGameControllerSceneEditor::ForgetCurrentLevel));
    return scene;
}

QstPoolData* QstGameControllerSceneEditor::GetPool(const std::string& name)
{
    auto found = mPoolData.find(name);
    // Scenes whose clusters share a name share one pool.
    if (found != mPoolData.end())
        return found->second;
    auto* pool = new QstPoolData();
    mPoolData.emplace(name, pool);
    return pool;
}

void QstGameControllerSceneEditor::ClearStore()
{
    // Levels are saved before anything is deleted.
    SaveLevels();
    DropCachedLevel();
    DeletePools();
    DeleteLevels();
}

void QstGameControllerSceneEditor::DeletePools()
{
    // Pools go while the items they hold are still there; the copies forget them first.
    for (auto& [name, scene] : mStore) {
        scene->mPool = nullptr;
        if (scene->mActor)
            scene->mActor->mPool = nullptr;
    }
    std::map<std::string, QstPoolData*> pools;
    // The swap empties mPoolData before the pools are deleted.
    pools.swap(mPoolData);
    for (auto& [name, pool] : pools)
        delete pool;
}

} // namespace Pavo
