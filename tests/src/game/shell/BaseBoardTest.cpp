/*
 * Tests BaseBoard's frame timing and update loop. Activating a board reseeds the shared
 * BoardFrameTimer with a 0.03 s sample; each Step then adds the elapsed clock time, counts a 45 s
 * frame as 30 s, keeps the last 20 samples and returns their mean. Update passes that mean to the
 * registered processes, but only while mRunProcesses is set, and then to Tick.
 */
#include "src/game/ground/BaseBoard.h"
#include "src/game/ground/BoardFrameTimer.h"

#include "BoardFixture.h"
#include "framework/widgets/Process.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Pavo;

namespace {

// Records every Tick's frame time and counts activations; passing false to BaseBoard leaves
// mNeedsLoading at 0.
class TickingBoard : public BaseBoard
{
public:
    TickingBoard() : BaseBoard(false) {}
    std::vector<float> mTicks;
    int mActivations = 0;
    void Tick(float frameTime) override { mTicks.push_back(frameTime); }
    void OnActivate() override { ++mActivations; }
};

// Writes into a vector the test owns, so Process::DestroyAll must run before that vector goes out
// of scope.
class CountingProcess : public Process
{
public:
    explicit CountingProcess(std::vector<float>* seen) : mSeen(seen) {}
    bool Update(float frameTime, float) override
    {
        mSeen->push_back(frameTime);
        return true;
    }
    std::vector<float>* mSeen;
};

class BaseBoardTest : public BoardTest::BoardFixture
{
};

} // namespace

TEST_F(BaseBoardTest, ActivationSeedsTheMeanWithThirtyMillisecondsAndALongFrameCountsAsThirtySeconds)
{
    TickingBoard board;
    ActivateBoard(&board);
    EXPECT_EQ(board.mActivations, 1);
    BoardFrameTimer& timer = BoardFrameTimer::Instance();
    ASSERT_EQ(timer.mSamples.size(), 1u);
    EXPECT_EQ(timer.mSamples.front(), 0.03f);

    // 10 ms becomes a 0.01 s sample, so the mean of it and the seed is 0.02.
    PavoClockAdvance(10);
    EXPECT_FLOAT_EQ(timer.Step(), (0.03f + 0.01f) / 2);
    PavoClockAdvance(45000);
    EXPECT_FLOAT_EQ(timer.Step(), (0.03f + 0.01f + 30.0f) / 3);
    // The queue keeps the last 20: the long frame and the seed drop out.
    for (int i = 0; i < 20; ++i) {
        PavoClockAdvance(20);
        timer.Step();
    }
    EXPECT_EQ(timer.mSamples.size(), 20u);
    EXPECT_NEAR(timer.mSmoothedFrameTime, 0.02f, 1e-6f);

    // A fresh activation starts from the seed again, not from the history.
    ActivateBoard(&board);
    ASSERT_EQ(timer.mSamples.size(), 1u);
    PavoClockAdvance(10);
    // The history is gone: the mean is (0.03 + 0.01) / 2 = 0.02, not a mean over the old 0.02
    // frames.
    EXPECT_FLOAT_EQ(timer.Step(), 0.02f);
}

TEST_F(BaseBoardTest, UpdateRunsTheProcessesWhileAllowedThenTicksCountsAndRedraws)
{
    TickingBoard board;
    board.SetBounds(0, 0, 1024, 768);
    mManager->AddChild(&board);
    ActivateBoard(&board);
    std::vector<float> seen;
    RegisterProcess(new CountingProcess(&seen));

    const int32_t before = board.mUpdateCount;
    Step();
    ASSERT_EQ(board.mTicks.size(), 1u);
    // The expected value implies one Step advances the clock 10 ms after activation's seed.
    EXPECT_FLOAT_EQ(board.mTicks[0], (0.03f + 0.01f) / 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], board.mTicks[0]);
    EXPECT_EQ(board.mUpdateCount, before + 1);
    EXPECT_TRUE(board.mDirty);

    // With processes off, Tick still runs but the process sees no second frame.
    board.mRunProcesses = false;
    Step();
    EXPECT_EQ(board.mTicks.size(), 2u);
    EXPECT_EQ(seen.size(), 1u);

    Process::DestroyAll();
    mManager->RemoveChild(&board);
}

TEST(BaseBoardDefaults, HooksDefaultToNothingAndTheMusicFollowsTheBoardId)
{
    class NamedBoard : public BaseBoard
    {
    public:
        NamedBoard() : BaseBoard(true) {}
        std::string GetBoardId() override { return "Menu"; }
    };
    NamedBoard named;
    // The true passed to BaseBoard shows up as mNeedsLoading 1, and GetMusicId falls back to
    // GetBoardId.
    EXPECT_EQ(named.mNeedsLoading, 1);
    EXPECT_TRUE(named.mRunProcesses);
    EXPECT_EQ(named.GetMusicId(), "Menu");
    TickingBoard plain;
    EXPECT_EQ(plain.mNeedsLoading, 0);
    EXPECT_EQ(plain.GetBoardId(), "");
    EXPECT_EQ(plain.GetMusicId(), "");
    EXPECT_EQ(plain.GetImagesToLoad(), 0);
}
