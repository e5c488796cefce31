// A hidden-object level or a cut scene that Play resumes gives at its end what it gives entered from
// its scene: no quest scene is current then (the game has shown no quest board yet), and the end's
// actions still run in the scene that holds them (its items, the progress), their records going to
// the diary of the scene the player comes back to.
#include "StepEndFixture.h"

#include "src/game/ispy/ISpy.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/ProfileScreen.h"

#include <functional>
#include <vector>

using namespace Pavo;
using GameFlowTest::ExpectParts;
using GameFlowTest::SceneXml;
using GameFlowTest::StepEndFixture;

namespace {

class EndsEnteredByPlay : public StepEndFixture
{
protected:
    void SetUp() override
    {
        StepEndFixture::SetUp();
        // The gate's diary is the manor's; the cut scene leads into the yard's scene. The sample's
        // transitions: half a second into and out of a cut scene, a page turn of 0.4 s into and out of a level.
        GameFlowTest::UseGameIni("[Clusters]\r\nmanor=gate\r\nyard=hold\r\n"
                                 "[ScreenEffect]\r\nGameToMovie=to_movie\r\nMovieToGame=from_movie\r\n"
                                 "GameToHOG=page\r\nHOGToGame=page\r\n"
                                 "[Game]\r\nScreenFade=0.4\r\nMovieFadeInTime=0.5\r\nMovieFadeOutTime=0.5\r\n");
        WriteScene("gate", R"(<Scene ambient_sounds=""><Field name="main" mask="none/">
            <Item name="hub" start_state="s"><State name="s"><OnClick>
              <Action name="hunt"><ToHOG scene_name="pic" item1="key" hog_item="key">
                <MsgBook record="3"/><SetState item="hub" new_state="t"/><AddProgress/></ToHOG></Action>
              <Action name="watch"><ToMovie movie_name="cut" next_scene="hold">
                <OnDone><MsgBook record="4"/><SetState item="hub" new_state="t"/><AddProgress/></OnDone>
              </ToMovie></Action>
              <Action name="lead"><SetState item="hub" new_state="t"/>
                <Wait time="1"><ToHOG scene_name="pic" item1="key" hog_item="key">
                  <MsgBook record="3"/><AddProgress/></ToHOG></Wait>
                <ToScene scene_name="hold"/></Action>
            </OnClick></State><State name="t"/></Item>
            <Item name="key" start_state="s"><State name="s"/></Item></Field></Scene>)");
        WriteScene("hold", SceneXml());
        std::filesystem::create_directories("res/movies");
        std::ofstream("res/movies/cut.dat", std::ios::binary)
            << "lanternmoor-movie 1\nsize 1025 576\npaint 102030\nwait 1\nfscommand end\n";
    }

    struct Outcome
    {
        std::string place, progress, manor, yard, gate;
    };
    Outcome FromFile()
    {
        mApp.reset();
        ReadFile();
        return {Value("Main", "LastScene"), Value("Main", "Progress"), Value("Notebook", "manor"),
                Value("Notebook", "yard"), Value("Scenes", "gate")};
    }
    // A fresh player in the gate, who takes the step.
    void TakeStep(const char* step)
    {
        NewPlayer();
        Set("Main", "LastScene", "scene:gate");
        Profiles::Instance()->SaveCurrentProfile();
        MakeApp();
        StartGameFlow();
        ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("gate"); }));
        QstGameControllerScene::Instance()->GetScene("gate")->DoCreateAction(nullptr, step, true, true);
    }
    ISpy* Level() const
    {
        auto* hog = dynamic_cast<ISpy*>(mApp->mBoard);
        return hog && !mApp->IsSwitchingBoards() ? hog : nullptr;
    }
    // The level won (the developer's way), then back on the gate's board.
    void WinLevelAndReturn()
    {
        ASSERT_TRUE(StepUntil([this] { return Level() != nullptr; })) << BoardId();
        WinLevel(Level());
        ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("gate"); })) << BoardId();
        Step(5);
    }
    void WatchCutScene()
    {
        ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("hold"); })) << BoardId();
        Step(5);
    }
    // The game closed inside the board the step showed (the place then names it), and Play on the
    // file it left; back inside that board, no quest scene is current.
    void CloseInsideAndPlay(const std::function<bool()>& inside, const std::string& place)
    {
        ASSERT_TRUE(StepUntil(inside)) << BoardId();
        CloseWindow();
        EXPECT_EQ(FromFile().place.rfind(place, 0), 0u);
        Restart();
        ASSERT_TRUE(StepUntil(inside)) << BoardId();
        EXPECT_EQ(QstGameControllerScene::Instance()->FindCurrentScene(), nullptr) << "a quest scene is current";
    }
    static void ExpectSame(const Outcome& entered, const Outcome& resumed)
    {
        EXPECT_EQ(resumed.place, entered.place);
        EXPECT_EQ(resumed.progress, entered.progress);
        EXPECT_EQ(resumed.manor, entered.manor);
        EXPECT_EQ(resumed.yard, entered.yard);
        EXPECT_EQ(resumed.gate, entered.gate);
    }
};

} // namespace

TEST_F(EndsEnteredByPlay, ALevelWonAfterPlayGivesItsRecordAsEnteredFromItsScene)
{
    TakeStep("hunt");
    WinLevelAndReturn();
    const Outcome entered = FromFile();
    EXPECT_EQ(entered.place, "scene:gate");
    ExpectParts(entered.progress, 1);
    EXPECT_EQ(CountOf(entered.manor, ",3,"), 1) << entered.manor;
    EXPECT_NE(entered.gate.find(R"(<Item state="t" name="hub")"), std::string::npos) << entered.gate;

    // The game ended inside the level; Play resumes there, with no quest board shown before the win.
    mLog.clear();
    TakeStep("hunt");
    CloseInsideAndPlay([this] { return Level() != nullptr; }, "hog:pic,gate,");
    WinLevelAndReturn();
    ExpectSame(entered, FromFile());
    EXPECT_EQ(LogCount("no current scene"), 0) << mLog;
}

TEST_F(EndsEnteredByPlay, ACutSceneEndedAfterPlayGivesItsRecordAsEnteredFromItsScene)
{
    TakeStep("watch");
    WatchCutScene();
    const Outcome entered = FromFile();
    EXPECT_EQ(entered.place, "scene:hold");
    ExpectParts(entered.progress, 1);
    // The record goes to the diary the player reads where the cut scene leads (the yard's), though
    // the gate's scene holds the action.
    EXPECT_EQ(CountOf(entered.yard, ",4,"), 1) << entered.yard;
    EXPECT_EQ(entered.manor.find(",4,"), std::string::npos) << entered.manor;

    mLog.clear();
    TakeStep("watch");
    CloseInsideAndPlay([this] { return CurrentMovie() != nullptr && !mApp->IsSwitchingBoards(); },
                       "movie:cut,hold,");
    WatchCutScene();
    ExpectSame(entered, FromFile());
    EXPECT_EQ(LogCount("no current scene"), 0) << mLog;
}

// A cut scene's end writes where it returns the player, however soon it comes: a short one ends
// while the switch into it still runs, a damaged or missing file at once; each is then shown, ends
// once that switch is over and gives what a long one gives (the record in the diary of the scene it
// leads to, not of the scene left).
TEST_F(EndsEnteredByPlay, ACutSceneEndingDuringItsTransitionGivesWhatALongOneGives)
{
    struct Length
    {
        const char* name;
        const char* file;
    };
    const Length lengths[] = {
        {"3 s", "lanternmoor-movie 1\nsize 1025 576\npaint 102030\nwait 3\nfscommand end\n"},
        {"0.4 s", "lanternmoor-movie 1\nsize 1025 576\npaint 102030\nwait 0.4\nfscommand end\n"},
        {"0.05 s", "lanternmoor-movie 1\nsize 1025 576\npaint 102030\nwait 0.05\nfscommand end\n"},
        {"damaged", "lanternmoor-movie 1\nsize nonsense\n\x01\x02"},
        {"missing", nullptr},
    };
    Outcome long_;
    for (const Length& length : lengths) {
        SCOPED_TRACE(length.name);
        mLog.clear();
        std::filesystem::remove("res/movies/cut.dat");
        if (length.file)
            std::ofstream("res/movies/cut.dat", std::ios::binary) << length.file;
        TakeStep("watch");
        bool shown = false;
        ASSERT_TRUE(StepUntil([&] {
            shown = shown || (CurrentMovie() != nullptr && !mApp->IsSwitchingBoards());
            return OnSceneBoard("hold");
        })) << BoardId();
        Step(5);
        EXPECT_TRUE(shown) << "the cut scene's board never became current";
        EXPECT_EQ(LogCount("Movie \"cut\" finished"), 1) << mLog;
        const Outcome outcome = FromFile();
        EXPECT_EQ(outcome.place, "scene:hold");
        ExpectParts(outcome.progress, 1);
        EXPECT_EQ(CountOf(outcome.yard, ",4,"), 1) << outcome.yard;
        EXPECT_EQ(outcome.manor.find(",4,"), std::string::npos) << outcome.manor;
        if (&length == lengths)
            long_ = outcome;
        else
            ExpectSame(long_, outcome);
    }
}

// A wait brings the level while the player has walked on to another chapter's scene: the win writes
// where the level returns the player (its own scene, the gate: the manor's diary), as it does when
// Play resumes the level with no scene shown before it.
TEST_F(EndsEnteredByPlay, ALevelAWaitBringsWhileThePlayerStandsElsewhereWritesWhereItReturnsThem)
{
    TakeStep("lead");
    ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("hold"); })) << BoardId();
    WinLevelAndReturn();
    const Outcome entered = FromFile();
    EXPECT_EQ(entered.place, "scene:gate");
    ExpectParts(entered.progress, 1);
    EXPECT_EQ(CountOf(entered.manor, ",3,"), 1) << entered.manor;
    EXPECT_EQ(entered.yard.find(",3,"), std::string::npos) << entered.yard;

    mLog.clear();
    TakeStep("lead");
    CloseInsideAndPlay([this] { return Level() != nullptr; }, "hog:pic,gate,");
    WinLevelAndReturn();
    ExpectSame(entered, FromFile());
}

// Another player chosen on the player screen stands in no scene of the one before: resumed inside a
// level, with the scene the first player stood in among her own, she is in no quest scene until a
// quest board shows one, and her win goes to her own diary, the first player's left as it was.
TEST_F(EndsEnteredByPlay, AnotherPlayerResumedInsideALevelStandsInNoSceneOfTheFirst)
{
    // "Other" walked on to the hold, and closed the game inside the level the wait brought.
    TakeStep("lead");
    ASSERT_TRUE(StepUntil([this] { return Level() != nullptr; })) << BoardId();
    CloseWindow();
    Profiles::Instance()->DeleteProfile(L"Other");
    ASSERT_TRUE(Profiles::Instance()->RenameProfile(L"Tester", L"Other"));

    // The first player stands in the hold.
    NewPlayer();
    Set("Main", "LastScene", "scene:hold");
    Profiles::Instance()->SaveCurrentProfile();
    MakeApp();
    StartGameFlow();
    ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("hold"); })) << BoardId();
    const std::string firstYard = Value("Notebook", "yard");

    // The way back to the main menu, the player screen's switch, Play.
    ShowMainMenu();
    ASSERT_TRUE(StepUntil([this] { return mApp->mBoard->GetBoardId() == "Menu" && !mApp->IsSwitchingBoards(); }));
    ProfileScreen screen(nullptr, Delegate<void(const std::wstring&)>());
    screen.mCurrentAtOpen = L"Tester";
    screen.mSelected = L"Other";
    screen.ApplySelectedProfile();
    ASSERT_NE(QstGameControllerScene::Instance()->FindLevel("hold"), nullptr) << "her own hold is not loaded";
    StartGameFlow();
    ASSERT_TRUE(StepUntil([this] { return Level() != nullptr; })) << BoardId();
    EXPECT_EQ(QstGameControllerScene::Instance()->FindCurrentScene(), nullptr) << "a quest scene is current";
    WinLevelAndReturn();
    mApp.reset();
    Profiles::Instance()->PreloadProfiles();
    Profiles::Instance()->SelectProfile(L"Other");
    EXPECT_EQ(CountOf(Value("Notebook", "manor"), ",3,"), 1) << Value("Notebook", "manor");
    EXPECT_EQ(Value("Notebook", "yard").find(",3,"), std::string::npos) << Value("Notebook", "yard");
    Profiles::Instance()->SelectProfile(L"Tester");
    EXPECT_EQ(Value("Notebook", "yard"), firstYard);
    EXPECT_EQ(Value("Notebook", "manor").find(",3,"), std::string::npos);
}
