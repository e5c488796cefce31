// The running "RemovePopupField": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataRemovePopupField;

class QstActionRemovePopupField : public QstAction
{
public:
    QstActionDataRemovePopupField* mData;

    QstActionRemovePopupField(QstActor* actor, QstItem* item, QstActionDataRemovePopupField* data);

    void Start() override;
};

} // namespace Pavo
