// The window procedure's smaller rules on a started application: the web-address timeouts and
// the mouse-leave test on the timer, the mouse capture on button down and up, Alt characters,
// the frame timing after dragging the window, and the desktop saver and monitor power while a
// load is pending, and the rebuild of a lost display.
#include "StartedApp.h"

#include "framework/graphics/DDInterface.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pavo;

namespace {

class RecordingApp : public PavoAppBase
{
public:
    void OnWebAddressOpened(const std::string& address) override
    {
        answers.push_back("opened " + address);
        PavoAppBase::OnWebAddressOpened(address);
    }
    void OnWebAddressOpenFailed(const std::string& address) override
    {
        answers.push_back("failed " + address);
        PavoAppBase::OnWebAddressOpenFailed(address);
    }
    bool ConsumesAltKey(wchar_t character) override
    {
        asked.push_back(character);
        return PavoAppBase::ConsumesAltKey(character);
    }
    std::vector<std::string> answers;
    std::vector<wchar_t> asked;
};

class WindowRules : public StartedAppOf<RecordingApp>
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        StartedAppOf<RecordingApp>::SetUp();
    }
    void TearDown() override
    {
        StartedAppOf<RecordingApp>::TearDown();
        PavoClockSetManual(false);
    }
    // One timer message through the queue, as the loop hands it on.
    void Tick()
    {
        app->mInputQueue.clear();
        Send(WM_TIMER, 100);
        while (app->ProcessQueuedMessage()) {
        }
    }
    void Process(UINT message, LPARAM point = MAKELPARAM(10, 10))
    {
        Send(message, 0, point);
        while (app->ProcessQueuedMessage()) {
        }
    }
    // A screen point inside the client area's used part, or outside the window.
    POINT ClientPoint(int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(app->mHWnd, &p);
        return p;
    }
};

} // namespace

TEST_F(WindowRules, AWebAddressCountsAsOpenedOrFailedOnlyAfterTheTicksRan)
{
    struct Case
    {
        const char* what;
        bool active;
        DWORD sinceRequest; // when the ticks resume after a gap, relative to the request
        DWORD runFor;       // how long the ticks then run, one every 100 ms
        const char* answer; // empty: still pending
    } cases[] = {
        {"inactive past 8 s", false, 0, 8200, "opened shop"},
        {"inactive before 8 s", false, 0, 6900, ""},
        {"active past 8 s waits for 12 s", true, 0, 9000, ""},
        {"active past 12 s", true, 0, 12200, "failed shop"},
        {"inactive long ago, ticks just resumed", false, 20000, 4900, ""},
        {"inactive long ago, ticks ran 5 s again", false, 20000, 5200, "opened shop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->answers.clear();
        app->mWebPending = true;
        app->mWebAddress = "shop";
        app->mWebRequestTick = GetTickCount();
        app->mActive = c.active;
        Tick();
        PavoClockAdvance(c.sinceRequest + 1000); // a gap of more than 500 ms: the ticks resume
        for (DWORD ran = 0; ran < c.runFor; ran += 100) {
            Tick();
            PavoClockAdvance(100);
        }
        Tick();
        if (*c.answer) {
            ASSERT_EQ(app->answers.size(), 1u);
            EXPECT_EQ(app->answers[0], c.answer);
            EXPECT_FALSE(app->mWebPending);
        } else {
            EXPECT_TRUE(app->answers.empty());
            EXPECT_TRUE(app->mWebPending);
        }
        app->mWebPending = false;
        PavoClockAdvance(1000);
    }
}

TEST_F(WindowRules, TheTimerNoticesTheMouseLeavingAndComingBack)
{
    WidgetManager* manager = app->mWidgetManager;
    ShowWindow(app->mHWnd, SW_SHOW); // the start-up shows it; the cursor test asks what is under it
    const POINT inside = ClientPoint(20, 20);
    RECT frame{};
    GetWindowRect(app->mHWnd, &frame);
    ASSERT_GT(frame.right, 0);
    const POINT outside{frame.right + 5 < GetSystemMetrics(SM_CXSCREEN) ? frame.right + 5 : frame.left - 5, 5};
    ASSERT_NE(WindowFromPoint(outside), app->mHWnd);

    SetCursorPos(inside.x, inside.y);
    Process(WM_MOUSEMOVE, MAKELPARAM(20, 20));
    Tick();
    ASSERT_TRUE(app->mMouseInside);
    ASSERT_EQ(manager->mHoverWidget, &widget);

    SetCursorPos(outside.x, outside.y);
    Tick();
    EXPECT_FALSE(app->mMouseInside);
    EXPECT_FALSE(manager->mMouseInside) << "the widgets were told the mouse left";
    EXPECT_EQ(manager->mHoverWidget, nullptr);

    SetCursorPos(inside.x, inside.y);
    Tick();
    EXPECT_TRUE(app->mMouseInside);
}

TEST_F(WindowRules, ButtonsTakeTheCaptureAndTheLastOneUpGivesItBack)
{
    struct Step
    {
        UINT message;
        bool captured; // after the step
    } steps[] = {
        {WM_LBUTTONDOWN, true},  {WM_RBUTTONDOWN, true}, {WM_LBUTTONUP, true}, // right still held
        {WM_RBUTTONUP, false},   {WM_MBUTTONDOWN, true}, {WM_MBUTTONUP, false},
        {WM_RBUTTONDOWN, true},  {WM_MBUTTONDOWN, true}, {WM_RBUTTONUP, true}, // middle still held
        {WM_MBUTTONUP, false},   {WM_LBUTTONDBLCLK, true}, {WM_LBUTTONUP, false},
        {WM_RBUTTONDBLCLK, true}, {WM_RBUTTONUP, false},
    };
    ReleaseCapture();
    int index = 0;
    for (const Step& s : steps) {
        Process(s.message);
        EXPECT_EQ(GetCapture() == app->mHWnd, s.captured) << "after step " << index << " (message " << s.message << ")";
        ++index;
    }
}

TEST_F(WindowRules, AltWithEnterOrRIsSwallowedOtherAltCharactersAreNot)
{
    for (wchar_t c : {L'\r', L'r', L'R', L'x', L'1'})
        EXPECT_EQ(Send(WM_SYSCHAR, c), 0);
    EXPECT_EQ(app->asked, (std::vector<wchar_t>{L'\r', L'r', L'R', L'x', L'1'}));
    for (wchar_t c : {L'\r', L'r', L'R'})
        EXPECT_TRUE(app->PavoAppBase::ConsumesAltKey(c)) << static_cast<int>(c);
    for (wchar_t c : {L'x', L'\n', L'e'})
        EXPECT_FALSE(app->PavoAppBase::ConsumesAltKey(c)) << static_cast<int>(c);
}

TEST_F(WindowRules, DraggingTheWindowIsNotCaughtUp)
{
    app->ResetFrameTiming();
    PavoClockAdvance(3000); // as long as the drag's own loop took
    app->mUpdateAccumulator = 150.0;
    Send(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    EXPECT_EQ(app->mUpdateAccumulator, 0.0);
    EXPECT_EQ(app->mLastProcessTime, timeGetTime());
}

TEST_F(WindowRules, TheDesktopSaverAndMonitorPowerWaitForAPendingLoad)
{
    auto running = [] {
        BOOL on = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &on, 0);
        return on != FALSE;
    };
    ASSERT_FALSE(running());

    // Loading: the saver is refused in a window and in full screen.
    app->mLoadingHandedOver = false;
    app->mIsWindowed = true;
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
    EXPECT_FALSE(running());
    // Loaded, full screen: still refused.
    app->mLoadingHandedOver = true;
    app->mIsWindowed = false;
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_SCREENSAVE), 0);
    EXPECT_FALSE(running());

    // Monitor power is remembered either way, for the saver's filter.
    app->mLoadingHandedOver = false;
    PavoClockAdvance(40);
    app->mMonitorPowerRequested = false;
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_TRUE(app->mMonitorPowerRequested);
    EXPECT_EQ(app->mMonitorPowerTime, GetTickCount());

    // Loaded, in a window: the desktop's saver starts.
    app->mLoadingHandedOver = true;
    app->mIsWindowed = true;
    Send(WM_SYSCOMMAND, SC_SCREENSAVE);
    EXPECT_TRUE(running());
}

TEST_F(WindowRules, ALostDisplayIsRebuiltWhenActiveOrOnceASecondInAWindow)
{
    DDInterface* display = app->mDDInterface;
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->mInitialized);

    // Inactive, in a window, a rebuild tried a moment ago: the display stays lost for now.
    app->mActive = false;
    app->mLastRecoveryTime = timeGetTime();
    display->mInitialized = false; // what a lost surface leaves behind
    app->Redraw(nullptr);
    EXPECT_TRUE(app->mDisplayLost);
    EXPECT_FALSE(display->mInitialized);

    // Minimised: never, however long ago the last try was.
    PavoClockAdvance(1500);
    app->mMinimized = true;
    app->Redraw(nullptr);
    EXPECT_TRUE(app->mDisplayLost);
    EXPECT_FALSE(display->mInitialized);

    // A second later and shown again: rebuilt, and the next redraw presents.
    app->mMinimized = false;
    app->Redraw(nullptr);
    EXPECT_FALSE(app->mDisplayLost);
    EXPECT_TRUE(app->mDDInterface->mInitialized);
    app->Redraw(nullptr);
    EXPECT_FALSE(app->mDisplayLost);

    // Active: at once.
    app->mActive = true;
    app->mLastRecoveryTime = timeGetTime();
    app->mDDInterface->mInitialized = false;
    app->Redraw(nullptr);
    EXPECT_FALSE(app->mDisplayLost);
    EXPECT_TRUE(app->mDDInterface->mInitialized);
}
