/*
 * Checks the description's condition once, against the actor, when the action starts. When it
 * fails, the group is never started and the action is done.
 */
#include "src/game/quest/actions/QstActionCheckState.h"

#include "src/game/quest/actions/QstActionDataCheckState.h"

namespace Pavo {

QstActionCheckState::QstActionCheckState(QstActor* actor, QstItem* item, QstActionDataCheckState* data,
                                         const QstActionCreator& creator)
    : QstActionsGroup(actor, item, data, creator), mCondition(data)
{
}

void QstActionCheckState::Start()
{
    if (!mCondition->CheckState(mActor)) {
        mDone = true;
        return;
    }
    QstActionsGroup::Start();
}

} // namespace Pavo
