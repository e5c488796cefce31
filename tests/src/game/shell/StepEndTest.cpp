// A game that ends in the middle of a step on a real GameApp: the window closed during a wait whose
// end starts a cut scene, during that cut scene, or another player chosen after the way back to the
// main menu. The file holds the step whole (its wait's actions, the cut scene as the place to
// resume), and a new run on it plays the cut scene and its end once.
#include "StepEndFixture.h"

#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/MainMenu.h"
#include "src/game/shell/ProfileScreen.h"

using namespace Pavo;
using GameFlowTest::ExpectParts;
using GameFlowTest::SceneXml;
using GameFlowTest::StepEndFixture;

namespace {

class StepEnd : public StepEndFixture
{
protected:
    void SetUp() override
    {
        StepEndFixture::SetUp();
        // The step: the hub changes, a wait, then the cut scene, whose end writes a diary record and
        // a part of progress. Nothing but the cut scene's start asks for its save point. The same
        // with a wait of three seconds, with a wait inside a wait, and with a part of progress first
        // (its save point then waits for the rest of the step).
        const std::string cut = R"(<ToMovie movie_name="cut" next_scene="gate">
              <OnDone><MsgBook record="3"/><AddProgress/></OnDone></ToMovie>)";
        WriteScene("gate", SceneXml(R"(<Action name="step"><SetState item="hub" new_state="t"/>
            <Wait time="1">)" + cut +
                                    R"(</Wait></Action>
            <Action name="long"><SetState item="hub" new_state="t"/><Wait time="3">)" +
                                    cut + R"(</Wait></Action>
            <Action name="nested"><SetState item="hub" new_state="t"/>
              <Wait time="1"><Wait time="1">)" +
                                    cut + R"(</Wait></Wait></Action>
            <Action name="parted"><AddProgress/><SetState item="hub" new_state="t"/>
              <Wait time="1">)" + cut +
                                    R"(</Wait></Action>)"));
        WriteScene("hold", SceneXml());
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
    void StartStep(const char* step = "step") { Gate()->DoCreateAction(nullptr, step, true, true); }
    // What the profile file holds, read back as a new run reads it.
    struct Saved
    {
        std::string place, progress, notebook, gate;
    };
    Saved FromFile()
    {
        ReadFile();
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
    // A new run on the files: Play plays the cut scene from its start, and its end adds its part once
    // (to the parts the file holds already).
    void RestartAndPlayTheCutScene(int partsBefore = 0)
    {
        Restart();
        ASSERT_TRUE(StepUntil([this] { return CurrentMovie() != nullptr; }));
        EXPECT_EQ(CurrentMovie()->mName, "cut");
        ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("gate"); }));
        Step(5);
        const Saved saved = FromFile();
        ExpectParts(saved.progress, partsBefore + 1);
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

// The way back to the main menu leaves play and the step frozen: no board of it comes over the menu,
// and what then writes the profile (a save point, a switch of player, the exit) ends it first.
TEST_F(StepEnd, TheWayBackToTheMainMenuThenAnotherPlayerSavesTheStepWhole)
{
    Profiles::Instance()->CreateProfile(L"Other");
    Profiles::Instance()->SelectProfile(L"Tester");
    StartStep();
    // Near the wait's end: were it to run out while the scene fades, its cut scene would come after
    // the main menu.
    Step(90);
    ShowMainMenu();
    ASSERT_TRUE(
        StepUntil([this] { return dynamic_cast<MainMenu*>(mApp->mBoard) && !mApp->IsSwitchingBoards(); }));
    EXPECT_EQ(CurrentMovie(), nullptr);
    EXPECT_TRUE(mApp->mQueuedBoards.empty());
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
        EXPECT_TRUE(StepUntil([this, &c] {
            return mApp->mBoard && c.shown(mApp->mBoard) && !mApp->IsSwitchingBoards();
        })) << "Play shows "
            << BoardId();
        CloseWindow();
    }
}

// Every loaded scene's waits run while a quest board updates, not only the current scene's: the player
// may leave the scene whose wait runs, and the game may end there.
TEST_F(StepEnd, AWindowClosedAfterLeavingTheSceneWhoseWaitRunsSavesThatStepWhole)
{
    StartStep("long");
    ShowScene("hold");
    ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("hold"); }));
    ASSERT_TRUE(Gate()->HasUnfinishedActions()) << "the wait is over already";
    CloseWindow();
    ExpectWholeStepWithTheCutSceneToCome(FromFile());
    RestartAndPlayTheCutScene();
}

// A wait whose end starts another wait ends only when that one does too.
TEST_F(StepEnd, AWindowClosedInAWaitThatStartsAnotherSavesBothWaitsEnds)
{
    StartStep("nested");
    Step(50);
    CloseWindow();
    ExpectWholeStepWithTheCutSceneToCome(FromFile());
    RestartAndPlayTheCutScene();
}

// The save point a step asked for before its wait is written once the way back to the main menu has
// left play, and the step ends first: a kill there leaves the file with the whole step.
TEST_F(StepEnd, AKillInTheMainMenuAfterTheWayBackKeepsTheStepWhole)
{
    StartStep("parted");
    Step(20);
    ExpectParts(FromFile().progress, 0);
    ShowMainMenu();
    ASSERT_TRUE(
        StepUntil([this] { return dynamic_cast<MainMenu*>(mApp->mBoard) && !mApp->IsSwitchingBoards(); }));
    Step(5);
    Kill();
    Saved saved = FromFile();
    ExpectParts(saved.progress, 1);
    saved.progress = "0";
    ExpectWholeStepWithTheCutSceneToCome(saved);
    RestartAndPlayTheCutScene(1);
}
