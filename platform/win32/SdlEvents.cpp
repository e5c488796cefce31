#include <cmath>
#include <deque>
#include <map>
#include <string>

#include <SDL2/SDL.h>

#include "platform/win32/InputState.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinSdlWindow.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

// Fine-grained wheel movement not yet making a whole notch, in 1/120 notch units.
double g_wheelRest = 0;
// The lParam of the last key pressed: text input that follows carries it, as WM_CHAR from
// TranslateMessage would.
LPARAM g_lastKeyParam = 1;

// Positions the stand-in asked SDL windows to take; a MOVED event reporting one of them is the
// echo of that request, not a move by hand.
std::map<uint32_t, std::deque<POINT>> g_requestedPositions;
// Framed placements put right since the stand-in last asked for a position itself: a manager
// that keeps refusing the place is followed after a few, instead of being asked forever.
std::map<uint32_t, int> g_placementsPutRight;
constexpr int kMaxPlacementsPutRight = 3;

// The window an SDL event is for: the window of its SDL id, or, for events without a known
// window (pushed by a harness, or headless), the active window.
HWND TargetOf(uint32_t sdlId)
{
    if (HWND hwnd = PavoWindowOfSdlId(sdlId))
        return hwnd;
    return GetActiveWindow();
}

HWND KeyTarget()
{
    if (HWND focus = GetFocus())
        return focus;
    return GetActiveWindow();
}

WPARAM MouseFlags()
{
    WPARAM flags = 0;
    if (Input::AsyncDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (Input::AsyncDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (Input::AsyncDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (Input::AsyncDown(VK_XBUTTON1))
        flags |= MK_XBUTTON1;
    if (Input::AsyncDown(VK_XBUTTON2))
        flags |= MK_XBUTTON2;
    if (Input::AsyncDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (Input::AsyncDown(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

// The point of a mouse event: screen coordinates, and the window and client point it goes to
// (the capturing window, else the window it happened in).
struct MousePoint
{
    HWND hwnd;
    POINT client;
    POINT screen;
    bool inClient;
};

MousePoint Locate(uint32_t sdlId, int x, int y)
{
    MousePoint m{};
    HWND source = TargetOf(sdlId);
    POINT screen = {x, y};
    if (source)
        ClientToScreen(source, &screen);
    m.screen = screen;
    HWND capture = GetCapture();
    m.hwnd = capture ? capture : source;
    m.client = screen;
    if (m.hwnd)
        ScreenToClient(m.hwnd, &m.client);
    RECT c{};
    if (m.hwnd)
        GetClientRect(m.hwnd, &c);
    m.inClient = m.client.x >= 0 && m.client.y >= 0 && m.client.x < c.right && m.client.y < c.bottom;
    return m;
}

void SendSetCursor(const MousePoint& m, UINT mouseMessage)
{
    if (!m.hwnd || GetCapture() || !m.inClient)
        return;
    CallProc(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELPARAM(HTCLIENT, mouseMessage));
}

void OnMotion(const SDL_MouseMotionEvent& e)
{
    MousePoint m = Locate(e.windowID, e.x, e.y);
    Input::SetCursorPosition(m.screen);
    NoteInput();
    if (!m.hwnd)
        return;
    SendSetCursor(m, WM_MOUSEMOVE);
    PostInput(m.hwnd, WM_MOUSEMOVE, MouseFlags(), MAKELPARAM(m.client.x, m.client.y));
}

void OnButton(const SDL_MouseButtonEvent& e)
{
    const bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message;
    WPARAM extra = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
        message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP;
        extra = static_cast<WPARAM>(e.button == SDL_BUTTON_X1 ? 1 : 2) << 16;
        break;
    default:
        return;
    }
    MousePoint m = Locate(e.windowID, e.x, e.y);
    Input::SetCursorPosition(m.screen);
    Input::SetAsyncButton(message, extra);
    NoteInput();
    if (!m.hwnd)
        return;
    // Every second click of a series is a double click for classes that ask for them.
    if (down && e.clicks >= 2 && e.clicks % 2 == 0) {
        auto w = Find(m.hwnd);
        if (w && w->cls && (w->cls->style & CS_DBLCLKS))
            message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    }
    SendSetCursor(m, message);
    PostInput(m.hwnd, message, MouseFlags() | extra, MAKELPARAM(m.client.x, m.client.y));
}

void OnWheel(const SDL_MouseWheelEvent& e)
{
    double notches = e.preciseY != 0.0f ? e.preciseY : e.y;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED)
        notches = -notches;
    g_wheelRest += notches * WHEEL_DELTA;
    const int whole = static_cast<int>(std::trunc(g_wheelRest / WHEEL_DELTA));
    NoteInput();
    if (whole == 0)
        return;
    g_wheelRest -= whole * WHEEL_DELTA;
    HWND target = KeyTarget();
    if (!target)
        target = TargetOf(e.windowID);
    if (!target)
        return;
    const POINT at = Input::CursorPosition();
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseFlags()), whole * WHEEL_DELTA),
              MAKELPARAM(at.x, at.y));
}

void OnKey(const SDL_KeyboardEvent& e)
{
    Input::KeyCode key;
    if (!Input::KeyFromSdl(e.keysym, &key))
        return;
    const bool down = e.type == SDL_KEYDOWN;
    LPARAM lParam = 1 | (static_cast<LPARAM>(key.scan) << 16) | (key.extended ? (LPARAM(1) << 24) : 0);
    const bool altBefore = Input::AsyncDown(VK_MENU);
    Input::SetAsyncKey(key.vk, down, lParam);
    const bool alt = Input::AsyncDown(VK_MENU);
    const bool ctrl = Input::AsyncDown(VK_CONTROL);
    NoteInput();
    if (alt)
        lParam |= LPARAM(1) << 29; // context: Alt is down
    UINT message;
    if (down) {
        if (e.repeat)
            lParam |= LPARAM(1) << 30; // previous state: down
        message = ((alt && !ctrl) || key.vk == VK_F10) ? WM_SYSKEYDOWN : WM_KEYDOWN;
        g_lastKeyParam = lParam;
    } else {
        lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        message = ((altBefore && !ctrl) || key.vk == VK_F10) ? WM_SYSKEYUP : WM_KEYUP;
    }
    if (HWND target = KeyTarget())
        PostInput(target, message, static_cast<WPARAM>(key.vk), lParam);
}

void OnText(const SDL_TextInputEvent& e)
{
    // Left Alt with a key is a system character, which TranslateMessage makes (WM_SYSCHAR).
    if (Input::AsyncDown(VK_LMENU) && !Input::AsyncDown(VK_CONTROL))
        return;
    HWND target = KeyTarget();
    if (!target)
        return;
    for (wchar_t unit : Utf8ToWide(e.text))
        PostInput(target, WM_CHAR, static_cast<WPARAM>(static_cast<uint16_t>(unit)), g_lastKeyParam);
}

// True for the report of a position the stand-in asked for (older requests are then done with;
// that one stays, as the window manager may still answer it with a placement of its own, below).
bool IsEcho(uint32_t sdlId, int x, int y)
{
    auto it = g_requestedPositions.find(sdlId);
    if (it == g_requestedPositions.end())
        return false;
    auto& list = it->second;
    for (auto p = list.begin(); p != list.end(); ++p) {
        if (p->x == x && p->y == y) {
            list.erase(list.begin(), p);
            return true;
        }
    }
    return false;
}

// A window manager that draws frames takes the position of a window it maps as the place of its
// frame, so the client lands lower and to the right by the frame's edges. Such a report is the
// manager's answer to a position the stand-in asked for, not a move by the player: true then,
// with the position that was asked for.
bool IsFramedPlacement(SDL_Window* sdl, uint32_t sdlId, int x, int y, POINT* asked)
{
    auto it = g_requestedPositions.find(sdlId);
    if (!sdl || it == g_requestedPositions.end())
        return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0 || (top == 0 && left == 0))
        return false;
    if (g_placementsPutRight[sdlId] >= kMaxPlacementsPutRight)
        return false;
    auto& list = it->second;
    for (auto p = list.begin(); p != list.end(); ++p) {
        if (p->x + left == x && p->y + top == y) {
            ++g_placementsPutRight[sdlId];
            *asked = *p;
            list.erase(list.begin(), p);
            return true;
        }
    }
    return false;
}

void OnWindowEvent(const SDL_WindowEvent& e)
{
    HWND hwnd = PavoWindowOfSdlId(e.windowID);
    if (!hwnd)
        return;
    SDL_Window* sdl = SDL_GetWindowFromID(e.windowID);
    const bool fullScreen = sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
    switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case SDL_WINDOWEVENT_MOVED: {
        if (fullScreen || IsIconic(hwnd) || IsEcho(e.windowID, e.data1, e.data2))
            break;
        POINT asked;
        if (IsFramedPlacement(sdl, e.windowID, e.data1, e.data2, &asked)) {
            // Now that SDL knows the frame, asking again puts the client where it belongs.
            SDL_SetWindowPosition(sdl, asked.x, asked.y);
            break;
        }
        g_requestedPositions.erase(e.windowID); // moved by hand: earlier requests are answered
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        if (origin.x == e.data1 && origin.y == e.data2)
            break;
        RECT r;
        GetWindowRect(hwnd, &r);
        const int dx = e.data1 - origin.x, dy = e.data2 - origin.y;
        MoveTo(hwnd, RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}, true, false);
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        if (fullScreen || IsIconic(hwnd))
            break;
        RECT c, r;
        GetClientRect(hwnd, &c);
        if (c.right == e.data1 && c.bottom == e.data2)
            break;
        GetWindowRect(hwnd, &r);
        MoveTo(hwnd, RECT{r.left, r.top, r.right + e.data1 - c.right, r.bottom + e.data2 - c.bottom}, true, false);
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        SetShowState(hwnd, SW_MINIMIZE, true);
        if (GetActiveWindow() == hwnd)
            Activate(nullptr);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!fullScreen)
            SetShowState(hwnd, SW_SHOWMAXIMIZED, true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        SetShowState(hwnd, SW_RESTORE, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Activate(hwnd);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Focus moving to another window of ours is that window's gain (its event follows); only
        // focus leaving all of them deactivates the application.
        if (GetActiveWindow() == hwnd && !PavoWindowOfSdlId(SDL_GetKeyboardFocus() ? SDL_GetWindowID(SDL_GetKeyboardFocus()) : 0))
            Activate(nullptr);
        break;
    case SDL_WINDOWEVENT_LEAVE: {
        // The pointer is elsewhere on the desktop now; ask where.
        int x = 0, y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        Input::SetCursorPosition(POINT{x, y});
        break;
    }
    case SDL_WINDOWEVENT_CLOSE:
        PostInput(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

void Translate(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_MOUSEMOTION:
        OnMotion(e.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        OnWheel(e.wheel);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(e.key);
        break;
    case SDL_TEXTINPUT:
        OnText(e.text);
        break;
    case SDL_WINDOWEVENT:
        OnWindowEvent(e.window);
        break;
    default:
        break; // SDL_QUIT: closing is WM_CLOSE per window and the signals' own
    }
}

} // namespace

namespace Pavo::Platform::Sdl {

void PushScriptedInput();

void PumpEvents()
{
    if (!EnsureVideo())
        return;
    Input::ApplyCursorIfChanged();
    PushScriptedInput();
    SDL_PumpEvents();
    SDL_Event events[64];
    for (;;) {
        int n = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (n <= 0)
            break;
        for (int i = 0; i < n; ++i)
            Translate(events[i]);
    }
}

void NoteRequestedPosition(uint32_t sdlId, int x, int y)
{
    g_placementsPutRight.erase(sdlId);
    auto& list = g_requestedPositions[sdlId];
    list.push_back(POINT{x, y});
    if (list.size() > 4)
        list.pop_front();
}

void ForgetWindow(uint32_t sdlId)
{
    g_requestedPositions.erase(sdlId);
    g_placementsPutRight.erase(sdlId);
}

} // namespace Pavo::Platform::Sdl
