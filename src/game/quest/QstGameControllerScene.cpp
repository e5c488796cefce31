#include "src/game/quest/QstGameControllerScene.h"

#include "src/Profiles.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/actions/QstActor.h"

#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"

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
    static std::unique_ptr<QstGameControllerScene> instance(new QstGameControllerScene());
    gQstGameControllerScene = instance.get();
    return instance.get();
}

QstGameControllerScene::QstGameControllerScene()
{
    QstScene::SetSceneLookup(&LookUpScene);
}

QstGameControllerScene::~QstGameControllerScene()
{
    QstScene::SetSceneLookup(nullptr);
    DeletePools();
    if (gQstGameControllerScene == this)
        gQstGameControllerScene = nullptr;
}

QstItem* QstGameControllerScene::FindItemByFullName(const std::string& text)
{
    std::string sceneName;
    std::string itemName;
    if (!SplitFullName(text, sceneName, itemName) || !QstScene::IsPlainSceneName(sceneName))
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

} // namespace Pavo
