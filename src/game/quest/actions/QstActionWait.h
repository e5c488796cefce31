// A running wait: counts its time down, then runs its end group "<name>_WaitEnd" and is done when
// that group is. The end action is owned and goes when the wait is done, or with the wait.
#pragma once

#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionData.h"

namespace Pavo {

class QstActionDataWait;

class QstActionWait : public QstAction
{
public:
    QstActionDataWait* mData;
    QstActionCreator mCreator;
    float mRemaining = 0;
    // Owned; null until the time has run out, and again once it is done.
    QstAction* mEndAction = nullptr;

    QstActionWait(QstActor* actor, QstItem* item, QstActionDataWait* data, const QstActionCreator& creator);
    ~QstActionWait() override;

    void Start() override;
    void Update(float dt) override;

private:
    void Finish();
};

} // namespace Pavo
