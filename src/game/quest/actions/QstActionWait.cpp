#include "src/game/quest/actions/QstActionWait.h"

#include "src/game/quest/actions/QstActionDataWait.h"

#include "framework/app/PavoAppBase.h"
#include "framework/log/ProcessLog.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

QstActionWait::QstActionWait(QstActor* actor, QstItem* item, QstActionDataWait* data, const QstActionCreator& creator)
    : QstAction(actor, item), mData(data), mCreator(creator)
{
}

QstActionWait::~QstActionWait()
{
    delete mEndAction;
}

namespace {

// The scene and the update in the log: a test finds every wait the content holds running in a
// recorded play, and ends the game inside it.
void LogWait(const QstActor* actor, float time, const char* what)
{
    const char* scene = actor && actor->mScene ? actor->mScene->mName.c_str() : "";
    PLOG_INFO("Wait of %g s in scene \"%s\" %s at update %d", static_cast<double>(time), scene, what,
              gAppBase ? static_cast<int>(gAppBase->mUpdateCount) : -1);
}

} // namespace

void QstActionWait::Start()
{
    mRemaining = mData->mTime;
    LogWait(mActor, mData->mTime, "starts");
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
    LogWait(mActor, mData->mTime, "runs out");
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
