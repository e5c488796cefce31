// A cut scene or hidden-object level, once asked for, keeps its turn: it is shown and runs to its end
// from the moment its switch begins, and a board another step asks for meanwhile (a wait running out
// during the switch, a second board in the same group) waits behind it and comes after its end and
// the board that end leads to, in the order asked, each once. With the game's own transitions
// (a half-second fade into and out of every cut scene, a page turn into and out of a level), played
// through, and closed or killed while a board waits behind another and played on after a restart.
#include "StepEndFixture.h"

#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include <algorithm>
#include <vector>

using namespace Pavo;
using GameFlowTest::ExpectParts;
using GameFlowTest::SceneXml;
using GameFlowTest::StepEndFixture;

namespace {

// The sample's transitions (a fade of 0.5 s into and out of a cut scene, a page turn of 0.4 s into
// and out of a level), and two clusters for the diaries.
const char* const kIni = "[ScreenEffect]\r\nGameToMovie=to_movie\r\nMovieToGame=from_movie\r\n"
                         "GameToHOG=page\r\nHOGToGame=page\r\n"
                         "[Game]\r\nScreenFade=0.4\r\nMovieFadeInTime=0.5\r\nMovieFadeOutTime=0.5\r\n"
                         "[Clusters]\r\nmanor=gate\r\nyard=hold\r\n";

std::string MovieFile(const char* length)
{
    return std::string("lanternmoor-movie 1\nsize 1025 576\npaint 203040\nwait ") + length + "\nfscommand end\n";
}

// What the click on an item leads to; every end gives a part of progress.
std::string CutScene(const char* name)
{
    return std::string(R"(<ToMovie movie_name=")") + name +
           R"(" next_scene="gate"><OnDone><AddProgress/></OnDone></ToMovie>)";
}
std::string Waited(const std::string& actions, const char* time = "1")
{
    return std::string(R"(<Wait time=")") + time + R"(">)" + actions + "</Wait>";
}
const char* const kLevel = R"(<ToHOG scene_name="pic" item1="key" hog_item="key"><AddProgress/></ToHOG>)";

// The gate: "hub" and "pin" each turn to "t" when clicked and do what the row says.
std::string GateXml(const std::string& hub, const std::string& pin)
{
    return R"(<Scene ambient_sounds=""><Field name="main" mask="none/">
        <Item name="hub" start_state="s"><State name="s"><OnClick><SetState item="hub" new_state="t"/>)" +
           hub + R"(</OnClick></State><State name="t"/></Item>
        <Item name="pin" start_state="s"><State name="s"><OnClick><SetState item="pin" new_state="t"/>)" +
           pin + R"(</OnClick></State><State name="t"/></Item>
        <Item name="key" start_state="s"><State name="s"/></Item></Field></Scene>)";
}

struct Row
{
    const char* name;
    std::string hub;
    // Empty: the pin is never clicked.
    std::string pin;
    // Updates (10 ms) after the hub's click; the click lands at the first update from then on in
    // which the player can click the gate (its board shown, no switch running).
    int pinAt;
    // The boards in the order of uncut play, each shown once.
    std::vector<std::string> order;
    int parts;
    std::string place;
    // A board waits behind the first of the order (held back as a place to come): the game is then
    // also closed, and killed, half a second into that first board and played on after a restart.
    bool heldBack;
};

struct Outcome
{
    std::string place, progress, hub, pin;
    bool placesLeft;
};

class BoardTurns : public StepEndFixture
{
protected:
    void SetUp() override
    {
        StepEndFixture::SetUp();
        GameFlowTest::UseGameIni(kIni);
        std::filesystem::create_directories("res/movies");
        for (const char* movie : {"one", "two"})
            std::ofstream(std::string("res/movies/") + movie + ".dat", std::ios::binary) << MovieFile("2");
        WriteScene("hold", SceneXml());
    }

    QstScene* Gate() const { return QstGameControllerScene::Instance()->GetScene("gate"); }
    std::string State(const char* item) const { return Gate()->FindItem(item)->mCurrentState->mName; }
    // A fresh player standing in the gate.
    void Begin(const Row& row)
    {
        mRow = &row;
        mLog.clear();
        mShown.clear();
        NewPlayer();
        WriteScene("gate", GateXml(row.hub, row.pin));
        MakeApp();
        Set("Main", "LastScene", "scene:gate");
        StartGameFlow();
        ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("gate"); }));
        // The arrival's save point.
        Step();
    }
    void Click(const char* item) { Gate()->FindItem(item)->mCurrentState->OnClick(); }

    // Plays as a player would until `stop` holds or the game is done: clicks the hub, then the pin
    // when its time has come and the gate can be clicked, watches every cut scene to its end and
    // wins every level. Done: both clicked, nothing running or waiting, the game settled on a scene.
    bool PlayOn(const std::function<bool()>& stop = {})
    {
        int sinceHub = State("hub") == "t" ? mRow->pinAt : -1;
        for (int i = 0; i < 8000; ++i) {
            if (stop && stop())
                return true;
            auto* hog = Settled() ? dynamic_cast<ISpy*>(mApp->mBoard) : nullptr;
            if (hog && !hog->mWon && mWinLevels)
                WinLevel(hog);
            if (sinceHub >= 0)
                ++sinceHub;
            if (OnSceneBoard("gate") && State("hub") == "s") {
                Click("hub");
                sinceHub = 0;
            }
            if (!mRow->pin.empty() && sinceHub >= mRow->pinAt && OnSceneBoard("gate") && State("pin") == "s")
                Click("pin");
            const bool done = Settled() && dynamic_cast<GameBoard*>(mApp->mBoard) && !ActionsRun() &&
                              State("hub") == "t" && (mRow->pin.empty() || State("pin") == "t") &&
                              !Has("PlacesToCome", "1");
            if (done && !stop) {
                // Its save point.
                Update();
                return true;
            }
            Update();
        }
        return false;
    }
    Outcome FromFile()
    {
        mApp.reset();
        ReadFile();
        return {Value("Main", "LastScene"), Value("Main", "Progress"), SavedItemState("gate", "hub"),
                SavedItemState("gate", "pin"), Has("PlacesToCome", "1")};
    }
    std::string ShownText() const
    {
        std::string text;
        for (const std::string& board : mShown)
            text += board + " ";
        return text;
    }
    // The row's boards from `mark` on, in its order, a cut scene or level once each.
    void ExpectOrder(size_t mark) const
    {
        SCOPED_TRACE("shown: " + ShownText());
        auto from = mShown.begin() + static_cast<long>(mark);
        for (const std::string& board : mRow->order) {
            const auto at = std::find(from, mShown.end(), board);
            ASSERT_NE(at, mShown.end()) << board << " not shown in its turn";
            from = at + 1;
            if (board.rfind("scene:", 0) != 0)
                EXPECT_EQ(std::count(mShown.begin() + static_cast<long>(mark), mShown.end(), board), 1)
                    << board << " shown again";
        }
    }
    // Each cut scene played to its end once, nothing cut short.
    void ExpectEachEndOnce()
    {
        for (const std::string& board : mRow->order)
            if (board.rfind("movie:", 0) == 0)
                EXPECT_EQ(LogCount("Movie \"" + board.substr(6) + "\" finished"), 1) << board << "\n" << mLog;
        EXPECT_EQ(LogCount("before its end"), 0) << mLog;
    }
    void ExpectOutcome(const Outcome& outcome)
    {
        EXPECT_EQ(outcome.place, mRow->place);
        ExpectParts(outcome.progress, mRow->parts);
        EXPECT_EQ(outcome.hub, "t");
        if (!mRow->pin.empty())
            EXPECT_EQ(outcome.pin, "t");
        EXPECT_FALSE(outcome.placesLeft);
    }

    void Run(const Row& row)
    {
        SCOPED_TRACE(row.name);
        Begin(row);
        ASSERT_TRUE(PlayOn()) << "not done; it shows " << Shown() << "; shown: " << ShownText() << "\n" << mLog;
        ExpectOrder(0);
        ExpectEachEndOnce();
        ExpectOutcome(FromFile());
        if (!row.heldBack)
            return;
        for (bool kill : {false, true}) {
            SCOPED_TRACE(kill ? "killed while a board waits behind another" : "closed while a board waits behind another");
            Begin(row);
            // Half a second into the first board of the row, another waiting behind it.
            int at = 0;
            mWinLevels = false;
            const bool inFirst = PlayOn([&] { return Shown() == row.order.front() && Settled() && ++at > 50; });
            mWinLevels = true;
            ASSERT_TRUE(inFirst) << "never in " << row.order.front() << "; shown: " << ShownText() << "\n" << mLog;
            ASSERT_TRUE(Has("PlacesToCome", "1")) << "nothing waits behind " << row.order.front() << "\n" << mLog;
            if (kill) {
                Kill();
            } else {
                CloseWindow();
                // The board waiting is kept as a place to come, behind the one the game ended in.
                ReadFile();
                EXPECT_TRUE(Has("PlacesToCome", "1"));
            }
            // The board the game ended in shows again after the restart.
            mShown.push_back("(restart)");
            const size_t mark = mShown.size();
            Restart();
            ASSERT_TRUE(PlayOn()) << "the restarted game is not done; it shows " << Shown() << "; shown: "
                                  << ShownText() << "\n" << mLog;
            ExpectOrder(mark);
            ExpectEachEndOnce();
            ExpectOutcome(FromFile());
        }
    }

    // Updates from the hub's click to the one in which its wait of a second runs out and asks for
    // "two" (the board's smoothed frame time starts from a longer frame, so it is not quite 100).
    int RunOut()
    {
        const Row probe{"", Waited(CutScene("two")), "", 0, {}, 0, "", false};
        Begin(probe);
        Click("hub");
        for (int i = 1; i < 1000; ++i) {
            Update();
            if (dynamic_cast<Movie*>(mApp->mNextBoard))
                return i;
        }
        ADD_FAILURE() << "the wait never ran out";
        return 100;
    }

    const Row* mRow = nullptr;
    bool mWinLevels = true;
};

} // namespace

// "pin" plays the cut scene "one" at once; "hub" waits a second, then plays "two". Clicked far
// enough before the wait runs out, "one" is up when it does, the wait stands still behind it and
// "two" follows. Clicked later, the wait runs out while the switch into "one" runs: "two" must
// still come after "one"'s end, not in its stead. Clicked after the wait ran out, the player can
// only click once "two" has played: "one" follows it.
TEST_F(BoardTurns, ACutSceneAskedForBeforeAWaitRunsOutPlaysToItsEndBeforeTheWaitsCutScene)
{
    const int runOut = RunOut();
    const std::string wait = Waited(CutScene("two"));
    const std::string one = CutScene("one");
    const std::vector<std::string> oneFirst{"movie:one", "scene:gate", "movie:two", "scene:gate"};
    const Row rows[] = {
        {"clicked 0.7 s before the wait runs out", wait, one, runOut - 70, oneFirst, 2, "scene:gate", false},
        {"clicked 0.4 s before", wait, one, runOut - 40, oneFirst, 2, "scene:gate", true},
        {"clicked 0.2 s before", wait, one, runOut - 20, oneFirst, 2, "scene:gate", true},
        {"clicked 0.05 s before", wait, one, runOut - 5, oneFirst, 2, "scene:gate", true},
        {"clicked in the last update before", wait, one, runOut - 1, oneFirst, 2, "scene:gate", true},
        {"clicked 0.05 s after it ran out", wait, one, runOut + 5,
         {"movie:two", "scene:gate", "movie:one", "scene:gate"}, 2, "scene:gate", false},
    };
    for (const Row& row : rows)
        Run(row);
}

// Waits that run out together or close together, each leading to a cut scene: the first cut scene
// asked for plays to its end, then the next. One running out after the switch into the first cut
// scene is over stands still behind it.
TEST_F(BoardTurns, WaitsRunningOutTogetherPlayEachCutSceneInTurn)
{
    const std::string two = Waited(CutScene("two"));
    const std::string one = Waited(CutScene("one"));
    const std::vector<std::string> twoFirst{"movie:two", "scene:gate", "movie:one", "scene:gate"};
    const Row rows[] = {
        {"two waits of one length", two, one, 0, twoFirst, 2, "scene:gate", true},
        {"a wait running out 0.3 s after the other", two, one, 30, twoFirst, 2, "scene:gate", true},
        {"a wait running out 0.6 s after the other", two, one, 60, twoFirst, 2, "scene:gate", false},
    };
    for (const Row& row : rows)
        Run(row);
}

// One group asking for a cut scene and then a scene or a level: the cut scene plays to its end and
// leads back to the gate, then the other board comes.
TEST_F(BoardTurns, ABoardAskedForInTheGroupOfACutSceneComesAfterIt)
{
    const Row rows[] = {
        {"a cut scene and a scene", CutScene("one") + R"(<ToScene scene_name="hold"/>)", "", 0,
         {"movie:one", "scene:gate", "scene:hold"}, 1, "scene:hold", true},
        {"a cut scene and a level", CutScene("one") + kLevel, "", 0,
         {"movie:one", "scene:gate", "hog:pic", "scene:gate"}, 2, "scene:gate", true},
    };
    for (const Row& row : rows)
        Run(row);
}

// The level asked for just before a wait's cut scene (as the sample's shelf clicked during the
// letter's wait): the level comes and is played, the cut scene after it. Asked for earlier, the
// level is up when the wait would run out, and the wait stands still behind it.
TEST_F(BoardTurns, ALevelAskedForJustBeforeAWaitsCutSceneComesFirst)
{
    const int runOut = RunOut();
    const std::string wait = Waited(CutScene("two"));
    const std::vector<std::string> levelFirst{"hog:pic", "scene:gate", "movie:two", "scene:gate"};
    const Row rows[] = {
        {"the level asked for 0.45 s before", wait, kLevel, runOut - 45, levelFirst, 2, "scene:gate", false},
        {"the level asked for 0.2 s before", wait, kLevel, runOut - 20, levelFirst, 2, "scene:gate", true},
        {"the level asked for in the last update before", wait, kLevel, runOut - 1, levelFirst, 2, "scene:gate",
         true},
    };
    for (const Row& row : rows)
        Run(row);
}
