#include "src/game/quest/actions/QstActionMsgBubble.h"

#include "src/game/quest/actions/QstActionDataMsgBubble.h"
#include "src/game/quest/actions/QstActor.h"
#include "framework/log/ProcessLog.h"
#include "src/Lang.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"

namespace Pavo {

QstActionMsgBubble::QstActionMsgBubble(QstActor* actor, QstItem* item, QstActionDataMsgBubble* data) : QstAction(actor, item), mData(data) {}

void QstActionMsgBubble::Start()
{
    mDone = true;
    if (mData->mText.empty())
        return;
    QstScene* scene = mActor->PlayersScene();
    if (!scene->mMessageCallback.IsBound()) {
        // A hidden-object level or a cut scene is up.
        PLOG_INFO("MsgBubble \"%s\": no quest board shows it", mData->mText.c_str());
        return;
    }
    // Said of an item, it goes with the close-up showing the item; a group's own words stay.
    QstField* field = mItem ? scene->FieldShowing(mItem->mCurrentState) : nullptr;
    scene->ShowFieldMessage(field, (*Lang::Instance())("MsgBubble", mData->mText), -1);
}

} // namespace Pavo
