// The running "ToMovie": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataToMovie;

class QstActionToMovie : public QstAction
{
public:
    QstActionDataToMovie* mData;

    QstActionToMovie(QstActor* actor, QstItem* item, QstActionDataToMovie* data);

    void Start() override;
};

} // namespace Pavo
