// The cursor thread and the loading thread: the cursor follows the demo or the real pointer but
// holds still while the loop stalls, the thread ends and is joined on the manual clock; the
// loading thread's progress, its debugger line, its hand-over and a shutdown asked from it.
#include "AppTestSupport.h"

#include "framework/graphics/DDInterface.h"
#include "platform/win32/Win32.h"

#include "tests/support/AppDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using namespace Pavo;

namespace {

class CursorThread : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manual clock goes on before the window opens, so timeGetTime and Sleep in the app
        // and in these tests move only with PavoClockAdvance or the main thread's own Sleep calls.
        PavoClockSetManual(true);
        ASSERT_TRUE(PavoTest::OpenAppDisplay(L"CursorThreadTestWindow", hwnd, app, display));
        app->mMainThreadId = GetCurrentThreadId();
        app->mHWnd = hwnd;
        app->mPlaying = true;
        // Setting mNextDrawTime to the current time makes the loop count as on time, so a step
        // only holds the cursor when a test moves the clock forward.
        app->mNextDrawTime = timeGetTime();
    }
    void TearDown() override
    {
        // The cursor thread is stopped before the display goes away, and mDDInterface is cleared
        // first, so the app keeps no pointer to the display this fixture frees.
        if (app) {
            app->StopProgramThreads();
            app->mDDInterface = nullptr;
            app->mHWnd = nullptr;
        }
        display.reset();
        app.reset();
        DestroyWindow(hwnd);
        PavoClockSetManual(false);
    }

    AppScratch scratch;
    HWND hwnd = nullptr;
    std::unique_ptr<PavoAppBase> app;
    std::unique_ptr<DDInterface> display;
};

} // namespace

// The cursor holds only when the loop is more than a period and 5 ms behind. With a 16 ms period,
// being 21 ms late still follows and being 22 ms late holds.
TEST_F(CursorThread, HoldsTheCursorWhileTheLoopIsLateByMoreThanAPeriodAndFive)
{
    int32_t period = display->mMillisecondsPerFrame;
    struct Case
    {
        DWORD lateBy;
        bool follows;
    } cases[] = {{0, true}, {static_cast<DWORD>(period + 5), true}, {static_cast<DWORD>(period + 6), false},
                 {1000, false}};
    // x grows with each case, so the demo position always differs from the one the step remembered
    // and counts as a new move.
    int32_t x = 10;
    for (const Case& c : cases) {
        int32_t rememberedX = 0;
        int32_t rememberedY = 0;
        // The shown cursor is reset to 0, so a held move reads as 0 in mNextCursorX.
        display->SetCursorPos(0, 0);
        app->mNextDrawTime = timeGetTime();
        // The draw time is set first and the clock moved after it, so the loop ends up exactly
        // lateBy ms behind.
        PavoClockAdvance(c.lateBy);
        app->mDemoMouseX = ++x;
        app->mDemoMouseY = 7;
        app->CursorThreadStep(rememberedX, rememberedY);
        EXPECT_EQ(display->mNextCursorX.load(), c.follows ? x : 0) << "late by " << c.lateBy;
        // Either way the thread remembers the position, so it does not try again every poll.
        EXPECT_EQ(rememberedX, x);
    }

    // Once something was drawn, what was drawn is the reference: a pending move not yet drawn is
    // handed over again once the loop is on time.
    app->mDrawCount = 1;
    // The drawn cursor (3, 4) differs from the remembered (x, 7). The step therefore hands the
    // move over again even though the demo position matches what it remembered.
    display->mCursorX = 3;
    display->mCursorY = 4;
    int32_t rememberedX = x;
    int32_t rememberedY = 7;
    app->mNextDrawTime = timeGetTime();
    app->CursorThreadStep(rememberedX, rememberedY);
    EXPECT_EQ(display->mNextCursorX.load(), x);
    EXPECT_EQ(display->mNextCursorY.load(), 7);
}

TEST_F(CursorThread, RunsOnTheManualClockAndIsJoinedAtShutdown)
{
    app->StartCursorThread();
    EXPECT_TRUE(app->mCursorThreadRunning);
    app->StartCursorThread(); // once per run
    app->mDemoMouseX = 55;
    app->mDemoMouseY = 66;
    // The thread's 10 ms sleeps end only as the main thread's sleeps move the clock.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Each pass keeps the loop on time. Sleep(10) moves the manual clock, which ends the thread's
    // own sleeps, and the short real sleep gives the thread a chance to run. The 20 s real
    // deadline keeps the test from hanging.
    while (display->mNextCursorX.load() != 55 && std::chrono::steady_clock::now() < deadline) {
        app->mNextDrawTime = timeGetTime();
        Sleep(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(display->mNextCursorX.load(), 55);
    EXPECT_EQ(display->mNextCursorY.load(), 66);
    app->Shutdown();
    EXPECT_FALSE(app->mCursorThreadRunning);
    EXPECT_FALSE(app->mCursorThread.joinable());
}

TEST_F(CursorThread, AFatalEndStopsItWithoutTheShutdownFlag)
{
    app->StartCursorThread();
    // StopProgramThreads clears mCursorThreadRunning and joins the thread without raising
    // mShutdown.
    app->StopProgramThreads();
    EXPECT_FALSE(app->mShutdown);
    EXPECT_FALSE(app->mCursorThreadRunning);
    EXPECT_FALSE(app->mCursorThread.joinable());
}

namespace {

// LoadInBackground runs on the loading thread. It counts to its own total of 4, so progress
// reaches 1.0, and it can ask for a shutdown from that thread. OnBackgroundLoadDone counts how
// many hand-overs happened.
class Loader : public PavoAppBase
{
public:
    void LoadInBackground() override
    {
        mLoadingTotal = 4;
        for (int i = 0; i < 4; ++i)
            ++mLoadingCount;
        if (mShutdownFromThread)
            Shutdown();
    }
    void OnBackgroundLoadDone() override { ++mHandOvers; }
    bool mShutdownFromThread = false;
    int mHandOvers = 0;
};

} // namespace

TEST(LoadingThread, ProgressFollowsTheCountsUntilTheHandOver)
{
    AppScratch scratch;
    PavoAppBase app;
    struct Case
    {
        bool started, handedOver;
        int32_t total, count;
        float progress;
    } cases[] = {
        {false, false, 10, 5, 0.0f}, {true, false, 0, 5, 0.0f},   {true, false, 4, 1, 0.25f},
        {true, false, 4, 9, 1.0f},   {true, true, 4, 1, 1.0f},    {false, true, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        app.mLoadingStarted = c.started;
        app.mLoadingHandedOver = c.handedOver;
        app.mLoadingTotal = c.total;
        app.mLoadingCount = c.count;
        EXPECT_FLOAT_EQ(app.GetLoadingThreadProgress(), c.progress) << c.started << c.handedOver << c.total << c.count;
    }
    app.mLoadingStarted = false;
}

TEST(LoadingThread, LoadsOnceReportsItsTimeAndIsHandedOverOnTheMainThread)
{
    AppScratch scratch;
    std::mutex lock;
    std::string output;
    // The hook appends under a mutex because the loading thread writes its timing line while the
    // main thread may be reading.
    PavoSetDebugOutputHook([&](const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        output += text;
    });
    {
        Loader app;
        app.mMainThreadId = GetCurrentThreadId();
        app.BeginBackgroundLoading();
        app.BeginBackgroundLoading(); // one per loading
        EXPECT_TRUE(app.mThrottleLoading);
        // Once the loading thread has ended, the load is done but not yet handed over. Only
        // DoUpdateFrames on the main thread hands it over, and it does so once; the second call
        // adds no hand-over.
        app.WaitForLoadingThread();
        EXPECT_TRUE(app.mLoadingDone);
        EXPECT_FALSE(app.mLoadingHandedOver);
        EXPECT_FLOAT_EQ(app.GetLoadingThreadProgress(), 1.0f);
        EXPECT_TRUE(app.DoUpdateFrames());
        EXPECT_TRUE(app.mLoadingHandedOver);
        EXPECT_FALSE(app.mThrottleLoading);
        EXPECT_EQ(app.mHandOvers, 1);
        app.DoUpdateFrames();
        EXPECT_EQ(app.mHandOvers, 1);
    }
    // The hook is removed after the app is destroyed, so any output from teardown is caught too.
    // The timing line must appear once and end with \r\n.
    PavoSetDebugOutputHook(nullptr);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(CountOf(output, "Resource Loading Time: "), 1);
    EXPECT_NE(output.find("Resource Loading Time: "), std::string::npos);
    EXPECT_NE(output.find("\r\n", output.find("Resource Loading Time: ")), std::string::npos);
}

TEST(LoadingThread, AShutdownAskedByTheLoadingThreadHappensAtTheNextStep)
{
    AppScratch scratch;
    PavoClockSetManual(true);
    {
        Loader app;
        app.mMainThreadId = GetCurrentThreadId();
        app.mShutdownFromThread = true;
        app.BeginBackgroundLoading();
        app.WaitForLoadingThread();
        // Shutdown called from the loading thread only raises mShutdownRequested. The main
        // thread's next Process turns it into mShutdown and clears the request.
        EXPECT_FALSE(app.mShutdown);
        EXPECT_TRUE(app.mShutdownRequested);
        app.Process(false);
        EXPECT_TRUE(app.mShutdown);
        EXPECT_FALSE(app.mShutdownRequested);
    }
    PavoClockSetManual(false);
}
