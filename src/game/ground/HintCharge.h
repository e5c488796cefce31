// The hint compass's charge: it fills over [Game] "HintTime" seconds of unpaused play, tells its
// compass once each time it is full, and drives the compass's wobbling circles, its flash after a
// used hint and its ready glow. It belongs to the player record, so it keeps charging across
// boards.
#pragma once

#include "framework/base/Delegate.h"

namespace Pavo {

// A slow random wobble: the speed drifts toward a random target and back to rest, and the phase
// (radians, kept in 0..2π) follows the speed.
struct WobbleValue
{
    float mRate = 0.1f;
    float mCurrentRate = 0.1f;
    float mAmplitude = 0.0f;
    float mPhase = 0.0f;
    float mSpeed = 0.0f;
    float mTargetSpeed = 0.0f;
    bool mToggle = true;

    // Draws the first target speed in [-amplitude, amplitude].
    explicit WobbleValue(float amplitude);

    void Step(float dt);
    // A used hint: spin up to speed 5, then settle back into the wobble.
    void SpinUp();
};

class HintCharge
{
public:
    static constexpr float kDefaultFullTime = 120.0f;
    static constexpr float kReadyGlowMax = 0.3f;

    WobbleValue mInner{0.5f};
    WobbleValue mOuter{0.7f};
    WobbleValue mHand{0.8f};
    float mChargeTime = 0.0f;
    // 0 or less: always full.
    float mFullTime = kDefaultFullTime;
    // 1 after a used hint, falling to 0 at 1 per second.
    float mFlash = 0.0f;
    // Runs while the ready glow shows.
    float mGlowTime = 0.0f;
    // 0..0.3.
    float mReadyGlow = 0.0f;
    // Once each time the charge becomes full. The compass binds it and unbinds it when it goes.
    Delegate<void()> mChargedCallback;
    // The charged callback is still owed for the current fill.
    bool mAwaitingFull = true;

    // Reads [Game] "HintTime" of the game ini.
    HintCharge();
    HintCharge(const HintCharge&) = delete;
    HintCharge& operator=(const HintCharge&) = delete;

    // One update with the frame time; `notHovered` while the mouse is off the compass.
    void Update(float dt, bool notHovered);
    bool IsFull() const;
    // 0 (just used) .. 1 (full).
    float GetFraction() const;
    // A hint was shown: empty again, flash, and the circles spin up.
    void Use();
};

} // namespace Pavo
