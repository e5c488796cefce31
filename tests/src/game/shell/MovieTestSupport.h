// The movie board on a real application (headless, manual clock): timeline movies played by the
// movie control, a profile in the test's own per-user folder, the game ini, language table, ambient
// sets and a quest scene written into a scratch folder that is the current directory.
#pragma once

#include "ShellTestSupport.h"
#include "tests/support/Utf16File.h"

#include "framework/graphics/BMFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/BoardTransformerFactory.h"
#include "framework/widgets/MessageBubble.h"
#include "platform/flash/FlashControl.h"
#include "platform/win32/WinTime.h"
#include "src/AmbientSound.h"
#include "src/GameApp.h"
#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/game/ground/BaseBoard.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/actions/QstGameFlow.h"
#include "src/game/shell/Movie.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MovieTest {

using PavoTest::Utf16File;

// The game ini emptied and read again from "res\\game.ini" (apart: its reader's types share names
// with the profile's document).
void ReloadGameIni();

// The board shown before the movie, so the movie comes in through a real transition.
class StillBoard : public Pavo::BaseBoard
{
public:
    explicit StillBoard(std::string id) : BaseBoard(false), mId(std::move(id)) {}
    std::string GetBoardId() override { return mId; }
    std::string mId;
};

// Where scripts lead: a still board per scene, so a test sees the order of the switches.
class BoardFlow : public Pavo::QstGameFlow
{
public:
    void ShowScene(const std::string& sceneName, Pavo::QstScene*) override
    {
        Pavo::gGameApp->SwitchBoard(new StillBoard("scene " + sceneName));
    }
    void ShowMovie(const std::string& movieName, const Pavo::QstMovieParams&) override
    {
        Pavo::gGameApp->SwitchBoard(new StillBoard("movie " + movieName));
    }
    bool ShowHiddenObjectLevel(const std::string&, const Pavo::SBackFromHOGData&) override { return false; }
    void AddProgress() override {}
};

// Every command the movie sent, with the clock time it came at.
class TimedMovie : public Pavo::Movie
{
public:
    using Movie::Movie;
    struct Heard
    {
        std::string command;
        std::string arguments;
        uint32_t at;
    };
    std::vector<Heard> mHeard;
    int mFinishes = 0;

    void OnMovieCommand(int32_t id, const std::string& command, const std::string& arguments) override
    {
        mHeard.push_back({command, arguments, timeGetTime()});
        Movie::OnMovieCommand(id, command, arguments);
    }
    // The time of the first command of that name, or 0.
    uint32_t TimeOf(const std::string& command) const
    {
        for (const Heard& heard : mHeard)
            if (heard.command == command)
                return heard.at;
        return 0;
    }
};

class MovieFixture : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        namespace fs = std::filesystem;
        mOldCwd = fs::current_path();
        fs::current_path(mRoot);
        ::setenv("PAVO_HEADLESS", "1", 1);
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        fs::create_directories("res/movies");
        fs::create_directories("data/scenes");
        fs::create_directories("data/ambient");
        fs::create_directories("user/profiles");
        Write("res/game.ini", "[game]\nmovietextrect=100,600,824,120\n[clusters]\nmoor=hall,cellar\n");
        Write("res/sounds.ini", "[sounds]\n");
        Write("res/lang.ini", Utf16File(L"[Movie]\r\ntalk.text1=The lantern burns on the moor.\r\n"
                                        L"talk.text2=Go.\r\n"));
        for (const char* set : {"wind", "rain", "birds"})
            Write(std::string("data/ambient/") + set + ".ini", std::string("[") + set + "]\nloop=1\nvolume=1\nfade=2\n");
        Write("data/scenes/hall.xml", R"(<Scene ambient_sounds="">
            <Field name="main" mask="none/">
              <Item name="lamp" start_state="s"><State name="s"><OnClick>
                <Action name="lead_on"><ToScene scene_name="cellar"/></Action>
              </OnClick></State></Item>
            </Field></Scene>)");
        Write("data/scenes/cellar.xml", R"(<Scene ambient_sounds=""><Field name="main" mask="none/"/></Scene>)");
        ReloadGameIni();
        Pavo::ForgetDefaultScreenEffect();
        Pavo::MessageBubble::ForgetDisplayTimesForTest();
        Lang::Instance()->Reload();

        const std::string user = mRoot + "/user";
        Profiles::SetPerUserFolder(std::wstring(user.begin(), user.end()));
        Profiles* profiles = Profiles::Instance();
        profiles->PreloadProfiles();
        profiles->CreateProfile(L"Tester");
        profiles->SelectProfile(L"Tester");
        profiles->SaveCurrentProfile();

        mFont = std::make_unique<Pavo::BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        Pavo::FONT_CORBEL = mFont.get();
        PavoClockSetManual(true);
        Pavo::Flash::SetFlashCallLog([this](const std::string& line) { mCalls.push_back({line, timeGetTime()}); });
        mApp = std::make_unique<Pavo::GameApp>();
        Pavo::QstGameFlow::Set(&mFlow);
        mApp->SwitchBoard(new StillBoard("before"));
    }
    void TearDown() override
    {
        // The boards go first (a quest board shows a scene of the store), then the scenes, which
        // stop their ambient sets, then the application, which deletes every set.
        mApp->ReleaseBoards();
        mApp->SweepDeferredDeletes();
        Pavo::QstGameControllerScene::Instance()->ClearStore();
        mApp.reset();
        Pavo::QstGameFlow::Set(nullptr);
        Pavo::Flash::SetFlashCallLog(nullptr);
        Pavo::AmbientManager::Instance().DeleteAll();
        Pavo::FONT_CORBEL = nullptr;
        mFont.reset();
        PavoClockSetManual(false);
        Profiles::Instance()->PreloadProfiles();
        ::unsetenv("PAVO_HEADLESS");
        ::unsetenv("PAVO_BOX_ANSWER");
        std::filesystem::current_path(mOldCwd);
        ShellFixture::TearDown();
    }

    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A timeline movie file "res/movies/<name>.dat" with these lines after the header.
    static void WriteMovie(const std::string& name, const std::string& lines)
    {
        Write("res/movies/" + name + ".dat", "lanternmoor-movie 1\n" + lines);
    }
    // One 10 ms update of the application, then its deferred deletes.
    void Step()
    {
        mApp->DoUpdateFrames();
        mApp->SweepDeferredDeletes();
        Sleep(10);
    }
    // Steps until the condition holds (true) or a generous number of updates has passed (false).
    bool StepUntil(const std::function<bool()>& done, int limit = 6000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    // The board switched to and shown, its transition over.
    template <class Board> Board* Show(Board* board)
    {
        mApp->SwitchBoard(board);
        EXPECT_TRUE(StepUntil([&] { return mApp->mBoard == board && !mApp->IsSwitchingBoards(); }));
        return board;
    }
    std::string CurrentBoardId() const { return mApp->mBoard ? mApp->mBoard->GetBoardId() : ""; }
    // The clock time of the first host call with this text, or 0.
    uint32_t CallTime(const std::string& call) const
    {
        for (const auto& [line, at] : mCalls)
            if (line == call)
                return at;
        return 0;
    }
    int CallCount(const std::string& call) const
    {
        int n = 0;
        for (const auto& made : mCalls)
            n += made.first == call ? 1 : 0;
        return n;
    }

    std::filesystem::path mOldCwd;
    std::unique_ptr<Pavo::BMFont> mFont;
    std::unique_ptr<Pavo::GameApp> mApp;
    BoardFlow mFlow;
    std::vector<std::pair<std::string, uint32_t>> mCalls;
};

} // namespace MovieTest
