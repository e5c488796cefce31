#include "src/game/quest/actions/QstActionMsgBubble.h"

#include "src/game/quest/actions/QstActionDataMsgBubble.h"
#include "framework/log/ProcessLog.h"
#include "src/Lang.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"

namespace Pavo {

QstActionMsgBubble::QstActionMsgBubble(QstActor* actor, QstItem* item, QstActionDataMsgBubble* data) : QstAction(actor, item), mData(data) {}

void QstActionMsgBubble::Start()
{
    if (!mData->mText.empty()) {
        if (QstScene* scene = QstGameControllerScene::Instance()->GetCurrentScene()) {
            // Said of an item, it goes with the close-up showing the item; a group's own words stay.
            QstField* field = mItem ? scene->FieldShowing(mItem->mCurrentState) : nullptr;
            scene->ShowFieldMessage(field, (*Lang::Instance())("MsgBubble", mData->mText), -1);
        } else {
            PLOG_ERROR("MsgBubble \"%s\": no current scene", mData->mText.c_str());
        }
    }
    mDone = true;
}

} // namespace Pavo
