#include "src/game/quest/actions/QstActionWait.h"

#include "src/game/quest/actions/QstActionDataWait.h"

namespace Pavo {

QstActionWait::QstActionWait(QstActor* actor, QstItem* item, QstActionDataWait* data, const QstActionCreator& creator)
    : QstAction(actor, item), mData(data), mCreator(creator)
{
}

QstActionWait::~QstActionWait()
{
    delete mEndAction;
}

void QstActionWait::Start()
{
    mRemaining = mData->mTime;
}

void QstActionWait::Update(float dt)
{
    if (mDone)
        return;
    mRemaining -= dt;
    if (mEndAction) {
        mEndAction->Update(dt);
        if (mEndAction->IsDone())
            Finish();
        return;
    }
    if (mRemaining > 0)
        return;
    mEndAction = mCreator(mItem, mData->mEndGroupName);
    // An end group that cannot be made (already logged) would be asked for again every update.
    if (!mEndAction) {
        mDone = true;
        return;
    }
    mEndAction->Start();
    if (mEndAction->IsDone())
        Finish();
}

void QstActionWait::Finish()
{
    delete mEndAction;
    mEndAction = nullptr;
    mDone = true;
}

} // namespace Pavo
