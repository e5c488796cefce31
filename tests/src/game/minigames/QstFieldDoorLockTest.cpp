// The door lock on the test room: four turns with their sounds, the rings and the arrow's meter per
// progress, clicks during a turn ignored, the hairpin's limits and its freeze while turning, the
// win after the meter's last step, the shake's penalty, and the random draws of every reset.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldDoorLock.h"
#include "framework/widgets/StepTowards.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

// One step of the meter; as the fill cases below show, each ring fills across one such step, the
// first from -2 to -1 steps.
constexpr float kRing = QstFieldDoorLock::kStep;

class DoorLockTest : public MinigameHarness
{
protected:
    QstFieldDoorLock* OpenLock()
    {
        LoadRoom();
        QstFieldDoorLock* lock = Open<QstFieldDoorLock>("door_lock");
        EXPECT_NE(lock, nullptr);
        if (lock) {
            EXPECT_TRUE(lock->mPlayable);
            CloseTutorial();
        }
        NewSounds();
        return lock;
    }
    // A click inside the field's content, away from the game's layers.
    void ClickContent(QstFieldDoorLock* lock) { Click(lock->mX + 60, lock->mY + 200); }
    // ASSERT inside this void helper only returns from it, not from the calling test.
    void Settle(QstFieldDoorLock* lock)
    {
        ASSERT_TRUE(StepUntil([&] { return !lock->mTurning && lock->mMeter == lock->mMeterTarget; }));
        Step();
    }
    // Only rings filled exactly to 1 count; partly filled ones do not.
    static int LitRings(QstFieldDoorLock* lock)
    {
        int n = 0;
        for (const QstFieldDoorLock::Ring& ring : lock->mRings)
            n += ring.mFill == 1.0f;
        return n;
    }
};

} // namespace

TEST_F(DoorLockTest, FourTurnsLightTheRingsOneByOneAndWinAfterTheMeter)
{
    QstFieldDoorLock* lock = OpenLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_FLOAT_EQ(lock->mMeter, -2 * kRing) << "at progress 0 the arrow is turned by +2 steps";
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        ClickContent(lock);
        EXPECT_TRUE(lock->mTurning);
        // Each turn adds half a turn to the target, so turn 2 aims at 2 pi.
        EXPECT_FLOAT_EQ(lock->mTurnTarget, turn * PI_F);
        // Clicks during a turn are ignored.
        Steps(10);
        ClickContent(lock);
        // Only the first click's sound: the click made during the turn plays nothing.
        EXPECT_EQ(NewSounds(), (std::vector<std::string>{"lockturn"}));
        ASSERT_TRUE(StepUntil([&] { return !lock->mTurning; }));
        EXPECT_EQ(NewSounds(), (std::vector<std::string>{"turn_right"}));
        EXPECT_EQ(lock->mProgress, turn);
        if (turn == 4)
            break;
        Settle(lock);
        // After turn t the meter sits at (t - 2) steps: turn 1 gives -1, turn 3 gives +1.
        EXPECT_FLOAT_EQ(lock->mMeter, (turn - 2) * kRing);
        EXPECT_EQ(LitRings(lock), turn);
    }
    EXPECT_TRUE(lock->mSolved);
    // Solving adds one step beyond the 2 that progress 4 gives alone.
    EXPECT_FLOAT_EQ(lock->mMeterTarget, 3 * kRing);
    // The meter runs from wherever it stood to 3 steps at 0.5 rad/s, then the win.
    int updates = 0;
    while (!lock->mWon && updates < 2000) {
        Step();
        ++updates;
    }
    ASSERT_TRUE(lock->mWon);
    // The window covers where the meter stood when the fourth turn ended.
    EXPECT_GT(updates * 0.01f, 1.2f);
    EXPECT_LT(updates * 0.01f, 1.6f);
    EXPECT_EQ(ItemState("prize"), "lock");
    EXPECT_EQ(lock->mProgress, 0) << "reset after the win";
    // Solved stays: every later update resets again, and a click only plays its sound.
    Steps(5);
    ClickContent(lock);
    Steps(150);
    EXPECT_EQ(lock->mProgress, 0);
    // The won sound, then the later click's lockturn with no progress made.
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"won_door_lock", "lockturn"}));
}

TEST_F(DoorLockTest, RingsAndArrowFollowTheMeter)
{
    QstFieldDoorLock* lock = OpenLock();
    ASSERT_NE(lock, nullptr);
    struct Case
    {
        float mMeter;
        float mFills[4];
    };
    const Case cases[] = {
        {-2 * kRing, {0, 0, 0, 0}},
        {-1.5f * kRing, {0.5f, 0, 0, 0}},
        {0, {1, 1, 0, 0}},
        {1.25f * kRing, {1, 1, 1, 0.25f}},
        {2 * kRing, {1, 1, 1, 1}},
        {3 * kRing, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        lock->mMeter = c.mMeter;
        lock->FillRings();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(lock->mRings[i].mFill, c.mFills[i], 1e-5f) << c.mMeter << " ring " << i;
    }
    struct Target
    {
        int mProgress;
        bool mSolved;
        float mMeter;
    };
    // Progress below 0 gives the same target as 0, here -2 steps.
    for (const Target& t : {Target{0, false, -2 * kRing}, Target{2, false, 0}, Target{4, false, 2 * kRing},
                            Target{4, true, 3 * kRing}, Target{15, false, 8 * kRing}, Target{-3, false, -2 * kRing}}) {
        lock->mProgress = t.mProgress;
        lock->mSolved = t.mSolved;
        lock->ComputeMeterTarget();
        EXPECT_FLOAT_EQ(lock->mMeterTarget, t.mMeter) << t.mProgress;
    }
}

TEST_F(DoorLockTest, TheHairpinFollowsWithinAQuarterTurnAndFreezesWhileTurning)
{
    QstFieldDoorLock* lock = OpenLock();
    ASSERT_NE(lock, nullptr);
    const MinigameLayer* pin = lock->mHairpin;
    // The hairpin picture's centre on screen, the point the angles are measured from.
    const int cx = static_cast<int>(pin->mX) + pin->Width() / 2;
    const int cy = static_cast<int>(pin->mY) + pin->Height() / 2;
    struct Case
    {
        int mDx;
        int mDy;
        float mTarget;
    };
    // The target is the angle from straight up, clockwise positive, clamped to plus or minus pi/2:
    // (0,100), straight down, gives pi/2.
    const Case cases[] = {
        {0, -100, 0.0f},
        {100, -100, PI_F / 4},
        {-100, -100, -PI_F / 4},
        {100, 0, PI_F / 2},
        {100, 100, PI_F / 2},
        {-100, 50, -PI_F / 2},
        {0, 100, PI_F / 2},
    };
    for (const Case& c : cases) {
        Move(cx + c.mDx, cy + c.mDy);
        EXPECT_NEAR(lock->mHairpinTarget, c.mTarget, 1e-5f) << c.mDx << "," << c.mDy;
    }
    Move(cx + 100, cy - 100);
    ASSERT_TRUE(StepUntil([&] { return lock->mHairpinAngle == lock->mHairpinTarget; }));
    ClickContent(lock);
    Move(cx - 100, cy - 100);
    // From here the target is -pi/4, but the angle must not move while the lock turns.
    const float frozen = lock->mHairpinAngle;
    Steps(20);
    EXPECT_EQ(lock->mHairpinAngle, frozen);
    ASSERT_TRUE(StepUntil([&] { return !lock->mTurning; }));
    Step();
    // The first step after the turn moves 10 rad/s × 0.01 s = 0.1 rad towards -pi/4.
    EXPECT_NEAR(lock->mHairpinAngle, frozen - 10 * 0.01f, 1e-5f) << "catches up at 10 rad/s";
}

TEST_F(DoorLockTest, AShakeAfterThreeTurnsWithoutARightOneCostsAStep)
{
    QstFieldDoorLock* lock = OpenLock();
    ASSERT_NE(lock, nullptr);
    for (int turn = 0; turn < 2; ++turn) {
        ClickContent(lock);
        Settle(lock);
    }
    ASSERT_EQ(lock->mProgress, 2);
    // The shake as a wrong turn would start it, on a turn under way.
    ClickContent(lock);
    // Sets the two fields a wrong turn would set.
    lock->mTurnsSinceRight = 3;
    lock->mShakeTime = 0.7f;
    const float round = lock->mRoundAngle;
    bool moved = false;
    // 69 steps are 0.69 s, just short of the 0.7 s shake.
    for (int i = 0; i < 69; ++i) {
        Step();
        EXPECT_EQ(lock->mRoundAngle, round) << "the turn waits";
        moved = moved || lock->mShake.mOffsetX != 0 || lock->mShake.mOffsetY != 0;
        EXPECT_LE(std::fabs(lock->mShake.mOffsetX), 2.0f);
    }
    EXPECT_TRUE(moved);
    ASSERT_TRUE(StepUntil([&] { return lock->mShakeTime == 0; }));
    // The penalty takes progress from 2 to 1, and the meter target follows to -1 step.
    EXPECT_EQ(lock->mProgress, 1);
    EXPECT_EQ(lock->mTurnsSinceRight, 0);
    EXPECT_EQ(lock->mShake.mOffsetX, 0.0f);
    EXPECT_FLOAT_EQ(lock->mMeterTarget, -kRing);
}

TEST_F(DoorLockTest, EveryResetDrawsFourValuesFromTheGlobalGenerator)
{
    // Seeding the global generator and a local one alike lets the test replay the draws; & 3 keeps
    // each draw in 0 to 3.
    gMersenneRandom.Seed(77);
    MersenneRandom expected(77);
    LoadRoom();
    auto* lock = Field<QstFieldDoorLock>("door_lock");
    ASSERT_NE(lock, nullptr);
    std::vector<int32_t> draws;
    for (int i = 0; i < 4; ++i)
        draws.push_back(static_cast<int32_t>(expected.Next() & 3));
    // Loading the room reset the lock once, drawing the first four values.
    EXPECT_EQ(lock->mSequence, draws);
    // Reset draws the next four from the same stream, not a fresh seed.
    lock->Reset();
    for (int i = 0; i < 4; ++i)
        draws[i] = static_cast<int32_t>(expected.Next() & 3);
    EXPECT_EQ(lock->mSequence, draws);
}
