/*
 * Takes an item out of the scene cluster's pool through the actor when Start runs, and is done at
 * once.
 */
#include "src/game/quest/actions/QstActionRemoveFromPool.h"

#include "src/game/quest/actions/QstActionDataRemoveFromPool.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionRemoveFromPool::QstActionRemoveFromPool(QstActor* actor, QstItem* item, QstActionDataRemoveFromPool* data) : QstAction(actor, item), mData(data) {}

void QstActionRemoveFromPool::Start()
{
    // An empty mItemName means the item the action belongs to.
    mActor->RemoveFromPool(mItem, mData->mItemName);
    mDone = true;
}

} // namespace Pavo
