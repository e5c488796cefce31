// Running scripts in real scenes of the store: groups, condition groups and waits with their start,
// update and done rules; every instant kind's effect on items, pool, diary, stack, particle layer
// and the game flow; the mended faults (end actions released, unknown and cyclic names skipped,
// no current scene).
#include "QstGameControllerSceneStoreFixture.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActionDataMsgBook.h"
#include "src/game/quest/actions/QstActionWait.h"
#include "src/game/quest/actions/QstActor.h"
#include "src/game/quest/actions/QstGameFlow.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/widgets/WidgetManager.h"

using namespace Pavo;
using namespace QuestTest;

namespace QuestTest {
// Kept apart from the language table's header (QstActionTestIni.cpp).
void ReplaceGameIni(const std::string& path);
} // namespace QuestTest

namespace {

// The shell's side, recorded.
class RecordingFlow : public QstGameFlow
{
public:
    void ShowScene(const std::string& sceneName, QstScene* fadeFrom) override
    {
        mCalls.push_back("scene " + sceneName + " from " + (fadeFrom ? fadeFrom->mName : "none"));
    }
    void ShowMovie(const std::string& movieName, const QstMovieParams& params) override
    {
        mCalls.push_back("movie " + movieName + " next=" + params.mNextScene + " done=" + params.mDoneGroupName +
                         " scene=" + params.mSceneName + " item=" + (params.mItem ? params.mItem->mFullName : "none"));
    }
    bool ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData&) override
    {
        mCalls.push_back("hog " + levelName);
        return false;
    }
    void AddProgress() override { ++mProgress; }

    std::vector<std::string> mCalls;
    int mProgress = 0;
};

class ActionTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        const std::string ini = ScratchDir() + "/res/qa_game.ini";
        // SkipHOG is read once per process: every test here runs with it on, except in a process
        // of its own.
        std::ofstream(ini, std::ios::binary) << "[Clusters]\r\nhouse=qa_hall\r\nboat=qa_attic\r\n"
                                             << (mSkipHog ? "[Game]\r\nSkipHOG=1\r\n" : "");
        ReplaceGameIni(ini);
        for (const char* name : {"qa_hall", "qa_attic"})
            WriteScene(name, ReadQs2Fixture(std::string("scenes/") + name + ".xml"));
        QstGameFlow::Set(&mFlow);
        GameControllerCommon::Instance()->GetPlayerInfo()->mDiary.clear();
        mHall = mStore->GetScene("qa_hall");
        mStore->mCurrentName = "qa_hall";
        ASSERT_EQ(mStore->GetCurrentScene(), mHall);
        mHall->mDiaryCallback.Bind(this, &ActionTest::OnDiary);
        mHall->mMessageCallback.Bind(&mMessages, &MessageRecorder::Show);
        ASSERT_TRUE(Boxes().empty()) << Trace();
    }
    void TearDown() override
    {
        QstGameFlow::Set(nullptr);
        StoreFixture::TearDown();
        ReplaceGameIni("");
    }
    void OnDiary() { ++mDiaryFired; }

    QstItem* Item(const std::string& name) { return mHall->ResolveItem(name); }
    std::string State(const std::string& name)
    {
        QstItem* item = Item(name);
        return item ? item->mCurrentState->mName : "missing";
    }
    QstAction* Run(const std::string& script)
    {
        return mHall->DoCreateAction(mHall->FindItem("scripts"), script, true, true);
    }
    // One update step of the manager and the shown scene.
    void Step(float dt = 0.25f)
    {
        ++mApp->mWidgetManager->mUpdateCount;
        mHall->Update(dt);
    }
    std::vector<std::string> Stack()
    {
        std::vector<std::string> names;
        for (QstField* field : mHall->mFieldStack)
            names.push_back(field->mName);
        return names;
    }

    bool mSkipHog = true;
    RecordingFlow mFlow;
    MessageRecorder mMessages;
    QstScene* mHall = nullptr;
    int mDiaryFired = 0;
};

} // namespace

TEST_F(ActionTest, GroupDoneAtStartLeavesAtTheNextUpdate)
{
    QstAction* action = Run("at_start");
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->IsDone());
    EXPECT_EQ(State("door"), "open");
    ASSERT_EQ(mHall->mRunningActions.size(), 1u);
    Step();
    EXPECT_TRUE(mHall->mRunningActions.empty());
}

TEST_F(ActionTest, WaitsEndWhenTheirTimeRunsOut)
{
    // Time 0: the end group comes with the first update.
    QstAction* zero = Run("wait0");
    EXPECT_FALSE(zero->IsDone());
    EXPECT_EQ(State("door"), "closed");
    Step();
    EXPECT_EQ(State("door"), "open");
    Step();
    EXPECT_TRUE(mHall->mRunningActions.empty());

    // Nested: the outer end group holds the inner wait; each end group runs once.
    Item("door")->SetState("closed", true);
    Run("nested");
    std::vector<std::string> trail;
    for (int i = 0; i < 6; ++i) {
        Step();
        trail.push_back(std::to_string(mFlow.mProgress) + State("door") + std::to_string(mHall->mRunningActions.size()));
    }
    EXPECT_EQ(trail, (std::vector<std::string>{"0closed1", "1closed1", "2open1", "2open0", "2open0", "2open0"}));
}

TEST_F(ActionTest, ConditionGroups)
{
    // False: nothing runs, not even the wait inside, and it is done at once.
    QstAction* no = Run("false_condition");
    EXPECT_TRUE(no->IsDone());
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(mFlow.mProgress, 0);
    // True, with a condition on another scene's item.
    Run("true_condition");
    EXPECT_EQ(mFlow.mProgress, 1);
    // A missing item counts as met and is logged; a SetState on it does nothing.
    Run("missing");
    EXPECT_EQ(State("door"), "open");
    EXPECT_EQ(LogCount("QstActionDataCheckState name=\"missing_00\" can't get state for item \"ghost\""), 1) << mLog;
}

TEST_F(ActionTest, UnknownAndCyclicNamesAreSkipped)
{
    QstAction* unknown = Run("unknown_child");
    EXPECT_TRUE(unknown->IsDone()) << "the missing child does not hold the group up";
    EXPECT_EQ(State("door"), "open");
    EXPECT_EQ(LogCount("Try to create action with type \"nowhere\" that doesn't exists"), 1);

    QstAction* cycle = Run("cycle");
    EXPECT_TRUE(cycle->IsDone());
    EXPECT_EQ(mFlow.mProgress, 1);
    EXPECT_EQ(LogCount("Action \"cycle\" leads back to itself through UseAction"), 1) << mLog;
    EXPECT_EQ(Run("nothing_here"), nullptr);
}

TEST_F(ActionTest, ItemsByOwnAndFullNames)
{
    // No "item": the item the script runs for.
    mHall->DoCreateAction(mHall->FindItem("key"), "own_item", true, true);
    EXPECT_EQ(State("key"), "pool");
    mHall->FindItem("key")->SetState("normal", true);
    Run("cross_scene");
    EXPECT_EQ(State("qa_attic:chest"), "open");
    Step();
    // A click script run for its own item.
    QstItem* key = mHall->FindItem("key");
    key->mCurrentState->OnClick();
    EXPECT_EQ(mHall->mRunningActions.size(), 1u);
    Step();
    EXPECT_EQ(State("door"), "closed");
    Step();
    EXPECT_EQ(State("door"), "open");
}

TEST_F(ActionTest, ClickThroughTheManagerRunsTheItemsScript)
{
    WidgetManager* manager = mApp->mWidgetManager;
    mHall->SetBounds(0, 0, mApp->mWidth, mApp->mHeight);
    manager->AddChild(mHall);
    mHall->Prepare();
    QstField* main = mHall->FindField("main");
    RectF bounds;
    Item("key")->mCurrentState->mLayers.at(0)->GetBounds(bounds);
    const int32_t x = main->mX + static_cast<int32_t>(bounds.mX + bounds.mWidth / 2);
    const int32_t y = main->mY + static_cast<int32_t>(bounds.mY + bounds.mHeight / 2);
    manager->OnMouseMove(x, y);
    manager->OnMouseDown(x, y, 1);
    manager->OnMouseUp(x, y, 1);
    // The wait of 0.5 s ends at the second update of 0.25 s; the group leaves at the third.
    std::vector<std::string> trail{State("door") + std::to_string(mHall->mRunningActions.size())};
    for (int i = 0; i < 3; ++i) {
        Step();
        trail.push_back(State("door") + std::to_string(mHall->mRunningActions.size()));
    }
    EXPECT_EQ(trail, (std::vector<std::string>{"closed1", "closed1", "open1", "open0"}));
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main"}));
    // The store deletes the scene: off the manager first.
    manager->RemoveChild(mHall);
}

TEST_F(ActionTest, ActionsOfAnotherSceneAdvanceWithTheShownScene)
{
    QstScene* attic = mStore->GetScene("qa_attic");
    QstItem* chest = attic->FindItem("chest");
    chest->mCurrentState->OnClick();
    ASSERT_EQ(attic->mRunningActions.size(), 1u);
    Step();
    EXPECT_EQ(chest->mCurrentState->mName, "shut");
    Step();
    EXPECT_EQ(chest->mCurrentState->mName, "open");
    Step();
    EXPECT_TRUE(attic->mRunningActions.empty());
}

TEST_F(ActionTest, PoolThroughTheActor)
{
    QstPoolData* pool = mHall->mActor->GetPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool, mStore->GetPool("house"));
    EXPECT_EQ(mStore->GetScene("qa_attic")->mActor->GetPool(), mStore->GetPool("boat"));
    Run("to_pool");
    EXPECT_TRUE(pool->ContainsItem(Item("note")));
    // The pool shows the state it was given until told to look again.
    auto shown = [&]() -> std::string {
        for (QstPoolPlace& place : pool->mPlaces)
            if (place.mItem && place.mItem->mItem == Item("note"))
                return place.mItem->mStateDraw && place.mItem->mStateDraw->mState
                           ? place.mItem->mStateDraw->mState->mName
                           : "no draw";
        return "not in pool";
    };
    EXPECT_EQ(shown(), "pool");
    Run("refresh");
    EXPECT_EQ(shown(), "normal");
    Run("no_refresh");
    EXPECT_EQ(State("note"), "pool");
    EXPECT_EQ(shown(), "normal");
    Run("from_pool");
    EXPECT_FALSE(pool->ContainsItem(Item("note")));
    EXPECT_EQ(LogCount("QstActor::RemoveFromPool: Item \"ghost\" not found"), 1);
    mHall->mActor->ToPool(nullptr, "ghost", "pool", "", "", true, "", nullptr);
    EXPECT_EQ(LogCount("QstActor::ToPool: Item \"ghost\" not found"), 1);
}

TEST_F(ActionTest, DiaryRecords)
{
    // Note 3 has four lines (the sixth does not follow on), note 4 one.
    WriteLang(L"[book_new]\r\nrec03_1=a\r\nrec03_2=b\r\nrec03_3=c\r\nrec03_4=d\r\nrec03_6=f\r\nrec04_1=x\r\n"
              L"[book_old]\r\nrec01_1=y\r\n");
    Run("book3");
    Run("book3");
    const DiaryEntry& house = GameControllerCommon::Instance()->GetPlayerInfo()->mDiary["house"];
    ASSERT_EQ(house.mRecords.size(), 1u) << "a record already held changes nothing";
    EXPECT_EQ(house.mRecords[0], (std::pair<std::string, int>("3", 4)));
    EXPECT_EQ(house.mPage, 0u);
    EXPECT_TRUE(house.mNewRecord);
    EXPECT_EQ(mDiaryFired, 1);
    // Note 3 takes pages 0 to 4 (its first page and its four lines): note 4 starts on page 5, the
    // right page of the spread 4/5.
    Run("book4");
    EXPECT_EQ(house.mRecords.back(), (std::pair<std::string, int>("4", 1)));
    EXPECT_EQ(house.mPage, 4u);
    // The cluster of the current scene decides, whatever scene the script is in.
    mStore->mCurrentName = "qa_attic";
    QstScene* attic = mStore->GetScene("qa_attic");
    attic->DoCreateAction(attic->FindItem("scripts"), "book_boat", true, true);
    const DiaryEntry& boat = GameControllerCommon::Instance()->GetPlayerInfo()->mDiary["boat"];
    ASSERT_EQ(boat.mRecords.size(), 1u);
    EXPECT_EQ(boat.mRecords[0], (std::pair<std::string, int>("1", 1))) << "book_old for the boat";
}

// The diary opens where the book itself lays the newest note out, over notes of any length: the
// sample road's notes 1, 2, 3, 5, 7 of one line each put note 7 on page 8, where a sum of the
// line counts would give page 4.
TEST_F(ActionTest, TheDiaryOpensOnTheSpreadOfTheNewestNote)
{
    namespace fs = std::filesystem;
    const fs::path gui = fs::path(ScratchDir()) / "data" / "gui" / "notebook";
    fs::remove_all(gui);
    fs::create_directories(gui.parent_path());
    fs::copy(LayerSet("qd_notebook"), gui, fs::copy_options::recursive);
    GameControllerCommon::Instance()->LoadSharedLayouts();
    std::wstring lang = L"[book_new]\r\n";
    // Notes 1 to 7 of one line each, as the sample story has them; notes 11 to 15 with 0, 3, 2, 0
    // and 1 lines; note 16's second line has no first one, so the book ends the note before it.
    for (int n = 1; n <= 7; ++n)
        lang += FormatWideString(L"head%02d=Note %d\r\nrec%02d=a\r\nrec%02d_1=b\r\n", n, n, n, n);
    const int lines[] = {0, 3, 2, 0, 1};
    for (int i = 0; i < 5; ++i) {
        const int n = 11 + i;
        lang += FormatWideString(L"head%02d=Note %d\r\nrec%02d=a\r\n", n, n, n);
        for (int l = 1; l <= lines[i]; ++l)
            lang += FormatWideString(L"rec%02d_%d=x\r\n", n, l);
    }
    lang += L"head16=Note 16\r\nrec16=a\r\nrec16_2=c\r\n";
    WriteLang(lang);

    struct Case
    {
        std::vector<std::string> notes;
        unsigned page; // the left page of the last note's spread
    };
    const Case cases[] = {
        {{"1", "2", "3", "5", "7"}, 8},
        {{"1"}, 0},
        {{"1", "2"}, 2},
        {{"11", "12"}, 0},             // note 12 on page 1
        {{"11", "12", "13"}, 4},       // 1 + 4 pages before it
        {{"12", "13", "14", "15"}, 8}, // 4 + 3 + 1 pages before it
        {{"16", "11"}, 0},             // note 16 takes one page
        {{"13", "1", "14"}, 4},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& n : c.notes)
            trace += n + " ";
        SCOPED_TRACE(trace);
        DiaryEntry& entry = GameControllerCommon::Instance()->GetPlayerInfo()->mDiary["house"];
        entry = DiaryEntry();
        for (const std::string& n : c.notes) {
            QstActionDataMsgBook data("note");
            data.mRecord = n;
            std::unique_ptr<QstAction> action(data.CreateAction(mHall->mActor, nullptr, QstActionCreator()));
            ASSERT_NE(action, nullptr);
            action->Start();
        }
        ASSERT_EQ(entry.mRecords.size(), c.notes.size());
        EXPECT_EQ(entry.mPage, c.page);
        // The book opens there, and that spread shows the newest note's heading.
        auto* book = new QstBook("house", nullptr);
        const uint32_t shown = book->mCurrentPage;
        EXPECT_EQ(shown, c.page);
        const std::wstring heading = L"Note " + std::wstring(c.notes.back().begin(), c.notes.back().end());
        bool found = false;
        for (uint32_t p = shown; p < shown + 2 && p < book->mPages.size(); ++p)
            found = found || book->mPages[p].mHeading == heading;
        EXPECT_TRUE(found) << "the spread " << shown << " does not begin note " << c.notes.back();
        delete book;
    }
    GameControllerCommon::Instance()->FreeSharedLayouts();
    fs::remove_all(gui);
}

TEST_F(ActionTest, MessageBubble)
{
    WriteLang(L"[MsgBubble]\r\nlocked=It is locked.\r\n");
    Run("bubble");
    EXPECT_EQ(mMessages.mTexts, (std::vector<std::wstring>{L"It is locked."}));
    EXPECT_EQ(mMessages.mSeconds, (std::vector<float>{-1}));
}

// No scene current (a game resumed inside a level or a cut scene has shown no quest board yet): the
// record goes to the diary of the scene that holds the action, and the bubble shows where that
// scene is shown; where no board shows it, nothing is shown (logged).
TEST_F(ActionTest, WithNoCurrentSceneActionsStillBelongToTheirScene)
{
    mStore->mCurrentName.clear();
    GameControllerCommon::Instance()->ReleaseCurrentLevel();
    WriteLang(L"[MsgBubble]\r\nlocked=It is locked.\r\n");
    Run("bubble");
    Run("book3");
    EXPECT_EQ(mMessages.mTexts, (std::vector<std::wstring>{L"It is locked."}));
    auto& diary = GameControllerCommon::Instance()->GetPlayerInfo()->mDiary;
    ASSERT_EQ(diary.size(), 1u);
    EXPECT_EQ(diary.begin()->first, "house");
    ASSERT_EQ(diary.begin()->second.mRecords.size(), 1u);
    EXPECT_EQ(diary.begin()->second.mRecords[0].first, "3");
    EXPECT_EQ(mDiaryFired, 1);
    EXPECT_EQ(LogCount("no current scene"), 0) << mLog;

    mHall->mMessageCallback.Clear();
    Run("bubble");
    EXPECT_EQ(mMessages.mTexts.size(), 1u);
    EXPECT_EQ(LogCount("MsgBubble \"locked\": no quest board shows it"), 1) << mLog;
    EXPECT_EQ(mStore->GetCurrentScene(), nullptr) << "no action made a scene current";
}

// A record said while the player is in another cluster's scene (a cut scene's end, which has made its
// return scene current; a wait running on behind the player) goes to the diary the player reads there,
// and that scene's board is told.
TEST_F(ActionTest, ADiaryRecordGoesToTheDiaryOfTheScenePlayerIsIn)
{
    QstScene* attic = mStore->GetScene("qa_attic");
    mStore->mCurrentName = "qa_attic";
    int atticFired = 0;
    struct Counter
    {
        int* count;
        void Fire() { ++*count; }
    } counter{&atticFired};
    attic->mDiaryCallback.Bind(&counter, &Counter::Fire);
    Run("book3");
    auto& diary = GameControllerCommon::Instance()->GetPlayerInfo()->mDiary;
    ASSERT_EQ(diary.count("boat"), 1u);
    EXPECT_EQ(diary.count("house"), 0u);
    EXPECT_EQ(atticFired, 1);
    EXPECT_EQ(mDiaryFired, 0);
    attic->mDiaryCallback.Clear();
}

TEST_F(ActionTest, BoardSwitchesAndProgressGoThroughTheGameFlow)
{
    // The new scene fades in over the scene a board shows.
    mApp->mWidgetManager->AddChild(mHall);
    Run("leave");
    mApp->mWidgetManager->RemoveChild(mHall);
    Run("movie");
    Run("progress");
    // Shown by no board (a cut scene or a level is up), it has no scene to fade from.
    Run("leave");
    EXPECT_EQ(mFlow.mCalls, (std::vector<std::string>{
                                "scene qa_attic from qa_hall",
                                "movie intro next=qa_attic done=movie_00_OnDone scene=qa_hall item=qa_hall:scripts",
                                "scene qa_attic from none"}));
    EXPECT_EQ(mFlow.mProgress, 1);
    EXPECT_NE(mHall->FindActionData("movie_00_OnDone"), nullptr) << "the done group is registered for the board";
    // Without a flow they are logged and dropped.
    QstGameFlow::Set(nullptr);
    Run("leave");
    EXPECT_EQ(LogCount("No game flow: scene \"qa_attic\" is not shown"), 1);
}

TEST_F(ActionTest, SkippedHiddenObjectLevelCountsAsWon)
{
    QstPoolData* pool = mHall->mActor->GetPool();
    Run("hog_no_pool");
    EXPECT_EQ(mFlow.mProgress, 1) << "the won group ran";
    EXPECT_FALSE(pool->ContainsItem(Item("note")));
    EXPECT_EQ(State("note"), "normal");
    Run("hog");
    EXPECT_EQ(mFlow.mProgress, 2);
    EXPECT_TRUE(pool->ContainsItem(Item("note")));
    EXPECT_EQ(State("note"), "pool");
    EXPECT_EQ(LogCount("Failed to get item \"ghost\" (hog_00_WinHOG)"), 1) << mLog;
    EXPECT_TRUE(mFlow.mCalls.empty()) << "with the switch on, no level is asked for";
}

namespace {

class HogLevelTest : public ActionTest
{
protected:
    void SetUp() override
    {
        mSkipHog = false;
        ActionTest::SetUp();
    }
};

} // namespace

TEST_F(HogLevelTest, WithoutTheSwitchTheLevelIsAskedForAndARefusedOneLetsTheStoryGoOn)
{
    // A process of its own: the switch is read once per process and the others run with it on.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Run("hog");
            const bool asked = mFlow.mCalls == std::vector<std::string>{"hog attic"};
            // The flow that refused the level logged why; the action adds nothing.
            const bool logged = LogCount("counts as won") == 0 && LogCount("no game flow") == 0;
            const bool won = mFlow.mProgress == 1 && State("note") == "pool";
            std::fprintf(stderr, "asked=%d logged=%d won=%d\n", asked, logged, won);
            std::_Exit(asked && logged && won ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "asked=1 logged=1 won=1");
}

TEST_F(ActionTest, PopupsAndVisibleGroups)
{
    ASSERT_EQ(Stack(), (std::vector<std::string>{"main"}));
    // With only the base view on screen nothing closes.
    Run("unpopup");
    Step();
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main"}));
    Run("popup");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main", "close"}));
    QstField* close = mHall->FindField("close");
    EXPECT_TRUE(close->mClosable);
    Run("unpopup");
    for (int i = 0; i < 200 && Stack().size() > 1; ++i)
        Step(0.01f);
    EXPECT_EQ(Stack(), (std::vector<std::string>{"main"}));
    // By full name, in this scene.
    Run("lock");
    EXPECT_TRUE(close->mCloseDisabled);
    EXPECT_FALSE(mHall->FindField("main")->mCloseDisabled);
    ASSERT_EQ(mHall->FindField("main")->mVisibleGroups.count("dust"), 1u);
    Run("dust");
    EXPECT_FALSE(mHall->FindField("main")->mVisibleGroups["dust"].mVisible);
}

TEST_F(ActionTest, WaitReleasesItsEndAction)
{
    // Destroyed while its end group runs (the inner wait): LeakSanitizer sees a lost end action.
    Run("nested");
    Step();
    Step();
    auto* group = mHall->mRunningActions.front();
    ASSERT_FALSE(group->IsDone());
    mStore->ClearStore();
    mHall = nullptr;
}

namespace {

class ParticlesActionTest : public ActionTest
{
protected:
    void SetUp() override
    {
        ActionTest::SetUp();
        // The global layer's effects and templates and the library's files are this test's own.
        ShutdownGlobalParticles();
        std::ofstream("res/qa_sparks.ptc", std::ios::binary) << "PTC1\n"
                                                               "emitter qa_sparks\n"
                                                               "  length 0.5\n"
                                                               "  type g\n"
                                                               "    rate 400\n"
                                                               "    life 0.3 0.3\n"
                                                               "    texture disc 4 FFFFFF\n"
                                                               "  end\n"
                                                               "end\n";
        OpenParticleFiles();
    }
    void TearDown() override
    {
        ShutdownGlobalParticles();
        std::filesystem::remove("res/qa_sparks.ptc");
        ActionTest::TearDown();
    }
    // The centre of what the layer's newest effect draws after a short run.
    static std::pair<int, int> NewestEffectCentre()
    {
        cGlobalParticles* layer = GetGlobalParticles();
        EXPECT_FALSE(layer->mSlots.empty());
        if (layer->mSlots.empty())
            return {-1, -1};
        ParticlesCommon* effect = layer->mSlots.back().mEffect;
        effect->Update(0.05f);
        MemoryImage target;
        Fill(target, 256, 128, 0xFF000000u);
        Graphics g(&target);
        g.mColor = Color::White;
        effect->Draw(&g);
        const std::vector<uint32_t> pixels = Pixels(target);
        long sx = 0, sy = 0, n = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 256; ++x)
                if ((pixels[size_t(y) * 256 + x] & 0xFFFFFF) != 0) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        EXPECT_GT(n, 0);
        return n ? std::pair<int, int>(int(sx / n), int(sy / n)) : std::pair<int, int>(-1, -1);
    }
};

} // namespace

TEST_F(ParticlesActionTest, EffectStartsAtItsPositionOrTheMouse)
{
    Run("particles_at");
    auto [x, y] = NewestEffectCentre();
    EXPECT_NEAR(x, 100, 3);
    EXPECT_NEAR(y, 50, 3);
    WidgetManager* manager = mApp->mWidgetManager;
    manager->mMouseX = 30;
    manager->mMouseY = 90;
    Run("particles_mouse");
    std::tie(x, y) = NewestEffectCentre();
    EXPECT_NEAR(x, 30, 3);
    EXPECT_NEAR(y, 90, 3);
}
