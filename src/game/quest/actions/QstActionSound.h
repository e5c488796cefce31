// The running "Sound": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataSound;

class QstActionSound : public QstAction
{
public:
    QstActionDataSound* mData;

    QstActionSound(QstActor* actor, QstItem* item, QstActionDataSound* data);

    void Start() override;
};

} // namespace Pavo
