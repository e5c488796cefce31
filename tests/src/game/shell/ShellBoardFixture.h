// The shell's boards on a real GameApp and widget manager: a scratch program folder holding the
// generated menu, credits and logo layer sets, the test bitmap font in every font slot the boards
// use, a profile store of its own, and the manual clock.
#pragma once

#include "ShellTestSupport.h"
#include "framework/graphics/BMFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinTime.h"
#include "src/GameApp.h"
#include "src/Profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace ShellTest {

class ShellBoardFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        namespace fs = std::filesystem;
        fs::create_directories("data/gui");
        fs::copy(LayerSet("main_menu"), "data/gui/main_menu", fs::copy_options::recursive);
        fs::copy(LayerSet("credits"), "data/gui/credits", fs::copy_options::recursive);
        fs::copy(LayerSet("logos"), "logo", fs::copy_options::recursive);
        fs::create_directories("res");

        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        Pavo::FONT_TEXT_BOLD = Pavo::FONT_TEXT = Pavo::FONT_HEAD = Pavo::FONT_CORBEL = mFont.get();

        const std::string user = mRoot + "/user";
        fs::create_directories(user + "/profiles");
        Profiles::SetPerUserFolder(std::wstring(user.begin(), user.end()));
        Profiles::Instance()->PreloadProfiles();

        PavoClockSetManual(true);
        mApp = std::make_unique<Pavo::GameApp>();
    }
    void TearDown() override
    {
        mApp.reset();
        PavoClockSetManual(false);
        Pavo::FONT_TEXT_BOLD = Pavo::FONT_TEXT = Pavo::FONT_HEAD = Pavo::FONT_CORBEL = nullptr;
        Profiles::Instance()->PreloadProfiles();
        std::filesystem::current_path(mOldCwd);
        ::unsetenv("PAVO_BOX_ANSWER");
        ShellFixture::TearDown();
    }
    void WriteLogoList(const std::string& list)
    {
        std::ofstream("logo/logo.ini") << "[Game]\nLogoList=" << list << "\n";
    }
    // A player profile made, current and written.
    static void MakeProfile(const std::wstring& name)
    {
        Profiles* profiles = Profiles::Instance();
        profiles->CreateProfile(name);
        profiles->SelectProfile(name);
        profiles->SaveCurrentProfile();
    }
    // One update of the application and its deferred deletes, then 10 ms on the clock.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            mApp->DoUpdateFrames();
            mApp->SweepDeferredDeletes();
            Sleep(10);
        }
    }
    // Steps until the condition holds; the steps taken, or -1 when it never did.
    int StepUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int steps = 0; steps <= limit; ++steps) {
            if (done())
                return steps;
            Step();
        }
        return -1;
    }
    template <class Board> Board* Current() const { return dynamic_cast<Board*>(mApp->mBoard); }

    std::filesystem::path mOldCwd;
    std::unique_ptr<Pavo::BMFont> mFont;
    std::unique_ptr<Pavo::GameApp> mApp;
};

} // namespace ShellTest
