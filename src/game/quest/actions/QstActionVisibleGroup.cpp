/*
 * Shows or hides a named group of the actor's scene in Start, at once or not as the description
 * says, and is done at once.
 */
#include "src/game/quest/actions/QstActionVisibleGroup.h"

#include "src/game/quest/actions/QstActionDataVisibleGroup.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionVisibleGroup::QstActionVisibleGroup(QstActor* actor, QstItem* item, QstActionDataVisibleGroup* data) : QstAction(actor, item), mData(data) {}

void QstActionVisibleGroup::Start()
{
    mActor->GetScene()->SetVisibleGroup(mData->mGroupName, mData->mShow, mData->mIsImmediately);
    mDone = true;
}

} // namespace Pavo
