/*
 * Handles window geometry for the Win32 layer: window and client rectangles, point conversion, hit
 * testing, moves and z-order, over shared window state read under S().mutex. A child's rect is
 * relative to its parent's client origin and a top-level rect is in screen coordinates;
 * OriginOfParentLocked and ClientScreenLocked turn either into screen space by recursing through
 * parents. MoveWindow and SetWindowPos both go through MoveTo, which updates state under the lock,
 * syncs SDL unless SDL reported the move, and sends WM_WINDOWPOSCHANGED after the lock is
 * released. The desktop window is answered from the desktop mode without touching window state.
 */
#include <algorithm>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

bool IsDesktop(HWND hwnd)
{
    return hwnd == GetDesktopWindow();
}

RECT DesktopRect()
{
    const PavoDesktopMode d = PavoDesktop();
    return RECT{0, 0, d.width, d.height};
}

// Half-open: a point on the right or bottom edge is outside.
bool Contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Offset(RECT r, POINT by)
{
    return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y};
}

// The window under a point among the children of parent (front to back: the latest made first),
// or parent itself.
HWND ChildFromPointLocked(const std::shared_ptr<Window>& parent, POINT p)
{
    std::shared_ptr<Window> hit;
    for (const auto& entry : S().windows) {
        const auto& c = entry.second;
        if (c->parent != parent->handle || !c->IsChild() || !c->visible || c->destroying)
            continue;
        RECT r = Offset(c->rect, OriginOfParentLocked(*c));
        if (Contains(r, p) && (!hit || reinterpret_cast<uintptr_t>(c->handle) > reinterpret_cast<uintptr_t>(hit->handle)))
            hit = c;
    }
    return hit ? ChildFromPointLocked(hit, p) : parent->handle;
}

} // namespace

namespace Pavo::Platform::User {

// A top-level window, or a child whose parent is no longer found, has origin 0,0. A nested child
// gets each ancestor's client origin added by the recursion through ClientScreenLocked.
POINT OriginOfParentLocked(const Window& w)
{
    if (!w.IsChild())
        return POINT{0, 0};
    auto parent = FindLocked(w.parent);
    if (!parent)
        return POINT{0, 0};
    RECT client = ClientScreenLocked(*parent);
    return POINT{client.left, client.top};
}

RECT ClientScreenLocked(const Window& w)
{
    RECT r = Offset(w.rect, OriginOfParentLocked(w));
    // A minimised window has an empty client area at its top-left.
    if (w.minimized)
        return RECT{r.left, r.top, r.left, r.top};
    RECT c = {r.left + w.frame.left, r.top + w.frame.top, r.right - w.frame.right, r.bottom - w.frame.bottom};
    // A frame wider than the window clamps the client area to zero size rather than inverting it.
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    return c;
}

void MoveTo(HWND hwnd, const RECT& rect, bool fromSdl, bool frameChanged)
{
    WINDOWPOS pos{};
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        auto w = FindLocked(hwnd);
        if (!w)
            return;
        RECT old = w->rect;
        // The frame is recomputed before the rect is compared, so a style change alone still sends
        // the message.
        if (frameChanged)
            w->frame = FrameOf(w->style, w->exStyle, false);
        if (w->minimized || w->maximized) {
            // The new place becomes the restored one; the window itself stays parked or maximised.
            w->normal = rect;
            // A parked or maximised window moved without a frame change gets no message.
            if (!frameChanged)
                return;
        } else {
            w->rect = rect;
        }
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
        if (old.left == w->rect.left && old.top == w->rect.top && !frameChanged)
            flags |= SWP_NOMOVE;
        if (old.right - old.left == w->rect.right - w->rect.left && old.bottom - old.top == w->rect.bottom - w->rect.top &&
            !frameChanged)
            flags |= SWP_NOSIZE;
        // Nothing moved or resized, so no message is sent.
        if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE))
            return;
        if (frameChanged)
            flags |= SWP_FRAMECHANGED;
        // A move reported by SDL is not pushed back to it.
        if (!fromSdl)
            Sdl::SyncGeometry(*w);
        pos = WINDOWPOS{hwnd, nullptr, w->rect.left, w->rect.top, w->rect.right - w->rect.left,
                        w->rect.bottom - w->rect.top, flags};
    }
    // Sent after the lock is released, so the window procedure can call back into these functions,
    // which take the same non-recursive mutex.
    CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

} // namespace Pavo::Platform::User

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Grows a client rect outward by the frame. Example: a frame of 8, 31, 8, 8 turns 0,0,640,480
    // into -8,-31,648,488.
    RECT frame = FrameOf(style, exStyle, menu != FALSE);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (IsDesktop(hwnd)) {
        *rect = DesktopRect();
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = Offset(w->rect, OriginOfParentLocked(*w));
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (IsDesktop(hwnd)) {
        *rect = DesktopRect();
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT c = ClientScreenLocked(*w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    if (!point)
        return FALSE;
    if (IsDesktop(hwnd))
        return TRUE;
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT c = ClientScreenLocked(*w);
    point->x += c.left;
    point->y += c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    if (!point)
        return FALSE;
    if (IsDesktop(hwnd))
        return TRUE;
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT c = ClientScreenLocked(*w);
    point->x -= c.left;
    point->y -= c.top;
    return TRUE;
}

// A null window stands for the screen. The offset is the difference of the two client origins.
// Example: from a client at 100,50 to one at 30,20 adds 70,30.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    POINT a = {0, 0}, b = {0, 0};
    if ((from && !ClientToScreen(from, &a)) || (to && !ClientToScreen(to, &b)))
        return 0;
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A return of 0 can mean success with zero offset, so the error is cleared to tell it from a
    // failure.
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

HWND WindowFromPoint(POINT point)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    // zOrder is walked front to back, so the first visible, non-minimised window containing the
    // point wins.
    for (HWND hwnd : S().zOrder) {
        auto w = FindLocked(hwnd);
        if (!w || !w->visible || w->minimized || w->destroying)
            continue;
        if (Contains(w->rect, point))
            return ChildFromPointLocked(w, point);
    }
    return nullptr;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A negative width or height is clamped to zero.
    MoveTo(hwnd, RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)}, false, false);
    if (repaint)
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    auto w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only top-level windows are restacked. The topmost flag is updated first, so the band chosen
    // below reflects it.
    if (!(flags & SWP_NOZORDER) && !w->IsChild()) {
        std::lock_guard<std::mutex> lock(S().mutex);
        if (insertAfter == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else if (insertAfter == HWND_NOTOPMOST)
            w->exStyle &= ~WS_EX_TOPMOST;
        auto& z = S().zOrder;
        std::erase(z, hwnd);
        if (insertAfter == HWND_BOTTOM) {
            z.push_back(hwnd);
        } else {
            // HWND_TOP, HWND_TOPMOST, HWND_NOTOPMOST and a window handle all bring it to the front
            // of its band; a stacking just below another window is not needed by the program.
            auto pos = z.begin();
            // A non-topmost window goes just behind the run of topmost windows at the front; a
            // topmost window goes to the very front.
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
        Sdl::SyncVisibility(*w);
    }
    RECT current;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // A minimised or maximised window starts from its restored rect, which is the one MoveTo
        // updates for it.
        current = (w->minimized || w->maximized) ? w->normal : w->rect;
    }
    RECT r = current;
    if (!(flags & SWP_NOMOVE)) {
        // A move keeps the current size.
        r.right += x - r.left;
        r.bottom += y - r.top;
        r.left = x;
        r.top = y;
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(width, 0);
        r.bottom = r.top + std::max(height, 0);
    }
    MoveTo(hwnd, r, false, (flags & SWP_FRAMECHANGED) != 0);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    else if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (!(flags & SWP_NOACTIVATE) && !w->IsChild() && IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    // Only a possible size change invalidates the window.
    if (!(flags & SWP_NOREDRAW) && !(flags & SWP_NOSIZE))
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement)
{
    // The caller must set length to the structure size.
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    placement->flags = 0;
    placement->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    // Minimised and maximised positions are not tracked and are reported as -1,-1.
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = (w->minimized || w->maximized) ? w->normal : w->rect;
    return TRUE;
}
