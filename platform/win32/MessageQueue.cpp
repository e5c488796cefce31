/*
 * Implements the Win32 message queue on one ThreadQueue per thread, kept in the shared state S()
 * and guarded by S().mutex. Posting appends to a queue's posted or input deque and wakes its
 * condition variable. Peek and Get take messages through RetrieveLocked in a fixed order: posted,
 * then input, then quit, paint and timer messages, which are made from queue and window state
 * rather than stored. Get alternates Peek with WaitForMessage, which pumps SDL, delivers pending
 * signals and either waits on the queue or advances a manual clock to the next timer. Timers live
 * in the owning thread's queue, and mouse capture is one handle in S().
 */
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <SDL2/SDL.h>

#include "platform/win32/InputState.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace Pavo::Platform::User {
// Implemented with the keyboard state, the cursor, the signals and the broadcasts.
void KeyStateOnRetrieve(const MSG& msg);
// PumpInput calls these on every peek and wait, on whichever thread is asking.
void DeliverCloseSignal();
void DeliverCloseAt();
void HoldAtForSignal();
void DeliverDisplayLost();
void DeliverDesktopSaver();
// Post uses this only for registered messages sent to HWND_BROADCAST.
void BroadcastToPeers(UINT message, WPARAM wParam, LPARAM lParam);
} // namespace Pavo::Platform::User

namespace {

// How long a real-clock wait sleeps before it looks again at SDL and at the close signal.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// A 0,0 filter accepts every message; otherwise both bounds are inclusive.
bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message >= filterMin && message <= filterMax;
}

// Walks from hwnd up through parents while the window is a child, so a window matches itself or
// any ancestor in its child chain, stopping at the first top-level window.
bool IsSelfOrChildLocked(HWND hwnd, HWND ancestor)
{
    for (auto w = FindLocked(hwnd); w; w = w->IsChild() ? FindLocked(w->parent) : nullptr) {
        if (w->handle == ancestor)
            return true;
    }
    return false;
}

// PAVO_HWND_THREAD_ONLY accepts only thread messages (null hwnd), a null filter accepts all, and
// any other handle accepts that window and its descendants.
bool WindowMatchesLocked(HWND hwnd, HWND filter)
{
    if (filter == PAVO_HWND_THREAD_ONLY)
        return hwnd == nullptr;
    if (!filter)
        return true;
    return IsSelfOrChildLocked(hwnd, filter);
}

// Time and cursor are stamped when the message is made, which for posts is the moment of posting.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    m.pt = Input::CursorPosition();
    return m;
}

// Finds the next message by the documented order; removes it when asked.  Caller holds the lock.
bool RetrieveLocked(ThreadQueue& q, MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove)
{
    // Posted messages are searched before input, so a matching posted message wins even if an
    // input message arrived earlier.
    for (std::deque<MSG>* list : {&q.posted, &q.input}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (InRange(it->message, filterMin, filterMax) && WindowMatchesLocked(it->hwnd, filter)) {
                *out = *it;
                if (remove)
                    list->erase(it);
                return true;
            }
        }
    }
    // The quit message is made from a flag only after no queued message matches, and removing it
    // clears the flag.
    if (q.quit && InRange(WM_QUIT, filterMin, filterMax)) {
        *out = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        if (remove)
            q.quit = false;
        return true;
    }
    // Paint is only reported and never removed here; the remove flag is ignored.
    if (InRange(WM_PAINT, filterMin, filterMax)) {
        for (const auto& entry : S().windows) {
            const Window& w = *entry.second;
            if (w.thread == q.thread && w.invalid && w.visible && !w.destroying &&
                WindowMatchesLocked(w.handle, filter)) {
                // Stays until the window validates its area (BeginPaint, ValidateRect).
                *out = MakeMessage(w.handle, WM_PAINT, 0, 0);
                return true;
            }
        }
    }
    if (InRange(WM_TIMER, filterMin, filterMax)) {
        const ULONGLONG now = GetTickCount64();
        // The first due timer in list order wins, not the earliest.
        for (Timer& t : q.timers) {
            if (t.due <= now && WindowMatchesLocked(t.hwnd, filter)) {
                *out = MakeMessage(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
                if (remove) {
                    // Coalesced: one message however many intervals passed.
                    t.due += t.interval;
                    // E.g. interval 100, due 1000, retrieved at 1350: due becomes 1100, still
                    // past, so it jumps to 1450.
                    if (t.due <= now)
                        t.due = now + t.interval;
                }
                return true;
            }
        }
    }
    return false;
}

// The next due time of the thread's timers, or 0 when it has none.
ULONGLONG NextTimerLocked(const ThreadQueue& q)
{
    // 0 doubles as "no timers", so callers test the result for non-zero.
    ULONGLONG next = 0;
    for (const Timer& t : q.timers) {
        if (next == 0 || t.due < next)
            next = t.due;
    }
    return next;
}

// Pumps SDL (on the video thread) and applies a pending close signal or a lost display.
void PumpInput()
{
    // SDL events are pumped only on the video thread; other threads only get the deliveries below.
    if (Sdl::VideoThread() == CurrentThread()) {
        Sdl::PumpEvents();
        // Only the thread whose sleeps move the clock may hold it.
        HoldAtForSignal();
    }
    DeliverCloseSignal();
    DeliverCloseAt();
    DeliverDisplayLost();
    DeliverDesktopSaver();
}

BOOL Peek(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    // Pumping first lets input that SDL just received be queued before the lookup.
    PumpInput();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    MSG found;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        ThreadQueue& q = QueueLocked(CurrentThread());
        if (!RetrieveLocked(q, &found, hwnd, filterMin, filterMax, remove))
            return FALSE;
        // Recorded for peeks without removal too; GetMessageTime and GetMessagePos read it.
        q.last = found;
    }
    // Key state follows only messages actually taken off the queue, and runs outside the lock.
    if (remove)
        KeyStateOnRetrieve(found);
    *msg = found;
    return TRUE;
}

// Waits until a message can be retrieved; false when nothing can ever arrive.
bool WaitForMessage(HWND hwnd, UINT filterMin, UINT filterMax)
{
    for (;;) {
        PumpInput();
        std::unique_lock<std::mutex> lock(S().mutex);
        ThreadQueue& q = QueueLocked(CurrentThread());
        MSG probe;
        // Probed without removal so the following Peek in Get takes the same message.
        if (RetrieveLocked(q, &probe, hwnd, filterMin, filterMax, false))
            return true;
        const ULONGLONG next = NextTimerLocked(q);
        // With a manual clock, waiting on real time would never reach a timer, so Sleep moves the
        // clock to the due time and the loop looks again.
        if (PavoClockIsManual()) {
            if (next) {
                // As Sleep would: the manual clock moves on to the timer.
                const ULONGLONG now = GetTickCount64();
                lock.unlock();
                // An already due timer sleeps 0 so the retry sees it at once.
                Sleep(next > now ? static_cast<DWORD>(next - now) : 0);
                continue;
            }
            // No timer and no real window: the wait gives up and Get returns -1.
            if (!Sdl::HasRealWindows()) {
                std::fprintf(stderr, "GetMessage: nothing can arrive (headless, manual clock, no timer set)\n");
                return false;
            }
        }
        // Sleeps at most 10 ms, or less when a timer is due sooner; a post's notify_all ends the
        // wait early.
        auto timeout = std::chrono::milliseconds(kPollInterval);
        if (next) {
            const ULONGLONG now = GetTickCount64();
            // E.g. timer due at 1005 and now 1000 gives a 5 ms wait.
            timeout = std::min(timeout, std::chrono::milliseconds(next > now ? next - now : 0));
        }
        q.wake.wait_for(lock, timeout);
    }
}

BOOL Get(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    // A null msg gives ERROR_INVALID_PARAMETER and an unknown window ERROR_INVALID_WINDOW_HANDLE,
    // both returning -1.
    if (!msg || (hwnd && hwnd != PAVO_HWND_THREAD_ONLY && !IsWindow(hwnd))) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    for (;;) {
        if (Peek(msg, hwnd, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? 0 : 1;
        if (!WaitForMessage(hwnd, filterMin, filterMax))
            return -1;
    }
}

BOOL Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        // The lock is taken per window, so a window added or destroyed during the loop is handled
        // window by window.
        for (HWND top : TopLevelWindows(false)) {
            std::lock_guard<std::mutex> lock(S().mutex);
            PostLocked(top, message, wParam, lParam);
        }
        // Only registered-message IDs (0xC000-0xFFFF) are shared with peers.
        if (message >= 0xC000 && message <= 0xFFFF)
            BroadcastToPeers(message, wParam, lParam);
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(S().mutex);
    // A null window posts a thread message to the caller's own queue.
    if (!hwnd) {
        ThreadQueue& q = QueueLocked(CurrentThread());
        q.posted.push_back(MakeMessage(nullptr, message, wParam, lParam));
        q.wake.notify_all();
        return TRUE;
    }
    if (!PostLocked(hwnd, message, wParam, lParam)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Broadcast sends call each top-level window procedure in turn and always return 0.
    if (hwnd == HWND_BROADCAST) {
        for (HWND top : TopLevelWindows(false))
            CallProc(top, message, wParam, lParam);
        return 0;
    }
    auto w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Cross-thread sends are reported and answered with 0 instead of being marshalled.
    if (w->thread != CurrentThread()) {
        PavoUnexpectedCall("SendMessage to a window of another thread");
        return 0;
    }
    return CallProc(hwnd, message, wParam, lParam);
}

LRESULT Dispatch(const MSG* msg)
{
    if (!msg)
        return 0;
    // RetrieveLocked stores the timer callback in lParam, so such timers run the callback instead
    // of the window procedure.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // Thread messages have no window to dispatch to.
    if (!msg->hwnd)
        return 0;
    auto w = Find(msg->hwnd);
    if (!w || w->thread != CurrentThread()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

} // namespace

namespace Pavo::Platform::User {

// Creates a thread's queue on first use; the caller must hold S().mutex.
ThreadQueue& QueueLocked(pid_t thread)
{
    auto& slot = S().queues[thread];
    if (!slot) {
        slot = std::make_shared<ThreadQueue>();
        slot->thread = thread;
    }
    return *slot;
}

// The message goes to the window's owning thread, which may not be the caller's.
bool PostLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto w = FindLocked(hwnd);
    if (!w || w->destroying)
        return false;
    ThreadQueue& q = QueueLocked(w->thread);
    q.posted.push_back(MakeMessage(hwnd, message, wParam, lParam));
    q.wake.notify_all();
    return true;
}

// Input for an unknown or dying window is dropped without error.
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w || w->destroying)
        return;
    ThreadQueue& q = QueueLocked(w->thread);
    q.input.push_back(MakeMessage(hwnd, message, wParam, lParam));
    q.wake.notify_all();
}

} // namespace Pavo::Platform::User

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    return Peek(msg, hwnd, filterMin, filterMax, removeFlags);
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    return Peek(msg, hwnd, filterMin, filterMax, removeFlags);
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    return Get(msg, hwnd, filterMin, filterMax);
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    return Get(msg, hwnd, filterMin, filterMax);
}

BOOL WaitMessage()
{
    return WaitForMessage(nullptr, 0, 0) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    return Dispatch(msg);
}

LRESULT DispatchMessageW(const MSG* msg)
{
    return Dispatch(msg);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(hwnd, message, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Post(hwnd, message, wParam, lParam);
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto it = S().queues.find(static_cast<pid_t>(threadId));
    // Only threads that already touched their queue can receive thread messages.
    if (it == S().queues.end()) {
        SetLastError(ERROR_INVALID_PARAMETER); // the thread has no queue
        return FALSE;
    }
    it->second->posted.push_back(MakeMessage(nullptr, message, wParam, lParam));
    it->second->wake.notify_all();
    return TRUE;
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(hwnd, message, wParam, lParam);
}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(hwnd, message, wParam, lParam);
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

// A flag, not a queued message: repeated calls keep one pending quit with the last exit code.
void PostQuitMessage(int exitCode)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    ThreadQueue& q = QueueLocked(CurrentThread());
    q.quit = true;
    q.quitCode = exitCode;
    q.wake.notify_all();
}

LONG GetMessageTime()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return static_cast<LONG>(QueueLocked(CurrentThread()).last.time);
}

DWORD GetMessagePos()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    POINT pt = QueueLocked(CurrentThread()).last.pt;
    // Each coordinate keeps its low 16 bits, x in the low word and y in the high word.
    return MAKELONG(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y));
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC callback)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    pid_t thread = CurrentThread();
    if (hwnd) {
        auto w = FindLocked(hwnd);
        // A window timer lives in the window's thread queue, even when another thread sets it.
        if (!w || w->destroying) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        thread = w->thread;
    }
    ThreadQueue& q = QueueLocked(thread);
    // Intervals below USER_TIMER_MINIMUM are raised to it, and the first tick is one interval from
    // now.
    const UINT interval = std::max(elapseMs, USER_TIMER_MINIMUM);
    const ULONGLONG due = GetTickCount64() + interval;
    if (!hwnd) {
        // A thread timer: an existing id is reset, otherwise a new id is given.
        auto it = std::find_if(q.timers.begin(), q.timers.end(),
                               [&](const Timer& t) { return !t.hwnd && t.id == id && id != 0; });
        if (it != q.timers.end()) {
            *it = Timer{nullptr, id, interval, due, callback};
            return id;
        }
        id = q.nextThreadTimer++;
        q.timers.push_back(Timer{nullptr, id, interval, due, callback});
        q.wake.notify_all();
        return id;
    }
    // The same window and id replace the old timer, restarting its interval.
    auto it = std::find_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != q.timers.end())
        *it = Timer{hwnd, id, interval, due, callback};
    else
        q.timers.push_back(Timer{hwnd, id, interval, due, callback});
    q.wake.notify_all();
    return id ? id : 1;
}

// Searches every thread's queue and removes the first timer with this window and id.
BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    for (auto& entry : S().queues) {
        auto& timers = entry.second->timers;
        auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        if (it != timers.end()) {
            timers.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HWND SetCapture(HWND hwnd)
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // An unknown window leaves capture unchanged and returns null.
        if (!FindLocked(hwnd))
            return nullptr;
        old = S().capture;
        S().capture = hwnd;
    }
    // SDL mouse capture is changed only on the video thread while real windows exist.
    if (Sdl::HasRealWindows() && Sdl::VideoThread() == CurrentThread())
        SDL_CaptureMouse(SDL_TRUE);
    // The previous owner is told after the lock is released, with the new owner in lParam.
    if (old && old != hwnd)
        CallProc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        old = S().capture;
        S().capture = nullptr;
    }
    if (Sdl::HasRealWindows() && Sdl::VideoThread() == CurrentThread())
        SDL_CaptureMouse(SDL_FALSE);
    // The old owner is told with lParam 0; ReleaseCapture returns TRUE even when nothing was
    // captured.
    if (old)
        CallProc(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().capture;
}
