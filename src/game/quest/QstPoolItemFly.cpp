/*
 * Moves an item's new-state picture from a start point to an end point and reports its arrival.
 * The constructor sets the flight's duration to the distance at 500 pixels per second and
 * registers the fly as the flight's own listener. Update advances the elapsed time and eases the
 * point along the path. At the full duration it calls OnFlyArrived, which runs the arrival action,
 * calls the mArrival delegate and sets mDone. The destructor makes the same arrival call if the
 * flight never finished, and mFinished limits it to one call.
 */
#include "src/game/quest/QstPoolItemFly.h"

#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemStateDraw.h"

#include "framework/log/ProcessLog.h"
#include "framework/widgets/StepTowards.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {
constexpr float kPixelsPerSecond = 500.0f;
} // namespace

QstPoolItemFly::QstPoolItemFly(QstItem* item, const std::string& newState, const Vector2F& start,
                               const Vector2F& end, const std::string& arrivalAction)
    : mStateDraw(new QstItemStateDraw(item, newState)), mArrivalAction(arrivalAction), mStart(start),
      mEnd(end)
{
    mFlight.mRunning = true;
    mFlight.mPoint = start;
    mFlight.mStart = start;
    mFlight.mEnd = end;
    const float dx = end.mX - start.mX;
    const float dy = end.mY - start.mY;
    // Example: from (0, 0) to (300, 400) is 500 pixels, so the flight takes 1 second. Start equal
    // to end gives 0, and the first Update arrives at once.
    mFlight.mDuration = std::sqrt(dx * dx + dy * dy) / kPixelsPerSecond;
    mFlight.mListener = this;
}

QstPoolItemFly::~QstPoolItemFly()
{
    // Deleted on the way (its board went first): the arrival still happens, once.
    if (!mFlight.mFinished) {
        mFlight.mFinished = true;
        mFlight.mRunning = false;
        OnFlyArrived();
    }
    delete mStateDraw;
}

float QstPoolItemFly::GetProgress() const
{
    if (mFlight.mDuration <= 0.0f)
        return 1.0f;
    return std::min(1.0f, mFlight.mElapsed / mFlight.mDuration);
}

void QstPoolItemFly::Update(float dt)
{
    if (!mFlight.mRunning)
        return;
    mFlight.mElapsed += dt;
    // The point snaps to mEnd so the last frame is exact. The flags are set before the listener
    // runs, so the destructor will not report the arrival a second time.
    if (mFlight.mElapsed >= mFlight.mDuration) {
        mFlight.mPoint = mFlight.mEnd;
        mFlight.mRunning = false;
        mFlight.mFinished = true;
        if (mFlight.mListener)
            mFlight.mListener->OnFlyArrived();
        return;
    }
    const float t = mFlight.mElapsed / mFlight.mDuration;
    // Cosine easing takes e from 0 to 1, slowly at both ends. Example: t = 0.5 gives e = 0.5.
    const float e = 0.5f - 0.5f * std::cos(PI_F * t);
    // X uses sin(e * pi / 2), which runs ahead of e. At e = 0.5, x has covered about 71% of its
    // way while y has covered 50%, so the item moves sideways first and drops in last.
    mFlight.mPoint.mX = mFlight.mStart.mX + std::sin(e * PI_F / 2.0f) * (mFlight.mEnd.mX - mFlight.mStart.mX);
    mFlight.mPoint.mY = mFlight.mStart.mY + e * (mFlight.mEnd.mY - mFlight.mStart.mY);
}

void QstPoolItemFly::Draw(Graphics& g)
{
    // Centres the picture on the flight point.
    mStateDraw->mX = mFlight.mPoint.mX - mStateDraw->mWidth * 0.5f;
    mStateDraw->mY = mFlight.mPoint.mY - mStateDraw->mHeight * 0.5f;
    mStateDraw->Draw(&g);
}

void QstPoolItemFly::OnFlyStart() {}

void QstPoolItemFly::OnFlyArrived()
{
    RunArrivalAction();
    // The delegate is called after the action, with the pool entry and serial stored on this fly.
    mArrival(mArrivalItem, mArrivalSerial);
    // mDone lets the board delete the fly in its next removal pass.
    mDone = true;
}

} // namespace Pavo

namespace Pavo {

void QstPoolItemFly::RunArrivalAction()
{
    // An empty action name means there is nothing to start; it is not an error.
    if (mArrivalAction.empty())
        return;
    // The action belongs to the scene of the item it was given with (the item's listener), whichever
    // board is up.
    QstItem* item = mStateDraw ? mStateDraw->mItem : nullptr;
    if (!item) {
        PLOG_ERROR("QstPoolItemFly: no item for the arrival action \"%s\"", mArrivalAction.c_str());
        return;
    }
    // Both flags are set, matching QstScene::CreateAction's addToRunning and start, so the action
    // is added to the running actions and started at once.
    item->CreateAction(nullptr, mArrivalAction, true, true);
}

} // namespace Pavo
