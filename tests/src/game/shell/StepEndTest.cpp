// A game that ends in the middle of a step on a real GameApp: the window closed during a wait whose
// end starts a cut scene, during that cut scene, or another player chosen after the way back to the
// main menu. The file holds the step whole (its wait's actions, the cut scene as the place to
// resume), and a new run on it plays the cut scene and its end once.
#include "GameFlowTestSupport.h"

#include "platform/win32/Win32.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/MainMenu.h"
#include "src/game/shell/Movie.h"
#include "src/game/shell/ProfileScreen.h"

using namespace Pavo;
using GameFlowTest::FlowFixture;
using GameFlowTest::SceneXml;

namespace {

// Parts of progress of [Game] ProgressParts' default (22); the text read back after a restart
// rounds in its last digit.
void ExpectParts(const std::string& progress, int parts)
{
    EXPECT_NEAR(std::atof(progress.c_str()), parts / 22.0, 1e-5) << "progress \"" << progress << "\"";
}

class StepEnd : public FlowFixture
{
protected:
    void SetUp() override
    {
        FlowFixture::SetUp();
        // The step: the hub changes, a wait, then the cut scene, whose end writes a diary record and
        // a part of progress. Nothing but the cut scene's start asks for its save point.
        WriteScene("gate", SceneXml(R"(<Action name="step"><SetState item="hub" new_state="t"/>
            <Wait time="1"><ToMovie movie_name="cut" next_scene="gate">
              <OnDone><MsgBook record="3"/><AddProgress/></OnDone></ToMovie></Wait></Action>)"));
        std::filesystem::create_directories("res/movies");
        // Five seconds long: a close can come in the middle of it.
        std::ofstream("res/movies/cut.dat", std::ios::binary)
            << "lanternmoor-movie 1\nsize 1025 576\npaint 102030\nwait 5\nfscommand end\n";
        MakeApp();
        Set("Main", "LastScene", "scene:gate");
        StartGameFlow();
        ASSERT_TRUE(Settle());
        // The arrival's save point.
        Step();
    }
    QstScene* Gate() { return QstGameControllerScene::Instance()->GetScene("gate"); }
    Movie* CurrentMovie() const { return mApp ? dynamic_cast<Movie*>(mApp->mBoard) : nullptr; }
    void StartStep() { Gate()->DoCreateAction(nullptr, "step", true, true); }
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
    // What the profile file holds, read back as a new run reads it.
    struct Saved
    {
        std::string place, progress, notebook, gate;
    };
    Saved FromFile()
    {
        Profiles::Instance()->PreloadProfiles();
        Profiles::Instance()->SelectProfile(L"Tester");
        const std::string cluster = Gate() ? Gate()->GetCluster() : "";
        return {Value("Main", "LastScene"), Value("Main", "Progress"), Value("Notebook", cluster),
                Value("Scenes", "gate")};
    }
    // The step up to its cut scene is in the file, the cut scene is the place; what its end brings
    // is still to come.
    void ExpectWholeStepWithTheCutSceneToCome(const Saved& saved)
    {
        EXPECT_EQ(saved.place.rfind("movie:cut", 0), 0u) << saved.place;
        EXPECT_NE(saved.gate.find(R"(<Item state="t" name="hub")"), std::string::npos) << saved.gate;
        EXPECT_EQ(saved.notebook.find(",3,"), std::string::npos) << saved.notebook;
        ExpectParts(saved.progress, 0);
    }
    // A new run on the files: Play plays the cut scene from its start, and its end adds its part once.
    void RestartAndPlayTheCutScene()
    {
        ResetGame();
        Profiles::Instance()->PreloadProfiles();
        Profiles::Instance()->SelectProfile(L"Tester");
        ASSERT_TRUE(Profiles::Instance()->LoadCurrentProfile());
        GameControllerCommon::Instance()->Load();
        MakeApp();
        StartGameFlow();
        ASSERT_TRUE(StepUntil([this] { return CurrentMovie() != nullptr; }));
        EXPECT_EQ(CurrentMovie()->mName, "cut");
        ASSERT_TRUE(StepUntil([this] {
            auto* board = dynamic_cast<GameBoard*>(mApp->mBoard);
            return board && board->mName == "gate" && !mApp->IsSwitchingBoards();
        }));
        Step(5);
        const Saved saved = FromFile();
        ExpectParts(saved.progress, 1);
        EXPECT_EQ(CountOf(saved.notebook, ",3,"), 1) << saved.notebook;
    }
};

} // namespace

TEST_F(StepEnd, AWindowClosedInTheWaitSavesTheStepWithItsCutSceneToPlayAtTheNextPlay)
{
    StartStep();
    Step(50);
    ASSERT_EQ(CurrentMovie(), nullptr) << "the wait is over already";
    CloseWindow();
    ExpectWholeStepWithTheCutSceneToCome(FromFile());
    EXPECT_NE(mLog.find("The step under way ends at once"), std::string::npos);
    RestartAndPlayTheCutScene();
}

TEST_F(StepEnd, TheCutSceneStartIsASavePointAndAWindowClosedInItKeepsItAsThePlace)
{
    StartStep();
    ASSERT_TRUE(StepUntil([this] { return CurrentMovie() != nullptr; }));
    Step(100);
    ASSERT_EQ(CurrentMovie()->mName, "cut");
    // A kill now would leave the file as it is: the step whole, the cut scene to play again.
    ExpectWholeStepWithTheCutSceneToCome(FromFile());
    CloseWindow();
    ExpectWholeStepWithTheCutSceneToCome(FromFile());
    RestartAndPlayTheCutScene();
}

// The in-game menu's way back to the main menu leaves the step frozen; what then writes the profile
// (the main menu's save point, a switch of player, the exit) ends it first.
TEST_F(StepEnd, TheWayBackToTheMainMenuThenAnotherPlayerSavesTheStepWhole)
{
    Profiles::Instance()->CreateProfile(L"Other");
    Profiles::Instance()->SelectProfile(L"Tester");
    StartStep();
    Step(20);
    ShowMainMenu();
    ASSERT_TRUE(StepUntil([this] { return dynamic_cast<MainMenu*>(mApp->mBoard) && !mApp->IsSwitchingBoards(); }));
    EXPECT_EQ(CurrentMovie(), nullptr);
    // The player screen's switch, as it applies a choice.
    ProfileScreen screen(nullptr, Delegate<void(const std::wstring&)>());
    screen.mCurrentAtOpen = L"Tester";
    screen.mSelected = L"Other";
    screen.ApplySelectedProfile();
    EXPECT_EQ(Profiles::Instance()->GetCurrentProfileName(), L"Other");
    // No board came of the cut scene: the player stays in the main menu.
    Step(5);
    EXPECT_TRUE(dynamic_cast<MainMenu*>(mApp->mBoard));
    EXPECT_FALSE(mApp->IsSwitchingBoards());
    // The other player's game ends with the application.
    mApp.reset();
    ExpectWholeStepWithTheCutSceneToCome(FromFile());
    RestartAndPlayTheCutScene();
}

// A movie's end actions run while its return scene's board comes in: a wait among them runs its
// time on that board, and the save point waits for it.
TEST_F(StepEnd, AWaitInAMoviesEndActionsRunsItsTimeOnTheBoardComingIn)
{
    WriteScene("loop", SceneXml(R"(<Action name="film">
        <ToMovie movie_name="none" next_scene="loop"><OnDone><AddProgress/>
          <Wait time="1"><SetState item="hub" new_state="t"/></Wait></OnDone></ToMovie></Action>)"));
    Set("Main", "LastScene", "scene:loop");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    QstScene* loop = QstGameControllerScene::Instance()->GetScene("loop");
    auto hub = [loop] { return loop->FindItem("hub")->mCurrentState->mName; };
    loop->DoCreateAction(nullptr, "film", true, true);
    // A missing movie file ends the movie soon; its end leads back to the scene.
    ASSERT_TRUE(StepUntil([this] { return CurrentMovie() != nullptr; }));
    ASSERT_TRUE(StepUntil([this] { return CurrentMovie() == nullptr; }));
    EXPECT_EQ(hub(), "s") << "the wait was cut short while the scene's board came in";
    auto progress = [] {
        Profiles::Instance()->PreloadProfiles();
        Profiles::Instance()->SelectProfile(L"Tester");
        return Value("Main", "Progress");
    };
    ExpectParts(progress(), 0);
    ASSERT_TRUE(StepUntil([&hub] { return hub() == "t"; }));
    Step(2);
    ExpectParts(progress(), 1);
}

// Wherever the wait leads (another scene, a hidden-object level, a cut scene), a close inside it
// keeps that place, and the next Play goes there.
TEST_F(StepEnd, AWindowClosedInTheWaitKeepsWhereTheWaitLeadsAsThePlace)
{
    struct Case
    {
        const char* lead;
        const char* place;
        std::function<bool(BaseBoard*)> shown;
    };
    const Case cases[] = {
        {R"(<ToScene scene_name="hold"/>)", "scene:hold",
         [](BaseBoard* board) {
             auto* scene = dynamic_cast<GameBoard*>(board);
             return scene && scene->mName == "hold";
         }},
        {R"(<ToHOG scene_name="pic" item1="hub" hog_item="hub"><SetState item="hub" new_state="s"/></ToHOG>)", "hog:pic,way",
         [](BaseBoard* board) { return dynamic_cast<ISpy*>(board) != nullptr; }},
        {R"(<ToMovie movie_name="cut" next_scene="hold"><OnDone/></ToMovie>)", "movie:cut,hold",
         [](BaseBoard* board) { return dynamic_cast<Movie*>(board) != nullptr; }},
    };
    WriteScene("hold", SceneXml());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lead);
        if (!mApp) {
            ResetGame();
            MakeApp();
        }
        WriteScene("way", SceneXml(std::string(R"(<Action name="go"><SetState item="hub" new_state="t"/><Wait time="1">)") +
                                   c.lead + "</Wait></Action>"));
        Set("Main", "LastScene", "scene:way");
        StartGameFlow();
        ASSERT_TRUE(Settle());
        QstScene* way = QstGameControllerScene::Instance()->GetScene("way");
        way->DoCreateAction(way->FindItem("hub"), "go", true, true);
        Step(30);
        CloseWindow();
        Profiles::Instance()->PreloadProfiles();
        Profiles::Instance()->SelectProfile(L"Tester");
        const std::string place = Value("Main", "LastScene");
        EXPECT_EQ(place.rfind(c.place, 0), 0u) << place;
        EXPECT_NE(Value("Scenes", "way").find(R"(<Item state="t" name="hub")"), std::string::npos);

        ResetGame();
        ASSERT_TRUE(Profiles::Instance()->LoadCurrentProfile());
        GameControllerCommon::Instance()->Load();
        MakeApp();
        StartGameFlow();
        EXPECT_TRUE(StepUntil([this, &c] { return mApp->mBoard && c.shown(mApp->mBoard) && !mApp->IsSwitchingBoards(); }))
            << "Play shows " << BoardId();
        CloseWindow();
    }
}
