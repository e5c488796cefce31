/*
 * Checks the Win32 keyboard layer against a US layout and its message timing. The first test fills
 * the g_state key array through Press and feeds it to ToUnicode through Translate, one table row
 * at a time. The second posts key messages and pushes SDL events, checking that GetKeyState
 * changes once messages are retrieved while GetAsyncKeyState changes once events are translated.
 * The last runs on the manual clock so the last-input time can be compared exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include <SDL2/SDL.h>

#include "WindowFixture.h"

namespace {

// Shared key state for Press and Translate: bit 0x80 of an entry marks the key held, bit 0x01
// marks a toggle such as Caps Lock on.
BYTE g_state[256];

void Press(std::initializer_list<int> keys)
{
    // Clearing first means no key or toggle carries over from the previous case, Caps Lock
    // included.
    std::memset(g_state, 0, sizeof g_state);
    for (int k : keys)
        g_state[k] |= 0x80;
}

std::wstring Translate(UINT vk)
{
    wchar_t buffer[4] = {};
    // A negative count from ToUnicode, as for a dead key, and a zero count both become an empty
    // string.
    int n = ToUnicode(vk, PavoScanCodeOfVirtualKey(vk), g_state, buffer, 4, 0);
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

} // namespace

TEST(Keyboard, ToUnicodeFollowsTheUsLayout)
{
    struct Case
    {
        std::initializer_list<int> held;
        bool capsLock;
        UINT vk;
        const wchar_t* expected;
    } cases[] = {
        {{}, false, 'A', L"a"},
        {{VK_SHIFT}, false, 'A', L"A"},
        {{}, true, 'A', L"A"},
        {{VK_SHIFT}, true, 'A', L"a"},
        {{}, false, '2', L"2"},
        {{VK_SHIFT}, false, '2', L"@"},
        {{VK_SHIFT}, true, '2', L"@"}, // Caps Lock leaves digits alone
        {{}, false, VK_OEM_1, L";"},
        {{VK_SHIFT}, false, VK_OEM_7, L"\""},
        {{VK_SHIFT}, false, VK_OEM_3, L"~"},
        {{}, false, VK_OEM_5, L"\\"},
        {{}, false, VK_SPACE, L" "},
        {{}, false, VK_NUMPAD7, L"7"},
        {{}, false, VK_ADD, L"+"},
        {{}, false, VK_DECIMAL, L"."},
        {{}, false, VK_BACK, L"\b"},
        {{}, false, VK_TAB, L"\t"},
        {{}, false, VK_RETURN, L"\r"},
        {{}, false, VK_ESCAPE, L"\x1b"},
        {{VK_CONTROL}, false, 'C', L"\x03"},
        {{VK_CONTROL, VK_SHIFT}, false, 'V', L"\x16"},
        {{VK_CONTROL}, false, 'X', L"\x18"},
        {{VK_CONTROL}, false, 'Z', L"\x1a"},
        {{VK_CONTROL}, false, VK_OEM_4, L"\x1b"},
        {{VK_CONTROL}, false, VK_RETURN, L"\n"},
        {{VK_CONTROL}, false, VK_BACK, L"\x7f"},
        {{VK_CONTROL}, false, '5', L""},
        {{VK_MENU}, false, 'R', L"r"},
        {{VK_CONTROL, VK_MENU}, false, 'Q', L""}, // no AltGr characters
        {{}, false, VK_F2, L""},
        {{}, false, VK_LEFT, L""},
        {{}, false, VK_SHIFT, L""},
    };
    for (const Case& c : cases) {
        // Press must come before the Caps Lock bit is set, since it wipes the whole array.
        Press(c.held);
        if (c.capsLock)
            g_state[VK_CAPITAL] |= 0x01;
        EXPECT_EQ(Translate(c.vk), c.expected) << "vk " << c.vk;
    }
    // A released key (scan code bit 15) gives nothing.
    Press({});
    wchar_t buffer[2];
    // With no keys held, only the release bit in the scan code can account for a zero result.
    EXPECT_EQ(ToUnicode('A', 0x8000 | 0x1E, g_state, buffer, 2, 0), 0);
}

TEST(Keyboard, StateFollowsRetrievedMessagesAndAsyncStateFollowsEvents)
{
    RecordingWindows::Register(L"KeyWindow");
    HWND hwnd = CreateWindowExW(0, L"KeyWindow", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    RecordingWindows::Drain();

    // Posted key messages count as soon as they are retrieved (a replayed demo posts them).
    PostMessageW(hwnd, WM_KEYDOWN, VK_SHIFT, 0x002A0001);
    PostMessageW(hwnd, WM_KEYDOWN, VK_ADD, 0x004E0001);
    // Both messages stay queued until retrieved, so Shift must still read as up here.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_GE(GetKeyState(VK_SHIFT), 0); // looking is not retrieving
    RecordingWindows::Drain();
    // GetKeyState reports a held key with a negative value, its high bit set.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
    EXPECT_GE(GetKeyState(VK_RSHIFT), 0);
    EXPECT_LT(GetKeyState(VK_ADD), 0);
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0x80);
    EXPECT_EQ(state['A'] & 0x80, 0);
    // Bits 30 and 31 of these lParams mark the key as previously down and now released, as
    // WM_KEYUP uses them.
    PostMessageW(hwnd, WM_KEYUP, VK_SHIFT, static_cast<LPARAM>(0xC02A0001u));
    PostMessageW(hwnd, WM_KEYUP, VK_ADD, static_cast<LPARAM>(0xC04E0001u));
    RecordingWindows::Drain();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_ADD), 0);

    // Caps Lock toggles on each press, not on auto-repeat or release.
    const SHORT before = GetKeyState(VK_CAPITAL) & 1;
    PostMessageW(hwnd, WM_KEYDOWN, VK_CAPITAL, 0x003A0001);
    // Bit 30 set marks this second press as an auto-repeat, so the three messages should flip the
    // toggle bit exactly once.
    PostMessageW(hwnd, WM_KEYDOWN, VK_CAPITAL, 0x403A0001);
    PostMessageW(hwnd, WM_KEYUP, VK_CAPITAL, static_cast<LPARAM>(0xC03A0001u));
    RecordingWindows::Drain();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, before ^ 1);

    // SDL events: the async state changes when they are translated, the message state when the
    // messages are retrieved.
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RCTRL;
    SDL_PushEvent(&e);
    // Peeking without removal gets the pushed event translated, so the async state already shows
    // Right Control while GetKeyState does not yet.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_NE(GetAsyncKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_NE(GetAsyncKeyState(VK_RCONTROL) & 0x8000, 0);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // The "pressed since" bit is given once, and reads are safe from another thread.
    SHORT fromThread = 0;
    // Left Control was never pressed, so the read from another thread returns zero in full.
    std::thread([&] { fromThread = GetAsyncKeyState(VK_LCONTROL); }).join();
    EXPECT_EQ(fromThread, 0);
    RecordingWindows::Drain();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_LT(GetKeyState(VK_RCONTROL), 0);

    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetLastInputInfo(&info));
    EXPECT_LE(info.dwTime, GetTickCount());
    EXPECT_GT(info.dwTime, 0u);
    info.cbSize = 4;
    EXPECT_FALSE(GetLastInputInfo(&info));
    DestroyWindow(hwnd);
}

TEST(Keyboard, LastInputFollowsEventsOnTheManualClock)
{
    PavoClockSetManual(true);
    RecordingWindows::Register(L"KeyWindow");
    HWND hwnd = CreateWindowExW(0, L"KeyWindow", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    // On the manual clock this Sleep must advance GetTickCount by the full 5000, leaving the last
    // input at least that far behind.
    Sleep(5000);
    LASTINPUTINFO info{};
    info.cbSize = sizeof info;
    GetLastInputInfo(&info);
    EXPECT_LT(info.dwTime, GetTickCount() - 4000);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&e);
    RecordingWindows::Drain();
    GetLastInputInfo(&info);
    // Equality holds only because the manual clock does not move between translating the event and
    // reading the tick count.
    EXPECT_EQ(info.dwTime, GetTickCount());
    DestroyWindow(hwnd);
    // Turned off again so later tests run on the ordinary clock.
    PavoClockSetManual(false);
}
