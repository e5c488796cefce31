// The running "AddParticles": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataAddParticles;

class QstActionAddParticles : public QstAction
{
public:
    QstActionDataAddParticles* mData;

    QstActionAddParticles(QstActor* actor, QstItem* item, QstActionDataAddParticles* data);

    void Start() override;
};

} // namespace Pavo
