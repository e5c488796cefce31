/*
 * Keeps window activation, keyboard focus, show state and z-order in the shared window table S().
 * Each function changes that state while holding S().mutex, then sends window messages after
 * releasing it, so a window procedure can call back into these functions. Activate is the single
 * path for changes of the active window: ShowWindow, SetForegroundWindow, SetActiveWindow,
 * SetFocus, BringWindowToTop and hiding all reach it. Messages go in a fixed order: the old window
 * is deactivated, app activation is sent if it changed, and then the new window is activated.
 */
#include <algorithm>
#include <string>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

const char* CommandName(int command)
{
    static const char* const names[] = {"SW_HIDE",       "SW_SHOWNORMAL", "SW_SHOWMINIMIZED", "SW_SHOWMAXIMIZED",
                                        "SW_SHOWNOACTIVATE", "SW_SHOW",   "SW_MINIMIZE",      "SW_SHOWMINNOACTIVE",
                                        "SW_SHOWNA",     "SW_RESTORE",    "SW_SHOWDEFAULT",   "SW_FORCEMINIMIZE"};
    // Only commands 0..11 have names; any other value gives "SW_?".
    return command >= 0 && command <= 11 ? names[command] : "SW_?";
}

std::string Describe(HWND hwnd)
{
    char handle[32];
    std::snprintf(handle, sizeof handle, "%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)));
    // A handle not in the table is still described, with an empty title.
    auto w = Find(hwnd);
    std::string title = w ? WideToUtf8(w->title) : std::string();
    return std::string("hwnd=") + handle + " title=\"" + title + "\"";
}

// The window to activate when hwnd goes away: the next visible, not minimised top-level window.
HWND NextActive(HWND leaving)
{
    // If no other window qualifies, this returns null, and activating null leaves no window
    // active.
    for (HWND other : TopLevelWindows(true)) {
        if (other != leaving && !IsIconic(other))
            return other;
    }
    return nullptr;
}

// The caller holds S().mutex. Child windows are ignored. A window without WS_EX_TOPMOST goes just
// after the run of topmost windows at the front; a topmost window goes to the very front.
void BringToFrontLocked(HWND hwnd)
{
    auto w = FindLocked(hwnd);
    if (!w || w->IsChild())
        return;
    auto& z = S().zOrder;
    std::erase(z, hwnd);
    auto pos = z.begin();
    if (!(w->exStyle & WS_EX_TOPMOST)) {
        while (pos != z.end()) {
            auto other = FindLocked(*pos);
            if (!other || !(other->exStyle & WS_EX_TOPMOST))
                break;
            ++pos;
        }
    }
    z.insert(pos, hwnd);
}

// Shows a hidden window (WM_SHOWWINDOW, its SDL window, and a full repaint).
void MakeVisible(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w || w->visible)
        return;
    // WM_SHOWWINDOW is sent before the window is marked visible, and outside the lock.
    CallProc(hwnd, WM_SHOWWINDOW, TRUE, 0);
    std::lock_guard<std::mutex> lock(S().mutex);
    w->visible = true;
    w->invalid = true;
    w->erase = true;
    w->invalidRect = RECT{0, 0, 0x7FFFFFFF, 0x7FFFFFFF};
    if (!w->IsChild()) {
        // A top-level window gets its SDL window the first time it is shown.
        if (!w->sdl)
            Sdl::CreateWindowFor(*w);
        Sdl::SyncVisibility(*w);
    }
}

void Hide(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w || !w->visible)
        return;
    CallProc(hwnd, WM_SHOWWINDOW, FALSE, 0);
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        w->visible = false;
        Sdl::SyncVisibility(*w);
    }
    // This check runs after the lock is released, because GetActiveWindow and Activate both take
    // it.
    if (GetActiveWindow() == hwnd)
        Activate(NextActive(hwnd));
}

} // namespace

namespace Pavo::Platform::User {

// A null hwnd deactivates every window; an unknown or destroying window is ignored. Activating the
// window that is already active only raises it and sends no messages.
void Activate(HWND hwnd)
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        auto w = FindLocked(hwnd);
        if (hwnd && (!w || w->destroying))
            return;
        old = S().active;
        if (old == hwnd) {
            if (w)
                BringToFrontLocked(hwnd);
            return;
        }
        S().active = hwnd;
        if (w)
            BringToFrontLocked(hwnd);
    }
    if (old) {
        CallProc(old, WM_NCACTIVATE, FALSE, 0);
        // The high word of wParam carries the minimised state, and lParam names the window gaining
        // activation.
        CallProc(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old) ? 1 : 0),
                 reinterpret_cast<LPARAM>(hwnd));
    }
    // WM_ACTIVATEAPP goes out only when the application moves between having no active window and
    // having one. A switch between two windows sends none.
    if (old && !hwnd) {
        for (HWND top : TopLevelWindows(false))
            CallProc(top, WM_ACTIVATEAPP, FALSE, 0);
    } else if (!old && hwnd) {
        for (HWND top : TopLevelWindows(false))
            CallProc(top, WM_ACTIVATEAPP, TRUE, 0);
    }
    if (hwnd) {
        CallProc(hwnd, WM_NCACTIVATE, TRUE, 0);
        // DefWindowProc's WM_ACTIVATE gives the window the focus unless it is minimised.
        CallProc(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, IsIconic(hwnd) ? 1 : 0), reinterpret_cast<LPARAM>(old));
    } else {
        // With nothing active, the focus is cleared as well.
        SetFocus(nullptr);
    }
}

void SetShowState(HWND hwnd, int command, bool fromSdl)
{
    WINDOWPOS pos{};
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        auto w = FindLocked(hwnd);
        if (!w)
            return;
        const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                              command == SW_SHOWMINNOACTIVE || command == SW_FORCEMINIMIZE;
        const bool maximize = command == SW_SHOWMAXIMIZED;
        // A request for the current state returns early and sends nothing, for example restoring a
        // window that is already normal.
        if ((minimize && w->minimized) || (maximize && w->maximized && !w->minimized) ||
            (!minimize && !maximize && !w->minimized && !w->maximized))
            return;
        // The normal rectangle is saved only when leaving the normal state, so minimise followed
        // by restore returns to it.
        if (!w->minimized && !w->maximized)
            w->normal = w->rect;
        if (minimize) {
            // Where the system parks minimised windows.
            w->minimized = true;
            w->rect = RECT{-32000, -32000, -32000 + GetSystemMetrics(SM_CXMINIMIZED),
                           -32000 + GetSystemMetrics(SM_CYMINIMIZED)};
        } else if (maximize) {
            w->minimized = false;
            w->maximized = true;
            const PavoDesktopMode d = PavoDesktop();
            // The frame's sides hang off the work area; the caption stays on it.
            w->rect = RECT{-w->frame.left, -w->frame.left, d.width + w->frame.right, d.height + w->frame.bottom};
        } else if (w->minimized && w->maximized) {
            w->minimized = false;
            const PavoDesktopMode d = PavoDesktop();
            w->rect = RECT{-w->frame.left, -w->frame.left, d.width + w->frame.right, d.height + w->frame.bottom};
        } else {
            w->minimized = false;
            w->maximized = false;
            w->rect = w->normal;
        }
        // A change that came from the SDL window is not pushed back to it.
        if (!fromSdl)
            Sdl::SyncGeometry(*w);
        pos = WINDOWPOS{hwnd, nullptr, w->rect.left, w->rect.top, w->rect.right - w->rect.left,
                        w->rect.bottom - w->rect.top, SWP_NOZORDER | SWP_FRAMECHANGED};
    }
    // pos is filled under the lock and sent after it is released.
    CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

} // namespace Pavo::Platform::User

// The return value is the previous visibility, not success. An unknown command also returns FALSE,
// with ERROR_INVALID_PARAMETER set.
BOOL ShowWindow(HWND hwnd, int command)
{
    auto w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    const bool wasVisible = w->visible;
    PavoTrace("show window " + Describe(hwnd) + " " + CommandName(command));
    const bool topLevel = !w->IsChild();
    switch (command) {
    case SW_HIDE:
        Hide(hwnd);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        SetShowState(hwnd, SW_RESTORE, false);
        MakeVisible(hwnd);
        if (topLevel)
            Activate(hwnd);
        break;
    case SW_SHOWNOACTIVATE:
        SetShowState(hwnd, SW_RESTORE, false);
        MakeVisible(hwnd);
        break;
    case SW_SHOW:
        MakeVisible(hwnd);
        if (topLevel)
            Activate(hwnd);
        break;
    case SW_SHOWNA:
        MakeVisible(hwnd);
        break;
    case SW_SHOWMINIMIZED:
        SetShowState(hwnd, SW_SHOWMINIMIZED, false);
        MakeVisible(hwnd);
        if (topLevel)
            Activate(hwnd);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        SetShowState(hwnd, SW_MINIMIZE, false);
        MakeVisible(hwnd);
        // The minimise variants never activate the window; if it was active, activation passes to
        // another window.
        if (GetActiveWindow() == hwnd)
            Activate(NextActive(hwnd));
        break;
    case SW_SHOWMAXIMIZED:
        SetShowState(hwnd, SW_SHOWMAXIMIZED, false);
        MakeVisible(hwnd);
        if (topLevel)
            Activate(hwnd);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    HWND top = TopLevelOf(hwnd);
    if (!top) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    PavoTrace("foreground window " + Describe(top));
    Activate(top);
    // The SDL window is raised after activation, under the lock, in case it was removed in
    // between.
    std::lock_guard<std::mutex> lock(S().mutex);
    if (auto w = FindLocked(top))
        Sdl::Raise(*w);
    return TRUE;
}

HWND GetForegroundWindow()
{
    return GetActiveWindow();
}

// A null hwnd passes the check and deactivates every window. The previous active window is
// returned either way.
HWND SetActiveWindow(HWND hwnd)
{
    HWND old = GetActiveWindow();
    HWND top = TopLevelOf(hwnd);
    if (hwnd && !top) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Activate(top);
    return old;
}

HWND GetActiveWindow()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().active;
}

HWND SetFocus(HWND hwnd)
{
    HWND old;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        if (hwnd) {
            auto w = FindLocked(hwnd);
            if (!w || w->destroying) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        old = S().focus;
        // Setting the focus to the window that already has it sends no messages.
        if (old == hwnd)
            return old;
    }
    // Focusing a window of an inactive top-level window activates that one first.
    if (hwnd) {
        HWND top = TopLevelOf(hwnd);
        if (GetActiveWindow() != top) {
            Activate(top);
            std::lock_guard<std::mutex> lock(S().mutex);
            // Activation may already have focused hwnd, through DefWindowProc's WM_ACTIVATE, so
            // the messages are not sent a second time.
            if (S().focus == hwnd)
                return old;
        }
    }
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // The old focus is read again, because activation may have moved it.
        old = S().focus;
        S().focus = hwnd;
    }
    // WM_KILLFOCUS to the old window comes before WM_SETFOCUS to the new one, and each names the
    // other.
    if (old)
        CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd)
        CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return S().focus;
}

BOOL BringWindowToTop(HWND hwnd)
{
    HWND top = TopLevelOf(hwnd);
    if (!top) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A hidden window is not activated, yet the call still returns TRUE.
    if (IsWindowVisible(top))
        Activate(top);
    return TRUE;
}
