// The running "MsgBubble": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataMsgBubble;

class QstActionMsgBubble : public QstAction
{
public:
    QstActionDataMsgBubble* mData;

    QstActionMsgBubble(QstActor* actor, QstItem* item, QstActionDataMsgBubble* data);

    void Start() override;
};

} // namespace Pavo
