// The running "ToPool": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataToPool;

class QstActionToPool : public QstAction
{
public:
    QstActionDataToPool* mData;

    QstActionToPool(QstActor* actor, QstItem* item, QstActionDataToPool* data);

    void Start() override;
};

} // namespace Pavo
