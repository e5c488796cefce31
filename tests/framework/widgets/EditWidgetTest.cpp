// The edit field in a real manager, focused by a click, fed as the window procedure feeds it: each
// key down (generic Shift 16, Ctrl 17, Alt 18) and then the character, control characters
// included. Scripts of keys against text, cursor, anchor and undo; the listener's vetoes; the
// clipboard in the ANSI code page; limits; blink timing in updates; the caret and selection pixels.
#include "ButtonTestSupport.h"

#include "framework/graphics/BMFont.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"

using namespace Pavo;
using namespace ButtonTest;

namespace {

class EditLog : public EditListener
{
public:
    explicit EditLog(Log* log) : mLog(log) {}
    void OnEditEnter(int32_t id, const std::wstring& text) override
    {
        mLog->push_back("enter " + std::to_string(id) + " " + std::to_string(text.size()));
    }
    bool AcceptsKey(int32_t, int32_t key) override { return key != mRefusedKey; }
    bool AcceptsCharacter(int32_t, char16_t c) override { return c != mRefusedChar; }
    bool AcceptsText(int32_t, const std::wstring& text) override
    {
        return text.find(L'!') == std::wstring::npos;
    }
    Log* mLog;
    int32_t mRefusedKey = -1;
    char16_t mRefusedChar = 0;
};

class EditFields : public WidgetsFixture
{
protected:
    EditFields() : mEditLog(&mLog)
    {
        mFont = std::make_unique<BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        mEdit = Own(new EditWidget(&mEditLog));
        mEdit->ChangeFont(mFont.get(), nullptr);
        mEdit->SetBounds(10, 10, 180, 30);
        Click(12, 12);
        mLog.clear();
    }
    // A key as the window procedure gives it: key down, the character it types, key up.
    void Press(int32_t vk, char16_t c = 0)
    {
        mManager.OnKeyDown(vk);
        if (c != 0) {
            mManager.mLastTypedChar = c;
            mManager.OnKeyChar(c);
        }
        mManager.OnKeyUp(vk);
    }
    void Type(const std::wstring& text)
    {
        for (wchar_t c : text) {
            const int32_t vk = (c >= L'a' && c <= L'z') ? c - 32 : (c >= L'0' && c <= L'9') ? c : 0x51;
            Press(vk, static_cast<char16_t>(c));
        }
    }
    void Ctrl(char letter, char16_t code)
    {
        mManager.OnKeyDown(KEY_CONTROL);
        Press(letter, code);
        mManager.OnKeyUp(KEY_CONTROL);
    }
    void WithShift(int32_t vk)
    {
        mManager.OnKeyDown(KEY_SHIFT);
        Press(vk);
        mManager.OnKeyUp(KEY_SHIFT);
    }
    void WithCtrl(int32_t vk)
    {
        mManager.OnKeyDown(KEY_CONTROL);
        Press(vk);
        mManager.OnKeyUp(KEY_CONTROL);
    }
    void ExpectState(const std::wstring& text, int32_t cursor, int32_t anchor)
    {
        EXPECT_EQ(mEdit->mText, text);
        EXPECT_EQ(mEdit->mCursor, cursor);
        EXPECT_EQ(mEdit->mAnchor, anchor);
    }

    EditLog mEditLog;
    std::unique_ptr<BMFont> mFont;
    EditWidget* mEdit;
};

} // namespace

TEST_F(EditFields, TypedCharactersComeFromTheCharacterMessages)
{
    ASSERT_TRUE(mEdit->mHasFocus);
    EXPECT_EQ(mFont->WideCharWidth(L'\b'), 0);
    EXPECT_EQ(mFont->WideCharWidth(L'\r'), 0);
    Press(0x51, u'\u0439');
    Type(L"ab");
    ExpectState(L"\u0439ab", 3, -1);
    Press(KEY_BACKSPACE, 8);
    Press(KEY_RETURN, 13);
    ExpectState(L"\u0439a", 2, -1);
    ExpectLog({"enter 0 2"});
    Press(KEY_HOME);
    Press(KEY_DELETE);
    ExpectState(L"a", 0, -1);
    Press(KEY_END);
    EXPECT_EQ(mEdit->mCursor, 1);
}

TEST_F(EditFields, UndoIsOneStepPerRunAndASecondUndoRedoes)
{
    Type(L"abc");
    Ctrl('Z', 26);
    ExpectState(L"", 0, -1);
    Ctrl('Z', 26);
    ExpectState(L"abc", 3, -1);

    // A run of deletions is one step too.
    Press(KEY_BACKSPACE, 8);
    Press(KEY_BACKSPACE, 8);
    EXPECT_EQ(mEdit->mText, L"a");
    Ctrl('Z', 26);
    EXPECT_EQ(mEdit->mText, L"abc");
}

TEST_F(EditFields, EndsOfTheTextLeaveTextAndCursor)
{
    // Empty field: nothing to remove either way.
    Press(KEY_BACKSPACE, 8);
    Press(KEY_DELETE);
    ExpectState(L"", 0, -1);
    Type(L"xy");
    Press(KEY_DELETE);
    ExpectState(L"xy", 2, -1);
    Press(KEY_HOME);
    Press(KEY_BACKSPACE, 8);
    ExpectState(L"xy", 0, -1);
    // Outside a run it still counts as a change: the undo state is the unchanged text.
    EXPECT_EQ(mEdit->mUndoText, L"xy");
    Press(KEY_LEFT);
    EXPECT_EQ(mEdit->mCursor, 0);
}

TEST_F(EditFields, ArrowsMoveSelectAndJumpWordsOverLatinAndCyrillic)
{
    Type(L"ab ");
    for (wchar_t c : std::wstring(L"\u0439\u0446_1 x"))
        Press(0x51, static_cast<char16_t>(c));
    // "ab йц_1 x"
    Press(KEY_HOME);
    struct Step
    {
        int32_t key;
        bool ctrl;
        bool shift;
        int32_t cursor;
        int32_t anchor;
    };
    const Step steps[] = {
        {KEY_RIGHT, true, false, 3, -1}, {KEY_RIGHT, true, false, 8, -1}, {KEY_RIGHT, true, false, 9, -1},
        {KEY_LEFT, true, false, 8, -1},  {KEY_LEFT, true, false, 3, -1},  {KEY_LEFT, true, false, 0, -1},
        {KEY_RIGHT, false, true, 1, 0},  {KEY_RIGHT, false, false, 1, -1}, {KEY_RIGHT, false, true, 2, 1},
        {KEY_LEFT, false, false, 1, -1},
    };
    for (const Step& s : steps) {
        if (s.ctrl)
            mManager.OnKeyDown(KEY_CONTROL);
        if (s.shift)
            mManager.OnKeyDown(KEY_SHIFT);
        Press(s.key);
        if (s.shift)
            mManager.OnKeyUp(KEY_SHIFT);
        if (s.ctrl)
            mManager.OnKeyUp(KEY_CONTROL);
        EXPECT_EQ(mEdit->mCursor, s.cursor) << s.key << (s.ctrl ? " ctrl" : "") << (s.shift ? " shift" : "");
        EXPECT_EQ(mEdit->mAnchor, s.anchor);
    }
    // Typing over a selection replaces it.
    WithShift(KEY_RIGHT);
    Type(L"z");
    EXPECT_EQ(mEdit->mText, L"az \u0439\u0446_1 x");
}

TEST_F(EditFields, ListenerVetoesKeysCharactersAndTexts)
{
    Type(L"abc");
    mEditLog.mRefusedKey = KEY_HOME;
    Press(KEY_HOME);
    EXPECT_EQ(mEdit->mCursor, 3);
    mEditLog.mRefusedChar = u'q';
    Type(L"q");
    EXPECT_EQ(mEdit->mText, L"abc");
    // A refused text puts text, cursor and selection back as they were before the key.
    WithShift(KEY_LEFT);
    Press(0x51, u'!'); // a letter key: its key down leaves the selection to the character
    ExpectState(L"abc", 2, 3);
    // ReplaceText asks too.
    mEdit->ReplaceText(L"no!", true);
    EXPECT_EQ(mEdit->mText, L"abc");
    mEdit->ReplaceText(L"fine", false);
    ExpectState(L"fine", 4, -1);
}

TEST_F(EditFields, ClipboardCarriesCyrillicThroughTheAnsiCodePage)
{
    for (wchar_t c : std::wstring(L"\u041f\u0440\u0438"))
        Press(0x51, static_cast<char16_t>(c));
    mManager.OnKeyDown(KEY_SHIFT);
    Press(KEY_HOME);
    mManager.OnKeyUp(KEY_SHIFT);
    Ctrl('C', 3);
    // Windows-1251 bytes of "При".
    EXPECT_EQ(mHost.GetClipboardText(), std::string("\xCF\xF0\xE8"));
    EXPECT_EQ(mEdit->mAnchor, 3); // copy keeps the selection
    Ctrl('X', 24);
    ExpectState(L"", 0, -1);
    Ctrl('V', 22);
    Ctrl('V', 22);
    EXPECT_EQ(mEdit->mText, L"\u041f\u0440\u0438\u041f\u0440\u0438");

    // Only what comes before a line break is pasted.
    mEdit->ReplaceText(L"", true);
    mHost.PutClipboardText("12\r\n34");
    Ctrl('V', 22);
    EXPECT_EQ(mEdit->mText, L"12");

    // A password field copies its mask.
    mEdit->mPasswordChar = u'*';
    Press(KEY_HOME);
    WithShift(KEY_END);
    Ctrl('C', 3);
    EXPECT_EQ(mHost.GetClipboardText(), "**");
}

TEST_F(EditFields, CharacterAndWidthLimits)
{
    mEdit->mCharLimit = 8;
    mHost.PutClipboardText("123456789");
    Ctrl('V', 22);
    EXPECT_EQ(mEdit->mText, L"12345678");
    mEdit->mCharLimit = -7;
    Type(L"1");
    ExpectState(L"", 0, -1);

    // Width limits measured in the extra font when there is one.
    mEdit->mCharLimit = -1;
    const int32_t twoWide = mFont->WideTextWidth(L"WW", 1, 1, 0);
    mEdit->mWidthLimit = twoWide;
    Type(L"www");
    EXPECT_EQ(mEdit->mText, L"ww");
    mEdit->ReplaceText(L"", true);
    mEdit->AddExtraFont(mFont.get(), mFont->WideTextWidth(L"W", 1, 1, 0));
    Type(L"ww");
    EXPECT_EQ(mEdit->mText, L"w");
}

TEST_F(EditFields, AFieldOneGlyphWideStillScrollsAndEnds)
{
    mEdit->SetBounds(10, 10, 9, 30);
    Type(L"WWWW");
    EXPECT_EQ(mEdit->mText, L"WWWW");
    EXPECT_LE(mEdit->mFirstVisible, 3);
    EXPECT_GT(mEdit->mFirstVisible, 0);
}

TEST_F(EditFields, CaretBlinksAfter41UpdatesAndMouseSelectsWords)
{
    std::vector<int> flips;
    bool shown = mEdit->mCaretShown;
    EXPECT_TRUE(shown);
    for (int i = 1; i <= 90; ++i) {
        mEdit->Update();
        if (mEdit->mCaretShown != shown) {
            flips.push_back(i);
            shown = mEdit->mCaretShown;
        }
    }
    EXPECT_EQ(flips, (std::vector<int>{41, 82}));

    Type(L"ab cd");
    mHost.ClearAppliedKinds();
    Move(150, 100);
    Move(30, 20);
    EXPECT_EQ(mHost.GetAppliedKinds().back(), CURSOR_TEXT);
    // A double click on "cd" selects it when the button goes up.
    const int32_t x = 10 + 4 + mFont->WideTextWidth(L"ab c", 1, 1, 0);
    mManager.OnMouseDown(x, 20, CLICK_LEFT_DOUBLE);
    mManager.OnMouseUp(x, 20, CLICK_LEFT);
    ExpectState(L"ab cd", 5, 3);
}

TEST_F(EditFields, CaretBarAndSelectionBandArePaintedWhereTheTextIs)
{
    const int32_t top = (30 - mFont->Height()) / 2;
    DrawAll();
    // Empty and focused: a two-pixel black bar at x 4 and 5 of the white field.
    EXPECT_EQ(Pixel(10 + 4, 10 + top + 1), 0xFF000000u);
    EXPECT_EQ(Pixel(10 + 5, 10 + top + 1), 0xFF000000u);
    EXPECT_EQ(Pixel(10 + 6, 10 + top + 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(10 + 3, 10 + top + 1), 0xFFFFFFFFu);
    // The frame.
    EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(189, 39), 0xFF000000u);

    Type(L"ll");
    WithShift(KEY_HOME);
    DrawAll();
    const int32_t w = mFont->WideTextWidth(L"ll", 1, 1, 0);
    // The band covers the selected text's width, its rows black except where the white text is.
    int white = 0;
    for (int32_t x = 10 + 4; x < 10 + 4 + w; ++x) {
        EXPECT_EQ(Pixel(x, 10 + top), 0xFF000000u) << x;
        for (int32_t y = 10 + top; y < 10 + top + mFont->Height(); ++y)
            white += Pixel(x, y) == 0xFFFFFFFFu;
    }
    EXPECT_GT(white, 4);
    EXPECT_EQ(Pixel(10 + 4 + w, 10 + top), 0xFFFFFFFFu);
}
