// The main loop on the manual clock with a real widget manager and a widget that counts its
// updates: fixed steps from the accumulator, the 200 ms cap and the hand-over phases, refresh
// pacing with its fractions and its reliability test, deferred deletes by loop depth, and a loop
// that never spins without letting time pass.
#include "AppTestSupport.h"

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Pavo;

namespace {

class CountingWidget : public Widget
{
public:
    void Update() override { ++mUpdates; }
    int mUpdates = 0;
};

class Deleted : public Widget
{
public:
    explicit Deleted(int* count) : mCount(count) {}
    ~Deleted() override { ++*mCount; }
    int* mCount;
};

// Records the update count at every draw step and every present.
class LoopApp : public PavoAppBase
{
public:
    bool DrawDirtyStuff() override
    {
        if (mPresentEveryDraw)
            mForceRedraw = true;
        drawSteps.push_back(mUpdateCount);
        bool presented = PavoAppBase::DrawDirtyStuff();
        if (presented)
            presents.push_back(mUpdateCount);
        return presented;
    }
    // A full-screen present waits for the next vertical blank, as a flip does.
    void Redraw(const Rect* rect) override
    {
        PavoAppBase::Redraw(rect);
        if (!mIsWindowed && mRefreshRate > 0)
            WaitForVerticalBlank(mRefreshRate);
    }
    bool mPresentEveryDraw = false;
    std::vector<int32_t> drawSteps;
    std::vector<int32_t> presents;
};

class AppLoop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        app = new LoopApp();
        app->mWidgetManager->AddChild(&widget);
        app->mLoopState = 1;
        app->ResetFrameTiming();
    }
    void TearDown() override
    {
        app->mWidgetManager->RemoveChild(&widget);
        delete app;
        PavoClockSetManual(false);
    }

    // Runs the update phase's steps (as RunLoopStep would, without messages) until the loop wants
    // to sleep; returns the number of Process calls.
    int RunUntilSleep()
    {
        int calls = 0;
        for (;;) {
            if (app->mLoopState == 3 || app->mLoopState == 0)
                app->mLoopState = 1;
            ++calls;
            if (!app->Process(false))
                return calls;
            if (calls > 10000) {
                ADD_FAILURE() << "the loop never wanted to sleep";
                return calls;
            }
        }
    }

    AppScratch scratch;
    LoopApp* app = nullptr;
    CountingWidget widget;
};

} // namespace

TEST_F(AppLoop, ThirtyFiveMillisecondsGiveThreeUpdatesAndCarryFive)
{
    app->mRefreshPaced = false;
    PavoClockAdvance(35);
    RunUntilSleep();
    EXPECT_EQ(app->mUpdateCount, 3);
    EXPECT_EQ(widget.mUpdates, 3);
    EXPECT_DOUBLE_EQ(app->mUpdateAccumulator, 5.0);
    // The draw step came after the three updates.
    ASSERT_EQ(app->drawSteps.size(), 1u);
    EXPECT_EQ(app->drawSteps[0], 3);
}

TEST_F(AppLoop, AStallIsCappedAtTwentyUpdatesInPhasesOfTenOnceLoadingWasHandedOver)
{
    app->mRefreshPaced = false;
    PavoClockAdvance(5000);
    RunUntilSleep();
    EXPECT_EQ(app->mUpdateCount, 20);
    EXPECT_EQ(app->drawSteps, (std::vector<int32_t>{20}));

    // After the hand-over a phase must draw after ten updates.
    app->mLoadingHandedOver = true;
    app->drawSteps.clear();
    app->ResetFrameTiming();
    PavoClockAdvance(5000);
    RunUntilSleep();
    EXPECT_EQ(app->mUpdateCount, 40);
    EXPECT_EQ(app->drawSteps, (std::vector<int32_t>{30, 40}));
}

TEST_F(AppLoop, PacedFullScreenAtSixtyHertzRunsFiveUpdatesPerThreePresents)
{
    app->mRefreshPaced = true;
    app->mRefreshRate = 60;
    app->mIsWindowed = false;
    app->mPresentEveryDraw = true;
    float interval = 0;
    float fraction = 0;
    app->ComputeInterval(interval, fraction);
    EXPECT_FLOAT_EQ(fraction, 1000.0f / 600.0f);
    EXPECT_FLOAT_EQ(interval, 1000.0f / 60.0f);

    int steps = 0;
    while (app->presents.size() < 7) {
        app->RunLoopStep(nullptr);
        ASSERT_LT(++steps, 10000);
    }
    ASSERT_GE(app->presents.size(), 7u);
    // From one present on, every three presents cover five updates.
    EXPECT_EQ(app->presents[4] - app->presents[1], 5);
    EXPECT_EQ(app->presents[6] - app->presents[3], 5);
}

TEST_F(AppLoop, UpdatesPerSimulatedSecondFollowTheClock)
{
    struct Case
    {
        bool paced;
        int32_t refresh;
        bool windowed;
        int tolerance;
    };
    for (Case c : {Case{false, 100, true, 0}, Case{true, 100, true, 0}, Case{true, 60, true, 1},
                   Case{true, 60, false, 2}}) {
        SCOPED_TRACE(testing::Message() << "paced " << c.paced << " refresh " << c.refresh << " windowed "
                                        << c.windowed);
        app->mRefreshPaced = c.paced;
        app->mRefreshRate = c.refresh;
        app->mIsWindowed = c.windowed;
        app->mPresentEveryDraw = true;
        app->mLoopState = 1;
        app->ResetFrameTiming();
        // Steps as the loop runs them; the loop's own sleeps move the manual clock.
        int steps = 0;
        DWORD second = timeGetTime() + 1000;
        int32_t before = app->mUpdateCount;
        for (int s = 0; s < 3; ++s) {
            int32_t atStart = app->mUpdateCount;
            // Updates due at the second's last millisecond belong to it.
            while (static_cast<int32_t>(timeGetTime() - second) <= 0) {
                app->RunLoopStep(nullptr);
                ASSERT_LT(++steps, 100000) << "a busy loop: steps without time passing";
            }
            EXPECT_NEAR(app->mUpdateCount - atStart, 100, c.tolerance) << "second " << s;
            second += 1000;
        }
        EXPECT_NEAR(app->mUpdateCount - before, 300, c.tolerance);
    }
}

TEST_F(AppLoop, ThreeFastPacingWindowsTurnPacingOffAndOneSlowWindowResetsTheCount)
{
    app->mRefreshPaced = true;
    app->mIsWindowed = false;
    app->mLoadingHandedOver = false;
    // 100 updates in 500 ms of clock: a strike each time.
    auto window = [&](DWORD ms) {
        for (int i = 0; i < 100; ++i) {
            PavoClockAdvance(ms / 100);
            app->mLoopState = 1;
            app->mUpdateAccumulator = 1000.0; // always due
            app->mUpdatedSinceDraw = true;
            app->Process(false);
        }
    };
    app->mPacingCheckTime = timeGetTime();
    window(500);
    window(500);
    EXPECT_EQ(app->mPacingStrikes, 2);
    window(1000); // a slow window clears the strikes
    EXPECT_EQ(app->mPacingStrikes, 0);
    EXPECT_FALSE(app->mPacingUnreliable);
    window(500);
    window(500);
    window(500);
    EXPECT_TRUE(app->mPacingUnreliable);
}

TEST_F(AppLoop, DeferredDeletesHappenAtTheirLoopDepth)
{
    int deleted = 0;
    app->mRefreshPaced = false;
    app->mLoopDepth = 1;
    app->DeleteWidgetLater(new Deleted(&deleted)); // queued by the outer loop
    app->mLoopDepth = 2;
    app->DeleteWidgetLater(new Deleted(&deleted)); // queued inside a modal loop
    // A step of the modal loop sweeps its own depth only.
    app->mLoopDepth = 1;
    app->RunLoopStep(nullptr); // runs at depth 2
    EXPECT_EQ(deleted, 1);
    // Back in the outer loop.
    app->mLoopDepth = 0;
    app->RunLoopStep(nullptr);
    EXPECT_EQ(deleted, 2);
}

TEST_F(AppLoop, EveryStepUpdatesDrawsOrSleeps)
{
    app->mRefreshPaced = true;
    app->mRefreshRate = 60;
    DWORD start = timeGetTime();
    int steps = 0;
    while (timeGetTime() - start < 2000) {
        app->RunLoopStep(nullptr);
        // A busy-waiting loop would stop the manual clock: the cap ends it.
        ASSERT_LT(++steps, 20000) << "steps without time passing";
    }
    EXPECT_NEAR(app->mUpdateCount, 200, 2);
    EXPECT_GT(app->mSleepCount, 0);
}
