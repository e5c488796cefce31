#include "src/game/minigames/QstFieldMummy.h"

#include "src/GameApp.h"
#include "src/Lang.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/Random.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/StepTowards.h"
#include "platform/win32/WinCursor.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

// Shake level (hits so far) -> how far the sway reaches.
constexpr float kShakeFactors[] = {1.0f, 1.2f, 2.0f, 2.5f, 3.0f, 4.0f, 4.5f};

bool IsSight(int32_t kind)
{
    return kind == QstFieldMummy::kSight || kind == QstFieldMummy::kSightHit || kind == QstFieldMummy::kSightMiss;
}

} // namespace

QstFieldMummy::QstFieldMummy(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName), mTremble(RandomShake::Fine())
{
    mHasTutorial = false;
}

bool QstFieldMummy::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!QstFieldMinigame::InitFromXML(element, layerSet))
        return false;
    if (!element->ReadString("pool_item_name", mWeaponName) || !element->ReadString("mummy_item_name", mMummyName) ||
        !element->ReadString("mummy_item_state", mMummyState) ||
        !element->ReadString("mummy_item_new_state", mMummyNewState) ||
        !element->ReadString("mummy_item2_name", mMummy2Name) || !element->ReadInt("hit_count", mHitCount))
        return false;
    // Fire mode ends at the last hit: with no hit needed it could never end.
    if (mHitCount < 1) {
        element->ReportError("Attribute \"hit_count\" must be at least 1");
        return false;
    }
    // The game draws nothing of its own: the items are the field's.
    return CompleteInit(true, layerSet);
}

void QstFieldMummy::ApplyShakeLevel()
{
    if (mShakeLevel >= 0 && mShakeLevel < static_cast<int32_t>(std::size(kShakeFactors)))
        mTargetFactor = kShakeFactors[mShakeLevel];
}

void QstFieldMummy::HoldPool(bool held)
{
    if (mScene && mScene->mPool)
        mScene->mPool->mForcedHidden = held;
}

void QstFieldMummy::EndFireMode()
{
    mFireMode = false;
    mRaising = false;
    mPoolLockPending = false;
    HoldPool(false);
    SetAppCursor(1);
}

bool QstFieldMummy::AllowPoolPick(QstItem* item, QstItemState* poolState)
{
    if (!mPlayable || !item)
        return QstFieldMinigame::AllowPoolPick(item, poolState);
    if (item != QstGameControllerScene::Instance()->FindItemByFullName(mWeaponName))
        return true;
    QstItem* mummy = mScene ? mScene->FindItem(mMummyName) : nullptr;
    if (!mummy) {
        PLOG_ERROR("Mummy field \"%s\": no item \"%s\" in the scene (\"%s\")", mName.c_str(),
                   mMummyName.c_str(), mScene ? mScene->mFileName.c_str() : "");
        return true;
    }
    if (!mummy->mCurrentState || mummy->mCurrentState->mName != mMummyState)
        return true;
    mFireMode = true;
    mummy->SetState(mMummyNewState, true);
    mRaising = true;
    mProgress = 0;
    mApplied = Point();
    HoldPool(true);
    // The weapon stays in the pool.
    return false;
}

void QstFieldMummy::OnMouseMove(int32_t x, int32_t y)
{
    QstFieldMinigame::OnMouseMove(x, y);
    if (!mFireMode)
        return;
    // Over the field's own buttons the plain arrow shows, so the sway lets the pointer be.
    if (mHoveredButton >= 0) {
        SetAppCursor(1);
        return;
    }
    SetAppCursor(mShotState == ShotHit ? kSightHit : mShotState == ShotMiss ? kSightMiss : kSight);
}

bool QstFieldMummy::OnFieldClick(int32_t x, int32_t y, QstFieldLayer* layer)
{
    if (!mFireMode)
        return QstFieldMinigame::OnFieldClick(x, y, layer);
    if (mShotState != ShotReady)
        return true;
    auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(layer);
    const QstItem* item = itemLayer && itemLayer->mState ? itemLayer->mState->mItem : nullptr;
    if (item && (item->mName == mMummyName || item->mName == mMummy2Name)) {
        ++mShakeLevel;
        ApplyShakeLevel();
        if (mShakeLevel == mHitCount) {
            EndFireMode();
            if (MarkWon())
                RunOnWinActions();
        } else {
            mShotState = ShotHit;
            mShotTimer = kShotLock;
        }
        // The mummy's own click actions follow.
        return false;
    }
    if (mScene)
        mScene->ShowFieldMessage(this, (*Lang::Instance())("MsgBubble", "MummyMiss"), -1);
    mShotTimer = kShotLock;
    mShotState = ShotMiss;
    return true;
}

bool QstFieldMummy::SwayOffset(float dt, Point& wanted)
{
    if (!gGameApp || !IsSight(gGameApp->GetCursorType()))
        return false;
    StepTowards(mSwayFactor, dt, mTargetFactor);
    mTremble.Update(dt);
    if (StepTowards(mProgress, dt, mStretchTime)) {
        mProgress = 0;
        mSwayAngle += PI_F / 2 + RandomUpTo(PI_F);
        if (mSwayAngle >= TWO_PI_F)
            mSwayAngle -= TWO_PI_F;
        mSwayFrom = mSwayTo;
        mSwayTo = Point(static_cast<int32_t>(std::sin(mSwayAngle) * kSwayRadius),
                        static_cast<int32_t>(std::cos(mSwayAngle) * kSwayRadius));
        const float dx = static_cast<float>(mSwayTo.mX - mSwayFrom.mX);
        const float dy = static_cast<float>(mSwayTo.mY - mSwayFrom.mY);
        mStretchTime = std::sqrt(dx * dx + dy * dy) / kSwaySpeed;
    }
    const float t = mStretchTime != 0 ? mProgress / mStretchTime : 0.0f;
    const float eased = (1 - std::cos(PI_F * t)) / 2;
    const float weight = 1 + (mSwayFactor - 1) * 0.3f;
    auto axis = [&](int32_t from, int32_t to, float tremble) {
        const int32_t sway = static_cast<int32_t>((from + (to - from) * eased) * mSwayFactor);
        return static_cast<int32_t>(sway + static_cast<int32_t>(tremble) * weight);
    };
    wanted = Point(axis(mSwayFrom.mX, mSwayTo.mX, mTremble.mOffsetX), axis(mSwayFrom.mY, mSwayTo.mY, mTremble.mOffsetY));
    return true;
}

void QstFieldMummy::Update(float dt)
{
    QstFieldMinigame::Update(dt);
    if (mPoolLockPending) {
        mPoolLockPending = false;
        HoldPool(true);
    }
    if (mShotTimer != 0 && StepTowards(mShotTimer, dt, 0.0f))
        mShotState = ShotReady;
    if (!mFireMode)
        return;
    Point wanted = mApplied;
    bool raised = false;
    if (mRaising) {
        // The arriving step still lifts the sight the whole height (stopping one step short would
        // leave it a few pixels low); the sway then starts from where the pointer is.
        raised = StepTowards(mProgress, kRaiseSpeed * dt, 1.0f);
        wanted = Point(0, static_cast<int32_t>(-mProgress * kRaiseHeight));
        if (raised) {
            mRaising = false;
            mProgress = 0;
            mSwayAngle = PI_F;
        }
    } else {
        SwayOffset(dt, wanted);
    }
    if (wanted != mApplied) {
        // A player who switched to another window keeps their pointer.
        if (!gAppBase || gAppBase->mActive) {
            POINT at{};
            GetCursorPos(&at);
            SetCursorPos(at.x + wanted.mX - mApplied.mX, at.y + wanted.mY - mApplied.mY);
        }
        mApplied = wanted;
    }
    if (raised)
        mApplied = Point();
}

void QstFieldMummy::OnOpen()
{
    QstFieldMinigame::OnOpen();
    if (mFireMode)
        HoldPool(true);
}

void QstFieldMummy::OnClose()
{
    QstFieldMinigame::OnClose();
    // The close-up is gone: the inventory serves the rest of the scene again until it reopens.
    if (mFireMode)
        HoldPool(false);
}

void QstFieldMummy::OnHide()
{
    QstFieldMinigame::OnHide();
    if (mFireMode)
        HoldPool(false);
}

void QstFieldMummy::OnButtonReleased(int32_t id, int32_t clicks)
{
    // A skip in fire mode must not leave the pool held down after the field has gone.
    if (id == kSkipButtonId && mFireMode && mPlayable && !mWon)
        EndFireMode();
    QstFieldMinigame::OnButtonReleased(id, clicks);
}

bool QstFieldMummy::SaveMinigame(QstXmlElement* element)
{
    if (!QstFieldMinigame::SaveMinigame(element))
        return false;
    if (mFireMode) {
        element->SetStringAttribute("is_fire_mode", "1");
        element->SetIntAttribute("shake_level", mShakeLevel);
    }
    return true;
}

bool QstFieldMummy::LoadMinigame(QstXmlElement* element, bool& inProgress)
{
    if (!QstFieldMinigame::LoadMinigame(element, inProgress))
        return false;
    if (!element->HasAttribute("is_fire_mode"))
        return true;
    inProgress = true;
    if (!element->ReadBool("is_fire_mode", mFireMode) || !element->ReadInt("shake_level", mShakeLevel))
        return false;
    // Profile text. The mummy already stands in its new state, so refusing fire mode would leave
    // the field unwinnable: the level is brought into the hits still possible.
    const int32_t level = std::clamp(mShakeLevel, 0, mHitCount - 1);
    if (level != mShakeLevel) {
        PLOG_ERROR("Mummy field \"%s\": saved \"shake_level\" %d out of range, %d taken (%s)", mName.c_str(),
                   mShakeLevel, level, element->Source().c_str());
        mShakeLevel = level;
    }
    ApplyShakeLevel();
    mRaising = false;
    mApplied = Point();
    mPoolLockPending = mFireMode;
    return true;
}

} // namespace Pavo
