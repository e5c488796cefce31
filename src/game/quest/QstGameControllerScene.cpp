#include "src/game/quest/QstGameControllerScene.h"

#include "src/Profiles.h"
#include "src/game/ground/ProfileLists.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/actions/QstActor.h"

#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniDocument.h"
#include "framework/resources/PakInterface.h"

#include <algorithm>
#include <memory>

namespace Pavo {

QstGameControllerScene* gQstGameControllerScene = nullptr;

const char* const QstGameControllerScene::kScenesSection = "Scenes";
const char* const QstGameControllerScene::kPoolsSection = "Pools";
const char* const QstGameControllerScene::kMainSection = "Main";
const char* const QstGameControllerScene::kPoolsKey = "Pools";
const char* const QstGameControllerScene::kLastSceneKey = "LastScene";

namespace {

// The location tag of a quest scene in [Main] "LastScene".
const char* const kSceneLocationTag = "scene";
// The current scene and the one before it.
constexpr size_t kPreparedScenes = 2;

// A plain scene name whose scene file is there.
bool HasSceneFile(const std::string& name)
{
    if (!QstScene::IsPlainSceneName(name))
        return false;
    PakFile* file = PakOpen((std::string(QstScene::kScenesFolder) + name + ".xml").c_str());
    if (!file)
        return false;
    PakClose(file);
    return true;
}

QstScene* LookUpScene(const std::string& name)
{
    if (!QstScene::IsPlainSceneName(name))
        return nullptr;
    return QstGameControllerScene::Instance()->GetScene(name);
}

// The scene part of "scene:rest", or false when the text has none.
bool SplitFullName(const std::string& text, std::string& scene, std::string& rest)
{
    const size_t colon = text.find(':');
    if (text.empty() || colon == std::string::npos)
        return false;
    scene = text.substr(0, colon);
    rest = text.substr(colon + 1);
    return true;
}

} // namespace

QstGameControllerScene* QstGameControllerScene::Instance()
{
    // Never destroyed: its scenes and pools reach the other singletons (the common controller, the
    // ambient sets, the particle layer), which no destruction order at exit could keep alive for
    // them. The application's exit path clears the store.
    static QstGameControllerScene* const instance = new QstGameControllerScene();
    gQstGameControllerScene = instance;
    // Whoever cleared the scenes' lookup meanwhile, the store answers again.
    QstScene::SetSceneLookup(&LookUpScene);
    return instance;
}

QstGameControllerScene::QstGameControllerScene() = default;

QstGameControllerScene::~QstGameControllerScene()
{
    QstScene::SetSceneLookup(nullptr);
    DeletePools();
    if (gQstGameControllerScene == this)
        gQstGameControllerScene = nullptr;
}

void QstGameControllerScene::SetCurrentLevel(const std::string& name)
{
    mCurrentName = name;
    Profiles::Instance()->SetValue(kMainSection, kLastSceneKey, std::string(kSceneLocationTag) + ":" + name);
    if (!mRecentScenes.empty() && mRecentScenes.back() == name)
        return;
    mRecentScenes.erase(std::remove(mRecentScenes.begin(), mRecentScenes.end(), name), mRecentScenes.end());
    mRecentScenes.push_back(name);
    if (mRecentScenes.size() > kPreparedScenes) {
        const std::string oldest = mRecentScenes.front();
        mRecentScenes.erase(mRecentScenes.begin());
        GetScene(oldest)->Unprepare();
    }
}

QstPoolData* QstGameControllerScene::GetPool(const std::string& name)
{
    QstPoolData*& pool = mPools[name];
    if (!pool)
        pool = new QstPoolData();
    return pool;
}

void QstGameControllerScene::ClearStore()
{
    SavePools();
    SaveLevels();
    DropCachedLevel();
    // Pools go while the scenes and items they hold are still there; scenes forget them first.
    for (auto& [name, scene] : mStore) {
        scene->mPool = nullptr;
        if (scene->mActor)
            scene->mActor->mPool = nullptr;
    }
    DeletePools();
    DeleteLevels();
    // A later SetCurrentLevel must not load a scene only to release it; and the next profile's
    // player stands in no scene until a quest board shows one (an action would take the old one's).
    mRecentScenes.clear();
    mCurrentName.clear();
}

void QstGameControllerScene::SaveStore()
{
    // Every scene, whichever kind of level is current: a step taken on another board (a won
    // hidden-object level) changes the scene it returns to, and its save point must hold that.
    SaveLevels();
    SavePools();
}

void QstGameControllerScene::SavePools()
{
    Profiles* profiles = Profiles::Instance();
    std::string names;
    for (auto& [name, pool] : mPools) {
        if (!names.empty())
            names += ",";
        names += name;
        const std::string text = pool->SaveXml();
        if (!text.empty() || profiles->HasValue(kPoolsSection, name))
            profiles->SetValue(kPoolsSection, name, text);
    }
    profiles->SetValue(kMainSection, kPoolsKey, names);
}

void QstGameControllerScene::LoadPools()
{
    Profiles* profiles = Profiles::Instance();
    const std::string file = profiles->GetCurrentProfileFile();
    // Every pool with an entry is made, an emptied one too, under its key's own spelling: the next
    // save lists it beside its key. A listed name without an entry lost nothing.
    for (const ListedEntry& listed : ListedProfileEntries(kMainSection, kPoolsKey, kPoolsSection, "pool")) {
        const std::string& name = listed.mName;
        if (name.empty() || !listed.mHasEntry)
            continue;
        QstPoolData* pool = GetPool(name);
        const std::string text = profiles->GetString(kPoolsSection, name);
        if (!text.empty())
            pool->LoadXml(text, file + " [" + kPoolsSection + "] " + name);
    }
    // What was picked up in scenes outside the clusters, saved under the empty name.
    if (profiles->HasValue(kPoolsSection, "")) {
        const std::string text = profiles->GetString(kPoolsSection, "");
        if (!text.empty())
            GetPool("")->LoadXml(text, file + " [" + kPoolsSection + "] ");
    }
}

void QstGameControllerScene::LoadOtherSavedScenes(const std::vector<QstScene*>& done)
{
    Profiles* profiles = Profiles::Instance();
    std::vector<std::string> names;
    profiles->GetKeyNames(kScenesSection, names);
    for (const std::string& name : names) {
        const bool read = std::any_of(done.begin(), done.end(), [&](QstScene* scene) { return scene->mName == name; });
        if (read || profiles->GetString(kScenesSection, name).empty())
            continue;
        if (!FindLevel(name) && !HasSceneFile(name)) {
            PLOG_ERROR("Saved scene \"%s\" has no scene file: its state is kept as it is", name.c_str());
            continue;
        }
        GetScene(name)->LoadState();
    }
}

void QstGameControllerScene::DeletePools()
{
    PoolMap pools;
    pools.swap(mPools);
    for (auto& [name, pool] : pools)
        delete pool;
}

QstItem* QstGameControllerScene::FindItemByFullName(const std::string& text)
{
    std::string sceneName;
    std::string itemName;
    if (!SplitFullName(text, sceneName, itemName) || !QstScene::IsPlainSceneName(sceneName))
        return nullptr;
    // Names come from profiles too: a scene the content no longer has is not made (and reported
    // as a broken scene file) just to find nothing in it; the caller reports the missing item.
    if (!FindLevel(sceneName) && !HasSceneFile(sceneName))
        return nullptr;
    return GetScene(sceneName)->FindItem(itemName);
}

QstScene* QstGameControllerScene::SplitSceneName(std::string& text)
{
    std::string sceneName;
    std::string rest;
    if (!SplitFullName(text, sceneName, rest) || !QstScene::IsPlainSceneName(sceneName))
        return nullptr;
    text = rest;
    return GetScene(sceneName);
}

QstField* QstGameControllerScene::OpenFieldByFullName(QstScene* scene, const std::string& name)
{
    std::string fieldName = name;
    if (QstScene* named = SplitSceneName(fieldName)) {
        scene = named;
    } else if (fieldName.find(':') != std::string::npos) {
        PLOG_ERROR("Field \"%s\" not opened: no such scene", name.c_str());
        return nullptr;
    }
    return scene ? scene->OpenField(fieldName, true) : nullptr;
}

} // namespace Pavo
