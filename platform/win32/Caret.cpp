/*
 * Keeps one process-wide caret (owner window, size, position, hide count and blink time) behind a
 * mutex and serves the Win32 caret calls from it. CreateCaret and SetCaretPos also pass the caret
 * rectangle to SDL as the text-input area, but only when called on SDL's video thread.
 * DestroyCaretOf lets window teardown drop the caret. PavoGetCaretState returns a snapshot, in
 * which "visible" means a caret exists and its hide count is zero.
 */
#include <mutex>

#include <SDL2/SDL.h>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

constexpr UINT kDefaultBlinkMs = 530;

struct CaretState
{
    std::mutex mutex;
    // Null means no caret exists. In that state every call except the blink-time pair fails or
    // does nothing.
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    POINT position{0, 0};
    int hideCount = 1; // a new caret is hidden until ShowCaret
    UINT blinkMs = kDefaultBlinkMs;
};

CaretState& Caret()
{
    // Never deleted, so the state stays usable until the process ends.
    static CaretState& state = *new CaretState;
    return state;
}

// An input method shows its candidates at the caret: SDL's text-input rectangle follows it.
void TellSdlLocked(const CaretState& c)
{
    // Off SDL's video thread, or without real windows, the call only updates the stored state.
    if (!c.window || !Sdl::HasRealWindows() || Sdl::VideoThread() != CurrentThread())
        return;
    POINT origin = c.position;
    // The position is in the caret window's client coordinates. Going through screen coordinates
    // turns it into the top-level window's client coordinates, which SDL's text-input rectangle
    // uses.
    HWND top = TopLevelOf(c.window);
    ClientToScreen(c.window, &origin);
    ScreenToClient(top, &origin);
    // A zero or negative size becomes 1, so the rectangle SDL gets is never empty.
    SDL_Rect rect = {origin.x, origin.y, c.width > 0 ? c.width : 1, c.height > 0 ? c.height : 1};
    SDL_SetTextInputRect(&rect);
}

} // namespace

namespace Pavo::Platform::User {

void DestroyCaretOf(HWND hwnd)
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Only the window that owns the caret loses it; destroying any other window leaves the caret
    // as it is.
    if (c.window == hwnd)
        c.window = nullptr;
}

} // namespace Pavo::Platform::User

BOOL CreateCaret(HWND hwnd, HBITMAP, int width, int height)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.window = hwnd;
    c.width = width;
    c.height = height;
    c.position = POINT{0, 0};
    // Creating a caret again replaces the old one without a DestroyCaret, and the new one starts
    // hidden at 0,0.
    c.hideCount = 1;
    TellSdlLocked(c);
    return TRUE;
}

BOOL DestroyCaret()
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.window)
        return FALSE;
    c.window = nullptr;
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Show only counts down to zero: after creation hideCount is 1, so one ShowCaret makes the
    // caret visible and a second one fails. A null hwnd matches whatever window owns the caret.
    if (!c.window || (hwnd && hwnd != c.window) || c.hideCount == 0)
        return FALSE;
    --c.hideCount;
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.window || (hwnd && hwnd != c.window))
        return FALSE;
    // Hides nest: after two HideCaret calls, two ShowCaret calls are needed before the caret is
    // visible again.
    ++c.hideCount;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!c.window)
        return FALSE;
    c.position = POINT{x, y};
    TellSdlLocked(c);
    return TRUE;
}

BOOL GetCaretPos(POINT* point)
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (!point || !c.window)
        return FALSE;
    *point = c.position;
    return TRUE;
}

UINT GetCaretBlinkTime()
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.blinkMs;
}

BOOL SetCaretBlinkTime(UINT milliseconds)
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.blinkMs = milliseconds;
    return TRUE;
}

PavoCaretState PavoGetCaretState()
{
    CaretState& c = Caret();
    std::lock_guard<std::mutex> lock(c.mutex);
    return PavoCaretState{c.window, c.window && c.hideCount == 0, c.width, c.height, c.position};
}
