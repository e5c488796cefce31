// What the edit field tests share: a listener that records every call and refuses what a test asks
// it to, and a focused field in a real manager fed as the window procedure feeds it: each key down
// (generic Shift 16, Ctrl 17, Alt 18), then the character it types (control characters included),
// then the key up. Key scripts are written as "|"-separated steps:
//   t:<text>   each character typed (a letter or digit on its own key, anything else on VK 'Q')
//   bs, enter  the key with its control character (8, 13)
//   del, home, end, left, right   the key alone
//   ^<letter>  Ctrl + the letter: its key, then its control character (^c gives 3)
//   S-, C-, A-, CS-  prefixes holding Shift, Ctrl, Alt or Ctrl+Shift around the step.
#pragma once

#include "ButtonTestSupport.h"

#include "framework/base/AnsiText.h"
#include "framework/graphics/BMFont.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace EditTest {

using ButtonTest::Log;

// ASCII as itself, anything else as <U+XXXX>.
inline std::string Printable(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

// Logs "key <k>", "char <text>", "text <text>" and "enter <id> <text>"; refuses the key, the
// character and the texts it is told to.
class EditLog : public Pavo::EditListener
{
public:
    explicit EditLog(Log* log) : mLog(log) {}
    void OnEditEnter(int32_t id, const std::wstring& text) override
    {
        mLog->push_back("enter " + std::to_string(id) + " " + Printable(text));
    }
    bool AcceptsKey(int32_t, int32_t key) override
    {
        mLog->push_back("key " + std::to_string(key));
        return key != mRefusedKey;
    }
    bool AcceptsCharacter(int32_t, char16_t c) override
    {
        mLog->push_back("char " + Printable(std::wstring(1, static_cast<wchar_t>(c))));
        return c != mRefusedChar;
    }
    bool AcceptsText(int32_t, const std::wstring& text) override
    {
        mLog->push_back("text " + Printable(text));
        return !mRefusesText || !mRefusesText(text);
    }
    Log* mLog;
    int32_t mRefusedKey = -1;
    char16_t mRefusedChar = 0;
    std::function<bool(const std::wstring&)> mRefusesText;
};

class EditFields : public ButtonTest::WidgetsFixture
{
protected:
    static constexpr int32_t kX = 10;
    static constexpr int32_t kY = 10;
    static constexpr int32_t kWidth = 180;
    static constexpr int32_t kHeight = 30;

    EditFields() : mEditLog(&mLog)
    {
        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        mEdit = Own(new Pavo::EditWidget(&mEditLog));
        mEdit->ChangeFont(mFont.get(), nullptr);
        mEdit->SetBounds(kX, kY, kWidth, kHeight);
        Click(kX + 2, kY + 2);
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
            const int32_t vk = (c >= L'a' && c <= L'z') ? c - 32 : (c >= L'0' && c <= L'9') ? c : 'Q';
            Press(vk, static_cast<char16_t>(c));
        }
    }
    // Runs a key script (see the top of this file).
    void Run(const std::wstring& script)
    {
        size_t start = 0;
        while (start <= script.size()) {
            size_t end = script.find(L'|', start);
            if (end == std::wstring::npos)
                end = script.size();
            Step(script.substr(start, end - start));
            start = end + 1;
        }
    }
    void Step(std::wstring step)
    {
        std::vector<int32_t> held;
        for (const auto& [prefix, keys] : std::initializer_list<std::pair<std::wstring, std::vector<int32_t>>>{
                 {L"CS-", {Pavo::KEY_CONTROL, Pavo::KEY_SHIFT}},
                 {L"S-", {Pavo::KEY_SHIFT}},
                 {L"C-", {Pavo::KEY_CONTROL}},
                 {L"A-", {Pavo::KEY_MENU}}}) {
            if (step.rfind(prefix, 0) == 0) {
                held = keys;
                step = step.substr(prefix.size());
                break;
            }
        }
        for (int32_t key : held)
            mManager.OnKeyDown(key);
        if (step.rfind(L"t:", 0) == 0) {
            Type(step.substr(2));
        } else if (step.size() == 2 && step[0] == L'^') {
            const wchar_t letter = step[1];
            mManager.OnKeyDown(Pavo::KEY_CONTROL);
            Press(letter - 32, static_cast<char16_t>(letter - L'a' + 1));
            mManager.OnKeyUp(Pavo::KEY_CONTROL);
        } else if (step == L"bs") {
            Press(Pavo::KEY_BACKSPACE, 8);
        } else if (step == L"enter") {
            Press(Pavo::KEY_RETURN, 13);
        } else if (step == L"del") {
            Press(Pavo::KEY_DELETE);
        } else if (step == L"home") {
            Press(Pavo::KEY_HOME);
        } else if (step == L"end") {
            Press(Pavo::KEY_END);
        } else if (step == L"left") {
            Press(Pavo::KEY_LEFT);
        } else if (step == L"right") {
            Press(Pavo::KEY_RIGHT);
        } else if (!step.empty()) {
            ADD_FAILURE() << "unknown script step " << Printable(step);
        }
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            mManager.OnKeyUp(*it);
    }
    void ExpectState(const std::wstring& text, int32_t cursor, int32_t anchor)
    {
        EXPECT_EQ(Printable(mEdit->mText), Printable(text));
        EXPECT_EQ(mEdit->mCursor, cursor);
        EXPECT_EQ(mEdit->mAnchor, anchor);
    }
    // Every index the field keeps lies inside its texts.
    void ExpectIndicesInside()
    {
        const int32_t length = static_cast<int32_t>(mEdit->mText.size());
        EXPECT_GE(mEdit->mCursor, 0);
        EXPECT_LE(mEdit->mCursor, length);
        EXPECT_GE(mEdit->mAnchor, -1);
        EXPECT_LE(mEdit->mAnchor, length);
        EXPECT_GE(mEdit->mFirstVisible, 0);
        EXPECT_LE(mEdit->mFirstVisible, length);
        EXPECT_GE(mEdit->mUndoCursor, 0);
        EXPECT_LE(mEdit->mUndoCursor, static_cast<int32_t>(mEdit->mUndoText.size()));
        EXPECT_GE(mEdit->mUndoAnchor, -1);
        EXPECT_LE(mEdit->mUndoAnchor, static_cast<int32_t>(mEdit->mUndoText.size()));
    }
    // The clipboard's text, as the program reads it back (ANSI code page).
    std::wstring Clipboard() { return Pavo::AnsiToWideText(mHost.GetClipboardText()); }

    EditLog mEditLog;
    std::unique_ptr<Pavo::BMFont> mFont;
    Pavo::EditWidget* mEdit;
};

} // namespace EditTest
