/*
 * Translates between SDL's physical keys and the Windows virtual keys, set-1 scan codes and
 * characters of the US layout. KeyFromSdl turns an SDL key into a virtual key, scan code and
 * extended bit: it checks the number-pad table first, so Num Lock picks a digit or a navigation
 * key, and then the main table. PavoScanCodeOfVirtualKey maps the other way. ToUnicode and
 * TranslateMessage get characters from a keyboard state array through UsCharacter.
 * TranslateMessage posts WM_CHAR or WM_SYSCHAR to the front of the target window's thread queue
 * while it holds the user-state mutex.
 */
#include <cctype>

#include <SDL2/SDL.h>

#include "platform/win32/InputState.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinInput.h"

using namespace Pavo::Platform;

namespace {

// One row of the main table. The extended flag tells apart keys that share a scan code, such as
// left and right Ctrl, left and right Alt, and the two Enter keys.
struct KeyEntry
{
    SDL_Scancode sdl;
    BYTE vk;
    BYTE scan;
    bool extended;
};

// SDL's physical keys as the US layout's virtual keys and set-1 scan codes.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false},
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
};

// The number pad: with Num Lock on digits and the decimal point, off the navigation keys (which
// are then not extended: that is how Windows tells them from the separate block).
struct PadEntry
{
    // Both virtual keys share the one scan code; KeyFromSdl picks between them by the Num Lock
    // modifier of the event.
    SDL_Scancode sdl;
    BYTE digitVk;
    BYTE navigationVk;
    BYTE scan;
};
// These scan codes match the navigation-block rows of kKeys, so only the extended bit, always
// false here, tells the two blocks apart.
constexpr PadEntry kPad[] = {
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME, 0x47},   {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR, 0x49},  {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR, 0x4C},  {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END, 0x4F},    {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT, 0x51},   {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
};

// The US layout's characters of the keys that give one: without and with Shift.
struct CharEntry
{
    // Keyed by virtual key rather than scan code, so a character can be found from whatever
    // virtual key a message carries.
    BYTE vk;
    wchar_t normal;
    wchar_t shifted;
};
// Letters and number-pad digits are not listed because UsCharacter computes them. Backspace, Tab,
// Return and Escape give control codes 8, 9, 13 and 27 whether or not Shift is down. VK_OEM_102
// repeats the characters of VK_OEM_5.
constexpr CharEntry kChars[] = {
    {'1', L'1', L'!'},          {'2', L'2', L'@'},          {'3', L'3', L'#'},          {'4', L'4', L'$'},
    {'5', L'5', L'%'},          {'6', L'6', L'^'},          {'7', L'7', L'&'},          {'8', L'8', L'*'},
    {'9', L'9', L'('},          {'0', L'0', L')'},          {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PLUS, L'=', L'+'},
    {VK_OEM_4, L'[', L'{'},     {VK_OEM_6, L']', L'}'},     {VK_OEM_1, L';', L':'},     {VK_OEM_7, L'\'', L'"'},
    {VK_OEM_3, L'`', L'~'},     {VK_OEM_5, L'\\', L'|'},    {VK_OEM_102, L'\\', L'|'},  {VK_OEM_COMMA, L',', L'<'},
    {VK_OEM_PERIOD, L'.', L'>'}, {VK_OEM_2, L'/', L'?'},    {VK_SPACE, L' ', L' '},     {VK_MULTIPLY, L'*', L'*'},
    {VK_ADD, L'+', L'+'},       {VK_SUBTRACT, L'-', L'-'},  {VK_DIVIDE, L'/', L'/'},    {VK_DECIMAL, L'.', L'.'},
    {VK_BACK, 8, 8},            {VK_TAB, 9, 9},             {VK_RETURN, 13, 13},        {VK_ESCAPE, 27, 27},
};

// A key counts as down when bit 0x80 of its state byte is set, the same bit that GetKeyboardState
// copies out.
bool Down(const BYTE* state, int vk)
{
    return (state[vk] & 0x80) != 0;
}

// The character of a key in the US layout, 0 when none.
wchar_t UsCharacter(UINT vk, const BYTE* state)
{
    // Only the generic Shift, Ctrl and Alt entries are read. KeyState keeps each of them down
    // while either of its sided keys is down.
    const bool shift = Down(state, VK_SHIFT);
    const bool ctrl = Down(state, VK_CONTROL);
    const bool alt = Down(state, VK_MENU);
    if (ctrl && alt)
        return 0; // the US layout has no AltGr characters
    // With Ctrl alone, letters give control codes 1 to 26; Ctrl+C gives 'C' - 'A' + 1 = 3.
    if (ctrl) {
        if (vk >= 'A' && vk <= 'Z')
            return static_cast<wchar_t>(vk - 'A' + 1);
        // A few other keys also give control codes under Ctrl: brackets and backslash give 27 to
        // 29, Return gives 10 and Backspace 127. Any other key gives no character.
        switch (vk) {
        case VK_OEM_4:
            return 27;
        case VK_OEM_5:
            return 28;
        case VK_OEM_6:
            return 29;
        case VK_RETURN:
            return 10;
        case VK_BACK:
            return 127;
        case VK_ESCAPE:
            return 27;
        case VK_SPACE:
            return L' ';
        default:
            return 0;
        }
    }
    // Caps Lock's toggle bit flips the effect of Shift for letters only. Shift with Caps Lock on
    // gives 'a', and either one alone gives 'A'.
    if (vk >= 'A' && vk <= 'Z') {
        const bool caps = (state[VK_CAPITAL] & 0x01) != 0;
        return static_cast<wchar_t>(shift != caps ? vk : vk - 'A' + 'a');
    }
    // Number-pad digits ignore Shift: VK_NUMPAD3 gives L'0' + 3.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<wchar_t>(L'0' + (vk - VK_NUMPAD0));
    for (const CharEntry& e : kChars) {
        if (e.vk == vk)
            return shift ? e.shifted : e.normal;
    }
    // Function keys, arrows, modifiers and any other unlisted key give no character.
    return 0;
}

} // namespace

namespace Pavo::Platform::Input {

// Writes to out only when it returns true. The number pad is searched first because its virtual
// key depends on the event's Num Lock modifier rather than being fixed.
bool KeyFromSdl(const SDL_Keysym& key, KeyCode* out)
{
    for (const PadEntry& e : kPad) {
        if (e.sdl == key.scancode) {
            const bool numLock = (key.mod & KMOD_NUM) != 0;
            *out = KeyCode{numLock ? e.digitVk : e.navigationVk, e.scan, false};
            return true;
        }
    }
    // The scan code and extended bit always come from the physical key. Only a letter's virtual
    // key follows key.sym: if SDL_SCANCODE_Q arrives with sym 'a', the result is vk 'A' with scan
    // 0x10.
    for (const KeyEntry& e : kKeys) {
        if (e.sdl == key.scancode) {
            *out = KeyCode{e.vk, e.scan, e.extended};
            // Letters follow the player's layout, as Windows' virtual keys do.
            if (key.sym >= 'a' && key.sym <= 'z' && e.vk >= 'A' && e.vk <= 'Z')
                out->vk = static_cast<int>(key.sym - 'a' + 'A');
            return true;
        }
    }
    // A key missing from both tables gives no KeyCode.
    return false;
}

} // namespace Pavo::Platform::Input

// Returns the first row with a matching virtual key, so shared keys resolve to the non-extended
// row: VK_CONTROL gives 0x1D and VK_RETURN 0x1C. Shift is answered after the loops with 0x2A.
// Number-pad keys are found only by their digit virtual key, and unknown keys give 0.
UINT PavoScanCodeOfVirtualKey(UINT virtualKey)
{
    for (const KeyEntry& e : kKeys) {
        if (e.vk == virtualKey && virtualKey != VK_SHIFT)
            return e.scan;
    }
    for (const PadEntry& e : kPad) {
        if (e.digitVk == virtualKey)
            return e.scan;
    }
    return virtualKey == VK_SHIFT ? 0x2A : 0;
}

// Fails with 0 on a null state or buffer, a size below 1, or scan-code bit 15, which marks a key
// release. It writes one character, adds a terminator when there is room, and ignores the last
// parameter.
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWSTR buffer, int bufferSize, UINT)
{
    if (!keyState || !buffer || bufferSize < 1 || (scanCode & 0x8000))
        return 0;
    // Only the low byte of the virtual key selects the key.
    const wchar_t c = UsCharacter(virtualKey & 0xFF, keyState);
    if (!c)
        return 0;
    buffer[0] = c;
    if (bufferSize > 1)
        buffer[1] = 0;
    return 1;
}

// Returns TRUE for every key-down and key-up message, whether or not a character is posted, and
// FALSE for null and for all other messages.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    BYTE state[256];
    // The character comes from the retrieved-message state that KeyState keeps, not from SDL's own
    // state.
    GetKeyboardState(state);
    wchar_t c = 0;
    // The scan code is taken from lParam bits 16 to 23, so its bit 15 is never set and ToUnicode
    // never treats the key as released.
    if (!ToUnicode(static_cast<UINT>(msg->wParam), (static_cast<UINT>(msg->lParam) >> 16) & 0xFF, state, &c, 1, 0))
        return TRUE;
    UINT message;
    // A system key-down always becomes WM_SYSCHAR. A plain key-down becomes WM_CHAR only for
    // control characters, such as 3 for Ctrl+C or 27 for Escape.
    if (msg->message == WM_SYSKEYDOWN)
        message = WM_SYSCHAR;
    else if (c < 32 || c == 127)
        message = WM_CHAR; // SDL gives no text for control characters; the rest comes as text input
    else
        return TRUE;
    // The window is looked up and its owning thread's queue is chosen under the user-state mutex;
    // that queue may belong to another thread than the caller's.
    std::lock_guard<std::mutex> lock(User::S().mutex);
    auto w = User::FindLocked(msg->hwnd);
    if (!w)
        return TRUE;
    User::ThreadQueue& q = User::QueueLocked(w->thread);
    MSG m = *msg;
    m.message = message;
    m.wParam = static_cast<WPARAM>(c);
    q.posted.push_front(m); // the next message, as documented
    // Wakes any thread waiting on that queue so it picks up the character.
    q.wake.notify_all();
    return TRUE;
}
