/*
 * Carries out item and pool requests for actions against the actor's scene, and keeps one
 * process-wide return scene that ReturningPlayerTo sets and restores in stack order. Item names go
 * through the scene's ResolveItem; the pool is fetched from the scene store by the scene's cluster
 * when first needed and kept in mPool.
 */
#include "src/game/quest/actions/QstActor.h"

#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

QstActor::QstActor(QstScene* scene, QstPoolData* pool) : mScene(scene), mPool(pool) {}

QstActor::~QstActor() = default;

namespace {

// Shared by every actor; nested ReturningPlayerTo objects form a stack through each one's mOuter.
QstScene* gReturnScene = nullptr;

} // namespace

// The outer value is saved first so the destructor can put it back: with A set and B made inside
// it, A is current again once B ends.
ReturningPlayerTo::ReturningPlayerTo(QstScene* scene) : mOuter(gReturnScene)
{
    gReturnScene = scene;
}

ReturningPlayerTo::~ReturningPlayerTo()
{
    gReturnScene = mOuter;
}

QstScene* QstActor::PlayersScene() const
{
    if (gReturnScene)
        return gReturnScene;
    QstScene* current = QstGameControllerScene::Instance()->FindCurrentScene();
    return current ? current : mScene;
}

QstItem* QstActor::ResolveItem(const std::string& name)
{
    return mScene->ResolveItem(name);
}

std::string QstActor::GetItemState(const std::string& name)
{
    QstItem* item = ResolveItem(name);
    // An item with no current state also gives the empty name.
    return item && item->mCurrentState ? item->mCurrentState->mName : std::string();
}

QstPoolData* QstActor::GetPool()
{
    if (!mPool)
        mPool = QstGameControllerScene::Instance()->GetPool(mScene->GetCluster());
    return mPool;
}

void QstActor::ToPool(QstItem* ownItem, const std::string& itemName, const std::string& newState,
                      const std::string& arrivalActionName, const std::string& dstItemName, bool noFly,
                      const std::string& flyFromItemName, const Vector2F* flyFromPos)
{
    QstItem* item = itemName.empty() ? ownItem : ResolveItem(itemName);
    if (!item) {
        PLOG_ERROR("QstActor::ToPool: Item \"%s\" not found", itemName.c_str());
        return;
    }
    // Empty names mean no destination or fly-from item; a name that resolves to nothing is passed
    // on as null without a log.
    QstItem* dst = dstItemName.empty() ? nullptr : ResolveItem(dstItemName);
    QstItem* flyFrom = flyFromItemName.empty() ? nullptr : ResolveItem(flyFromItemName);
    GetPool()->PutItem(item, newState, arrivalActionName, dst, noFly, flyFrom, flyFromPos);
}

void QstActor::RemoveFromPool(QstItem* ownItem, const std::string& itemName)
{
    QstItem* item = itemName.empty() ? ownItem : ResolveItem(itemName);
    if (!item) {
        // The pool is asked to remove nothing, as the scripts have always done.
        PLOG_ERROR("QstActor::RemoveFromPool: Item \"%s\" not found", itemName.c_str());
    }
    GetPool()->RemoveItem(item);
}

void QstActor::UpdatePoolItem(const std::string& itemName)
{
    // A missing item is ignored here without a log, unlike in ToPool.
    if (QstItem* item = ResolveItem(itemName))
        GetPool()->RefreshItem(item);
}

} // namespace Pavo
