// A running condition group: when its conditions hold at Start it runs as a group, else it is
// done at once and none of its children ever runs.
#pragma once

#include "src/game/quest/actions/QstActionsGroup.h"

namespace Pavo {

class QstActionDataCheckState;

class QstActionCheckState : public QstActionsGroup
{
public:
    QstActionDataCheckState* mCondition;

    QstActionCheckState(QstActor* actor, QstItem* item, QstActionDataCheckState* data,
                        const QstActionCreator& creator);

    void Start() override;
};

} // namespace Pavo
