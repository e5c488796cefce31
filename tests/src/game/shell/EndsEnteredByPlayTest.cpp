// A hidden-object level or a cut scene that Play resumes gives at its end what it gives entered from
// its scene: no quest scene is current then (the game has shown no quest board yet), and the end's
// actions still run in the scene that holds them (its items, the progress), their records going to
// the diary of the scene the player comes back to.
#include "StepEndFixture.h"

#include "src/game/ispy/ISpy.h"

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
        // The gate's diary is the manor's; the cut scene leads into the yard's scene.
        GameFlowTest::UseGameIni("[Clusters]\r\nmanor=gate\r\nyard=hold\r\n");
        WriteScene("gate", R"(<Scene ambient_sounds=""><Field name="main" mask="none/">
            <Item name="hub" start_state="s"><State name="s"><OnClick>
              <Action name="hunt"><ToHOG scene_name="pic" item1="key" hog_item="key">
                <MsgBook record="3"/><SetState item="hub" new_state="t"/><AddProgress/></ToHOG></Action>
              <Action name="watch"><ToMovie movie_name="cut" next_scene="hold">
                <OnDone><MsgBook record="4"/><SetState item="hub" new_state="t"/><AddProgress/></OnDone>
              </ToMovie></Action>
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
    // The level won (the developer's way: the menu button with Ctrl and Shift), then back on the
    // gate's board.
    void WinLevel()
    {
        ASSERT_TRUE(StepUntil([this] { return Level() != nullptr; })) << BoardId();
        BYTE keys[256] = {};
        keys[VK_CONTROL] = keys[VK_SHIFT] = 0x80;
        SetKeyboardState(keys);
        Level()->OnButtonPressed(ISpy::kMenuButtonId);
        SetKeyboardState(std::vector<BYTE>(256).data());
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
    WinLevel();
    const Outcome entered = FromFile();
    EXPECT_EQ(entered.place, "scene:gate");
    ExpectParts(entered.progress, 1);
    EXPECT_EQ(CountOf(entered.manor, ",3,"), 1) << entered.manor;
    EXPECT_NE(entered.gate.find(R"(<Item state="t" name="hub")"), std::string::npos) << entered.gate;

    // The game ended inside the level; Play resumes there, with no quest board shown before the win.
    mLog.clear();
    TakeStep("hunt");
    CloseInsideAndPlay([this] { return Level() != nullptr; }, "hog:pic,gate,");
    WinLevel();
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
