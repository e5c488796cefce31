/*
 * Asks the game flow to add progress, and is done at once. Without a flow it only logs.
 */
#include "src/game/quest/actions/QstActionAddProgress.h"

#include "src/game/quest/actions/QstActionDataAddProgress.h"
#include "framework/log/ProcessLog.h"
#include "src/game/quest/actions/QstGameFlow.h"

namespace Pavo {

QstActionAddProgress::QstActionAddProgress(QstActor* actor, QstItem* item, QstActionDataAddProgress* data) : QstAction(actor, item), mData(data) {}

void QstActionAddProgress::Start()
{
    if (QstGameFlow* flow = QstGameFlow::Get())
        flow->AddProgress();
    else
        PLOG_ERROR("No game flow: progress is not added");
    // Done even without a flow, so the script moves on.
    mDone = true;
}

} // namespace Pavo
