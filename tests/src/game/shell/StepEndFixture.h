// A real GameApp on the headless display and the manual clock, with the ways a game ends in the
// middle of a step (the window closed, the process killed) and a new run on the files it left.
#pragma once

#include "GameFlowTestSupport.h"

#include "platform/win32/Win32.h"
#include "platform/win32/WinInput.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/Movie.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace GameFlowTest {

// Parts of progress of [Game] ProgressParts' default (22); the text read back after a restart
// rounds in its last digit.
inline void ExpectParts(const std::string& progress, int parts)
{
    EXPECT_NEAR(std::atof(progress.c_str()), parts / 22.0, 1e-5) << "progress \"" << progress << "\"";
}

class StepEndFixture : public FlowFixture
{
protected:
    void SetUp() override
    {
        FlowFixture::SetUp();
        WriteHogLevel("pic");
    }
    // A new run for a new player "Tester" (the old one deleted), not yet started.
    void NewPlayer()
    {
        mApp.reset();
        ResetGame();
        Profiles::Instance()->DeleteProfile(L"Tester");
        Profiles::Instance()->CreateProfile(L"Tester");
        Profiles::Instance()->SelectProfile(L"Tester");
        Profiles::Instance()->SaveCurrentProfile();
    }
    Pavo::Movie* CurrentMovie() const { return mApp ? dynamic_cast<Pavo::Movie*>(mApp->mBoard) : nullptr; }
    // The quest board of that scene is current and no switch runs.
    bool OnSceneBoard(const std::string& name) const
    {
        auto* board = mApp ? dynamic_cast<Pavo::GameBoard*>(mApp->mBoard) : nullptr;
        return board && board->mName == name && !mApp->IsSwitchingBoards() && mApp->mQueuedBoards.empty();
    }
    // No switch runs or waits: the current board is the one the player sees.
    bool Settled() const { return mApp->mBoard && !mApp->IsSwitchingBoards() && mApp->mQueuedBoards.empty(); }
    // A running action in any loaded scene: a step under way.
    static bool ActionsRun()
    {
        for (auto& [name, scene] : Pavo::QstGameControllerScene::Instance()->mStore)
            if (scene->HasUnfinishedActions())
                return true;
        return false;
    }
    // The board now shown, as a place names it ("movie:one", "scene:gate", "hog:pic").
    std::string Shown() const
    {
        if (!mApp || !mApp->mBoard)
            return "";
        if (auto* movie = dynamic_cast<Pavo::Movie*>(mApp->mBoard))
            return "movie:" + movie->mName;
        if (auto* board = dynamic_cast<Pavo::GameBoard*>(mApp->mBoard))
            return "scene:" + board->mName;
        if (dynamic_cast<Pavo::ISpy*>(mApp->mBoard))
            return "hog:pic";
        return mApp->mBoard->GetBoardId();
    }
    bool Saw(const std::string& board) const { return std::find(mShown.begin(), mShown.end(), board) != mShown.end(); }
    // A step of the game, noting each board shown in mShown.
    void Update()
    {
        Step();
        const std::string shown = Shown();
        if (!shown.empty() && (mShown.empty() || mShown.back() != shown))
            mShown.push_back(shown);
    }
    // The developer's way through a level: the menu button with Ctrl and Shift held.
    static void WinLevel(Pavo::ISpy* level)
    {
        BYTE keys[256] = {};
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        level->OnButtonPressed(Pavo::ISpy::kMenuButtonId);
        SetKeyboardState(std::vector<BYTE>(256).data());
    }
    // Steps until the condition holds; false after a generous number of updates.
    bool StepUntil(const std::function<bool()>& done, int limit = 3000)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    // The window closed as the player closes it: WM_CLOSE to the window's procedure and through
    // the input queue, then the application deleted as the program's entry does.
    void CloseWindow()
    {
        mApp->HandleWindowMessage(mApp->mHWnd, WM_CLOSE, 0, 0);
        while (mApp->ProcessQueuedMessage()) {
        }
        ASSERT_TRUE(mApp->mShutdown) << "WM_CLOSE did not shut the application down";
        mApp.reset();
    }
    // The process killed: the files stay as the last save point left them. (The application still
    // goes, for the test's sake; what its closing save writes is put back.)
    void Kill()
    {
        std::map<std::filesystem::path, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator("profiles"))
            files[entry.path()] = mScratch->Read(entry.path().string());
        mApp.reset();
        for (const auto& entry : std::filesystem::directory_iterator("profiles"))
            if (!files.count(entry.path()))
                std::filesystem::remove(entry.path());
        for (const auto& [path, bytes] : files)
            mScratch->Write(path.string(), bytes);
    }
    // A new run on the files: the player chosen again and the profile read as a new run reads it,
    // then Play.
    void Restart()
    {
        ResetGame();
        Profiles::Instance()->PreloadProfiles();
        Profiles::Instance()->SelectProfile(L"Tester");
        ASSERT_TRUE(Profiles::Instance()->LoadCurrentProfile());
        Pavo::GameControllerCommon::Instance()->Load();
        MakeApp();
        Pavo::StartGameFlow();
    }
    // The profile file read back as a new run reads it (the values are then the file's).
    static void ReadFile()
    {
        Profiles::Instance()->PreloadProfiles();
        Profiles::Instance()->SelectProfile(L"Tester");
    }
    // The saved state of an item of a scene: "" when the scene's state was never saved.
    static std::string SavedItemState(const std::string& scene, const std::string& item)
    {
        const std::string text = Value("Scenes", scene);
        const std::string key = "name=\"" + item + "\"";
        const size_t at = text.find(key);
        if (at == std::string::npos)
            return "";
        const size_t open = text.rfind("<Item", at);
        const size_t state = text.find("state=\"", open);
        if (open == std::string::npos || state == std::string::npos || state > at)
            return "";
        const size_t from = state + 7;
        return text.substr(from, text.find('"', from) - from);
    }

    // The boards shown, in order (Update).
    std::vector<std::string> mShown;
};

} // namespace GameFlowTest
