// The window procedure and the input queue of a started application (headless window, real
// display device): the queue's rules, one input per step, the mapping to logical coordinates,
// Alt+Enter and maximise, the wheel, the cursor table, the window's placement, and an edit field
// typed into through the procedure.
#include "StartedApp.h"
#include "tests/support/ScopedEnv.h"

#include "framework/graphics/DDInterface.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace Pavo;

TEST_F(StartedApp, TheQueueCoalescesTimersAndSystemChangesAndStopsAtClose)
{
    app->mInputQueue.clear();
    Send(WM_TIMER, 100);
    Send(WM_TIMER, 100);
    Send(WM_TIMER, 100);
    EXPECT_EQ(CountQueued(WM_TIMER), 1);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(1, 1));
    Send(WM_TIMER, 100); // not behind another timer: queued
    EXPECT_EQ(CountQueued(WM_TIMER), 2);
    Send(WM_SYSCOLORCHANGE);
    Send(WM_DISPLAYCHANGE);
    EXPECT_EQ(CountQueued(WM_SYSCOLORCHANGE) + CountQueued(WM_DISPLAYCHANGE), 1);
    Send(WM_CLOSE);
    Send(WM_KEYDOWN, 'A');
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(app->mInputQueue.back().message, WM_CLOSE);
    EXPECT_EQ(CountQueued(WM_KEYDOWN), 0);
    // Alt alone never opens the system menu; the close is not the window's destruction.
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_MENU), 0);
    EXPECT_TRUE(IsWindow(app->mHWnd));

    // The close is reached: the program shuts down.
    while (app->ProcessQueuedMessage()) {
    }
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->mDemoEndedByClose);
}

TEST_F(StartedApp, OneInputMessageReachesTheWidgetsPerStepInLogicalCoordinates)
{
    app->mInputQueue.clear();
    widget.moves.clear();
    // A draw picture 1280 wide around a 1024-wide logical screen: offset -128.
    app->mWidgetManager->mLogicalRect = Rect(-128, 0, 1280, 768);
    app->mWidgetManager->mWindowRect = Rect(0, 0, 1024, 768);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(512, 384));
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(0, 0));
    app->mLoopState = 0;
    app->RunLoopStep(nullptr);
    ASSERT_EQ(widget.moves.size(), 1u);
    EXPECT_EQ(app->mWidgetManager->mMouseX, 512);
    EXPECT_EQ(app->mLoopState, 0); // a message remains: no update yet
    app->RunLoopStep(nullptr);
    EXPECT_EQ(app->mWidgetManager->mMouseX, -128); // left of the logical screen

    // An empty presentation rectangle (minimised, display lost) drops the point.
    app->mWidgetManager->mWindowRect = Rect(0, 0, 0, 0);
    Send(WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    while (app->ProcessQueuedMessage()) {
    }
    EXPECT_EQ(app->mWidgetManager->mMouseX, -128);
}

TEST_F(StartedApp, TheWheelIsCountedInNotchesAndCutToEightBits)
{
    app->mInputQueue.clear();
    for (int delta : {240, -360, 119, 120 * 200})
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, delta), 0);
    while (app->ProcessQueuedMessage()) {
    }
    EXPECT_EQ(widget.wheels, (std::vector<int32_t>{2, -3, 0, static_cast<int8_t>(200)}));
}

TEST_F(StartedApp, AltEnterSwitchesTheModeUnlessFullScreenIsForced)
{
    ASSERT_TRUE(app->mIsWindowed);
    app->mInputQueue.clear();
    Send(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    while (app->ProcessQueuedMessage()) {
    } // the new window's own messages come too
    EXPECT_FALSE(app->mWantWindowed);
    EXPECT_FALSE(app->mIsWindowed);
    EXPECT_EQ(app->mDDInterface->mIsWindowed, false);
    Send(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    while (app->ProcessQueuedMessage()) {
    } // the new window's own messages come too
    EXPECT_TRUE(app->mIsWindowed);

    app->mForceFullscreen = true;
    Send(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    while (app->ProcessQueuedMessage()) {
    } // the new window's own messages come too
    EXPECT_TRUE(app->mIsWindowed); // blocked
    app->mForceFullscreen = false;

    // Maximising the window switches to full screen.
    Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480));
    while (app->ProcessQueuedMessage()) {
    } // the new window's own messages come too
    EXPECT_FALSE(app->mIsWindowed);
}

TEST_F(StartedApp, AFullScreenThatCannotSetTheModeFallsBackToTheWindowForGood)
{
    ASSERT_TRUE(app->mIsWindowed);
    app->mInputQueue.clear();
    {
        PavoTest::ScopedEnv fail("PAVO_DDRAW_FAIL", "SetDisplayMode:DDERR_UNSUPPORTEDMODE");
        Send(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
        while (app->ProcessQueuedMessage()) {
        }
    }
    EXPECT_TRUE(app->mFullscreenFailed);
    EXPECT_TRUE(app->mWantWindowed);
    EXPECT_TRUE(app->mIsWindowed);
    EXPECT_TRUE(app->mDDInterface->mIsWindowed);
    EXPECT_NE(app->mWidgetManager->mScreenImage, nullptr);
    // Alt+Enter does not try again, even now that the mode could be set.
    Send(WM_SYSKEYDOWN, VK_RETURN, 1 << 29);
    while (app->ProcessQueuedMessage()) {
    }
    EXPECT_TRUE(app->mIsWindowed);
}

TEST_F(StartedApp, FocusAndMinimisingMuteEachOnTheirOwn)
{
    auto handle = [&](UINT message, WPARAM wParam) {
        Send(message, wParam);
        while (app->ProcessQueuedMessage()) {
        }
    };
    app->mInputQueue.clear();
    handle(WM_ACTIVATEAPP, TRUE); // the window was never shown, so it starts in the background
    ASSERT_TRUE(app->mHasFocus);
    ASSERT_FALSE(app->IsSoundMuted());
    handle(WM_ACTIVATEAPP, FALSE);
    EXPECT_FALSE(app->mHasFocus);
    EXPECT_EQ(app->mMuteCount, 1);
    handle(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_TRUE(app->mMinimized);
    EXPECT_EQ(app->mMuteCount, 2);
    // Restored but still in the background: one unmute leaves it silent.
    handle(WM_SIZE, SIZE_RESTORED);
    EXPECT_FALSE(app->mMinimized);
    EXPECT_TRUE(app->IsSoundMuted());
    handle(WM_ACTIVATEAPP, TRUE);
    EXPECT_TRUE(app->mHasFocus);
    EXPECT_FALSE(app->IsSoundMuted());
    EXPECT_EQ(app->mAutoMuteCount, 0);

    // Without mute-while-inactive the sound plays on in the background.
    app->mMuteOnLostFocus = false;
    handle(WM_ACTIVATEAPP, FALSE);
    handle(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_FALSE(app->IsSoundMuted());
}

TEST_F(StartedApp, CursorIndicesShowTheirSystemCursors)
{
    app->mMouseInside = true;
    struct Case
    {
        int32_t index;
        const char* line;
    };
    for (Case c : {Case{0, "cursor IDC_ARROW"}, Case{3, "cursor IDC_IBEAM"}, Case{4, "cursor IDC_NO"},
                   Case{7, "cursor IDC_SIZENS"}, Case{10, "cursor IDC_WAIT"}, Case{11, "cursor none"},
                   Case{40, "cursor IDC_ARROW"}}) {
        app->mCursorIndex = 5; // something else first, so the change is traced
        app->ApplyCursorImage();
        app->mCursorIndex = c.index;
        int before = CountOf(scratch.Trace(), c.line);
        app->ApplyCursorImage();
        EXPECT_EQ(CountOf(scratch.Trace(), c.line), before + 1) << c.index;
    }
    // The custom hands are cursors of their own.
    EXPECT_NE(app->SystemCursorOf(1), nullptr);
    EXPECT_NE(app->SystemCursorOf(1), app->SystemCursorOf(2));
    EXPECT_NE(app->SystemCursorOf(1), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(StartedApp, ThePreferredPositionIsHeldInsideTheWorkArea)
{
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT outer{0, 0, app->mWidth, app->mHeight};
    AdjustWindowRect(&outer, WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX, FALSE);
    const int w = outer.right - outer.left;
    const int h = outer.bottom - outer.top;
    struct Case
    {
        int x, y, wantX, wantY;
    };
    for (Case c : {Case{100, 50, 100, 50}, Case{-300, -20, work.left + 4, work.top + 4},
                   Case{5000, 5000, work.right - 4 - w, work.bottom - 4 - h}, Case{2, 3, 4, 4},
                   Case{-1, -1, work.left + (work.right - work.left - w) / 2,
                        work.top + static_cast<int>(0.382 * (work.bottom - work.top - h))}}) {
        app->mPreferredX = c.x;
        app->mPreferredY = c.y;
        app->CreateMainWindow();
        RECT r{};
        GetWindowRect(app->mHWnd, &r);
        EXPECT_EQ(r.left, c.wantX) << c.x << "," << c.y;
        EXPECT_EQ(r.top, c.wantY) << c.x << "," << c.y;
        EXPECT_EQ(r.right - r.left, w);
    }
}

TEST_F(StartedApp, AnEditFieldTypesWhatTheCharacterMessagesCarryAndCopiesInTheAnsiCodePage)
{
    RECT client{};
    ASSERT_TRUE(GetClientRect(app->mHWnd, &client));
    EXPECT_EQ(app->GetMainWindow(), app->mHWnd);
    EXPECT_EQ(app->GetWindowWidth(), client.right);
    EXPECT_EQ(app->GetWindowHeight(), client.bottom);
    EXPECT_FALSE(app->IsTabletPC()); // the headless desktop is no tablet

    // On a tablet the focused field keeps a system caret of the main window, inside its client area.
    app->mTabletPC = true;
    auto edit = std::make_unique<EditWidget>(nullptr);
    edit->SetBounds(client.right - 4, 2, 120, 30);
    app->mWidgetManager->AddChild(edit.get());
    struct Detach
    {
        PavoAppBase* app;
        Widget* edit;
        ~Detach() { app->mWidgetManager->RemoveChild(edit); }
    } detach{app, edit.get()};
    // The application is active (a headless window is not activated by a display).
    auto process = [&] {
        while (app->ProcessQueuedMessage()) {
        }
    };
    Send(WM_ACTIVATEAPP, TRUE);
    process();
    app->mWidgetManager->FocusWidget(edit.get());
    ASSERT_TRUE(edit->mHasFocus);
    PavoCaretState caret = PavoGetCaretState();
    EXPECT_EQ(caret.window, app->mHWnd);
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.position.x, client.right - 10);
    EXPECT_EQ(caret.position.y, 10);

    // The key gives a US layout's "q"; the character message that follows carries the letter typed.
    Send(WM_KEYDOWN, 'Q');
    Send(WM_CHAR, 0x0439);
    Send(WM_KEYUP, 'Q');
    Send(WM_KEYDOWN, VK_SPACE);
    Send(WM_CHAR, L' ');
    Send(WM_KEYUP, VK_SPACE);
    Send(WM_KEYDOWN, 'A');
    Send(WM_CHAR, L'a');
    Send(WM_KEYUP, 'A');
    process();
    EXPECT_EQ(edit->mText, L"\u0439 a");

    // Shift+Home, Ctrl+C: the selection reaches the clipboard in Windows-1251 and as Unicode text.
    for (auto [message, key] : std::initializer_list<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_SHIFT},
                                                                            {WM_KEYDOWN, VK_HOME},
                                                                            {WM_KEYUP, VK_HOME},
                                                                            {WM_KEYUP, VK_SHIFT},
                                                                            {WM_KEYDOWN, VK_CONTROL},
                                                                            {WM_KEYDOWN, 'C'},
                                                                            {WM_CHAR, 3},
                                                                            {WM_KEYUP, 'C'},
                                                                            {WM_KEYUP, VK_CONTROL}})
        Send(message, key);
    process();
    EXPECT_EQ(app->GetClipboardText(), "\xE9 a");
    // Backspace and Enter arrive as keys and as control characters; neither character is typed.
    Send(WM_KEYDOWN, VK_END);
    Send(WM_KEYDOWN, VK_BACK);
    Send(WM_CHAR, 8);
    Send(WM_KEYDOWN, VK_RETURN);
    Send(WM_CHAR, 13);
    process();
    EXPECT_EQ(edit->mText, L"\u0439 ");

    app->mWidgetManager->FocusWidget(nullptr);
    EXPECT_EQ(PavoGetCaretState().window, nullptr);
}
