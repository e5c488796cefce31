// Play and the scripts' ways out of a scene on a real GameApp: the board each location leads to,
// the start action of a fresh game, the movie of a complete game, locations that cannot be shown,
// the revisit release and a won level's record.
#include "GameFlowTestSupport.h"

#include "src/game/ground/LevelBase.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/Movie.h"

using namespace Pavo;
using GameFlowTest::FlowFixture;
using GameFlowTest::SceneXml;
using GameFlowTest::UseGameIni;

namespace {

class GameFlow : public FlowFixture
{
protected:
    void SetUp() override
    {
        FlowFixture::SetUp();
        WriteScene("hold", SceneXml());
        WriteScene("yard", SceneXml(R"(<Action name="StartAction"><SetState item="hub" new_state="t"/></Action>)"));
        MakeApp();
    }
    // The playing board's level name ("" when no board or another kind).
    std::string BoardName() const
    {
        auto* board = mApp ? dynamic_cast<GameBase*>(mApp->mBoard) : nullptr;
        return board ? board->mName : "";
    }
    Movie* CurrentMovie() const { return mApp ? dynamic_cast<Movie*>(mApp->mBoard) : nullptr; }
    QstScene* Scene(const std::string& name) { return QstGameControllerScene::Instance()->GetScene(name); }
    std::string HubState(const std::string& scene) { return Scene(scene)->FindItem("hub")->mCurrentState->mName; }
};

class Recorder
{
public:
    void Release() { ++mReleases; }
    int mReleases = 0;
};

// The smallest playing board: nothing but the end-of-level logic.
class PlainBoard : public GameBase
{
public:
    PlainBoard() : GameBase(false, "plain") {}
    void CreateHud() override {}
    void OnLeaveLevel() override {}
};

} // namespace

TEST_F(GameFlow, FreshStartGoesToTheStartScene)
{
    StartGameFlow();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BoardId(), "Game");
    EXPECT_EQ(BoardName(), "hold");
    EXPECT_EQ(Value("Main", "LastScene"), "scene:hold");
    EXPECT_NE(Scenario::Instance()->FindLevelInfo("hold"), nullptr);
}

TEST_F(GameFlow, FreshStartRunsTheStartActionInsteadOfABoard)
{
    UseGameIni("[Game]\nStartScene=yard\n");
    StartGameFlow();
    Settle();
    EXPECT_EQ(mApp->mBoard, nullptr);
    EXPECT_EQ(HubState("yard"), "t");
}

TEST_F(GameFlow, ResumeAtASceneSkipsTheStartAction)
{
    Set("Main", "LastScene", "scene:yard");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BoardName(), "yard");
    EXPECT_EQ(HubState("yard"), "s");
}

TEST_F(GameFlow, ResumeAtAMovieKeepsItsParams)
{
    Set("Main", "LastScene", "movie:intro, yard ,StartAction,yard,yard:hub");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    Movie* movie = CurrentMovie();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->mName, "intro");
    EXPECT_EQ(movie->mParams.mReturnScene, "yard");
    EXPECT_EQ(movie->mParams.mAction, "StartAction");
    EXPECT_EQ(movie->mParams.mActionScene, "yard");
    EXPECT_EQ(movie->mParams.mItem, Scene("yard")->FindItem("hub"));
}

TEST_F(GameFlow, ACompleteGamePlaysTheFinalMovieWhateverTheLocation)
{
    Set("Main", "LastScene", "scene:hold");
    GameControllerCommon::Instance()->GetPlayerInfo()->mGameComplete = true;
    StartGameFlow();
    ASSERT_TRUE(Settle());
    ASSERT_NE(CurrentMovie(), nullptr);
    EXPECT_EQ(CurrentMovie()->mName, "final");
}

TEST_F(GameFlow, LocationsThatCannotBeShownLeaveThePlayerAndTheProfile)
{
    WriteScene("..", SceneXml());
    const char* const locations[] = {
        "scene:../hold", "scene:..", "scene:", "scene:a/b", "scene:a\\b",
        "movie:../intro,hold,,", "movie:,hold,,", "movie:intro,../hold,,",
        "movie:intro,hold,act,../yard", "movie:intro,hold,act,", "bogus:hold", "nocolon",
    };
    for (const char* location : locations) {
        Set("Main", "LastScene", location);
        mLog.clear();
        StartGameFlow();
        EXPECT_TRUE(Settle());
        EXPECT_EQ(mApp->mBoard, nullptr) << location;
        EXPECT_EQ(LogCount("Play"), 1) << location << "\n" << mLog;
        EXPECT_EQ(Value("Main", "LastScene"), location);
    }
}

TEST_F(GameFlow, APlaceWhoseSceneIsGoneStartsTheStartSceneInstead)
{
    // Not a fresh game: the start scene's start action does not run.
    UseGameIni("[Game]\nStartScene=yard\n");
    const char* const locations[] = {
        "scene:missing", "movie:intro,missing,,", "movie:intro,hold,act,missing", "hog:nopic,missing,,won,",
    };
    for (const char* location : locations) {
        Set("Main", "LastScene", location);
        mLog.clear();
        StartGameFlow();
        ASSERT_TRUE(Settle()) << location;
        EXPECT_EQ(BoardName(), "yard") << location;
        EXPECT_EQ(HubState("yard"), "s") << location;
        EXPECT_EQ(LogCount("scene \"missing\" is gone"), 1) << location << "\n" << mLog;
        // (Written by the new board: the one before shows the same scene.)
        EXPECT_EQ(Value("Main", "LastScene"), "scene:yard") << location;
    }
    // Without a start scene to go to, the player stays where they are.
    mApp.reset();
    ResetGame();
    MakeApp();
    UseGameIni("[Game]\nStartScene=gone_too\n");
    Set("Main", "LastScene", "scene:missing");
    mLog.clear();
    StartGameFlow();
    EXPECT_TRUE(Settle());
    EXPECT_EQ(mApp->mBoard, nullptr);
    EXPECT_EQ(LogCount("scene \"missing\" is gone"), 1) << mLog;
    EXPECT_EQ(Value("Main", "LastScene"), "scene:missing");
}

TEST_F(GameFlow, AHiddenObjectLocationGoesToItsOwnEntry)
{
    WriteHogLevel("pic");
    Set("Main", "LastScene", "hog:pic,hold,,won,");
    StartGameFlow();
    Settle();
    // The level's board, which writes the location again from the record it parsed.
    EXPECT_NE(dynamic_cast<ISpy*>(mApp->mBoard), nullptr);
    EXPECT_EQ(Profiles::Instance()->GetString("Main", "LastScene"), "hog:pic,hold,,,0,,0");
}

TEST_F(GameFlow, GoingBackToACompletedLevelReleasesTheCurrentOne)
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    Scenario* scenario = Scenario::Instance();
    Recorder recorder;
    QstScene* yard = Scene("yard");
    scenario->LevelCompleted("hold");
    ASSERT_TRUE(scenario->GetLevelInfo("hold")->mRevisit);

    // No current level: the flag stays for the next visit.
    scenario->GoToScene("hold");
    EXPECT_TRUE(scenario->GetLevelInfo("hold")->mRevisit);
    ASSERT_TRUE(Settle());

    controller->SetCurrentLevel(yard, Delegate<void()>(&recorder, &Recorder::Release));
    scenario->GoToScene("hold");
    EXPECT_FALSE(scenario->GetLevelInfo("hold")->mRevisit);
    EXPECT_EQ(recorder.mReleases, 1);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BoardName(), "hold");
}

TEST_F(GameFlow, AWonLevelIsRecordedUnderTheCurrentLevel)
{
    Scene("yard");
    QstGameControllerScene::Instance()->SetCurrentName("yard");
    ASSERT_NE(QstGameControllerScene::Instance()->GetCurrentScene(), nullptr);
    auto* board = new PlainBoard();
    mApp->SwitchBoard(board);
    ASSERT_TRUE(Settle());
    board->FinishLevel();
    board->FinishLevel();
    Profiles::Instance()->PreloadProfiles();
    Profiles::Instance()->SelectProfile(L"Tester");
    EXPECT_EQ(Value("Levels", "yard"), "1,0.000");
    EXPECT_TRUE(Scenario::Instance()->GetLevelInfo("yard")->mRevisit);
}

TEST_F(GameFlow, ScriptsReachBoardsAndProgressThroughTheShell)
{
    WriteScene("gate", SceneXml(R"(<Action name="go"><ToScene scene_name="hold"/></Action>
        <Action name="film"><ToMovie movie_name="intro" next_scene="hold"><OnDone><AddProgress/></OnDone></ToMovie></Action>
        <Action name="step"><AddProgress/></Action>)"));
    Set("Main", "LastScene", "scene:gate");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    QstScene* gate = Scene("gate");
    ASSERT_EQ(BoardName(), "gate");

    gate->DoCreateAction(nullptr, "step", true, true);
    // Written at the end of the update, with the rest of its step.
    Step();
    Profiles::Instance()->PreloadProfiles();
    Profiles::Instance()->SelectProfile(L"Tester");
    EXPECT_EQ(Value("Main", "Progress"), "0.0454545");

    gate->DoCreateAction(gate->FindItem("hub"), "film", true, true);
    // The switch has started: the movie board is the next one (a missing movie file ends it soon).
    Movie* movie = dynamic_cast<Movie*>(mApp->mNextBoard);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->mName, "intro");
    EXPECT_EQ(movie->mParams.mReturnScene, "hold");
    // The ToMovie step is the first child of "film".
    EXPECT_EQ(movie->mParams.mAction, "film_00_OnDone");
    EXPECT_EQ(movie->mParams.mActionScene, "gate");
    EXPECT_EQ(movie->mParams.mItem, gate->FindItem("hub"));
    // The missing file ends the movie once its switch is over; it leads on to the return scene,
    // where the done group added its part.
    for (int i = 0; i < 3000 && BoardName() != "hold"; ++i)
        Step();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BoardName(), "hold");
    Profiles::Instance()->PreloadProfiles();
    Profiles::Instance()->SelectProfile(L"Tester");
    EXPECT_EQ(Value("Main", "Progress"), "0.0909091");

    // From a scene board: the new board fades from the scene shown before.
    Set("Main", "LastScene", "scene:gate");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    gate->DoCreateAction(nullptr, "go", true, true);
    auto* board = dynamic_cast<GameBoard*>(mApp->mNextBoard ? mApp->mNextBoard : mApp->mBoard);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->mName, "hold");
    EXPECT_EQ(board->mFadeFromScene, gate);
    ASSERT_TRUE(Settle());
}

// A part of progress asked for before a wait whose end changes the scene is written with that
// change, once the wait is over: the file never holds half a step, which a restart would show (and
// the step taken again would add its progress twice).
TEST_F(GameFlow, ASavePointIsWrittenOnceItsStepIsWhole)
{
    WriteScene("gate", SceneXml(R"(<Action name="step"><AddProgress/>
        <Wait time="0.5"><SetState item="hub" new_state="t"/></Wait></Action>)"));
    Set("Main", "LastScene", "scene:gate");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    // The arrival's save point.
    Step();
    QstScene* gate = Scene("gate");
    auto fromFile = [](const char* section, const char* key) {
        Profiles::Instance()->PreloadProfiles();
        Profiles::Instance()->SelectProfile(L"Tester");
        return Value(section, key);
    };
    gate->DoCreateAction(nullptr, "step", true, true);
    Step(20);
    EXPECT_EQ(fromFile("Main", "Progress"), "0") << "written before the wait ended";
    Step(40);
    EXPECT_EQ(fromFile("Main", "Progress"), "0.0454545");
    EXPECT_NE(fromFile("Scenes", "gate").find(R"(<Item state="t" name="hub")"), std::string::npos)
        << fromFile("Scenes", "gate");
}

// A diary record is kept like a part of progress: a step that only writes one still ends in a
// save point.
TEST_F(GameFlow, ADiaryRecordIsSavedWithItsStep)
{
    WriteScene("gate", SceneXml(R"(<Action name="note"><MsgBook record="3"/></Action>)"));
    Set("Main", "LastScene", "scene:gate");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    Step();
    Scene("gate")->DoCreateAction(nullptr, "note", true, true);
    Step();
    Profiles::Instance()->PreloadProfiles();
    Profiles::Instance()->SelectProfile(L"Tester");
    const std::string cluster = Scene("gate")->GetCluster();
    EXPECT_NE(Value("Notebook", cluster).find(",3,"), std::string::npos)
        << "[Notebook] " << cluster << "=" << Value("Notebook", cluster);
}

TEST_F(GameFlow, AnExitIntoTheSceneShownMakesNoCrossFade)
{
    WriteScene("loop", SceneXml(R"(<Action name="again"><ToScene scene_name="loop"/></Action>)"));
    Set("Main", "LastScene", "scene:loop");
    StartGameFlow();
    ASSERT_TRUE(Settle());
    QstScene* loop = Scene("loop");
    loop->DoCreateAction(nullptr, "again", true, true);
    auto* board = dynamic_cast<GameBoard*>(mApp->mNextBoard);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->mName, "loop");
    EXPECT_EQ(board->mFadeFromScene, nullptr);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(BoardName(), "loop");
}
