/*
 * Stops one field of a scene from being closed when Start runs, then reports done at once; it
 * needs no updates.
 */
#include "src/game/quest/actions/QstActionDisablePopupClose.h"

#include "src/game/quest/actions/QstActionDataDisablePopupClose.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionDisablePopupClose::QstActionDisablePopupClose(QstActor* actor, QstItem* item, QstActionDataDisablePopupClose* data) : QstAction(actor, item), mData(data) {}

void QstActionDisablePopupClose::Start()
{
    std::string fieldName = mData->mFieldName;
    QstScene* scene = QstGameControllerScene::Instance()->SplitSceneName(fieldName);
    // A null answer from SplitSceneName means the name picked no scene of the store, so the field
    // is sought in the actor's own scene.
    if (!scene)
        scene = mActor->GetScene();
    scene->DisableFieldClose(fieldName);
    mDone = true;
}

} // namespace Pavo
