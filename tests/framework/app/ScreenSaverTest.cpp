// Screen-saver mode's message filter on a started application, and the idle check that lets the
// desktop's saver start in a window: the loop stops updating and drawing from two seconds before
// the saver is due, and the first input after it ran repaints everything.
#include "AppTestSupport.h"

#include "framework/base/StrUtil.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

void WriteDesktopSetting(const char* name, const char* value)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    &disposition);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const uint8_t*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
}

class StartedSaver : public ::testing::Test
{
protected:
    void Start(bool screenSaver)
    {
        PavoClockSetManual(true);
        ::setenv("XDG_RUNTIME_DIR", scratch.Root().c_str(), 1);
        app = new PavoAppBase();
        app->mCommandLineRead = true;
        if (screenSaver)
            app->ApplyCommandOption("-screensaver", "");
        app->Init();
        ASSERT_NE(app->mHWnd, nullptr);
        // As the program's start shows it: the desktop's saver asks the foreground window.
        ShowWindow(app->mHWnd, SW_SHOW);
        SetForegroundWindow(app->mHWnd);
        Drain();
    }
    void TearDown() override
    {
        delete app;
        ::unsetenv("XDG_RUNTIME_DIR");
        SetUserDataFolder(L"");
        PavoClockSetManual(false);
    }
    // Messages of this thread, dispatched but for a WM_CLOSE to the main window, which is only
    // reported.
    bool Drain()
    {
        bool closed = false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_CLOSE && msg.hwnd == app->mHWnd)
                closed = true;
            else
                DispatchMessageA(&msg);
        }
        return closed;
    }
    void ResetFilter()
    {
        app->mSaverFinished = false;
        app->mSaverCreated = false;
        app->mSaverMoves = 0;
        app->mMonitorPowerRequested = false;
        Drain();
    }
    struct Result
    {
        bool handled;
        LRESULT result;
    };
    Result Filter(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, HWND window = nullptr)
    {
        LRESULT result = 12345;
        bool handled = app->ScreenSaverFilter(window ? window : app->mHWnd, message, wParam, lParam, result);
        return {handled, handled ? result : 12345};
    }

    AppScratch scratch;
    PavoAppBase* app = nullptr;
};

} // namespace

TEST_F(StartedSaver, StartsWithoutGuardOrCursor)
{
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(app->mScreenSaverMode);
    EXPECT_FALSE(app->mOnlyOneInstance);
    EXPECT_EQ(app->mCursorIndex, 11);
    EXPECT_EQ(app->SystemCursorOf(11), nullptr);
}

TEST_F(StartedSaver, TheFourthMoveOrAnyKeyClickCloseOrDeactivationEndsIt)
{
    Start(true);
    ASSERT_FALSE(HasFatalFailure());

    // Three moves are swallowed, the same spot again is no move, the fourth ends it.
    ResetFilter();
    for (int i = 1; i <= 3; ++i) {
        Result r = Filter(WM_MOUSEMOVE, 0, MAKELPARAM(10 * i, 5));
        EXPECT_TRUE(r.handled);
        EXPECT_EQ(r.result, 0);
        EXPECT_TRUE(Filter(WM_MOUSEMOVE, 0, MAKELPARAM(10 * i, 5)).handled);
    }
    EXPECT_FALSE(app->mSaverFinished);
    EXPECT_FALSE(Drain());
    EXPECT_FALSE(Filter(WM_MOUSEMOVE, 0, MAKELPARAM(99, 5)).handled);
    EXPECT_TRUE(app->mSaverFinished);
    EXPECT_TRUE(Drain());
    // Finished: it passes everything on.
    EXPECT_FALSE(Filter(WM_SYSCOMMAND, SC_CLOSE).handled);

    struct Case
    {
        UINT message;
        WPARAM wParam;
        bool ends;
    } cases[] = {
        {WM_KEYDOWN, 'A', true},          {WM_SYSKEYDOWN, VK_MENU, true},  {WM_LBUTTONDOWN, 0, true},
        {WM_RBUTTONDOWN, 0, true},        {WM_MBUTTONDOWN, 0, true},       {WM_CLOSE, 0, true},
        {WM_ACTIVATE, WA_INACTIVE, true}, {WM_ACTIVATEAPP, 0, true},       {WM_NCACTIVATE, 0, true},
        {WM_ACTIVATE, WA_ACTIVE, false},  {WM_ACTIVATEAPP, 1, false},      {WM_KEYUP, 'A', false},
        {WM_LBUTTONUP, 0, false},         {WM_TIMER, 1, false},            {WM_PAINT, 0, false},
    };
    for (const Case& c : cases) {
        ResetFilter();
        Result r = Filter(c.message, c.wParam);
        EXPECT_FALSE(r.handled) << std::hex << c.message;
        EXPECT_EQ(app->mSaverFinished, c.ends) << std::hex << c.message;
        EXPECT_EQ(Drain(), c.ends) << std::hex << c.message;
    }

    // The invisible window's messages never end it.
    ResetFilter();
    Filter(WM_KEYDOWN, 'A', 0, app->mInvisHWnd);
    EXPECT_FALSE(app->mSaverFinished);
}

TEST_F(StartedSaver, SystemCommandsThatWouldLeaveAreSwallowed)
{
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    for (WPARAM command : {SC_NEXTWINDOW, SC_PREVWINDOW, SC_CLOSE, SC_SCREENSAVE}) {
        ResetFilter();
        Result r = Filter(WM_SYSCOMMAND, command | 2);
        EXPECT_TRUE(r.handled) << std::hex << command;
        EXPECT_EQ(r.result, 0);
    }
    ResetFilter();
    EXPECT_FALSE(Filter(WM_SYSCOMMAND, SC_MINIMIZE).handled);
    EXPECT_FALSE(app->mSaverFinished);
}

TEST_F(StartedSaver, TheMonitorComingBackIsNotTheUser)
{
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    ResetFilter();
    app->HandleWindowMessage(app->mHWnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    EXPECT_TRUE(app->mMonitorPowerRequested);
    for (UINT message : {WM_CLOSE, WM_ACTIVATEAPP, WM_NCACTIVATE}) {
        Filter(message, 0);
        EXPECT_FALSE(app->mSaverFinished) << message;
    }
    for (int i = 1; i <= 5; ++i)
        Filter(WM_MOUSEMOVE, 0, MAKELPARAM(3 * i, 1));
    EXPECT_FALSE(app->mSaverFinished);
    Sleep(1000);
    Filter(WM_CLOSE);
    EXPECT_TRUE(app->mSaverFinished);
    // A key within the grace ends it at once.
    ResetFilter();
    app->HandleWindowMessage(app->mHWnd, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    Filter(WM_KEYDOWN, 'Q');
    EXPECT_TRUE(app->mSaverFinished);
}

TEST_F(StartedSaver, ThePostedCloseEndsTheRunAndThePasswordPathNeverRuns)
{
    // Even with the old password option set, this system is of the NT line: no check is loaded,
    // and the module it would come from is not there.
    WriteDesktopSetting("ScreenSaveUsePassword", "1");
    EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
    Start(true);
    ASSERT_FALSE(HasFatalFailure());
    app->HandleWindowMessage(app->mHWnd, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(app->mSaverPasswordCheck, nullptr);
    EXPECT_TRUE(app->mSaverFinished);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    while (app->ProcessQueuedMessage()) {
    }
    EXPECT_TRUE(app->mShutdown);
    // Boxes go to the error file instead of the screen.
    // (in the current folder, which start-up made the program's)
    app->ShowPopupText(std::string("late box"));
    std::ifstream file("ScrError.txt");
    std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("late box"), std::string::npos);
    std::remove("ScrError.txt");
}

namespace {

class SaverCountingWidget : public Widget
{
public:
    void Update() override { ++mUpdates; }
    void Draw(Graphics&) override { ++mDraws; }
    int mUpdates = 0;
    int mDraws = 0;
};

} // namespace

// Timeout 60 s: from 58 s without input the windowed loop stops; the stand-in's saver runs from
// 60 s; input ends it and the next check repaints everything. On the manual clock, each state is
// checked at the first loop step that reaches it: the idle check runs once a second, at a phase
// against the last input that no fixed sampling time may assume (a second after the loop idles,
// before the saver runs, the check finds no saver and resumes drawing).
TEST_F(StartedSaver, AnIdleWindowStopsBeforeTheDesktopSaverAndResumesOnInput)
{
    WriteDesktopSetting("ScreenSaveActive", "1");
    WriteDesktopSetting("ScreenSaveTimeOut", "60");
    Start(false);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(app->mIsWindowed);
    SaverCountingWidget widget;
    app->mWidgetManager->AddChild(&widget);
    app->mInMainLoop = true;
    app->mLoopState = 1;
    app->mLoadingHandedOver = true; // the game has loaded: it lets the desktop's saver start

    // Real input: a pointer motion through SDL's queue, as the window layer receives it.
    auto move = [&](int x) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = 6;
        SDL_PushEvent(&motion);
        Drain();
    };
    // The idle stretch starts with this test's own input, whatever an earlier test left: two moves
    // a millisecond apart, since the stand-in tells new input by its time, and the manual clock of
    // an earlier test in this process started at the same tick.
    move(3);
    Sleep(1);
    move(4);
    app->ResetFrameTiming();
    LASTINPUTINFO input{};
    input.cbSize = sizeof input;
    GetLastInputInfo(&input);
    const DWORD idleFrom = input.dwTime;
    ASSERT_EQ(idleFrom, timeGetTime());

    auto since = [&] { return static_cast<int32_t>(timeGetTime() - idleFrom); };
    auto saverRunning = [] {
        BOOL running = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
        return running != FALSE;
    };
    // Steps the loop until `reached` holds or `limit` ms have passed since idleFrom; the time since
    // idleFrom then.
    auto stepUntil = [&](const std::function<bool()>& reached, int32_t limit) {
        while (!reached() && since() < limit)
            app->RunLoopStep();
        return since();
    };
    auto idle = [&] { return app->mDisplayIdle; };

    // The first check past 58 s idles the loop (checks come a second apart), none before.
    const int32_t idleAt = stepUntil(idle, 70000);
    EXPECT_GT(idleAt, 58000);
    EXPECT_LE(idleAt, 59100);
    EXPECT_FALSE(saverRunning());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    // The desktop's saver starts at 60 s, at the next message pump.
    const int32_t runningAt = stepUntil(saverRunning, 70000);
    EXPECT_GE(runningAt, 60000);
    EXPECT_LE(runningAt, 60050);
    // The real desktop's saver may run too meanwhile.
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    // The next check finds it running: from there the loop stays idle and neither updates nor
    // draws while the saver runs.
    const int32_t idleAgainAt = stepUntil(idle, 70000);
    EXPECT_LE(idleAgainAt, runningAt + 1100);
    const int updates = widget.mUpdates;
    const int draws = app->mDrawCount;
    const int widgetDraws = widget.mDraws;
    EXPECT_EQ(stepUntil([&] { return !idle() || !saverRunning(); }, 70000), 70000);
    EXPECT_EQ(widget.mUpdates, updates);
    EXPECT_EQ(app->mDrawCount, draws);
    EXPECT_EQ(widget.mDraws, widgetDraws);

    // Input ends the saver at once; the next check (a second later at most) repaints everything.
    move(5);
    EXPECT_FALSE(saverRunning());
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    EXPECT_LE(stepUntil([&] { return !idle(); }, 72000), 71100);
    EXPECT_FALSE(app->mDisplayIdle);
    const int32_t resumedAt = since();
    // The widget, never dirty by itself, is drawn again: the whole screen was.
    stepUntil([&] { return widget.mUpdates > updates && app->mDrawCount > draws && widget.mDraws > widgetDraws; },
              resumedAt + 1000);
    EXPECT_GT(widget.mUpdates, updates);
    EXPECT_GT(app->mDrawCount, draws);
    EXPECT_GT(widget.mDraws, widgetDraws);
    app->mWidgetManager->RemoveChild(&widget);
}

// While its loading is not handed over the game swallows the saver's request: the desktop's
// saver does not start, and the game comes back from idle on its own at the next check.
TEST_F(StartedSaver, AGameStillLoadingKeepsTheDesktopSaverOff)
{
    WriteDesktopSetting("ScreenSaveActive", "1");
    WriteDesktopSetting("ScreenSaveTimeOut", "5");
    Start(false);
    ASSERT_FALSE(HasFatalFailure());
    app->mLoadingHandedOver = false;
    Sleep(8000);
    Drain();
    BOOL running = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
    EXPECT_FALSE(running);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}
