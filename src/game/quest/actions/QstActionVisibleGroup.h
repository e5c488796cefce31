// The running "VisibleGroup": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataVisibleGroup;

class QstActionVisibleGroup : public QstAction
{
public:
    QstActionDataVisibleGroup* mData;

    QstActionVisibleGroup(QstActor* actor, QstItem* item, QstActionDataVisibleGroup* data);

    void Start() override;
};

} // namespace Pavo
