// The running "ToHOG": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataToHOG;

class QstActionToHOG : public QstAction
{
public:
    QstActionDataToHOG* mData;

    QstActionToHOG(QstActor* actor, QstItem* item, QstActionDataToHOG* data);

    void Start() override;
};

} // namespace Pavo
