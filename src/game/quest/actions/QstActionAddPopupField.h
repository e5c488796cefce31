// The running "AddPopupField": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataAddPopupField;

class QstActionAddPopupField : public QstAction
{
public:
    QstActionDataAddPopupField* mData;

    QstActionAddPopupField(QstActor* actor, QstItem* item, QstActionDataAddPopupField* data);

    void Start() override;
};

} // namespace Pavo
