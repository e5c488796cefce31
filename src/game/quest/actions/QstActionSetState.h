// The running "SetState": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataSetState;

class QstActionSetState : public QstAction
{
public:
    QstActionDataSetState* mData;

    QstActionSetState(QstActor* actor, QstItem* item, QstActionDataSetState* data);

    void Start() override;
};

} // namespace Pavo
