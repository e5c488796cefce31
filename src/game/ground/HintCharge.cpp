/*
 * Keeps the hint compass's charge time, capped at the full time, and animates three WobbleValue
 * dials from it. Update advances the charge, fires the charged callback once per fill, decays the
 * flash, fades the ready glow and steps the dials; Use empties the charge and spins the dials up.
 */
#include "src/game/ground/HintCharge.h"

#include "framework/base/Random.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/StepTowards.h"

namespace Pavo {

namespace {

constexpr float kSpinUpSpeed = 5.0f;
constexpr float kSpinUpRate = 3.0f;
constexpr float kHandFollowSpeed = 5.0f;

} // namespace

WobbleValue::WobbleValue(float amplitude) : mAmplitude(amplitude)
{
    mTargetSpeed = RandomBetween(-amplitude, amplitude);
    mCurrentRate = mRate;
}

void WobbleValue::Step(float dt)
{
    // Trace after SpinUp: the speed climbs toward 5 at rate 3. Once StepTowards returns true, the
    // toggle turns false and the speed falls toward 0, still at rate 3. On reaching 0 the toggle
    // turns true, a new random target is drawn and the rate drops back to mRate.
    if (StepTowards(mSpeed, dt * mCurrentRate, mToggle ? mTargetSpeed : 0.0f)) {
        mToggle = !mToggle;
        if (mToggle) {
            mTargetSpeed = RandomBetween(-mAmplitude, mAmplitude);
            mCurrentRate = mRate;
        }
    }
    mPhase += dt * mSpeed;
    if (mPhase < 0.0f)
        mPhase += TWO_PI_F;
    else if (mPhase > TWO_PI_F)
        mPhase -= TWO_PI_F;
}

void WobbleValue::SpinUp()
{
    mTargetSpeed = kSpinUpSpeed;
    mCurrentRate = kSpinUpRate;
    mToggle = true;
}

HintCharge::HintCharge() : mFullTime(GameIniGetFloat("Game", "HintTime", kDefaultFullTime)) {}

bool HintCharge::IsFull() const
{
    // A time of 0 or less means the compass is always full (never 0 / 0).
    return !(mFullTime > 0.0f) || mChargeTime >= mFullTime;
}

float HintCharge::GetFraction() const
{
    if (!(mFullTime > 0.0f))
        return 1.0f;
    const float fraction = mChargeTime / mFullTime;
    return fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
}

void HintCharge::Update(float dt, bool notHovered)
{
    if (mChargeTime < mFullTime) {
        mChargeTime += dt;
        if (mChargeTime > mFullTime)
            mChargeTime = mFullTime;
    }
    if (mAwaitingFull && IsFull()) {
        mAwaitingFull = false;
        mHand.mPhase = 0.0f;
        mHand.mSpeed = 0.0f;
        mHand.mTargetSpeed = 0.0f;
        if (mChargedCallback.IsBound())
            mChargedCallback();
    }

    StepTowards(mFlash, dt, 0.0f);

    const bool full = IsFull();
    StepTowards(mReadyGlow, dt, full && notHovered ? kReadyGlowMax : 0.0f);
    if (mReadyGlow != 0.0f)
        mGlowTime += dt;
    else
        mGlowTime = 0.0f;

    mOuter.Step(dt);
    mInner.Step(dt);
    if (full)
        mHand.Step(dt);
    else
        StepTowards(mHand.mPhase, kHandFollowSpeed * dt, TWO_PI_F * (1.0f - GetFraction()));
}

void HintCharge::Use()
{
    mChargeTime = 0.0f;
    mFlash = 1.0f;
    mAwaitingFull = true;
    mInner.SpinUp();
    mOuter.SpinUp();
    mHand.SpinUp();
}

} // namespace Pavo
