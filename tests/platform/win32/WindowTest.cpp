/*
 * Tests the headless window layer. It covers frame metrics, the messages of creation, showing,
 * minimising, restoring, moving and destroying, hit testing, paint merging and the caret. Every
 * window here uses the TestWindow class with the recording procedure, so each test compares the
 * logged message numbers and parameters with the order the layer must send them in. The fixture
 * fixes the desktop through PAVO_DESKTOP, registers the class and empties the log and handler
 * before each test. Tests clear the log again right before the step they look at.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TempDir.h"
#include "WindowFixture.h"
#include "platform/win32/WinSdlWindow.h"

namespace {

class Windows : public ::testing::Test
{
protected:
    // Runs before each test: Register is called every time, repeat registrations fail while the
    // first class stays, and the cleared log and handler keep one test's messages out of the next.
    void SetUp() override
    {
        ::setenv("PAVO_DESKTOP", "1024x768x32@60", 1);
        RecordingWindows::Register(L"TestWindow", CS_DBLCLKS);
        RecordingWindows::Log().clear();
        RecordingWindows::Handler() = nullptr;
    }
    // With the defaults, AdjustWindowRect turns {0,0,640,480} into {-3,-22,643,483}. A 646 x 505
    // window at (100, 50) then has its client at (103, 72).
    HWND MakeGameWindow(int width = 640, int height = 480)
    {
        RECT r = {0, 0, width, height};
        AdjustWindowRect(&r, kGameWindowStyle, FALSE);
        return CreateWindowExW(0, L"TestWindow", L"Game", kGameWindowStyle, 100, 50, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    }
};

} // namespace

TEST_F(Windows, FrameMetricsAgreeAcrossAdjustWindowRectGetWindowRectAndClientToScreen)
{
    // One style pair and the frame thickness the layer must report for it.
    struct Case
    {
        DWORD style;
        DWORD exStyle;
        RECT expectedFrame; // left, top, right, bottom thickness
    } cases[] = {
        {kGameWindowStyle, 0, {3, 3 + 19, 3, 3}},              // caption with a dialog frame
        {WS_POPUP, WS_EX_TOPMOST, {0, 0, 0, 0}},                // the full-screen window
        {WS_POPUPWINDOW, 0, {1, 1, 1, 1}},                       // border only
        {WS_OVERLAPPEDWINDOW, 0, {4, 4 + 19, 4, 4}},             // sizing frame
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 3, 3}},  // border plus client edge
    };
    for (const Case& c : cases) {
        // AdjustWindowRectEx pushes left and top out by the frame and right and bottom by the
        // rest: for WS_OVERLAPPEDWINDOW, {0,0,320,200} becomes {-4,-23,324,204}.
        RECT r = {0, 0, 320, 200};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, FALSE, c.exStyle));
        EXPECT_EQ(-r.left, c.expectedFrame.left);
        EXPECT_EQ(-r.top, c.expectedFrame.top);
        EXPECT_EQ(r.right - 320, c.expectedFrame.right);
        EXPECT_EQ(r.bottom - 200, c.expectedFrame.bottom);

        // A window of the adjusted size must have exactly a 320 x 200 client.
        HWND hwnd = CreateWindowExW(c.exStyle, L"TestWindow", L"", c.style, 10, 20, r.right - r.left,
                                    r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
        RECT window, client;
        GetWindowRect(hwnd, &window);
        GetClientRect(hwnd, &client);
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        EXPECT_EQ(window.left, 10);
        EXPECT_EQ(window.top, 20);
        EXPECT_EQ(client.right, 320);
        EXPECT_EQ(client.bottom, 200);
        // The client origin lies inside the frame: for the game style at (10, 20) it is (13, 42).
        EXPECT_EQ(origin.x, 10 + c.expectedFrame.left);
        EXPECT_EQ(origin.y, 20 + c.expectedFrame.top);
        // ScreenToClient must undo ClientToScreen.
        POINT back = origin;
        ScreenToClient(hwnd, &back);
        EXPECT_EQ(back.x, 0);
        EXPECT_EQ(back.y, 0);
        DestroyWindow(hwnd);
    }
}

TEST_F(Windows, CreationSendsTheDocumentedMessagesAndKeepsWindowData)
{
    HWND hwnd = MakeGameWindow();
    ASSERT_NE(hwnd, nullptr);
    // Exactly these four in this order and nothing else, since Sequence is given nothing to
    // ignore.
    std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE};
    EXPECT_EQ(RecordingWindows::Sequence(), expected);
    auto sizes = RecordingWindows::Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(RecordingWindows::Of(WM_MOVE)[0].lParam, MAKELPARAM(103, 72));

    // User data holds a whole pointer.
    int object = 0;
    // Returns the previous value, 0 for a new window; reading back must give the full pointer
    // width.
    EXPECT_EQ(SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    // The style reads back exactly as given, without WS_VISIBLE because the window is not shown
    // yet.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), kGameWindowStyle);
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_EXSTYLE), 0);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_FALSE(IsIconic(hwnd));

    wchar_t title[16];
    // The return is the length without the terminator.
    EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 4);
    EXPECT_STREQ(title, L"Game");
    SetWindowTextW(hwnd, L"Renamed");
    EXPECT_EQ(GetWindowTextW(hwnd, title, 16), 7);

    RecordingWindows::Log().clear();
    EXPECT_TRUE(DestroyWindow(hwnd));
    expected = {WM_DESTROY, WM_NCDESTROY};
    EXPECT_EQ(RecordingWindows::Sequence(), expected);
    EXPECT_FALSE(IsWindow(hwnd));
    // A destroyed handle yields 0 rather than its old data.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0);
}

TEST_F(Windows, UnknownClassAndDuplicateRegistrationFail)
{
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "testwindow"; // names compare case-insensitively
    // RegisterClassA returns 0 on failure; the name clashes with TestWindow from SetUp.
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

TEST_F(Windows, ShowingActivatesWithTheDocumentedSequenceAndIsTraced)
{
    TempDir dir;
    ::setenv("PAVO_TRACE", (dir / "trace.txt").c_str(), 1);
    // Never shown; it exists so that WM_ACTIVATEAPP is seen twice below, once per top-level
    // window.
    HWND hidden = CreateWindowExW(0, L"TestWindow", L"Invisible", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND hwnd = MakeGameWindow();
    RecordingWindows::Log().clear();
    ShowWindow(hwnd, SW_SHOW);
    // WM_ACTIVATEAPP goes to every top-level window, the invisible one too.
    std::vector<UINT> expected = {WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE,
                                  WM_SETFOCUS};
    EXPECT_EQ(RecordingWindows::Sequence(), expected);
    auto activateApp = RecordingWindows::Of(WM_ACTIVATEAPP);
    EXPECT_EQ(activateApp[0].wParam, TRUE);
    auto activate = RecordingWindows::Of(WM_ACTIVATE);
    EXPECT_EQ(activate[0].hwnd, hwnd);
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE);

    // Minimising gives up the activation: the application becomes inactive.
    RecordingWindows::Log().clear();
    // Minimising sends the size change first, then hands activation away, which leaves no active
    // window in this application.
    ShowWindow(hwnd, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(hwnd));
    auto sizes = RecordingWindows::Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
    // A minimised window reports a size of 0 x 0.
    EXPECT_EQ(sizes[0].lParam, 0);
    expected = {WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE, WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_ACTIVATEAPP,
                WM_KILLFOCUS};
    EXPECT_EQ(RecordingWindows::Sequence(), expected);
    EXPECT_EQ(RecordingWindows::Of(WM_ACTIVATEAPP)[0].wParam, FALSE);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(hwnd, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The normal position keeps the window rectangle from creation.
    EXPECT_EQ(placement.rcNormalPosition.left, 100);
    EXPECT_EQ(placement.rcNormalPosition.top, 50);

    // Restoring brings back the size and the activation.
    RecordingWindows::Log().clear();
    // Restoring reports the client size from before minimising and makes the window active again.
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsIconic(hwnd));
    sizes = RecordingWindows::Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    ASSERT_TRUE(GetWindowPlacement(hwnd, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    // Called so its trace entry can be checked below.
    SetForegroundWindow(hwnd);
    std::string trace = dir.Read("trace.txt");
    EXPECT_NE(trace.find("show window"), std::string::npos);
    EXPECT_NE(trace.find("title=\"Game\" SW_SHOW"), std::string::npos);
    EXPECT_NE(trace.find("title=\"Game\" SW_MINIMIZE"), std::string::npos);
    EXPECT_NE(trace.find("foreground window"), std::string::npos);
    ::unsetenv("PAVO_TRACE");
    DestroyWindow(hwnd);
    DestroyWindow(hidden);
}

TEST_F(Windows, NoActivateShowsAndDestroyingTheActiveWindowMovesActivation)
{
    HWND first = MakeGameWindow();
    HWND second = MakeGameWindow();
    ShowWindow(first, SW_SHOW);
    // Shown without taking activation from the first window.
    ShowWindow(second, SW_SHOWNOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_TRUE(IsWindowVisible(second));
    SetForegroundWindow(second);
    EXPECT_EQ(GetActiveWindow(), second);
    RecordingWindows::Log().clear();
    DestroyWindow(second);
    // Activation passes back to the remaining window rather than to none.
    EXPECT_EQ(GetActiveWindow(), first);
    // No application-level change: one window of ours stays active.
    EXPECT_TRUE(RecordingWindows::Of(WM_ACTIVATEAPP).empty());
    DestroyWindow(first);
    // With no window left, nothing is active.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(Windows, MovingSendsMoveAndSizeAndWindowFromPointFindsTheTopWindow)
{
    HWND back = MakeGameWindow();
    // A 200 x 200 topmost window in the top-left corner.
    HWND front = CreateWindowExW(WS_EX_TOPMOST, L"TestWindow", L"", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    ShowWindow(back, SW_SHOW);
    // SW_SHOWNA shows it without activating it.
    ShowWindow(front, SW_SHOWNA);
    RecordingWindows::Log().clear();
    // A 646 x 506 window loses 6 to the side frames and 25 to the title and bottom frame, so the
    // client is 640 x 481 at (303, 222).
    MoveWindow(back, 300, 200, 646, 506, FALSE);
    auto moves = RecordingWindows::Of(WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(303, 222));
    auto sizes = RecordingWindows::Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(640, 481));
    // A move to the same place says nothing.
    RecordingWindows::Log().clear();
    // The same rectangle again changes nothing, so no messages are sent.
    MoveWindow(back, 300, 200, 646, 506, FALSE);
    EXPECT_TRUE(RecordingWindows::Of(WM_MOVE).empty());

    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), front); // topmost wins
    // Inside back's window rectangle, which now spans 300 to 946 across and 200 to 706 down.
    EXPECT_EQ(WindowFromPoint(POINT{400, 300}), back);
    // Right of back's edge at x 946 and outside front.
    EXPECT_EQ(WindowFromPoint(POINT{1000, 10}), nullptr);
    // Raises back to the top of the non-topmost windows.
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), front); // still in front of non-topmost ones
    ShowWindow(front, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{100, 100}), nullptr);
    // The hit test uses the whole window rectangle: (310, 210) is in the title above the client,
    // which starts at y 222.
    EXPECT_EQ(WindowFromPoint(POINT{310, 210}), back);
    ShowWindow(back, SW_MINIMIZE);
    // Minimised windows are not hit.
    EXPECT_EQ(WindowFromPoint(POINT{400, 300}), nullptr);
    DestroyWindow(front);
    DestroyWindow(back);
}

TEST_F(Windows, PaintRequestsMergeAndBeginPaintValidates)
{
    HWND hwnd = MakeGameWindow();
    ShowWindow(hwnd, SW_SHOW);
    RecordingWindows::Drain(); // the first paint after showing
    RecordingWindows::Log().clear();
    // a is invalidated without erasing, b with erasing.
    RECT a = {10, 10, 20, 20}, b = {100, 5, 110, 15};
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, TRUE);
    PAINTSTRUCT ps{};
    // Handles WM_PAINT itself; BeginPaint fills ps, which the checks read after Drain returns.
    RecordingWindows::Handler() = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT* result) {
        if (message != WM_PAINT)
            return false;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
    };
    RecordingWindows::Drain();
    // Both requests merge into a single WM_PAINT, with one WM_ERASEBKGND because b asked for
    // erasing.
    EXPECT_EQ(RecordingWindows::Of(WM_PAINT).size(), 1u);
    EXPECT_EQ(RecordingWindows::Of(WM_ERASEBKGND).size(), 1u);
    // rcPaint is the bounding box of a and b: left and bottom come from a, top and right from b.
    EXPECT_EQ(ps.rcPaint.left, 10);
    EXPECT_EQ(ps.rcPaint.top, 5);
    EXPECT_EQ(ps.rcPaint.right, 110);
    EXPECT_EQ(ps.rcPaint.bottom, 20);
    EXPECT_NE(ps.hdc, nullptr);
    // BeginPaint validated the region, so nothing is left to paint.
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE));
    // Reset because the lambda holds references to locals of this test.
    RecordingWindows::Handler() = nullptr;
    DestroyWindow(hwnd);
}

TEST_F(Windows, NeverShownWindowsAndHeadlessWindowsHaveNoSdlWindow)
{
    HWND hwnd = MakeGameWindow();
    // No SDL window exists before the first show.
    EXPECT_EQ(PavoSdlWindowOf(hwnd), nullptr);
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(PavoSdlWindowOf(hwnd), nullptr); // headless: virtual
    // No window is registered under SDL id 1 either.
    EXPECT_EQ(PavoWindowOfSdlId(1), nullptr);
    DestroyWindow(hwnd);
}

TEST_F(Windows, TheCaretIsTrackedFromCreationToDestruction)
{
    HWND hwnd = MakeGameWindow();
    EXPECT_FALSE(SetCaretPos(1, 1)); // no caret yet
    // A null bitmap with zero width and height.
    ASSERT_TRUE(CreateCaret(hwnd, nullptr, 0, 0));
    PavoCaretState caret = PavoGetCaretState();
    EXPECT_EQ(caret.window, hwnd);
    EXPECT_FALSE(caret.visible); // hidden until shown
    EXPECT_TRUE(ShowCaret(hwnd));
    EXPECT_TRUE(SetCaretPos(40, 25));
    caret = PavoGetCaretState();
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.position.x, 40);
    EXPECT_EQ(caret.position.y, 25);
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 40);
    EXPECT_TRUE(HideCaret(hwnd));
    // A second hide also succeeds and deepens the hidden count.
    EXPECT_TRUE(HideCaret(hwnd));
    EXPECT_TRUE(ShowCaret(hwnd));
    EXPECT_FALSE(PavoGetCaretState().visible); // hidden twice, shown once
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(PavoGetCaretState().window, nullptr);
    // There is no caret left to destroy.
    EXPECT_FALSE(DestroyCaret());
    // A window going away takes its caret along.
    CreateCaret(hwnd, nullptr, 2, 16);
    DestroyWindow(hwnd);
    EXPECT_EQ(PavoGetCaretState().window, nullptr);
}
