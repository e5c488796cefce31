// What the game flow tests share: a scratch folder as the current directory with scene files of
// the test's own, a real profile "Tester" in it, the game ini set by the test, the process log's
// lines, and (for the board tests) a real GameApp on the headless display stepped on the manual
// clock.
#pragma once

#include "GameFlowTestIni.h"

#include "framework/app/AppTestSupport.h"

#include "framework/log/ProcessLog.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinTime.h"
#include "src/GameApp.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/game/ground/BaseBoard.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/Scenario.h"
#include "src/game/shell/ShellGameFlow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace GameFlowTest {

// A scene whose only item "hub" runs `script` (named actions and their steps) when clicked.
inline std::string SceneXml(const std::string& script = "")
{
    return R"(<Scene ambient_sounds=""><Field name="main" mask="none/">
        <Item name="hub" start_state="s"><State name="s"><OnClick>)" +
           script + R"(</OnClick></State><State name="t"/></Item></Field></Scene>)";
}

class FlowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        ::setenv("PAVO_HEADLESS", "1", 1);
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        mScratch = std::make_unique<AppScratch>();
        UseGameIni("");
        std::filesystem::create_directories("data/scenes");
        std::filesystem::create_directories("profiles");
        Profiles::SetPerUserFolder(std::filesystem::current_path().wstring());
        Profiles* profiles = Profiles::Instance();
        profiles->PreloadProfiles();
        profiles->CreateProfile(L"Tester");
        profiles->SelectProfile(L"Tester");
        profiles->SaveCurrentProfile();
        ResetGame();
        Pavo::ShellGameFlow::Install();
        static bool logOpen = false;
        if (!logOpen) {
            // Entries are read through the debugger-output hook; the file itself is not needed.
            const std::string log = (std::filesystem::temp_directory_path() /
                                     ("pavo-flow-log-" + std::to_string(::getpid()) + ".html")).string();
            Singletone<ProcessLog>::Instance()->Open(log.c_str());
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove(std::filesystem::temp_directory_path() /
                                            ("pavo-flow-log-" + std::to_string(::getpid()) + ".html"),
                                        ec);
            });
            logOpen = true;
        }
        PavoSetDebugOutputHook([this](const std::string& text) { mLog += text; });
    }
    void TearDown() override
    {
        mApp.reset();
        PavoSetDebugOutputHook(nullptr);
        ResetGame();
        Pavo::QstGameFlow::Set(nullptr);
        Profiles::Instance()->PreloadProfiles();
        UseGameIni("");
        if (mLanguageWritten) {
            // The tests after this one read no language of this one's.
            std::filesystem::remove("res/lang.ini");
            Lang::Instance()->Reload();
        }
        mScratch.reset();
        ::unsetenv("PAVO_BOX_ANSWER");
        ::unsetenv("PAVO_HEADLESS");
        PavoClockSetManual(false);
    }
    // The singletons back to a new run's state (without saving anything).
    static void ResetGame()
    {
        Pavo::QstGameControllerScene* store = Pavo::QstGameControllerScene::Instance();
        store->ClearStore();
        store->mCurrentName.clear();
        store->mRecentScenes.clear();
        Pavo::GameControllerCommon* controller = Pavo::GameControllerCommon::Instance();
        controller->ReleaseCurrentLevel();
        Pavo::PlayerInfo* player = controller->GetPlayerInfo();
        player->mTimePlayed = 0;
        player->mProgress = 0;
        player->mGameComplete = false;
        player->mDiary.clear();
        Pavo::Scenario::Instance()->DeleteLevels();
    }

    static void WriteScene(const std::string& name, const std::string& xml)
    {
        std::ofstream("data/scenes/" + name + ".xml", std::ios::binary) << xml;
    }
    // The hidden-object level `name`: the sample game's library picture under that name, with the
    // sample's language table, which names its objects for the find list.
    void WriteHogLevel(const std::string& name)
    {
        namespace fs = std::filesystem;
        const fs::path dir = fs::path("data/hog") / name;
        fs::remove_all(dir);
        fs::create_directories(dir.parent_path());
        fs::copy(fs::path(PAVO_GAME_DIR) / "data/hog/library", dir, fs::copy_options::recursive);
        for (const char* file : {"layers.ini", "pic.ini"}) {
            std::ifstream in(dir / file, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            in.close();
            const size_t at = text.find("[library]");
            ASSERT_NE(at, std::string::npos) << file;
            text.replace(at, 9, "[" + name + "]");
            std::ofstream(dir / file, std::ios::binary) << text;
        }
        fs::create_directories("res");
        fs::copy_file(fs::path(PAVO_GAME_DIR) / "res/lang.ini", "res/lang.ini", fs::copy_options::overwrite_existing);
        Lang::Instance()->Reload();
        mLanguageWritten = true;
    }
    // The profile written to its file and read back from it, as a new run would.
    static void ReloadProfile()
    {
        Profiles* profiles = Profiles::Instance();
        profiles->SaveCurrentProfile();
        profiles->PreloadProfiles();
        profiles->SelectProfile(L"Tester");
        ASSERT_TRUE(profiles->LoadCurrentProfile());
    }
    static std::string Value(const std::string& section, const std::string& key)
    {
        return Profiles::Instance()->GetString(section, key);
    }
    static bool Has(const std::string& section, const std::string& key)
    {
        return Profiles::Instance()->HasValue(section, key);
    }
    static void Set(const std::string& section, const std::string& key, const std::string& text)
    {
        Profiles::Instance()->SetValue(section, key, text);
    }
    // The profile file's bytes.
    static std::string ProfileFile()
    {
        std::string bytes;
        for (const auto& entry : std::filesystem::directory_iterator("profiles")) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return bytes;
    }
    int LogCount(const std::string& text) const { return CountOf(mLog, text); }

    // ---- A real application (the board tests) ----
    void MakeApp()
    {
        mApp = std::make_unique<Pavo::GameApp>();
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            mApp->DoUpdateFrames();
            mApp->SweepDeferredDeletes();
            Sleep(10);
        }
    }
    // Steps until no switch runs; false when one still runs after the limit.
    bool Settle(int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (!mApp->IsSwitchingBoards() && mApp->mQueuedBoards.empty())
                return true;
            Step();
        }
        return false;
    }
    std::string BoardId() const { return mApp && mApp->mBoard ? mApp->mBoard->GetBoardId() : ""; }

    std::unique_ptr<AppScratch> mScratch;
    std::unique_ptr<Pavo::GameApp> mApp;
    std::string mLog;
    bool mLanguageWritten = false;
};

} // namespace GameFlowTest
