// The running "RemoveFromPool": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataRemoveFromPool;

class QstActionRemoveFromPool : public QstAction
{
public:
    QstActionDataRemoveFromPool* mData;

    QstActionRemoveFromPool(QstActor* actor, QstItem* item, QstActionDataRemoveFromPool* data);

    void Start() override;
};

} // namespace Pavo
