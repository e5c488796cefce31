/*
 * Runs a lock-turning puzzle. Each mouse press turns the round plate half a turn; arriving there
 * adds one to mProgress and starts a return leg. mProgress sets mMeterTarget in kStep units, which
 * the meter eases toward and the four rings' fill follows. Once progress reaches the sequence
 * length, the meter aims one step further, and its arrival wins and resets. Between turns the
 * hairpin follows the mouse angle, clamped to a half circle.
 */
#include "src/game/minigames/QstFieldDoorLock.h"

#include "src/game/minigames/ZoomedDraw.h"

#include "src/Sounds.h"

#include "framework/base/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/StepTowards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Pavo {

QstFieldDoorLock::QstFieldDoorLock(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName)
    : QstFieldMinigame(scene, layerSet, typeName), mRings(4), mShake(RandomShake::Fine())
{
}

bool QstFieldDoorLock::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!QstFieldMinigame::InitFromXML(element, layerSet))
        return false;
    mHairpin = RequireLayer(element, layerSet, "hairpin");
    mRound = RequireLayer(element, layerSet, "round");
    mArrow = RequireLayer(element, layerSet, "arrow");
    bool found = mHairpin && mRound && mArrow;
    for (int32_t i = 0; i < 4; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d", i + 1);
        // Ring i uses the layer named by its two-digit number and starts unfilled.
        mRings[i] = Ring{RequireLayer(element, layerSet, name), 0};
        found = found && mRings[i].mLayer;
    }
    if (!CompleteInit(found, layerSet))
        return false;
    Reset();
    return true;
}

void QstFieldDoorLock::ComputeMeterTarget()
{
    // Progress 0 gives -2 steps and progress 4 gives 2 steps; solving adds one more, giving 3.
    // Progress is clamped to 0 through 10.
    const int32_t n = std::clamp(mProgress, 0, 10);
    mMeterTarget = static_cast<float>(n - 2) * kStep;
    if (mSolved)
        mMeterTarget += kStep;
}

void QstFieldDoorLock::FillRings()
{
    // c counts lit rings. A meter of 0.5 steps gives c = 2.5: rings 0 and 1 full, ring 2 half lit,
    // ring 3 dark. At progress 0 the meter sits at -2 steps, so c = 0 and every ring is dark.
    const float c = mMeter / kStep + 2;
    const int32_t k = static_cast<int32_t>(c);
    for (int32_t i = 0; i < static_cast<int32_t>(mRings.size()); ++i)
        mRings[i].mFill = i < k ? 1.0f : i == k ? c - static_cast<float>(k) : 0.0f;
}

void QstFieldDoorLock::Reset()
{
    mProgress = 0;
    mTurnsSinceRight = 0;
    ComputeMeterTarget();
    mRoundAngle = 0;
    mTurning = false;
    // The meter jumps to its target instead of easing there.
    mMeter = mMeterTarget;
    for (Ring& ring : mRings)
        ring.mFill = 0;
    // Kept although every turn is right: later draws depend on the same order.
    mSequence.clear();
    // Four entries mean four right turns solve the lock.
    for (int32_t i = 0; i < 4; ++i)
        mSequence.push_back(static_cast<int32_t>(gMersenneRandom.Next() & 3));
}

void QstFieldDoorLock::OnMouseMove(int32_t x, int32_t y)
{
    QstField::OnMouseMove(x, y);
    if (!mPlayable)
        return;
    // The pivot is the hairpin layer's centre in field coordinates.
    const float cx = static_cast<float>(mHairpin->Width() / 2) + mHairpin->mX - static_cast<float>(mX);
    const float cy = static_cast<float>(mHairpin->Height() / 2) + mHairpin->mY - static_cast<float>(mY);
    // atan2 of dx and the upward dy measures clockwise from straight up. A mouse directly right of
    // the pivot gives pi / 2; anything below is clamped to the side limits.
    const float target = std::atan2(static_cast<float>(x) - cx, cy - static_cast<float>(y));
    mHairpinTarget = std::clamp(target, -PI_F / 2, PI_F / 2);
}

void QstFieldDoorLock::OnContentMouseDown(int32_t, int32_t, int32_t, int32_t)
{
    if (!mPlayable || mTurning)
        return;
    mTurning = true;
    PlaySoundEffect("lockturn");
    ++mTurnsSinceRight;
    mReturning = false;
    // The turn and return targets are equal, so the return leg ends on the first update after the
    // forward leg arrives.
    mTurnTarget = mReturnTarget = mRoundAngle + PI_F;
    ComputeMeterTarget();
}

void QstFieldDoorLock::Update(float dt)
{
    QstField::Update(dt);
    if (!mPlayable)
        return;
    if (mSolved) {
        // Once solved, the meter eases to its extra step, and arrival wins and resets the lock.
        if (StepTowards(mMeter, kMeterSpeed * dt, mMeterTarget)) {
            Win();
            Reset();
        }
        FillRings();
        return;
    }
    if (!mTurning) {
        StepTowards(mHairpinAngle, kHairpinSpeed * dt, mHairpinTarget);
    } else if (mShakeTime > 0) {
        mShake.Update(dt);
        // When the shake time runs out, the offsets are cleared. A third turn since the last right
        // one also costs one step of progress.
        if (StepTowards(mShakeTime, dt, 0.0f)) {
            mShake.mOffsetX = 0;
            mShake.mOffsetY = 0;
            mShake.mTimer = 0;
            if (mTurnsSinceRight == 3) {
                mProgress = std::max(mProgress - 1, 0);
                mTurnsSinceRight = 0;
            }
            ComputeMeterTarget();
        }
    } else if (StepTowards(mRoundAngle, kTurnSpeed * dt, mReturning ? mReturnTarget : mTurnTarget)) {
        if (!mReturning) {
            mReturning = true;
            // Every turn is right: its target and the right angle are the same.
            ++mProgress;
            mTurnsSinceRight = 0;
            PlaySoundEffect("turn_right");
            ComputeMeterTarget();
        } else {
            mTurning = false;
            mReturning = false;
            // Solving is checked only after the return leg, so the plate is at rest when the final
            // step begins.
            if (mProgress >= static_cast<int32_t>(mSequence.size())) {
                mSolved = true;
                ComputeMeterTarget();
            }
        }
    }
    StepTowards(mMeter, kMeterSpeed * dt, mMeterTarget);
    FillRings();
}

void QstFieldDoorLock::Draw(Graphics& g)
{
    QstField::Draw(g);
    if (!mPlayable)
        return;
    if (mRound->mImage)
        DrawImageRotatedInZoom(g, mRound->mImage, static_cast<float>(LayerDrawX(*mRound)),
                               static_cast<float>(LayerDrawY(*mRound)),
                               static_cast<float>(mRound->Width() / 2),
                               static_cast<float>(mRound->Height() / 2), nullptr, -mRoundAngle);
    g.SaveState();
    for (Ring& ring : mRings) {
        if (ring.mFill == 0 || !ring.mLayer->mImage)
            continue;
        // Each ring's fill sets its alpha; the saved state restores the colour afterwards.
        g.mColor = Color::Modulate(g.mColor, Color::WithAlpha(Color::White, ring.mFill));
        g.DrawImageAt(ring.mLayer->mImage, LayerDrawX(*ring.mLayer), LayerDrawY(*ring.mLayer));
    }
    g.RestoreState();
    // The arrow turns about the hairpin's pivot, converted into the arrow's own coordinates in
    // whole pixels. Its angle is capped at 2 steps, so the solved extra step does not turn it
    // further.
    const float pivotX = static_cast<float>(mHairpin->Width() / 2) + mHairpin->mX;
    const float pivotY = static_cast<float>(mHairpin->Height() / 2) + mHairpin->mY;
    if (mArrow->mImage)
        DrawImageRotatedInZoom(g, mArrow->mImage, static_cast<float>(LayerDrawX(*mArrow)),
                               static_cast<float>(LayerDrawY(*mArrow)),
                               static_cast<float>(static_cast<int32_t>(pivotX - mArrow->mX)),
                               static_cast<float>(static_cast<int32_t>(pivotY - mArrow->mY)), nullptr,
                               -std::min(mMeter, 2 * kStep));
    if (mHairpin->mImage) {
        // The shake offsets are truncated to whole pixels before being added to the hairpin's
        // position relative to the field.
        const float x = mHairpin->mX - static_cast<float>(mX) + std::trunc(mShake.mOffsetX);
        const float y = mHairpin->mY - static_cast<float>(mY) + std::trunc(mShake.mOffsetY);
        DrawImageRotatedInZoom(g, mHairpin->mImage, std::trunc(x), std::trunc(y),
                               static_cast<float>(mHairpin->Width() / 2),
                               static_cast<float>(mHairpin->Height() / 2), nullptr, -mHairpinAngle);
    }
}

} // namespace Pavo
