/*
 * Checks that SDL events pushed onto SDL's queue come out of PeekMessage as Win32 messages with
 * exact ids, wParam and lParam. The fixture registers recording window classes, one with
 * CS_DBLCLKS, and creates a 640 by 480 popup at screen (100, 200). It then drains whatever showing
 * the window queued. Each test builds events with the static helpers, pushes them, and compares
 * Collect's result through ExpectMessages. Keys and buttons left held stay held across the cases
 * of one test, so later expectations depend on earlier cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <SDL2/SDL.h>

#include "WindowFixture.h"

namespace {

// SDL events pushed as a harness would push them (no window id: they go to the active window)
// and the messages that come out of the queue.
class InputEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // InputWindow gets CS_DBLCLKS and PlainWindow does not, which the double-click test relies
        // on.
        RecordingWindows::Register(L"InputWindow", CS_DBLCLKS);
        RecordingWindows::Register(L"PlainWindow");
        hwnd = CreateWindowExW(0, L"InputWindow", L"", WS_POPUP, 100, 200, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
        ShowWindow(hwnd, SW_SHOW);
        Collect(); // the first paint and anything else from showing
    }
    void TearDown() override { DestroyWindow(hwnd); }

    // Everything queued, translated as the program's loop would when asked.
    std::vector<MSG> Collect(bool translate = false, bool wide = true)
    {
        std::vector<MSG> out;
        MSG msg;
        // The A or W peek is chosen per call, so text can be checked through both function
        // families.
        while (wide ? PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) : PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Paint messages are dispatched instead of returned, so they never appear in the
            // expected lists.
            if (msg.message == WM_PAINT) {
                DispatchMessageW(&msg);
                continue;
            }
            out.push_back(msg);
            // Characters that TranslateMessage posts are picked up by later turns of this same
            // loop.
            if (translate)
                TranslateMessage(&msg);
        }
        return out;
    }
    static SDL_Event Key(bool down, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false, Uint16 mod = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }
    static SDL_Event Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    // clicks is SDL's click count. 2 becomes a double-click message for CS_DBLCLKS classes, and 3
    // becomes a plain press.
    static SDL_Event Button(bool down, Uint8 button, int x, int y, Uint8 clicks = 1)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event Wheel(float notches)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // The integer y truncates toward zero, so 0.5 and 0.25 carry 0 there and only preciseY
        // keeps the fraction.
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        return e;
    }
    static SDL_Event Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most one byte less than the buffer, and the zeroed event keeps the final byte
        // as terminator.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        return e;
    }
    // ASSERT_EQ in a void helper returns only from Push, and the calling test goes on.
    static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

    HWND hwnd = nullptr;
};

struct Expected
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

void ExpectMessages(const std::vector<MSG>& got, const std::vector<Expected>& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].message, expected[i].message) << what << " #" << i;
        EXPECT_EQ(got[i].wParam, expected[i].wParam) << what << " #" << i;
        // Compares only the low 32 bits, so key-up values with bit 31 set match however LPARAM
        // extends them.
        EXPECT_EQ(static_cast<DWORD>(got[i].lParam), static_cast<DWORD>(expected[i].lParam)) << what << " #" << i;
    }
}

} // namespace

TEST_F(InputEvents, MouseEventsBecomeMessagesWithExactParameters)
{
    // The cases run in order on the same window. The third-click case leaves the left button down,
    // which is why the drag case's move carries MK_LBUTTON. A button message's wParam lists the
    // buttons held after the event, so a release drops its own flag.
    struct Case
    {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected;
    } cases[] = {
        {"move", {Motion(10, 20)}, {{WM_MOUSEMOVE, 0, MAKELPARAM(10, 20)}}},
        {"left click",
         {Button(true, SDL_BUTTON_LEFT, 5, 6), Button(false, SDL_BUTTON_LEFT, 5, 6)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6)}, {WM_LBUTTONUP, 0, MAKELPARAM(5, 6)}}},
        {"double click",
         {Button(true, SDL_BUTTON_LEFT, 7, 8, 2), Button(false, SDL_BUTTON_LEFT, 7, 8, 2)},
         {{WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8)}, {WM_LBUTTONUP, 0, MAKELPARAM(7, 8)}}},
        {"third click is a plain press",
         {Button(true, SDL_BUTTON_LEFT, 7, 8, 3)},
         {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 8)}}},
        {"drag with the left button held",
         {Motion(30, 40), Button(false, SDL_BUTTON_LEFT, 30, 40)},
         {{WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(30, 40)}, {WM_LBUTTONUP, 0, MAKELPARAM(30, 40)}}},
        {"right and middle",
         {Button(true, SDL_BUTTON_RIGHT, 1, 2), Button(true, SDL_BUTTON_MIDDLE, 1, 2),
          Button(false, SDL_BUTTON_RIGHT, 1, 2), Button(false, SDL_BUTTON_MIDDLE, 1, 2)},
         {{WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2)},
          {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, MAKELPARAM(1, 2)},
          {WM_RBUTTONUP, MK_MBUTTON, MAKELPARAM(1, 2)},
          {WM_MBUTTONUP, 0, MAKELPARAM(1, 2)}}},
        {"shift and ctrl in the flags",
         {Key(true, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), Key(true, SDL_SCANCODE_RCTRL, SDLK_RCTRL), Motion(3, 4),
          Key(false, SDL_SCANCODE_RCTRL, SDLK_RCTRL), Key(false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},
         {{WM_KEYDOWN, VK_SHIFT, 0x002A0001},
          {WM_KEYDOWN, VK_CONTROL, 0x011D0001},
          {WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL, MAKELPARAM(3, 4)},
          {WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC11D0001u)},
          {WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC02A0001u)}}},
        {"wheel notches and fine steps",
         {Wheel(1), Wheel(-2), Wheel(0.5f), Wheel(0.25f), Wheel(0.25f)},
         {{WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(100 + 3, 200 + 4)}, // screen coordinates
          {WM_MOUSEWHEEL, MAKEWPARAM(0, -240), MAKELPARAM(103, 204)},
          {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(103, 204)}}},
    };
    // The wheel events set no position, so their lParam is the last motion (3, 4) plus the window
    // origin. Steps of 0.5, 0.25 and 0.25 add up to one notch of 120 and yield one message.
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events)
            Push(e);
        ExpectMessages(Collect(), c.expected, c.what);
    }
    // GET_WHEEL_DELTA_WPARAM reads the high word as signed, so -240 survives the MAKEWPARAM
    // packing.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(0, -240)), -240);
}

TEST_F(InputEvents, CapturedMouseGetsSignedCoordinatesOutsideAndSetCursorOverTheClient)
{
    // The log is cleared so only the WM_SETCURSOR caused by this motion is counted.
    RecordingWindows::Log().clear();
    Push(Motion(50, 60));
    Collect();
    auto setCursor = RecordingWindows::Of(WM_SETCURSOR);
    ASSERT_EQ(setCursor.size(), 1u);
    // Over the client area without capture, the window is asked to set the cursor with HTCLIENT
    // and the triggering message.
    EXPECT_EQ(setCursor[0].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));

    SetCapture(hwnd);
    RecordingWindows::Log().clear();
    Push(Motion(-5, 600));
    auto got = Collect();
    ASSERT_EQ(got.size(), 1u);
    // GET_X_LPARAM sign-extends the low word, so -5 outside the client keeps its sign.
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 600);
    EXPECT_TRUE(RecordingWindows::Of(WM_SETCURSOR).empty()); // not while captured
    POINT p;
    GetCursorPos(&p);
    // The cursor position is in screen terms: -5 + 100 = 95 and 600 + 200 = 800.
    EXPECT_EQ(p.x, 95);
    EXPECT_EQ(p.y, 800);
    ReleaseCapture();
}

TEST_F(InputEvents, DoubleClicksOnlyForClassesThatAskForThem)
{
    // PlainWindow lacks CS_DBLCLKS, so a press with two clicks stays a plain WM_LBUTTONDOWN.
    HWND plain = CreateWindowExW(0, L"PlainWindow", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(plain, SW_SHOW);
    Collect();
    Push(Button(true, SDL_BUTTON_LEFT, 1, 1, 2));
    ExpectMessages(Collect(), {{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1)}}, "plain class");
    DestroyWindow(plain);
}

TEST_F(InputEvents, KeysCarryScanCodesRepeatContextAndTransitionBits)
{
    // Keyboard lParams follow the Win32 layout: repeat count 1 in the low word, scan code in bits
    // 16-23, extended bit 24, Alt context bit 29, previous state bit 30 and transition bit 31. A
    // repeat therefore adds 0x40000000, and a release adds 0xC0000000. Right arrow carries
    // 0x01000000, and keys pressed while Alt is down carry 0x20000000.
    struct Case
    {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected;
    } cases[] = {
        {"letter with auto-repeat",
         {Key(true, SDL_SCANCODE_A, SDLK_a), Key(true, SDL_SCANCODE_A, SDLK_a, true), Key(false, SDL_SCANCODE_A, SDLK_a)},
         {{WM_KEYDOWN, 'A', 0x001E0001},
          {WM_KEYDOWN, 'A', 0x401E0001},
          {WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u)}}},
        {"extended arrow", {Key(true, SDL_SCANCODE_RIGHT, SDLK_RIGHT)}, {{WM_KEYDOWN, VK_RIGHT, 0x014D0001}}},
        {"number pad with Num Lock",
         {Key(true, SDL_SCANCODE_KP_8, SDLK_KP_8, false, KMOD_NUM), Key(true, SDL_SCANCODE_KP_8, SDLK_KP_8)},
         {{WM_KEYDOWN, VK_NUMPAD8, 0x00480001}, {WM_KEYDOWN, VK_UP, 0x00480001}}},
        {"keypad plus", {Key(true, SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS)}, {{WM_KEYDOWN, VK_ADD, 0x004E0001}}},
        {"Alt+F4 are system keys",
         {Key(true, SDL_SCANCODE_LALT, SDLK_LALT), Key(true, SDL_SCANCODE_F4, SDLK_F4),
          Key(false, SDL_SCANCODE_F4, SDLK_F4), Key(false, SDL_SCANCODE_LALT, SDLK_LALT)},
         {{WM_SYSKEYDOWN, VK_MENU, 0x20380001},
          {WM_SYSKEYDOWN, VK_F4, 0x203E0001},
          {WM_SYSKEYUP, VK_F4, static_cast<LPARAM>(0xE03E0001u)},
          {WM_SYSKEYUP, VK_MENU, static_cast<LPARAM>(0xC0380001u)}}},
        {"F10 alone is a system key",
         {Key(true, SDL_SCANCODE_F10, SDLK_F10), Key(false, SDL_SCANCODE_F10, SDLK_F10)},
         {{WM_SYSKEYDOWN, VK_F10, 0x00440001}, {WM_SYSKEYUP, VK_F10, static_cast<LPARAM>(0xC0440001u)}}},
        {"Ctrl+Alt is not a system key",
         {Key(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL), Key(true, SDL_SCANCODE_LALT, SDLK_LALT),
          Key(true, SDL_SCANCODE_D, SDLK_d), Key(false, SDL_SCANCODE_D, SDLK_d), Key(false, SDL_SCANCODE_LALT, SDLK_LALT),
          Key(false, SDL_SCANCODE_LCTRL, SDLK_LCTRL)},
         {{WM_KEYDOWN, VK_CONTROL, 0x001D0001},
          {WM_KEYDOWN, VK_MENU, 0x20380001},
          {WM_KEYDOWN, 'D', 0x20200001},
          {WM_KEYUP, 'D', static_cast<LPARAM>(0xE0200001u)},
          {WM_KEYUP, VK_MENU, static_cast<LPARAM>(0xC0380001u)},
          {WM_KEYUP, VK_CONTROL, static_cast<LPARAM>(0xC01D0001u)}}},
        {"letters follow the player's layout",
         {Key(true, SDL_SCANCODE_Q, SDLK_a)},
         {{WM_KEYDOWN, 'A', 0x00100001}}},
    };
    // Each case releases the modifiers it pressed, so the next starts clear. Num Lock in mod picks
    // VK_NUMPAD8 over VK_UP for the same scan 0x48. The last case takes the virtual key from the
    // symbol but the scan code from the physical Q position.
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events)
            Push(e);
        ExpectMessages(Collect(), c.expected, c.what);
    }
}

TEST_F(InputEvents, TextBecomesOneCharMessagePerUtf16UnitForBothFunctionFamilies)
{
    // Both passes expect the same values from PeekMessageW and PeekMessageA.
    for (bool wide : {true, false}) {
        Push(Key(true, SDL_SCANCODE_E, SDLK_e));
        // Each text event becomes one WM_CHAR per UTF-16 unit. é is one unit and U+1F600 is the
        // pair D83D DE00, so with the key down four messages arrive.
        Push(Text("é"));
        Push(Text("\xF0\x9F\x98\x80")); // U+1F600, a surrogate pair
        auto got = Collect(false, wide);
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[1].message, WM_CHAR);
        EXPECT_EQ(got[1].wParam, 0xE9u);
        // A character takes the lParam of the key down before it, here scan 0x12.
        EXPECT_EQ(got[1].lParam, 0x00120001); // the key's lParam
        EXPECT_EQ(got[2].wParam, 0xD83Du);
        EXPECT_EQ(got[3].wParam, 0xDE00u);
        // Releasing E keeps the next pass from finding it still held.
        Push(Key(false, SDL_SCANCODE_E, SDLK_e));
        Collect();
    }
}

TEST_F(InputEvents, TranslateAddsTheControlCharactersSdlGivesNoTextFor)
{
    // TranslateMessage adds Backspace 8, Tab 9, Enter 13 and Escape 27. Ctrl plus a letter gives
    // its alphabet position: C 3, V 22, X 24, Z 26. With Alt held these become WM_SYSCHAR, and the
    // letter's SDL text yields no WM_CHAR of its own.
    struct Case
    {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected; // key downs and characters only
    } cases[] = {
        {"Backspace", {Key(true, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE)}, {{WM_KEYDOWN, VK_BACK, 0x000E0001}, {WM_CHAR, 8, 0x000E0001}}},
        {"Tab", {Key(true, SDL_SCANCODE_TAB, SDLK_TAB)}, {{WM_KEYDOWN, VK_TAB, 0x000F0001}, {WM_CHAR, 9, 0x000F0001}}},
        {"Enter", {Key(true, SDL_SCANCODE_RETURN, SDLK_RETURN)}, {{WM_KEYDOWN, VK_RETURN, 0x001C0001}, {WM_CHAR, 13, 0x001C0001}}},
        {"Escape", {Key(true, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE)}, {{WM_KEYDOWN, VK_ESCAPE, 0x00010001}, {WM_CHAR, 27, 0x00010001}}},
        {"a letter gets its character from text input, not from translation",
         {Key(true, SDL_SCANCODE_B, SDLK_b)}, {{WM_KEYDOWN, 'B', 0x00300001}}},
        {"Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z",
         {Key(true, SDL_SCANCODE_LCTRL, SDLK_LCTRL), Key(true, SDL_SCANCODE_C, SDLK_c), Key(true, SDL_SCANCODE_V, SDLK_v),
          Key(true, SDL_SCANCODE_X, SDLK_x), Key(true, SDL_SCANCODE_Z, SDLK_z)},
         {{WM_KEYDOWN, VK_CONTROL, 0x001D0001},
          {WM_KEYDOWN, 'C', 0x002E0001}, {WM_CHAR, 3, 0x002E0001},
          {WM_KEYDOWN, 'V', 0x002F0001}, {WM_CHAR, 22, 0x002F0001},
          {WM_KEYDOWN, 'X', 0x002D0001}, {WM_CHAR, 24, 0x002D0001},
          {WM_KEYDOWN, 'Z', 0x002C0001}, {WM_CHAR, 26, 0x002C0001}}},
        {"Alt+Enter and Alt+R are system characters, and Alt's text is dropped",
         {Key(true, SDL_SCANCODE_LALT, SDLK_LALT), Key(true, SDL_SCANCODE_RETURN, SDLK_RETURN),
          Key(true, SDL_SCANCODE_R, SDLK_r), Text("r")},
         {{WM_SYSKEYDOWN, VK_MENU, 0x20380001},
          {WM_SYSKEYDOWN, VK_RETURN, 0x201C0001}, {WM_SYSCHAR, 13, 0x201C0001},
          {WM_SYSKEYDOWN, 'R', 0x20130001}, {WM_SYSCHAR, 'r', 0x20130001}}},
    };
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events)
            Push(e);
        std::vector<MSG> got;
        for (const MSG& m : Collect(true))
            got.push_back(m);
        // Characters posted by TranslateMessage come next in the queue.
        std::vector<MSG> downs;
        for (const MSG& m : got) {
            // Key-ups are filtered out, since each case lists only key downs and characters.
            if (m.message != WM_KEYUP && m.message != WM_SYSKEYUP)
                downs.push_back(m);
        }
        ExpectMessages(downs, c.expected, c.what);
        // Release everything for the next case.
        for (SDL_Scancode sc : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT})
            Push(Key(false, sc, SDLK_UNKNOWN));
        Collect();
    }
}
