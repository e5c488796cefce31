/*
 * Sets an item's state in Start and, when the description asks, refreshes that item's entry in the
 * pool; done at once.
 */
#include "src/game/quest/actions/QstActionSetState.h"

#include "src/game/quest/actions/QstActionDataSetState.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionSetState::QstActionSetState(QstActor* actor, QstItem* item, QstActionDataSetState* data) : QstAction(actor, item), mData(data) {}

void QstActionSetState::Start()
{
    // A name in the description wins; without one, the action's own item is looked up again by its
    // full name.
    const std::string target = !mData->mItemName.empty() ? mData->mItemName : mItem ? mItem->mFullName : std::string();
    if (QstItem* item = mActor->ResolveItem(target)) {
        item->SetState(mData->mNewState, mData->mIsImmediately);
        if (mData->mIsUpdatePool)
            mActor->UpdatePoolItem(target);
    }
    mDone = true;
}

} // namespace Pavo
