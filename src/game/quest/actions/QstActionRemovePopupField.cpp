/*
 * Closes whichever field is on top in the actor's scene when Start runs, and is done at once.
 */
#include "src/game/quest/actions/QstActionRemovePopupField.h"

#include "src/game/quest/actions/QstActionDataRemovePopupField.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionRemovePopupField::QstActionRemovePopupField(QstActor* actor, QstItem* item, QstActionDataRemovePopupField* data) : QstAction(actor, item), mData(data) {}

void QstActionRemovePopupField::Start()
{
    // Nothing from mData is read here: only the topmost field goes.
    mActor->GetScene()->CloseTopField();
    mDone = true;
}

} // namespace Pavo
