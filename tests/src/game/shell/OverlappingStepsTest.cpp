// Steps that overlap: one step's wait runs while another step (or a later part of the same one)
// plays a cut scene. The game going on never cuts that wait short: it stands still while the cut
// scene plays, runs on when the scene's board comes back and shows where it leads, and a save point
// asked meanwhile waits for it. The game ended at any moment of it (the process killed, the window
// closed) leaves every step whole in the file, and a new run played on to the end shows every board
// and gives every end's results once.
#include "StepEndFixture.h"

#include "src/game/ispy/ISpy.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/shell/GameNavigation.h"

#include <algorithm>
#include <vector>

using namespace Pavo;
using GameFlowTest::ExpectParts;
using GameFlowTest::StepEndFixture;

namespace {

// Where the first step's wait leads, with the end that gives its results (a part of progress).
struct Lead
{
    const char* name;
    const char* actions;
    // The board that shows it, named as the place it leaves when the game ends before it is shown.
    const char* board;
    // A cut scene or a level gives its part at its own end; a scene's part comes with the wait's end.
    bool endToCome;
};

const Lead kCutScene{
    "a cut scene", R"(<ToMovie movie_name="two" next_scene="gate"><OnDone><AddProgress/></OnDone></ToMovie>)",
    "movie:two", true};
const Lead kScene{"a scene", R"(<AddProgress/><ToScene scene_name="hold"/>)", "scene:hold", false};
const Lead kHog{"a hidden-object level",
                R"(<ToHOG scene_name="pic" item1="key" hog_item="key"><AddProgress/></ToHOG>)", "hog:pic",
                true};

// The cut scene "one" writes diary record 5 at its end, then does what `end` says.
std::string One(const std::string& end = "")
{
    return R"(<ToMovie movie_name="one" next_scene="gate"><OnDone><MsgBook record="5"/>)" + end +
           "</OnDone></ToMovie>";
}

enum class End
{
    None,
    KillInOne,
    CloseInOne,
    KillInLead,
    CloseInLead,
};

const char* Name(End end)
{
    switch (end) {
    case End::None:
        return "played through";
    case End::KillInOne:
        return "killed during \"one\"";
    case End::CloseInOne:
        return "closed during \"one\"";
    case End::KillInLead:
        return "killed where the wait leads";
    case End::CloseInLead:
        return "closed where the wait leads";
    }
    return "";
}

class OverlappingSteps : public StepEndFixture
{
protected:
    void SetUp() override
    {
        StepEndFixture::SetUp();
        std::filesystem::create_directories("res/movies");
        // Two seconds each: the game can end in the middle of either.
        for (const char* movie : {"one", "two", "three", "four"})
            std::ofstream(std::string("res/movies/") + movie + ".dat", std::ios::binary)
                << "lanternmoor-movie 1\nsize 1025 576\npaint 203040\nwait 2\nfscommand end\n";
        WriteScene("hold", GameFlowTest::SceneXml());
    }

    // Two steps: "first" turns the hub and waits a second before its lead, "second" turns the pin and
    // plays "one" at once. Or one step that does both in that order: "one", then the wait.
    // `oneEnd`: what "one" does at its end after its record; `alsoWaits`: more of the first step,
    // beside its wait.
    void Begin(const Lead& lead, bool oneStep, const std::string& oneEnd = "", const std::string& alsoWaits = "")
    {
        mLead = &lead;
        mOneStep = oneStep;
        const std::string wait = std::string(R"(<Wait time="1">)") + lead.actions + "</Wait>" + alsoWaits;
        const std::string actions =
            oneStep ? std::string(R"(<Action name="first"><SetState item="hub" new_state="t"/>)") + One(oneEnd) +
                          wait + "</Action>"
                    : std::string(R"(<Action name="first"><SetState item="hub" new_state="t"/>)") + wait +
                          R"(</Action><Action name="second"><SetState item="pin" new_state="t"/>)" + One(oneEnd) +
                          "</Action>";
        WriteScene("gate", R"(<Scene ambient_sounds=""><Field name="main" mask="none/">
            <Item name="hub" start_state="s"><State name="s"><OnClick>)" +
                               actions + R"(</OnClick></State><State name="t"/></Item>
            <Item name="pin" start_state="s"><State name="s"/><State name="t"/></Item>
            <Item name="key" start_state="s"><State name="s"/></Item></Field></Scene>)");
        MakeApp();
        Set("Main", "LastScene", "scene:gate");
        StartGameFlow();
        ASSERT_TRUE(StepUntil([this] { return OnSceneBoard("gate"); }));
        // The arrival's save point.
        Step();
        mShown.clear();
    }

    QstScene* Gate() const { return QstGameControllerScene::Instance()->GetScene("gate"); }
    std::string State(const char* item) const { return Gate()->FindItem(item)->mCurrentState->mName; }
    bool SecondTaken() const { return State(mOneStep ? "hub" : "pin") == "t"; }
    // Plays as a player would until `stop` holds or the game is done: takes the steps not taken yet
    // ("second" a fifth of a second after "first"), watches the cut scenes to their end and wins the
    // level. Done: both steps taken, the lead's part of progress given, the game settled on a scene.
    bool PlayOn(const std::function<bool()>& stop = {})
    {
        PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
        int sinceFirst = -1;
        for (int i = 0; i < 6000; ++i) {
            if (stop && stop())
                return true;
            const bool settled = Settled();
            auto* hog = settled ? dynamic_cast<ISpy*>(mApp->mBoard) : nullptr;
            if (hog && !hog->mWon && mWinLevels)
                WinLevel(hog);
            if (OnSceneBoard("gate") && State("hub") == "s" && !ActionsRun()) {
                Gate()->DoCreateAction(nullptr, "first", true, true);
                sinceFirst = 0;
            } else if (sinceFirst >= 0 && ++sinceFirst == 20 && !mOneStep && State("pin") == "s") {
                Gate()->DoCreateAction(nullptr, "second", true, true);
            }
            const bool done = settled && dynamic_cast<GameBoard*>(mApp->mBoard) && !ActionsRun() &&
                              State("hub") == "t" && SecondTaken() && player->mProgress > 0 &&
                              !Has("PlacesToCome", "1") && (!mAlsoDone || mAlsoDone());
            if (done && !stop) {
                // Its save point.
                Update();
                return true;
            }
            Update();
        }
        return false;
    }

    // What a file left by the game ends in must hold, whenever it was left: each step whole. A step
    // taken has given its end's results or left the board that gives them as a place to come, and
    // one not taken has given nothing.
    void ExpectEveryStepWhole()
    {
        ReadFile();
        const std::string place = Value("Main", "LastScene");
        std::string places = place;
        for (int i = 1; Has("PlacesToCome", std::to_string(i)); ++i)
            places += " " + Value("PlacesToCome", std::to_string(i));
        const int parts = static_cast<int>(std::lround(std::atof(Value("Main", "Progress").c_str()) * 22.0));
        const int records = CountOf(Value("Notebook", Gate()->GetCluster()), ",5,");
        const bool first = SavedItemState("gate", "hub") == "t";
        const bool second = SavedItemState("gate", mOneStep ? "hub" : "pin") == "t";
        SCOPED_TRACE("places \"" + places + "\", parts " + std::to_string(parts) + ", records " +
                     std::to_string(records));
        EXPECT_LE(parts, 1);
        EXPECT_LE(records, 1);
        const bool leadToCome = mLead->endToCome && places.find(mLead->board) != std::string::npos;
        const bool oneToCome = place.rfind("movie:one", 0) == 0;
        if (first)
            EXPECT_TRUE(parts == 1 || leadToCome);
        else
            EXPECT_TRUE(parts == 0 && places.find(mLead->board) == std::string::npos);
        EXPECT_FALSE(parts == 1 && leadToCome);
        if (second)
            EXPECT_TRUE(records == 1 || oneToCome);
        else
            EXPECT_TRUE(records == 0 && !oneToCome);
        EXPECT_FALSE(records == 1 && oneToCome);
    }

    void Run(End end)
    {
        SCOPED_TRACE(Name(end));
        const bool inOne = end == End::KillInOne || end == End::CloseInOne;
        const std::string during = inOne ? "movie:one" : mLead->board;
        if (end == End::None) {
            ASSERT_TRUE(PlayOn()) << "the game is not done; it shows " << Shown();
            EXPECT_EQ(LogCount("The step under way ends at once"), 0) << mLog;
        } else {
            // Half a second into it.
            int at = 0;
            ASSERT_TRUE(PlayOn([&] { return Shown() == during && !mApp->IsSwitchingBoards() && ++at > 50; }))
                << "never in " << during;
            if (end == End::KillInOne || end == End::KillInLead)
                Kill();
            else
                CloseWindow();
            ExpectEveryStepWhole();

            Restart();
            ASSERT_TRUE(PlayOn()) << "the restarted game is not done; it shows " << Shown();
        }
        mApp.reset();
        ExpectEveryStepWhole();
        // Every board was shown, "one" before where the wait leads, and every end gave its results once.
        EXPECT_TRUE(Saw("movie:one"));
        EXPECT_TRUE(Saw(mLead->board));
        if (end == End::None)
            EXPECT_LT(std::find(mShown.begin(), mShown.end(), "movie:one") - mShown.begin(),
                      std::find(mShown.begin(), mShown.end(), mLead->board) - mShown.begin());
        ExpectParts(Value("Main", "Progress"), 1);
        EXPECT_EQ(CountOf(Value("Notebook", Gate()->GetCluster()), ",5,"), 1);
        EXPECT_EQ(SavedItemState("gate", "hub"), "t");
        EXPECT_EQ(SavedItemState("gate", mOneStep ? "hub" : "pin"), "t");
        EXPECT_FALSE(Has("PlacesToCome", "1"));
    }
    void RunEach(const Lead& lead, bool oneStep, std::initializer_list<End> ends)
    {
        for (End end : ends) {
            mLog.clear();
            SCOPED_TRACE(lead.name);
            NewPlayer();
            Begin(lead, oneStep);
            Run(end);
        }
    }

    const Lead* mLead = nullptr;
    bool mOneStep = false;
    // More that must be given before the game is done.
    std::function<bool()> mAlsoDone;
    // PlayOn wins a hidden-object level as soon as it is shown.
    bool mWinLevels = true;
};

// Where the end of "one" leads, and the diary record that board gives at its own end (or none).
struct OneEnd
{
    const char* name;
    const char* actions;
    const char* board;
    const char* record;
};

const OneEnd kOneToCutScene{
    "one leads to a cut scene",
    R"(<ToMovie movie_name="three" next_scene="gate"><OnDone><MsgBook record="6"/></OnDone></ToMovie>)",
    "movie:three", "6"};
const OneEnd kOneToScene{"one leads to a scene", R"(<ToScene scene_name="hold"/>)", "scene:hold", nullptr};
const OneEnd kOneToLevel{"one leads to a hidden-object level",
                         R"(<ToHOG scene_name="pic" item1="key" hog_item="key"><MsgBook record="6"/></ToHOG>)",
                         "hog:pic", "6"};

enum class In
{
    Nowhere,
    One,
    OnesLead,
    Two,
};

// The first step's wait leads to the cut scene "two" (a part of progress at its end) and stands
// still behind "one", which the second step plays; "one"'s end leads on by itself. Whether played
// through or ended inside a board and restarted, every board is shown once, in the order of uncut
// play, and every end gives its results once: the place "two" waiting behind "one" comes after the
// board "one"'s end asks for, not in its stead.
class CutSceneEnds : public OverlappingSteps
{
protected:
    int Records(const char* record) const
    {
        return CountOf(Value("Notebook", Gate()->GetCluster()), std::string(",") + record + ",");
    }
    size_t IndexAfter(size_t mark, const std::string& board) const
    {
        return std::find(mShown.begin() + mark, mShown.end(), board) - mShown.begin();
    }

    void Run(const OneEnd& end, In in, bool kill, const std::string& alsoWaits = "")
    {
        SCOPED_TRACE(std::string(end.name) + (kill ? ", killed" : ", closed") + " in " +
                     (in == In::Nowhere ? "nothing"
                      : in == In::One   ? "one"
                      : in == In::Two   ? "two"
                                        : end.board));
        mLog.clear();
        NewPlayer();
        const bool four = !alsoWaits.empty();
        mAlsoDone = [this, &end, four] {
            return (!end.record || Records(end.record) == 1) && (!four || Records("7") == 1);
        };
        Begin(kCutScene, false, end.actions, alsoWaits);
        size_t mark = 0;
        if (in == In::Nowhere) {
            ASSERT_TRUE(PlayOn()) << "the game is not done; it shows " << Shown();
        } else {
            const std::string during = in == In::One ? "movie:one" : in == In::Two ? "movie:two" : end.board;
            int at = 0;
            // Inside the level, not after its win.
            mWinLevels = in != In::OnesLead;
            ASSERT_TRUE(PlayOn([&] { return Shown() == during && !mApp->IsSwitchingBoards() && ++at > 50; }))
                << "never in " << during;
            mWinLevels = true;
            if (kill) {
                Kill();
            } else {
                CloseWindow();
                ReadFile();
                const std::string place = Value("Main", "LastScene");
                if (during.rfind("scene:", 0) == 0) {
                    // A scene is only where the player stands: the wait running there ends in the
                    // cut scene it leads to, which takes the scene's slot.
                    EXPECT_EQ(place.rfind("movie:two,", 0), 0u) << place;
                    EXPECT_FALSE(Has("PlacesToCome", "1"));
                } else {
                    // The cut scene or level the game was closed in stays the place (its end is to
                    // come); the wait standing still behind it comes after it.
                    EXPECT_EQ(place.rfind(during, 0), 0u) << place;
                    if (in != In::Two)
                        EXPECT_EQ(Value("PlacesToCome", "1").rfind("movie:two,", 0), 0u)
                            << Value("PlacesToCome", "1");
                    if (four && in == In::One)
                        EXPECT_EQ(Value("PlacesToCome", "2").rfind("movie:four,", 0), 0u)
                            << Value("PlacesToCome", "2");
                }
            }
            mark = mShown.size();
            Restart();
            ASSERT_TRUE(PlayOn()) << "the restarted game is not done; it shows " << Shown();
        }
        mApp.reset();
        ReadFile();
        // Every end's results once.
        ExpectParts(Value("Main", "Progress"), 1);
        EXPECT_EQ(Records("5"), 1);
        if (end.record)
            EXPECT_EQ(Records(end.record), 1);
        if (four)
            EXPECT_EQ(Records("7"), 1);
        EXPECT_EQ(SavedItemState("gate", "hub"), "t");
        EXPECT_EQ(SavedItemState("gate", "pin"), "t");
        EXPECT_FALSE(Has("PlacesToCome", "1"));
        EXPECT_EQ(Value("Main", "LastScene"), "scene:gate");
        // Every board shown: the one the game ended in and those after it again after the restart,
        // once each and in the order of uncut play.
        std::string shown;
        for (const std::string& board : mShown)
            shown += board + " ";
        SCOPED_TRACE("shown: " + shown);
        std::vector<std::string> order{"movie:one", end.board, "movie:two"};
        if (four)
            order.push_back("movie:four");
        for (const std::string& board : order)
            EXPECT_TRUE(Saw(board)) << board;
        size_t last = mark;
        for (const std::string& board : order) {
            const size_t at = IndexAfter(mark, board);
            if (at == mShown.size())
                continue;
            EXPECT_GE(at, last) << board << " out of order";
            last = at;
            EXPECT_EQ(std::count(mShown.begin() + mark, mShown.end(), board), 1) << board << " shown again";
        }
        if (in == In::One || in == In::OnesLead || in == In::Nowhere)
            EXPECT_NE(IndexAfter(mark, "movie:two"), mShown.size()) << "\"two\" not shown after the restart";
        if (!kill) {
            // Not only shown: played to its end, once.
            EXPECT_EQ(LogCount("Movie \"two\" finished"), 1) << mLog;
            if (four)
                EXPECT_EQ(LogCount("Movie \"four\" finished"), 1) << mLog;
        }
    }
    void RunAll(const OneEnd& end)
    {
        Run(end, In::Nowhere, false);
        for (In in : {In::One, In::OnesLead, In::Two})
            for (bool kill : {false, true})
                Run(end, in, kill);
    }
};

} // namespace

TEST_F(CutSceneEnds, OnesEndLeadingToACutSceneAndThePlaceWaitingBehindOneAreBothShown)
{
    RunAll(kOneToCutScene);
}

TEST_F(CutSceneEnds, OnesEndLeadingToASceneAndThePlaceWaitingBehindOneAreBothShown)
{
    RunAll(kOneToScene);
}

TEST_F(CutSceneEnds, OnesEndLeadingToALevelAndThePlaceWaitingBehindOneAreBothShown)
{
    RunAll(kOneToLevel);
}

// Two waits standing behind one cut scene when the game ends: both places are recorded, and shown
// one after the other, each played to its end.
TEST_F(CutSceneEnds, TwoPlacesRecordedAtOneCloseAreShownOneAfterTheOther)
{
    const std::string four =
        R"(<Wait time="1.5"><ToMovie movie_name="four" next_scene="gate"><OnDone><MsgBook record="7"/></OnDone></ToMovie></Wait>)";
    Run(kOneToScene, In::Nowhere, false, four);
    for (bool kill : {false, true})
        Run(kOneToScene, In::One, kill, four);
}

TEST_F(OverlappingSteps, AWaitLeadingToACutSceneRunsOnAfterAnotherStepsCutScene)
{
    RunEach(kCutScene, false,
            {End::None, End::KillInOne, End::CloseInOne, End::KillInLead, End::CloseInLead});
}

TEST_F(OverlappingSteps, AWaitLeadingToASceneRunsOnAfterAnotherStepsCutScene)
{
    RunEach(kScene, false, {End::None, End::KillInOne, End::CloseInOne});
}

TEST_F(OverlappingSteps, AWaitLeadingToAHiddenObjectLevelRunsOnAfterAnotherStepsCutScene)
{
    RunEach(kHog, false, {End::None, End::KillInOne, End::CloseInOne, End::KillInLead, End::CloseInLead});
}

TEST_F(OverlappingSteps, AStepThatPlaysACutSceneAndThenWaitsRunsItsWaitAfterIt)
{
    RunEach(kCutScene, true, {End::None, End::KillInOne, End::CloseInOne, End::KillInLead, End::CloseInLead});
}

// Places left waiting keep their order through the file, however many: a scene the player stands on
// gives way, a cut scene or level whose end is still to come keeps its turn.
TEST_F(OverlappingSteps, PlacesToComeKeepTheirOrderThroughTheFile)
{
    Set("Main", "LastScene", "scene:gate");
    RecordPlaceToCome("movie:one,gate,,");
    EXPECT_EQ(Value("Main", "LastScene"), "movie:one,gate,,");
    EXPECT_FALSE(Has("PlacesToCome", "1"));
    std::vector<std::string> places;
    for (int i = 0; i < 12; ++i)
        places.push_back(i % 3 == 0 ? "scene:s" + std::to_string(i)
                                    : i % 3 == 1 ? "movie:m" + std::to_string(i) + ",gate,,"
                                                 : "hog:pic,gate,g" + std::to_string(i) + ",,0,,0");
    for (const std::string& place : places)
        RecordPlaceToCome(place);
    EXPECT_EQ(Value("Main", "LastScene"), "movie:one,gate,,");
    ReloadProfile();
    EXPECT_EQ(PlacesToCome(), places);
    for (const std::string& place : places) {
        EXPECT_EQ(NextPlaceToCome(), place);
        EXPECT_EQ(NextPlaceToCome(), place) << "a place stays until its board has taken over";
        DropPlaceToCome(place);
    }
    EXPECT_EQ(NextPlaceToCome(), "");
    EXPECT_FALSE(Has("PlacesToCome", "1"));
}

// Hand-written places: an entry naming the player's place, a repeated one, an empty one and a key
// that is no number are dropped, and the section is bounded (logged).
TEST_F(OverlappingSteps, HandWrittenPlacesToComeAreReadOnceEachAndBounded)
{
    Set("Main", "LastScene", "movie:one,gate,,");
    Set("PlacesToCome", "1", "scene:hold");
    Set("PlacesToCome", "2", "movie:one,gate,,");
    Set("PlacesToCome", "3", "scene:hold");
    Set("PlacesToCome", "x", "scene:gate");
    Set("PlacesToCome", "4", "");
    for (int i = 0; i < 1000; ++i)
        Set("PlacesToCome", std::to_string(10 + i), i % 2 ? "scene:hold" : "movie:m" + std::to_string(i) + ",gate,,");
    ReloadProfile();
    const std::vector<std::string> places = PlacesToCome();
    ASSERT_EQ(places.size(), 32u);
    EXPECT_EQ(places[0], "scene:hold");
    EXPECT_EQ(places[1], "movie:m0,gate,,");
    EXPECT_EQ(places[31], "movie:m60,gate,,");
    EXPECT_GE(LogCount("[PlacesToCome] holds more than 32 places"), 1) << mLog;
    // What is dropped leaves the file with the first place taken.
    DropPlaceToCome("scene:hold");
    EXPECT_EQ(NextPlaceToCome(), "movie:m0,gate,,");
    EXPECT_TRUE(Has("PlacesToCome", "31"));
    EXPECT_FALSE(Has("PlacesToCome", "32"));
}

// Played: the place naming the cut scene Play resumes is not shown a second time after it, a repeated
// place once; the section ends empty.
TEST_F(OverlappingSteps, APlaceNamingTheBoardPlayResumesComesNotAgain)
{
    WriteScene("gate", GameFlowTest::SceneXml());
    Set("Main", "LastScene", "movie:two,gate,,");
    Set("PlacesToCome", "1", "movie:two,gate,,");
    Set("PlacesToCome", "2", "scene:hold");
    Set("PlacesToCome", "3", "scene:hold");
    ReloadProfile();
    MakeApp();
    StartGameFlow();
    ASSERT_TRUE(StepUntil([this] {
        Update();
        return OnSceneBoard("hold");
    }));
    Step(100);
    EXPECT_EQ(LogCount("Movie \"two\" finished"), 1) << mLog;
    EXPECT_EQ(mShown, (std::vector<std::string>{"movie:two", "scene:gate", "scene:hold"}));
    EXPECT_TRUE(OnSceneBoard("hold"));
    EXPECT_FALSE(Has("PlacesToCome", "1"));
}
