// What the tests of the shell's popups share: an application started headless with the shell
// layouts of the program folder, test fonts, a language file of the scratch folder, a profile
// folder of its own, and a main loop that plays a script of input while a name dialog waits.
#pragma once

#include "ShellTestSupport.h"

#include "framework/graphics/BMFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinTime.h"
#include "src/GameApp.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/game/ground/BaseBoard.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ShellTest {

// A started application without the game's content start-up; its nested loops (a dialog's wait)
// run the test's script, one action per loop step, each followed by an update step.
class ScriptedApp : public Pavo::GameApp
{
public:
    void InitHook() override {}
    // The scratch folder, not the test program's, holds the layouts and the language file.
    bool KeepCurrentDirectory(const std::string&) override { return true; }
    bool RunLoopStep(bool* updated) override
    {
        if (updated)
            *updated = true;
        if (mScript.empty()) {
            ++mStarvedSteps;
            // A wait nothing will end: give up instead of hanging the test.
            return mStarvedSteps < 200 && Step();
        }
        auto action = std::move(mScript.front());
        mScript.pop_front();
        action();
        return Step();
    }
    bool Step()
    {
        // The window's own messages (activation after a new window) as the real loop takes them.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        while (ProcessQueuedMessage()) {
        }
        DoUpdateFrames();
        SweepDeferredDeletes();
        Sleep(10);
        return !mShutdown;
    }
    void PlayUiSound(int32_t sound) override
    {
        mUiSounds.push_back(sound);
        GameApp::PlayUiSound(sound);
    }
    std::deque<std::function<void()>> mScript;
    std::vector<int32_t> mUiSounds;
    int mStarvedSteps = 0;
};

class BlankBoard : public Pavo::BaseBoard
{
public:
    BlankBoard() : BaseBoard(false) {}
    // As every game board: what is still open on it goes with it.
    ~BlankBoard() override { RemoveAllChildren(true, false); }
    std::string GetBoardId() override { return "Blank"; }
};

inline std::string Utf16File(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

class ShellScreens : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ::setenv("PAVO_HEADLESS", "1", 1);
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        ::setenv("XDG_RUNTIME_DIR", mRoot.c_str(), 1);
        // The desktop, larger than the game, is the program's own (ShellTestDesktop.cpp).
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("data");
        std::filesystem::copy(std::string(PAVO_GAME_DIR) + "/data/gui", "data/gui",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories("res");
        std::ofstream("res/lang.ini", std::ios::binary) << Utf16File(kLang);
        Lang::Instance()->Reload();

        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        for (Pavo::Font** slot : kFontSlots) {
            mSavedFonts.push_back(*slot);
            *slot = mFont.get();
        }
        PavoClockSetManual(true);
        mApp.reset(new ScriptedApp());
        mApp->mRegKey = "Brightleaf\\ShellScreensTest";
        mApp->mCommandLineRead = true;
        mApp->Init();
        ASSERT_NE(mApp->mWidgetManager, nullptr);
        // The start-up pointed the profile store at the scratch per-user folder.
        Profiles::Instance()->PreloadProfiles();
        mBoard = new BlankBoard();
        mApp->SwitchBoard(mBoard);
        mManager = mApp->mWidgetManager;
    }
    void TearDown() override
    {
        mApp.reset();
        PavoClockSetManual(false);
        for (size_t i = 0; i < std::size(kFontSlots); ++i)
            *kFontSlots[i] = mSavedFonts[i];
        Profiles::Instance()->PreloadProfiles();
        std::filesystem::current_path(mOldCwd);
        ::unsetenv("PAVO_HEADLESS");
        ::unsetenv("PAVO_BOX_ANSWER");
        ::unsetenv("XDG_RUNTIME_DIR");
        ShellFixture::TearDown();
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            mApp->Step();
    }
    // Steps until the condition holds; the steps taken, or -1 when it never did.
    int StepUntil(const std::function<bool()>& done, int limit = 500)
    {
        for (int steps = 0; steps <= limit; ++steps) {
            if (done())
                return steps;
            Step();
        }
        return -1;
    }
    // A press and release of the left button at the middle of the widget, through the manager.
    void Click(Pavo::Widget* widget, bool release = true)
    {
        const Pavo::Point at = widget->GetScreenPosition();
        const int32_t x = at.mX + widget->mWidth / 2;
        const int32_t y = at.mY + widget->mHeight / 2;
        // From elsewhere, so the widget under the point is looked up afresh.
        mManager->OnMouseMove(x + 1, y + 1);
        mManager->OnMouseMove(x, y);
        mManager->OnMouseDown(x, y, Pavo::CLICK_LEFT);
        if (release)
            mManager->OnMouseUp(x, y, Pavo::CLICK_LEFT);
    }
    void ClickAt(int32_t x, int32_t y)
    {
        mManager->OnMouseMove(x, y);
        mManager->OnMouseDown(x, y, Pavo::CLICK_LEFT);
        mManager->OnMouseUp(x, y, Pavo::CLICK_LEFT);
    }
    // Script actions for a dialog's wait.
    void Then(std::function<void()> action) { mApp->mScript.push_back(std::move(action)); }
    void ThenType(const std::wstring& text)
    {
        // As the window gets them: one WM_CHAR per UTF-16 unit, through the application's loop.
        for (wchar_t c : text)
            Then([this, c] { PostMessageA(mApp->mHWnd, WM_CHAR, static_cast<WPARAM>(c), 0); });
    }
    void ThenKey(int32_t key)
    {
        Then([this, key] { mManager->OnKeyDown(key); });
    }

    // The texts the screens show; every other key answers "???".
    static constexpr const wchar_t* kLang =
        L"[Interface]\r\nOptionsWindowed=Windowed\r\nOptionsFullScreen=Full screen\r\nOptionsBack=Back\r\n"
        L"ExitConfirm=Leave the game?\r\nYes=Yes\r\nNo=No\r\nMenu=Menu\r\nResume=Resume\r\nOptions=Options\r\n"
        L"MainMenu=Main menu\r\nEmptyProfileText=Empty\r\nProfDlgCreateOk=OK\r\nProfDlgCreateCancel=Cancel\r\n"
        L"ProfDlgCreateText=Your name?\r\nProfDlgNoMoreText=No more\r\nProfDlgExistsText=Taken\r\n"
        L"ProfDlgAnyProfileText=Choose one\r\nProfDlgDeleteText=Delete %s?\r\nProfDlgRenameText=New name?\r\n";

    static constexpr Pavo::Font** kFontSlots[] = {&Pavo::FONT_HEAD, &Pavo::FONT_BUTTON, &Pavo::FONT_TEXT,
                                                   &Pavo::FONT_TEXT_BOLD, &Pavo::FONT_DEFAULT};
    std::vector<Pavo::Font*> mSavedFonts;
    std::unique_ptr<Pavo::Font> mFont;
    std::filesystem::path mOldCwd;
    std::unique_ptr<ScriptedApp> mApp;
    BlankBoard* mBoard = nullptr;
    Pavo::WidgetManager* mManager = nullptr;
};

} // namespace ShellTest
