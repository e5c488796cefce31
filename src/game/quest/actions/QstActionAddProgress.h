// The running "AddProgress": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataAddProgress;

class QstActionAddProgress : public QstAction
{
public:
    QstActionDataAddProgress* mData;

    QstActionAddProgress(QstActor* actor, QstItem* item, QstActionDataAddProgress* data);

    void Start() override;
};

} // namespace Pavo
