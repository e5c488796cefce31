/*
 * Opens the named popup field in the actor's scene through the scene controller, and is done at
 * once.
 */
#include "src/game/quest/actions/QstActionAddPopupField.h"

#include "src/game/quest/actions/QstActionDataAddPopupField.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionAddPopupField::QstActionAddPopupField(QstActor* actor, QstItem* item, QstActionDataAddPopupField* data) : QstAction(actor, item), mData(data) {}

void QstActionAddPopupField::Start()
{
    QstGameControllerScene::Instance()->OpenFieldByFullName(mActor->GetScene(), mData->mFieldName);
    mDone = true;
}

} // namespace Pavo
