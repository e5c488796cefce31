// The hint charge on the clock: fill time from the game ini, the charged call once per fill, the
// flash and the ready glow, and the wobbles kept in one turn.
#include "src/game/ground/HintCharge.h"

#include "HudTestSupport.h"

#include "framework/widgets/StepTowards.h"

#include <gtest/gtest.h>

using namespace Pavo;
using namespace ShellTest;

namespace {

constexpr float kChargeStep = 0.01f;

class Counter
{
public:
    void Hit() { ++mCount; }
    int mCount = 0;
};

class HintChargeTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetGameIni(); }
    void TearDown() override { ResetGameIni(); }

    // Updates until the callback fires (or the limit); the number of updates taken.
    static int UpdatesUntilCharged(HintCharge& charge, Counter& counter, int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            charge.Update(kChargeStep, true);
            if (counter.mCount > 0)
                return i;
        }
        return -1;
    }
};

} // namespace

TEST_F(HintChargeTest, FullTimeComesFromTheGameIni)
{
    struct Case
    {
        const char* value;
        float fullTime;
    };
    const Case cases[] = {{nullptr, 120.0f}, {"10", 10.0f}, {"2.5", 2.5f}, {"0", 0.0f}, {"-3", -3.0f}};
    for (const Case& c : cases) {
        ResetGameIni();
        if (c.value)
            SetGameValue("hinttime", c.value);
        HintCharge charge;
        EXPECT_FLOAT_EQ(charge.mFullTime, c.fullTime) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(HintChargeTest, ChargedAfterTheFullTimeOnceAndAgainAfterAUse)
{
    SetGameValue("hinttime", "10");
    HintCharge charge;
    Counter counter;
    charge.mChargedCallback.Bind(&counter, &Counter::Hit);
    EXPECT_FALSE(charge.IsFull());
    // 10 s of 10 ms updates; float sums land within a step of it.
    const int updates = UpdatesUntilCharged(charge, counter, 2000);
    EXPECT_GE(updates, 999);
    EXPECT_LE(updates, 1001);
    EXPECT_TRUE(charge.IsFull());
    EXPECT_FLOAT_EQ(charge.GetFraction(), 1.0f);
    // The hand stops at twelve when the charge is full.
    EXPECT_EQ(charge.mHand.mSpeed, 0.0f);
    for (int i = 0; i < 500; ++i)
        charge.Update(kChargeStep, true);
    EXPECT_EQ(counter.mCount, 1);

    charge.Use();
    EXPECT_FALSE(charge.IsFull());
    EXPECT_EQ(charge.mFlash, 1.0f);
    for (const WobbleValue* w : {&charge.mInner, &charge.mOuter, &charge.mHand}) {
        EXPECT_EQ(w->mTargetSpeed, 5.0f);
        EXPECT_EQ(w->mCurrentRate, 3.0f);
        EXPECT_TRUE(w->mToggle);
    }
    counter.mCount = 0;
    const int again = UpdatesUntilCharged(charge, counter, 2000);
    EXPECT_GE(again, 999);
    EXPECT_LE(again, 1001);
    // The flash fell at 1 per second.
    EXPECT_EQ(charge.mFlash, 0.0f);
}

TEST_F(HintChargeTest, ZeroOrNegativeTimeIsAlwaysFullAndCallsOnTheFirstUpdate)
{
    for (const char* value : {"0", "-5"}) {
        ResetGameIni();
        SetGameValue("hinttime", value);
        HintCharge charge;
        Counter counter;
        charge.mChargedCallback.Bind(&counter, &Counter::Hit);
        EXPECT_TRUE(charge.IsFull()) << value;
        EXPECT_FLOAT_EQ(charge.GetFraction(), 1.0f) << value;
        charge.Update(kChargeStep, true);
        EXPECT_EQ(counter.mCount, 1) << value;
        for (int i = 0; i < 100; ++i)
            charge.Update(kChargeStep, true);
        EXPECT_EQ(counter.mCount, 1) << value;
        // A used hint is full again at once, and says so once more.
        charge.Use();
        EXPECT_TRUE(charge.IsFull()) << value;
        charge.Update(kChargeStep, true);
        EXPECT_EQ(counter.mCount, 2) << value;
        EXPECT_FALSE(std::isnan(charge.mHand.mPhase)) << value;
    }
}

TEST_F(HintChargeTest, ReadyGlowRisesWhenFullAndNotHoveredAndItsClockRestarts)
{
    SetGameValue("hinttime", "1");
    HintCharge charge;
    for (int i = 0; i < 100; ++i)
        charge.Update(kChargeStep, false);
    // Hovered while charging and when full: no glow.
    EXPECT_EQ(charge.mReadyGlow, 0.0f);
    EXPECT_EQ(charge.mGlowTime, 0.0f);
    for (int i = 0; i < 100; ++i)
        charge.Update(kChargeStep, true);
    EXPECT_FLOAT_EQ(charge.mReadyGlow, 0.3f);
    EXPECT_GT(charge.mGlowTime, 0.9f);
    // Hovered again: it falls back to 0 and its clock is reset.
    for (int i = 0; i < 40; ++i)
        charge.Update(kChargeStep, false);
    EXPECT_EQ(charge.mReadyGlow, 0.0f);
    EXPECT_EQ(charge.mGlowTime, 0.0f);
}

TEST_F(HintChargeTest, HandFollowsTheChargeAndWobblesStayInOneTurn)
{
    SetGameValue("hinttime", "4");
    HintCharge charge;
    // Half charged: the hand has caught up with 2π × (1 − 0.5).
    for (int i = 0; i < 200; ++i)
        charge.Update(kChargeStep, true);
    EXPECT_NEAR(charge.mHand.mPhase, PI_F, 0.05f);
    charge.mChargeTime = 4.0f;
    for (int i = 0; i < 20000; ++i) {
        charge.Update(kChargeStep, true);
        if (i % 1000 == 0)
            charge.Use();
        for (const WobbleValue* w : {&charge.mInner, &charge.mOuter, &charge.mHand}) {
            ASSERT_GE(w->mPhase, 0.0f);
            ASSERT_LE(w->mPhase, TWO_PI_F);
        }
    }
}

TEST_F(HintChargeTest, WobbleDriftsToItsTargetThenBackToRestWithNewTargetsInItsAmplitude)
{
    WobbleValue wobble(0.5f);
    EXPECT_GE(wobble.mTargetSpeed, -0.5f);
    EXPECT_LE(wobble.mTargetSpeed, 0.5f);
    EXPECT_EQ(wobble.mCurrentRate, 0.1f);
    wobble.SpinUp();
    // Rate 3: up to speed 5 in under 2 s, then the toggle flips and it slows at the same rate.
    bool reached = false;
    for (int i = 0; i < 200 && !reached; ++i) {
        wobble.Step(kChargeStep);
        reached = !wobble.mToggle;
    }
    EXPECT_TRUE(reached);
    EXPECT_FLOAT_EQ(wobble.mSpeed, 5.0f);
    for (int i = 0; i < 200 && !wobble.mToggle; ++i)
        wobble.Step(kChargeStep);
    // Back at rest: a new target in the amplitude and the slow rate again.
    EXPECT_TRUE(wobble.mToggle);
    EXPECT_EQ(wobble.mSpeed, 0.0f);
    EXPECT_EQ(wobble.mCurrentRate, 0.1f);
    EXPECT_GE(wobble.mTargetSpeed, -0.5f);
    EXPECT_LE(wobble.mTargetSpeed, 0.5f);
}
