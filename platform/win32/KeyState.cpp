/*
 * Keeps two 256-entry key and mouse-button tables of atomic bytes. One is updated as the program
 * retrieves messages; GetKeyState and GetKeyboardState read it and SetKeyboardState overwrites it.
 * The other is updated from SDL events and read by GetAsyncKeyState and AsyncDown. Every update
 * through SetKey recomputes the generic Shift, Ctrl and Alt entries from their sided entries. The
 * tick of the last input is also kept here for GetLastInputInfo.
 */
#include <atomic>

#include "platform/win32/InputState.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinTime.h"

using namespace Pavo::Platform;

namespace {

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;
// Bit 0x01 means toggled in the retrieved table and pressed-since-last-query in the async table;
// SetOne's toggles flag selects the meaning.
constexpr BYTE kPressedSinceQuery = 0x01;

// What the program was told (messages retrieved) and what SDL said (events translated).
std::atomic<BYTE> g_retrieved[256];
std::atomic<BYTE> g_async[256];
std::atomic<DWORD> g_lastInput{0}; // 0: no input and no window yet

// The left or right key behind a generic Shift, Ctrl or Alt message.
int SidedKey(int vk, LPARAM lParam)
{
    // Shift's side comes from the scan code, where 0x36 is right Shift in KeyMap's table. Ctrl's
    // and Alt's side come from lParam bit 24, the extended bit. Without these marks the left key
    // is chosen.
    const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    const bool extended = (lParam >> 24) & 1;
    switch (vk) {
    case VK_SHIFT:
        return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return 0;
    }
}

int GenericKey(int sided)
{
    switch (sided) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return 0;
    }
}

// Keys outside 1 to 255 are ignored. In the toggling table the toggle bit flips only when a key
// goes from up to down. Caps Lock down, then an auto-repeat down, then up gives 0x81, 0x81 and
// 0x01, so the toggle stays on. In the async table every down sets bit 0x01, repeats included.
void SetOne(std::atomic<BYTE>* table, int vk, bool down, bool toggles)
{
    if (vk <= 0 || vk > 255)
        return;
    BYTE old = table[vk].load();
    BYTE now = down ? static_cast<BYTE>(old | kDown) : static_cast<BYTE>(old & ~kDown);
    if (toggles && down && !(old & kDown))
        now ^= kToggled;
    if (!toggles && down)
        now |= kPressedSinceQuery;
    table[vk].store(now);
}

// Sets a key and keeps the generic and the sided Shift, Ctrl and Alt entries in step.
void SetKey(std::atomic<BYTE>* table, int vk, bool down, LPARAM lParam, bool toggles)
{
    // A generic key with lParam is resolved to its side, and a sided key is mapped to its generic
    // key. The generic entry is then recomputed as down while the left entry or the entry one
    // above it, the right key, is down. Example: left Shift down, right Shift down, left Shift up
    // leaves VK_SHIFT down until right Shift goes up.
    int sided = SidedKey(vk, lParam);
    int generic = GenericKey(vk);
    if (sided) {
        SetOne(table, sided, down, toggles);
        generic = vk;
    } else if (generic) {
        sided = vk;
        SetOne(table, sided, down, toggles);
    }
    if (generic) {
        const int left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        const bool anyDown = (table[left].load() & kDown) || (table[left + 1].load() & kDown);
        SetOne(table, generic, anyDown, toggles);
        return;
    }
    SetOne(table, vk, down, toggles);
}

// Double-click messages count as presses. For X buttons, a high word of 1 in wParam selects
// XBUTTON1 and any other value XBUTTON2. All other messages change nothing.
void SetButton(std::atomic<BYTE>* table, UINT message, WPARAM wParam, bool toggles)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetOne(table, VK_LBUTTON, true, toggles);
        break;
    case WM_LBUTTONUP:
        SetOne(table, VK_LBUTTON, false, toggles);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        SetOne(table, VK_RBUTTON, true, toggles);
        break;
    case WM_RBUTTONUP:
        SetOne(table, VK_RBUTTON, false, toggles);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        SetOne(table, VK_MBUTTON, true, toggles);
        break;
    case WM_MBUTTONUP:
        SetOne(table, VK_MBUTTON, false, toggles);
        break;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_XBUTTONUP:
        SetOne(table, HIWORD(wParam) == 1 ? VK_XBUTTON1 : VK_XBUTTON2, message != WM_XBUTTONUP, toggles);
        break;
    default:
        break;
    }
}

} // namespace

namespace Pavo::Platform::User {

// Only the low byte of wParam is used as the key. Messages that are not key messages go to
// SetButton, which changes only mouse buttons.
void KeyStateOnRetrieve(const MSG& msg)
{
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        SetKey(g_retrieved, static_cast<int>(msg.wParam & 0xFF), true, msg.lParam, true);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        SetKey(g_retrieved, static_cast<int>(msg.wParam & 0xFF), false, msg.lParam, true);
        break;
    default:
        SetButton(g_retrieved, msg.message, msg.wParam, true);
        break;
    }
}

void NoteInput()
{
    g_lastInput.store(GetTickCount());
}

// Stores the tick only while the value is still 0. The first call starts the idle clock, and later
// calls leave a newer input time in place.
void NoteWindowLayerStart()
{
    DWORD expected = 0;
    g_lastInput.compare_exchange_strong(expected, GetTickCount());
}

} // namespace Pavo::Platform::User

namespace Pavo::Platform::Input {

void SetAsyncKey(int vk, bool down, LPARAM lParam)
{
    SetKey(g_async, vk, down, lParam, false);
}

void SetAsyncButton(UINT message, WPARAM wParam)
{
    SetButton(g_async, message, wParam, false);
}

bool AsyncDown(int vk)
{
    return vk > 0 && vk < 256 && (g_async[vk].load() & kDown);
}

} // namespace Pavo::Platform::Input

// Bit 15 is set for a down key, which makes the SHORT negative, and bit 0 is the toggle bit.
SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    const BYTE state = g_retrieved[virtualKey].load();
    return static_cast<SHORT>(((state & kDown) ? 0x8000 : 0) | (state & kToggled));
}

BOOL GetKeyboardState(BYTE* state)
{
    if (!state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the down and toggled bits are copied, both here and in SetKeyboardState.
    for (int i = 0; i < 256; ++i)
        state[i] = g_retrieved[i].load() & (kDown | kToggled);
    return TRUE;
}

BOOL SetKeyboardState(BYTE* state)
{
    if (!state) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (int i = 0; i < 256; ++i)
        g_retrieved[i].store(state[i] & (kDown | kToggled));
    return TRUE;
}

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return 0;
    // fetch_and reads the entry and clears the pressed bit in one atomic step, so a press is
    // reported to one caller only. A key pressed and released between two calls returns 0x0001
    // once, then 0.
    const BYTE state = g_async[virtualKey].fetch_and(static_cast<BYTE>(~kPressedSinceQuery));
    return static_cast<SHORT>(((state & kDown) ? 0x8000 : 0) | (state & kPressedSinceQuery));
}

BOOL GetLastInputInfo(PLASTINPUTINFO info)
{
    if (!info || info->cbSize != sizeof(LASTINPUTINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    User::NoteWindowLayerStart(); // before any input: idle since the windows were made, or now
    info->dwTime = g_lastInput.load();
    return TRUE;
}
