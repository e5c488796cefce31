// The edit field in a real manager, focused by a click and fed as the window procedure feeds it:
// tables of key scripts against text, cursor, anchor and undo; the listener's vetoes at each of its
// hooks; the system clipboard in the ANSI code page; the limits; the mouse.
#include "EditTestSupport.h"

#include "framework/graphics/SysFont.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinGdiText.h"
#include "tests/support/ScopedEnv.h"

#include <SDL2/SDL.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Pavo;
using namespace EditTest;

namespace {

std::wstring ReadUnicodeClipboard()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return L"<not opened>";
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        const WCHAR* units = static_cast<const WCHAR*>(GlobalLock(block));
        text.assign(units, wcsnlen(units, GlobalSize(block) / sizeof(WCHAR)));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST_F(EditFields, KeyScriptsGiveTextCursorAnchorAndUndo)
{
    struct Case
    {
        const wchar_t* script;
        const wchar_t* text;
        int32_t cursor;
        int32_t anchor;
        const wchar_t* undo; // null: not looked at
    } cases[] = {
        // Typing and its undo: one step per run, a second undo redoes.
        {L"t:abc|^z", L"", 0, -1, L"abc"},
        {L"t:abc|^z|^z", L"abc", 3, -1, L""},
        {L"t:ab|left|t:c", L"acb", 2, -1, L"ab"},
        // Typing then deleting is one run; deleting after a move starts its own.
        {L"t:ab|bs|bs|^z", L"", 0, -1, L""},
        {L"t:abc|left|bs|bs|^z", L"abc", 2, -1, L"c"},
        {L"t:abc|home|del|del|^z", L"abc", 0, -1, L"c"},
        // Cyrillic comes from the character messages (the keys are a US layout's).
        {L"t:\u0439", L"\u0439", 1, -1, L""},
        {L"t:\u041f\u0440\u0438\u0432\u0435\u0442|bs", L"\u041f\u0440\u0438\u0432\u0435", 5, -1, nullptr},
        // The ends of the text: nothing to remove; Backspace at 0 outside a run is still a change.
        {L"bs", L"", 0, -1, L""},
        {L"del", L"", 0, -1, L""},
        {L"t:xy|del", L"xy", 2, -1, nullptr},
        {L"t:xy|home|bs", L"xy", 0, -1, L"xy"},
        {L"t:xy|home|left|home", L"xy", 0, -1, nullptr},
        {L"t:xy|right|end", L"xy", 2, -1, nullptr},
        {L"t:xy|home|del", L"y", 0, -1, L"xy"},
        // Shift selects, a plain arrow collapses to the selection's end or start.
        {L"t:abc|home|S-right", L"abc", 1, 0, nullptr},
        {L"t:abc|home|S-right|right", L"abc", 1, -1, nullptr},
        {L"t:abc|S-left|S-left|left", L"abc", 1, -1, nullptr},
        {L"t:abc|S-home|S-end", L"abc", 3, -1, nullptr}, // back where it started: no selection
        {L"t:abc|S-home|t:z", L"z", 1, -1, L"abc"},
        {L"t:abc|S-left|bs", L"ab", 2, -1, L"abc"},
        {L"t:abc|home|S-right|del", L"bc", 0, -1, L"abc"},
        // Ctrl word moves over Latin and Cyrillic words alike.
        {L"t:ab \u0439\u0446_1 x|home|C-right", L"ab \u0439\u0446_1 x", 3, -1, nullptr},
        {L"t:ab \u0439\u0446_1 x|home|C-right|C-right", L"ab \u0439\u0446_1 x", 8, -1, nullptr},
        {L"t:ab \u0439\u0446_1 x|home|C-right|C-right|C-right", L"ab \u0439\u0446_1 x", 9, -1, nullptr},
        {L"t:ab \u0439\u0446_1 x|C-left", L"ab \u0439\u0446_1 x", 8, -1, nullptr},
        {L"t:ab \u0439\u0446_1 x|C-left|C-left", L"ab \u0439\u0446_1 x", 3, -1, nullptr},
        {L"t:ab \u0439\u0446_1 x|C-left|C-left|C-left", L"ab \u0439\u0446_1 x", 0, -1, nullptr},
        {L"t:\u041f\u0440\u0438\u0432\u0435\u0442, world|C-left|CS-left", L"\u041f\u0440\u0438\u0432\u0435\u0442, world",
         0, 8, nullptr},
        {L"t:\u043c\u0438\u0440.ok|home|CS-right", L"\u043c\u0438\u0440.ok", 4, 0, nullptr},
        // Control characters and Ctrl or Alt combinations type nothing; the selection stays.
        {L"t:a|^q|^b|enter", L"a", 1, -1, nullptr},
        {L"t:ab|S-left|A-t:z", L"ab", 1, -1, nullptr}, // Alt itself is a key: it drops the selection
        {L"t:ab|S-left|C-t:z", L"ab", 1, 2, nullptr},
        // Cut and paste through the clipboard; copy keeps the selection.
        {L"t:abc|S-home|^c", L"abc", 0, 3, nullptr},
        {L"t:abc|S-left|^x", L"ab", 2, -1, L"abc"},
        {L"t:ab|S-home|^c|end|^v", L"abab", 4, -1, L"ab"},
        {L"t:ab|S-home|^c|t:x|^v", L"xab", 3, -1, L"x"},
        // Copy and cut without a selection do nothing.
        {L"t:ab|^x", L"ab", 2, -1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.script));
        mEdit->ReplaceText(L"", true);
        mEdit->mUndoText.clear();
        mEdit->mUndoCursor = 0;
        mEdit->mUndoAnchor = -1;
        mEdit->mEditRunPosition = 0;
        mHost.PutClipboardText("");
        Run(c.script);
        ExpectState(c.text, c.cursor, c.anchor);
        if (c.undo) {
            EXPECT_EQ(Printable(mEdit->mUndoText), Printable(c.undo));
        }
        ExpectIndicesInside();
    }
}

TEST_F(EditFields, TheListenerIsAskedAtEachHookAndARefusalPutsEverythingBack)
{
    struct Case
    {
        const char* name;
        const wchar_t* before;
        std::function<void(EditLog&)> refuse;
        const wchar_t* script;
        const wchar_t* text;
        int32_t cursor;
        int32_t anchor;
        const char* call; // a call the listener must have had
    } cases[] = {
        {"key", L"t:abc", [](EditLog& l) { l.mRefusedKey = KEY_HOME; }, L"home", L"abc", 3, -1, "key 36"},
        {"backspace key", L"t:abc", [](EditLog& l) { l.mRefusedKey = KEY_BACKSPACE; }, L"bs", L"abc", 3, -1,
         "key 8"},
        {"character", L"t:abc", [](EditLog& l) { l.mRefusedChar = u'q'; }, L"t:q", L"abc", 3, -1, "char q"},
        {"character over a selection", L"t:abc|S-left", [](EditLog& l) { l.mRefusedChar = u'q'; }, L"t:q",
         L"abc", 2, 3, "char q"},
        {"pasted character", L"t:x|S-left|^x", [](EditLog& l) { l.mRefusedChar = u'x'; }, L"t:a|left|^v", L"a", 0,
         -1, "char x"},
        {"typed text", L"t:abc|S-left",
         [](EditLog& l) { l.mRefusesText = [](auto& t) { return t.find(L'!') != std::wstring::npos; }; }, L"t:!",
         L"abc", 2, 3, "text ab!"},
        {"cut text", L"t:abc|S-home",
         [](EditLog& l) { l.mRefusesText = [](auto& t) { return t.empty(); }; }, L"^x", L"abc", 0, 3, "text "},
        {"pasted text", L"t:a!|S-home|^c|end|bs|bs",
         [](EditLog& l) { l.mRefusesText = [](auto& t) { return t.find(L'!') != std::wstring::npos; }; }, L"^v",
         L"", 0, -1, "text a!"},
        {"deleted text", L"t:abc|home",
         [](EditLog& l) { l.mRefusesText = [](auto& t) { return t.size() < 3; }; }, L"del", L"abc", 0, -1,
         "text bc"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        mEditLog = EditLog(&mLog);
        mEdit->ReplaceText(L"", true);
        Run(c.before);
        c.refuse(mEditLog);
        mLog.clear();
        Run(c.script);
        ExpectState(c.text, c.cursor, c.anchor);
        EXPECT_NE(std::find(mLog.begin(), mLog.end(), c.call), mLog.end()) << ::testing::PrintToString(mLog);
        ExpectIndicesInside();
    }

    // Enter tells the listener with the field's id; the character that follows it types nothing.
    mEditLog = EditLog(&mLog);
    mEdit->mId = 7;
    mEdit->ReplaceText(L"\u0439a", true);
    mLog.clear();
    Run(L"enter");
    ExpectLog({"key 13", "enter 7 <U+0439>a", "text <U+0439>a", "char <U+000D>", "text <U+0439>a"});

    // A refused undo leaves the text and keeps what the undo would have brought back.
    mEdit->ReplaceText(L"", true);
    Run(L"t:xy|home|del");
    mEditLog.mRefusesText = [](auto& t) { return t == L"xy"; };
    Run(L"^z");
    ExpectState(L"y", 0, -1);
    EXPECT_EQ(mEdit->mUndoText, L"xy");
    mEditLog.mRefusesText = nullptr;
    Run(L"^z");
    ExpectState(L"xy", 0, -1);

    // ReplaceText asks too, and a refused text leaves the field as it was.
    mEditLog.mRefusesText = [](auto& t) { return t == L"no"; };
    mEdit->ReplaceText(L"no", true);
    EXPECT_EQ(mEdit->mText, L"xy");
    mEdit->ReplaceText(L"fine", false);
    ExpectState(L"fine", 4, -1);
}

TEST_F(EditFields, TheClipboardCarriesCyrillicThroughTheAnsiCodePageInBothFormats)
{
    Run(L"t:\u041f\u0440\u0438\u0432\u0435\u0442 42|S-home|^c");
    // Windows-1251 bytes as CF_TEXT, the same text as CF_UNICODETEXT.
    EXPECT_EQ(mHost.GetClipboardText(), std::string("\xCF\xF0\xE8\xE2\xE5\xF2 42"));
    EXPECT_EQ(ReadUnicodeClipboard(), L"\u041f\u0440\u0438\u0432\u0435\u0442 42");
    Run(L"^x|^v|^v");
    ExpectState(L"\u041f\u0440\u0438\u0432\u0435\u0442 42\u041f\u0440\u0438\u0432\u0435\u0442 42", 18, -1);

    // A text placed from outside as Unicode: its narrow form is what the field reads; only what comes
    // before the line break is pasted.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const wchar_t outside[] = L"\u041c\u0438\u0440 ok\r\nsecond line";
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof outside);
    std::memcpy(GlobalLock(block), outside, sizeof outside);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
    mEdit->ReplaceText(L"", true);
    Run(L"^v");
    ExpectState(L"\u041c\u0438\u0440 ok", 6, -1);
    mHost.PutClipboardText("12\n34");
    Run(L"^v");
    EXPECT_EQ(mEdit->mText, L"\u041c\u0438\u0440 ok12");

    // A long text comes over whole (no 1024-unit cap on the way in).
    mEdit->ReplaceText(L"", true);
    mHost.PutClipboardText(std::string(1500, '7'));
    Run(L"^v");
    EXPECT_EQ(mEdit->mText.size(), 1500u);

    // A password field copies its mask, never the text.
    mEdit->ReplaceText(L"secret", true);
    mEdit->mPasswordChar = u'*';
    Run(L"S-home|^c");
    EXPECT_EQ(mHost.GetClipboardText(), "******");
    EXPECT_EQ(ReadUnicodeClipboard(), L"******");
    EXPECT_EQ(mEdit->MaskedText(), L"******");
    mEdit->mPasswordChar = u'#'; // a new mask character over a text of the same length
    Run(L"^c");
    EXPECT_EQ(mHost.GetClipboardText(), "######");
    Run(L"^x");
    EXPECT_EQ(mEdit->mText, L"");
}

TEST_F(EditFields, CharacterAndWidthLimitsCutTheText)
{
    // The character limit: nine pasted digits leave eight.
    mEdit->mCharLimit = 8;
    mHost.PutClipboardText("123456789");
    Run(L"^v");
    ExpectState(L"12345678", 8, -1);
    Run(L"t:9");
    EXPECT_EQ(mEdit->mText, L"12345678");
    // A limit of 0, or a negative one other than -1 (none), allows no text at all.
    for (int32_t limit : {0, -7}) {
        mEdit->ReplaceText(L"", true);
        mEdit->mCharLimit = limit;
        Run(L"t:1|^v");
        ExpectState(L"", 0, -1);
    }
    mEdit->mCharLimit = -1;

    // The width limit in the field's own font.
    PavoTest::ScopedEnv fontFile("PAVO_FONT_FILE", PAVO_DEJAVU_SANS);
    SysFont small("Arial Unicode MS", 8, ANSI_CHARSET);
    ASSERT_TRUE(small.IsLoaded());
    auto fitting = [](Font& font, int32_t limit) {
        size_t n = 0;
        while (font.WideTextWidth(std::wstring(n + 1, L'w'), 1, 1, 0) <= limit)
            ++n;
        return n;
    };
    const int32_t limit = 100;
    const std::wstring many(30, L'w');
    mEdit->ReplaceText(L"", true);
    mEdit->mWidthLimit = limit;
    Run(L"t:" + many);
    EXPECT_EQ(mEdit->mText.size(), fitting(*mFont, limit));
    // With an extra font only the extra font measures: the smaller font lets more in.
    ASSERT_LT(fitting(*mFont, limit), fitting(small, limit));
    mEdit->ReplaceText(L"", true);
    mEdit->ChangeFont(mFont.get(), &small);
    Run(L"t:" + many);
    EXPECT_EQ(mEdit->mText.size(), fitting(small, limit));
    // An extra font's own limit holds for it; every extra font is measured.
    mEdit->ReplaceText(L"", true);
    mEdit->AddExtraFont(mFont.get(), 45);
    Run(L"t:" + many);
    EXPECT_EQ(mEdit->mText.size(), std::min(fitting(small, limit), fitting(*mFont, 45)));
    // A new font drops the extra ones.
    mEdit->ReplaceText(L"", true);
    mEdit->ChangeFont(mFont.get(), nullptr);
    EXPECT_TRUE(mEdit->mExtraFonts.empty());
    Run(L"t:" + many);
    EXPECT_EQ(mEdit->mText.size(), fitting(*mFont, limit));
}

namespace {

// A window of its own, active, so that the window layer's keyboard events go to it.
class KeyboardWindow
{
public:
    KeyboardWindow()
    {
        static const bool registered = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &DefWindowProcW;
            wc.lpszClassName = L"EditKeyboardWindow";
            return RegisterClassW(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        mWindow = CreateWindowExW(0, L"EditKeyboardWindow", L"", WS_POPUP, 0, 0, 200, 150, nullptr, nullptr,
                                  nullptr, nullptr);
        ShowWindow(mWindow, SW_SHOW);
        SetForegroundWindow(mWindow);
    }
    ~KeyboardWindow() { DestroyWindow(mWindow); }
    KeyboardWindow(const KeyboardWindow&) = delete;
    KeyboardWindow& operator=(const KeyboardWindow&) = delete;

private:
    HWND mWindow = nullptr;
};

SDL_Event KeyEvent(bool down, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

// The events a keyboard gives for typing the text: a capital letter with the left Shift held (held
// on over a run of capitals; with shiftFirst it is let go before the letter's key comes up), the
// key's text input after its key down.
std::vector<SDL_Event> TypingEvents(const std::string& text, bool shiftFirst)
{
    std::vector<SDL_Event> events;
    bool shift = false;
    auto shiftKey = [&](bool down) {
        events.push_back(KeyEvent(down, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, down ? KMOD_LSHIFT : 0));
        shift = down;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool capital = c >= 'A' && c <= 'Z';
        const char lower = capital ? static_cast<char>(c - 'A' + 'a') : c;
        const auto scancode = static_cast<SDL_Scancode>(SDL_SCANCODE_A + (lower - 'a'));
        const auto sym = static_cast<SDL_Keycode>(SDLK_a + (lower - 'a'));
        if (capital != shift)
            shiftKey(capital);
        const Uint16 mod = shift ? KMOD_LSHIFT : 0;
        events.push_back(KeyEvent(true, scancode, sym, mod));
        SDL_Event typed{};
        typed.type = SDL_TEXTINPUT;
        typed.text.text[0] = c;
        events.push_back(typed);
        const bool nextCapital = i + 1 < text.size() && text[i + 1] >= 'A' && text[i + 1] <= 'Z';
        if (shift && shiftFirst && !nextCapital)
            shiftKey(false);
        events.push_back(KeyEvent(false, scancode, sym, shift ? KMOD_LSHIFT : 0));
    }
    if (shift)
        shiftKey(false);
    return events;
}

} // namespace

// Capitals come as the window layer gives them for Shift and a letter: Shift's key down, the
// letter's key down, its character, the key ups. Delivered to the manager as the application's
// message procedure delivers them, they type the letter and select nothing.
TEST_F(EditFields, CapitalsTypedWithShiftAreTypedAndSelectNothing)
{
    KeyboardWindow window;
    auto typeOnKeyboard = [&](const std::string& text, bool shiftFirst) {
        for (SDL_Event e : TypingEvents(text, shiftFirst))
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN)
                mManager.OnKeyDown(static_cast<int32_t>(msg.wParam));
            else if (msg.message == WM_KEYUP)
                mManager.OnKeyUp(static_cast<int32_t>(msg.wParam));
            else if (msg.message == WM_CHAR) {
                mManager.mLastTypedChar = static_cast<char16_t>(msg.wParam);
                mManager.OnKeyChar(static_cast<char16_t>(msg.wParam));
            } else {
                DispatchMessageW(&msg);
            }
        }
    };
    struct Case
    {
        const wchar_t* before; // a key script run first
        const char* typed;
        bool shiftFirst;
        const wchar_t* text;
        int32_t cursor;
    } cases[] = {
        {L"", "Sam", false, L"Sam", 3},
        {L"", "Ab", false, L"Ab", 2},
        {L"", "Ab", true, L"Ab", 2},
        {L"", "mcKAYla", false, L"mcKAYla", 7},
        {L"", "mcKAYla", true, L"mcKAYla", 7},
        {L"t:ab|left", "Xy", false, L"aXyb", 3},
        // A selection is replaced by a capital as by any character.
        {L"t:old|S-home", "New", false, L"New", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.shiftFirst ? " shift let go first" : ""));
        mEdit->ReplaceText(L"", true);
        Run(c.before);
        typeOnKeyboard(c.typed, c.shiftFirst);
        ExpectState(c.text, c.cursor, -1);
    }

    // Shift selects with the keys that move the cursor, and with no other.
    struct Edit
    {
        const wchar_t* script;
        const wchar_t* text;
        int32_t cursor, anchor;
    } edits[] = {
        {L"t:abc|S-left", L"abc", 2, 3},
        {L"t:abc|S-home", L"abc", 0, 3},
        {L"t:abc|home|S-end", L"abc", 3, 0},
        {L"t:abc|home|S-right", L"abc", 1, 0},
        {L"t:abc|S-bs", L"ab", 2, -1},
        {L"t:abc|home|S-del", L"bc", 0, -1},
        {L"t:abc|S-enter", L"abc", 3, -1},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(Printable(e.script));
        mEdit->ReplaceText(L"", true);
        Run(e.script);
        ExpectState(e.text, e.cursor, e.anchor);
    }
}

TEST_F(EditFields, IndicesSetFromOutsideNeverReachPastTheText)
{
    // An owner that shortened the text under the cursor, the anchor and the undo state.
    mEdit->ReplaceText(L"abcdef", true);
    mEdit->mText = L"ab";
    mEdit->mAnchor = 5;
    mEdit->mFirstVisible = 6;
    mEdit->mUndoText = L"u";
    mEdit->mUndoCursor = 9;
    mEdit->mUndoAnchor = 8;
    for (const wchar_t* step : {L"C-left", L"C-right", L"del", L"S-left|^c", L"^z", L"^z", L"bs"}) {
        Run(step);
        ExpectIndicesInside();
    }
}

TEST_F(EditFields, AFieldOneGlyphWideScrollsAndEnds)
{
    // Every character is at least as wide as the field less its margins: scrolling stops at the last.
    mEdit->SetBounds(kX, kY, 9, kHeight);
    Run(L"t:WWWW");
    EXPECT_EQ(mEdit->mText, L"WWWW");
    EXPECT_EQ(mEdit->mFirstVisible, 3);
    Run(L"home");
    EXPECT_EQ(mEdit->mFirstVisible, 0);
    Run(L"end");
    EXPECT_EQ(mEdit->mFirstVisible, 3);
    mEdit->SetBounds(kX, kY, 8, kHeight); // no room at all: no scrolling
    ExpectIndicesInside();
}

TEST_F(EditFields, ScrollingKeepsTheCursorInView)
{
    const int32_t wide = mFont->WideCharWidth(L'W');
    Run(L"t:" + std::wstring(20, L'W'));
    // The text before the cursor, from the first visible character, fits within width - 8.
    EXPECT_LT(mFont->WideTextWidth(std::wstring(20 - mEdit->mFirstVisible, L'W'), 1, 1, 0), kWidth - 8);
    EXPECT_GE(mFont->WideTextWidth(std::wstring(21 - mEdit->mFirstVisible, L'W'), 1, 1, 0), kWidth - 8 - wide);
    // Home scrolls back by ten at a time, down to 0.
    Run(L"home");
    EXPECT_EQ(mEdit->mFirstVisible, 0);
    // A click left of the first visible character's middle gives 0 even when scrolled.
    Run(L"end");
    ASSERT_GT(mEdit->mFirstVisible, 0);
    EXPECT_EQ(mEdit->PositionAt(2, 5), 0);
    EXPECT_EQ(mEdit->PositionAt(wide + 5, 5), mEdit->mFirstVisible + 1);

    // A new text from the owner: shown from its start, or scrolled to its end ten characters at a
    // time (0, 10, then no further than the last character).
    mEdit->ReplaceText(std::wstring(20, L'W'), true);
    EXPECT_EQ(mEdit->mFirstVisible, 0);
    EXPECT_EQ(mEdit->mCursor, 20);
    mEdit->ReplaceText(std::wstring(20, L'W'), false);
    EXPECT_EQ(mEdit->mFirstVisible, 19);
}

TEST_F(EditFields, TheMouseSetsTheCursorDragsASelectionAndSelectsWords)
{
    Run(L"t:ab \u0439\u0446");
    const auto xAfter = [&](const wchar_t* text) {
        return kX + 5 + mFont->WideTextWidth(text, 1, 1, 0);
    };
    mHost.ClearAppliedKinds();
    Move(150, 100);
    Move(30, 20);
    EXPECT_EQ(mHost.GetAppliedKinds(), (std::vector<int32_t>{CURSOR_DEFAULT, CURSOR_TEXT}));
    EXPECT_EQ(mHost.GetCursorKind(), CURSOR_TEXT);

    // A press between "a" and "b", a drag to after the first Cyrillic letter, a release there.
    mManager.OnMouseDown(xAfter(L"a"), 20, CLICK_LEFT);
    ExpectState(L"ab \u0439\u0446", 1, -1);
    mManager.OnMouseMove(xAfter(L"ab \u0439"), 20);
    ExpectState(L"ab \u0439\u0446", 4, 1);
    mManager.OnMouseUp(xAfter(L"ab \u0439"), 20, CLICK_LEFT);
    ExpectState(L"ab \u0439\u0446", 4, 1);
    // A click without a drag leaves no selection.
    Click(xAfter(L"ab"), 20);
    ExpectState(L"ab \u0439\u0446", 2, -1);

    // A double click on the Cyrillic word selects it when the button goes up.
    mManager.OnMouseDown(xAfter(L"ab \u0439"), 20, CLICK_LEFT_DOUBLE);
    mManager.OnMouseUp(xAfter(L"ab \u0439"), 20, CLICK_LEFT);
    ExpectState(L"ab \u0439\u0446", 5, 3);
    EXPECT_FALSE(mEdit->mWordSelectPending);

    Move(150, 100);
    EXPECT_EQ(mHost.GetCursorKind(), CURSOR_DEFAULT);
}
