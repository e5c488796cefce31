// The running "MsgBook": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataMsgBook;

class QstActionMsgBook : public QstAction
{
public:
    QstActionDataMsgBook* mData;

    QstActionMsgBook(QstActor* actor, QstItem* item, QstActionDataMsgBook* data);

    void Start() override;
};

} // namespace Pavo
