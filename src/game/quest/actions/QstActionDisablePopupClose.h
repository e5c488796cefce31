// The running "DisablePopupClose": does its work in Start and is done after it.
#pragma once

#include "src/game/quest/actions/QstAction.h"

namespace Pavo {

class QstActionDataDisablePopupClose;

class QstActionDisablePopupClose : public QstAction
{
public:
    QstActionDataDisablePopupClose* mData;

    QstActionDisablePopupClose(QstActor* actor, QstItem* item, QstActionDataDisablePopupClose* data);

    void Start() override;
};

} // namespace Pavo
