// The running "ToScene": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataToScene;

class QstActionToScene : public QstAction
{
public:
    QstActionDataToScene* mData;

    QstActionToScene(QstActor* actor, QstItem* item, QstActionDataToScene* data);

    void Start() override;
};

} // namespace Pavo
