/*
 * Tests the emulated message queue: posting and peeking with window and range filters, the order
 * in which quit, paint and timer messages follow posted ones, and timers on the manual clock. They
 * also cover GetMessage failing when nothing can arrive, default close handling, capture changes
 * and registered message numbers. Each test gets a fresh popup window of the recording class,
 * whose log and handler are reset in SetUp. TearDown destroys the window if the test left it alive
 * and puts the real clock back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include <SDL2/SDL.h>

#include "TempDir.h"
#include "WindowFixture.h"

namespace {

class Queue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Broadcasts stay among this test's processes.
        ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        // The recording log and handler outlive a single test, so they are reset here; otherwise
        // messages from an earlier test would show up in the Of() counts below.
        RecordingWindows::Register(L"QueueWindow");
        RecordingWindows::Log().clear();
        RecordingWindows::Handler() = nullptr;
        hwnd = CreateWindowExW(0, L"QueueWindow", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override
    {
        // Some tests destroy the window themselves through WM_CLOSE, so it is only destroyed here
        // if it still exists.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
        // The manual clock would otherwise carry over into the next test, including those that
        // rely on the real clock.
        PavoClockSetManual(false);
    }
    TempDir runtime;
    HWND hwnd = nullptr;
};

} // namespace

TEST_F(Queue, PostedMessagesComeBackInOrderThroughTheFilters)
{
    PostMessageW(hwnd, WM_USER + 1, 1, 10);
    PostMessageW(hwnd, WM_USER + 2, 2, 20);
    PostMessageW(nullptr, WM_USER + 3, 3, 30); // a thread message
    MSG msg;
    // PM_NOREMOVE leaves WM_USER + 1 at the head, so the window-filtered peek further down still
    // finds it.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 3, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 2u); // the range skips the first
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_EQ(msg.lParam, 20);
    EXPECT_EQ(msg.hwnd, hwnd);
    // This filter returns the thread message even though WM_USER + 1 is still queued ahead of it.
    ASSERT_TRUE(PeekMessageW(&msg, PAVO_HWND_THREAD_ONLY, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 3u);
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageW(&msg, hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

    // A handle that names no window is refused and sets ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Queue, QuitPaintAndTimersComeAfterPostedMessages)
{
    PavoClockSetManual(true);
    ShowWindow(hwnd, SW_SHOW); // leaves the window needing a paint
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION; // input for the active window, queued before the post below
    SDL_PushEvent(&motion);
    SetTimer(hwnd, 7, 10, nullptr);
    // On the manual clock this moves time to the timer's 10 ms due point, so WM_TIMER is ready
    // before the quit and the post.
    Sleep(10);
    PostQuitMessage(3);
    PostMessageW(hwnd, WM_USER, 0, 0);
    MSG msg;
    std::vector<UINT> order;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(msg.message);
        if (msg.message == WM_QUIT) {
            EXPECT_EQ(msg.wParam, 3u);
        }
        DispatchMessageW(&msg); // WM_PAINT through DefWindowProc validates
    }
    // WM_USER comes out before the mouse input pushed ahead of it, WM_QUIT comes after both, and
    // paint and timer come last.
    std::vector<UINT> expected = {WM_USER, WM_MOUSEMOVE, WM_QUIT, WM_PAINT, WM_TIMER};
    EXPECT_EQ(order, expected);
}

TEST_F(Queue, TimersRunOnTheManualClockAndCoalesce)
{
    PavoClockSetManual(true);
    ASSERT_EQ(SetTimer(hwnd, 100, 10, nullptr), 100u);
    const DWORD start = GetTickCount();
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // GetMessage sleeps the clock forward to the timer, as Sleep would.
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 100u);
    // The first wait advances the clock by exactly the 10 ms period; the second ends at 20.
    EXPECT_EQ(GetTickCount() - start, 10u);
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(GetTickCount() - start, 20u);

    // However long nobody looked, one message.
    Sleep(95);
    // Starting at 20 ms, 95 ms of sleep passes nine due points (30 through 110), yet only one
    // WM_TIMER is queued.
    int timers = 0;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        timers += msg.message == WM_TIMER;
    EXPECT_EQ(timers, 1);

    // A callback timer is run by DispatchMessage.
    static int called = 0;
    // The id and count are static so that the lambda captures nothing and converts to a timer
    // callback.
    static UINT_PTR calledId = 0;
    SetTimer(hwnd, 5, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
        ++called;
        calledId = id;
    });
    // With timer 100 gone, the next wait can only end at timer 5's 30 ms due point.
    KillTimer(hwnd, 100);
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    DispatchMessageW(&msg);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(calledId, 5u);
    // A timer with a callback never reaches the window procedure.
    EXPECT_TRUE(RecordingWindows::Of(WM_TIMER).empty());
    EXPECT_TRUE(KillTimer(hwnd, 5));
    EXPECT_FALSE(KillTimer(hwnd, 5));
}

TEST_F(Queue, WaitingWithNothingThatCanArriveFailsInsteadOfHanging)
{
    PavoClockSetManual(true);
    MSG msg;
    testing::internal::CaptureStderr();
    // On the manual clock, with no timer, no window message and no other thread to post, blocking
    // would never end, so -1 is returned with a stderr note.
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("GetMessage: nothing can arrive"), std::string::npos);
    // A filter naming no window also fails rather than waits.
    EXPECT_EQ(GetMessageW(&msg, reinterpret_cast<HWND>(0x99), 0, 0), -1);
}

TEST_F(Queue, QuitEndsGetMessageAndAnotherThreadCanWakeIt)
{
    // This test keeps the real clock, so GetMessage polls until the other thread's post lands.
    std::thread poster([this] {
        // Real clock: the wait polls, so this arrives whenever it is posted.
        PostMessageW(hwnd, WM_USER + 9, 0, 0);
    });
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_USER + 9u);
    poster.join();
    PostQuitMessage(0);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), 0);
}

TEST_F(Queue, DefaultHandlingClosesDestroysAndReturns)
{
    // SC_CLOSE posts WM_CLOSE, which destroys the window.
    SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The close is only posted, so the window survives until the queue is drained.
    EXPECT_TRUE(IsWindow(hwnd));
    RecordingWindows::Drain();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(RecordingWindows::Of(WM_CLOSE).size(), 1u);
    EXPECT_EQ(RecordingWindows::Of(WM_DESTROY).size(), 1u);

    hwnd = CreateWindowExW(0, L"QueueWindow", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    RecordingWindows::Log().clear();
    // Alt+F4 gives SC_CLOSE; other Alt keys nothing.
    SendMessageW(hwnd, WM_SYSKEYDOWN, 'X', LPARAM(1) << 29);
    SendMessageW(hwnd, WM_SYSKEYDOWN, VK_F4, LPARAM(1) << 29);
    RecordingWindows::Drain();
    EXPECT_EQ(RecordingWindows::Of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(RecordingWindows::Of(WM_SYSCOMMAND)[0].wParam, SC_CLOSE);
    EXPECT_FALSE(IsWindow(hwnd));

    hwnd = CreateWindowExW(0, L"QueueWindow", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // A caption click is consumed with 0 and leaves the window alive.
    EXPECT_EQ(DefWindowProcW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0), 0);
    EXPECT_TRUE(IsWindow(hwnd));
}

TEST_F(Queue, CaptureChangesAreReported)
{
    HWND other = CreateWindowExW(0, L"QueueWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SetCapture(hwnd), nullptr);
    EXPECT_EQ(GetCapture(), hwnd);
    // SetCapture returns the previous holder and sends WM_CAPTURECHANGED to the window losing
    // capture.
    EXPECT_EQ(SetCapture(other), hwnd);
    auto changed = RecordingWindows::Of(WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].hwnd, hwnd);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // Releasing capture reports a second change.
    EXPECT_EQ(RecordingWindows::Of(WM_CAPTURECHANGED).size(), 2u);
    DestroyWindow(other);
}

TEST_F(Queue, RegisteredMessagesShareOneNumberPerName)
{
    UINT a = RegisterWindowMessageW(L"QueueTestNotify");
    // Names match without regard to case, so this returns the same number as the wide call.
    UINT b = RegisterWindowMessageA("queuetestnotify");
    UINT c = RegisterWindowMessageW(L"SomethingElse");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // An empty or null name is refused with 0.
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
    EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
    // A broadcast reaches this process's top-level windows too.
    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, a, 0, 0));
    RecordingWindows::Drain();
    EXPECT_EQ(RecordingWindows::Of(a).size(), 1u);
}
