/*
 * Puts an item into the cluster's pool through the actor when Start runs, and is done at once.
 */
#include "src/game/quest/actions/QstActionToPool.h"

#include "src/game/quest/actions/QstActionDataToPool.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionToPool::QstActionToPool(QstActor* actor, QstItem* item, QstActionDataToPool* data) : QstAction(actor, item), mData(data) {}

void QstActionToPool::Start()
{
    // No arrival action is passed, and a fly-from point is passed only when the description holds
    // one.
    mActor->ToPool(mItem, mData->mItemName, mData->mNewState, std::string(), mData->mDstItem, mData->mNoFly,
                   mData->mFlyFromItem, mData->mHasPosition ? &mData->mFlyFromPos : nullptr);
    mDone = true;
}

} // namespace Pavo
