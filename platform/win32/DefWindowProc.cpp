/*
 * Supplies the default handling that window procedures fall back to. DefWindowProcA and
 * DefWindowProcW both run the DefProc template, whose character type only picks the ANSI or wide
 * calls for the text messages. DefProc answers each message with a fixed result or a short action.
 * HitTest classifies a screen point for WM_NCHITTEST, and PositionChanged turns
 * WM_WINDOWPOSCHANGED into WM_MOVE and WM_SIZE, sent back through the window's own procedure.
 * Messages it does not list return 0.
 */
#include <cstring>

#include "platform/win32/UserState.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

// Classifies a screen point. Outside the window rectangle it is HTNOWHERE, inside the client
// rectangle HTCLIENT, above the client area and within its horizontal span HTCAPTION, and anywhere
// else in the frame HTBORDER. Example: a window at 100,100-300,250 has client origin 104,127 and
// client width 192. The point 150,110 lies above y 127 and between x 104 and 296, so it is
// HTCAPTION.
LRESULT HitTest(HWND hwnd, LPARAM lParam)
{
    POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT window;
    if (!GetWindowRect(hwnd, &window))
        return HTNOWHERE;
    if (p.x < window.left || p.x >= window.right || p.y < window.top || p.y >= window.bottom)
        return HTNOWHERE;
    POINT client = p;
    ScreenToClient(hwnd, &client);
    RECT c;
    GetClientRect(hwnd, &c);
    if (client.x >= 0 && client.y >= 0 && client.x < c.right && client.y < c.bottom)
        return HTCLIENT;
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    return p.y < origin.y && p.x >= origin.x && p.x < origin.x + c.right ? HTCAPTION : HTBORDER;
}

// WM_WINDOWPOSCHANGED: the documented WM_MOVE and WM_SIZE.
void PositionChanged(HWND hwnd, const WINDOWPOS* pos)
{
    if (!pos)
        return;
    auto w = Find(hwnd);
    if (!w)
        return;
    // WM_MOVE carries the client origin. For a top-level window it is in screen coordinates. For a
    // child it is in the parent's client coordinates: a child origin of 250,180 on screen under a
    // parent origin of 200,150 gives 50,30.
    if (!(pos->flags & SWP_NOMOVE)) {
        POINT origin = {0, 0};
        ClientToScreen(hwnd, &origin);
        if (w->IsChild() && w->parent) {
            POINT parentOrigin = {0, 0};
            ClientToScreen(w->parent, &parentOrigin);
            origin.x -= parentOrigin.x;
            origin.y -= parentOrigin.y;
        }
        CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    if (!(pos->flags & SWP_NOSIZE)) {
        RECT c;
        GetClientRect(hwnd, &c);
        // A minimized window reports SIZE_MINIMIZED with a zero size instead of its client
        // rectangle.
        WPARAM kind = IsIconic(hwnd) ? SIZE_MINIMIZED : IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        CallProc(hwnd, WM_SIZE, kind, kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(c.right, c.bottom));
    }
}

template <typename Char> LRESULT GetTitle(HWND hwnd, WPARAM size, LPARAM buffer)
{
    if constexpr (sizeof(Char) == sizeof(wchar_t))
        return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(buffer), static_cast<int>(size));
    else
        return GetWindowTextA(hwnd, reinterpret_cast<LPSTR>(buffer), static_cast<int>(size));
}

template <typename Char> LRESULT DefProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are masked off before matching, since Win32 uses
        // them internally.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Closing is posted as WM_CLOSE, so the window's own procedure sees the close before
            // DefProc destroys the window.
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        case SC_SCREENSAVE:
            // The window lets the desktop's saver start.
            StartDesktopSaver();
            return 0;
        default:
            return 0; // no system menu, no move or size loop
        }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes; other Alt keys would open the system menu, which there is none of.
        if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (1 << 29)))
            PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_NCLBUTTONDOWN:
        return 0; // the window manager moves the window; WM_MOVE follows
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint validate the update region without drawing, so WM_PAINT stops
        // being generated for it.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        auto w = Find(hwnd);
        // Reports the background as erased only when the class has a background brush; nothing is
        // drawn here.
        return w && w->cls && w->cls->background ? 1 : 0;
    }
    case WM_SETCURSOR: {
        // Only the client area takes the class cursor; over the frame the message returns FALSE
        // without setting one.
        if (LOWORD(static_cast<DWORD_PTR>(lParam)) != HTCLIENT)
            return FALSE;
        auto w = Find(hwnd);
        if (!w || !w->cls || !w->cls->cursor)
            return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
    }
    case WM_NCHITTEST:
        return HitTest(hwnd, lParam);
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        // HIWORD of wParam is nonzero when the window is minimized. Focus moves to the window only
        // when it is activated and not minimized.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam))
            SetFocus(hwnd);
        return 0;
    case WM_NCACTIVATE:
    case WM_QUERYOPEN:
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_WINDOWPOSCHANGED:
        PositionChanged(hwnd, reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_GETTEXT:
        return GetTitle<Char>(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH: {
        Char buffer[1024];
        return GetTitle<Char>(hwnd, 1024, reinterpret_cast<LPARAM>(buffer));
    }
    case WM_SETTEXT:
        if constexpr (sizeof(Char) == sizeof(wchar_t))
            return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
        else
            return SetWindowTextA(hwnd, reinterpret_cast<LPCSTR>(lParam));
    default:
        return 0;
    }
}

} // namespace

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefProc<char>(hwnd, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefProc<wchar_t>(hwnd, message, wParam, lParam);
}
