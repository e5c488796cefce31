// Game speed: 100 updates in every simulated second, from the first second of a started run on,
// and on monitors whose refresh the display could not trust (it clamps the rate it reports, while
// presents still come at the monitor's own rate).
#include "AppTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Pavo;

namespace {

// Notes the clock at every update, relative to the start of the main loop.
class TimedApp : public PavoAppBase
{
public:
    void UpdateTick() override
    {
        PavoAppBase::UpdateTick();
        DWORD at = timeGetTime() - mStartTime;
        updateTimes.push_back(at);
        if (at > stopAfterMs)
            Shutdown();
    }
    bool DrawDirtyStuff() override
    {
        if (presentEveryDraw)
            mForceRedraw = true;
        return PavoAppBase::DrawDirtyStuff();
    }
    // A present waits for the monitor's next vertical blank, at the monitor's real rate, which
    // need not be the rate the display reported.
    void Redraw(const Rect* rect) override
    {
        PavoAppBase::Redraw(rect);
        if (monitorHz > 0)
            WaitForVerticalBlank(monitorHz);
    }
    // Updates whose clock lies in the second (k - 1, k] since the start.
    int UpdatesInSecond(int k) const
    {
        int n = 0;
        for (DWORD t : updateTimes)
            n += t > static_cast<DWORD>((k - 1) * 1000) && t <= static_cast<DWORD>(k * 1000);
        return n;
    }
    std::vector<DWORD> updateTimes;
    DWORD stopAfterMs = 3000;
    int32_t monitorHz = 0;
    bool presentEveryDraw = false;
};

class GameSpeed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
        PavoClockSetManual(true);
        app = new TimedApp();
        app->mRegKey = "Brightleaf\\GameSpeedTest";
        app->mCommandLineRead = true; // the test runner's arguments are not ours
        app->mRefreshPaced = true;    // as the game runs
    }
    void TearDown() override
    {
        delete app;
        PavoClockSetManual(false);
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    AppScratch scratch;
    TimedApp* app = nullptr;
};

} // namespace

TEST_F(GameSpeed, EverySecondOfAStartedRunHasAHundredUpdates)
{
    // The headless desktop is no larger than the game, so it runs full screen, paced to the
    // display's 60 Hz presents; the time up to the first present counts like any other.
    app->mWidth = 1024;
    app->mHeight = 768;
    app->Init();
    ASSERT_FALSE(app->mIsWindowed);
    ASSERT_FALSE(app->mRefreshUnreliable);
    app->Start();
    ASSERT_TRUE(app->mShutdown);
    for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(app->UpdatesInSecond(k), 100, 1) << "second " << k;
}

TEST_F(GameSpeed, AnUnreliableRefreshIsNotPacedTo)
{
    // The display clamps what it cannot trust (below 60 Hz to 60, above 100 Hz to 100) and says
    // so; the presents keep the monitor's own rhythm.
    struct Case
    {
        int32_t monitorHz;
        int32_t reported;
    };
    for (Case c : {Case{50, 60}, Case{120, 100}, Case{144, 100}}) {
        SCOPED_TRACE(testing::Message() << c.monitorHz << " Hz");
        app->mRefreshRate = c.reported;
        app->mRefreshUnreliable = true;
        app->mIsWindowed = false;
        app->monitorHz = c.monitorHz;
        app->presentEveryDraw = true;
        app->stopAfterMs = 0xFFFFFFFFu;
        app->mLoopState = 1;
        app->ResetFrameTiming();
        app->mStartTime = timeGetTime();
        app->updateTimes.clear();
        int steps = 0;
        while (timeGetTime() - app->mStartTime <= 3000) {
            app->RunLoopStep(nullptr);
            ASSERT_LT(++steps, 100000) << "steps without time passing";
        }
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(app->UpdatesInSecond(k), 100, 1) << "second " << k;
    }
}
