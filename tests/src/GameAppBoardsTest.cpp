// The board switch on a real GameApp and widget manager, with test boards that log their hooks.
#include "src/GameApp.h"

#include "BoardTestSupport.h"
#include "framework/app/AppTestSupport.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/BoardTransformerFactory.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinTime.h"
#include "src/game/shell/LoadingScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Pavo;
using BoardTest::HookLog;
using BoardTest::LogBoard;
using Lines = std::vector<std::string>;

namespace {

// Each test gets a fresh GameApp on the manual clock. Boards passed to SwitchBoard are never
// deleted by the tests; the app deletes them, which shows in the log as "<name> deleted".
class GameAppBoards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the clock manual, each Sleep(10) in Step counts as 10 ms, so 200 steps make two
        // seconds of the app's time.
        PavoClockSetManual(true);
        UseGameIni("");
        mApp = std::make_unique<GameApp>();
        mManager = mApp->mWidgetManager;
    }
    void TearDown() override
    {
        // The app goes first so that its boards' OnLeave and deletion lines still reach mLog. The
        // clock then returns to real time for other tests.
        mApp.reset();
        PavoSetDebugOutputHook(nullptr);
        UseGameIni("");
        PavoClockSetManual(false);
    }
    void UseGameIni(const std::string& text)
    {
        IniFile& ini = GameIni();
        // Emptying the sections and the current section leaves nothing from an earlier load when
        // the new text is read, or when the text is empty.
        ini.mSections.clear();
        ini.mCurrentSection = nullptr;
        if (!text.empty()) {
            mScratch.Write("game.ini", text);
            ini.Load(mScratch.Root() + "/game.ini");
        }
        // Run after every load, so the next GameApp built picks its default screen effect from the
        // ini just set.
        ForgetDefaultScreenEffect();
    }
    // One update step of the application, its deferred deletes, then 10 ms on the clock.
    void Step(int count = 1)
    {
        // The deferred deletes are swept inside each step, so a board dropped during an update
        // logs "deleted" in that same step.
        for (int i = 0; i < count; ++i) {
            mApp->DoUpdateFrames();
            mApp->SweepDeferredDeletes();
            Sleep(10);
        }
    }
    // Steps until the condition holds; the number of steps taken (-1 when it never did).
    int StepUntil(const std::function<bool()>& done, int limit = 2000)
    {
        // done() is checked up to limit + 1 times. A result of 0 means it already held, and 1
        // means one Step was enough, as with a switch that ends at the first update.
        for (int steps = 0; steps <= limit; ++steps) {
            if (done())
                return steps;
            Step();
        }
        return -1;
    }
    LogBoard* Board(const std::string& name, bool needsLoading = false)
    {
        // Every board shares mLog, so the lines of all boards land in one list in call order.
        return new LogBoard(name, &mLog, needsLoading);
    }
    // Real time: the loading thread runs at its own pace, whatever the manual clock says.
    bool WaitForLoadingThread()
    {
        // Real time, not the manual clock. The false return lets the caller fail by ASSERT instead
        // of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!mApp->mLoadingDone) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // A first board "A" shown, its lines taken.
    LogBoard* ShowFirstBoard()
    {
        LogBoard* a = Board("A");
        mApp->SwitchBoard(a);
        // A's Init, LoadImages and OnActivate lines are dropped, so a test sees only what follows.
        mLog.Take();
        return a;
    }

    // Members are destroyed in reverse order, so mApp goes before mLog and its boards' destructors
    // still log into a live HookLog.
    AppScratch mScratch;
    HookLog mLog;
    std::unique_ptr<GameApp> mApp;
    // This is not owned and must be read again whenever mApp is replaced.
    WidgetManager* mManager = nullptr;
};

} // namespace

TEST_F(GameAppBoards, TheFirstBoardIsShownAtOnceAndFocused)
{
    LogBoard* a = Board("A");
    mApp->SwitchBoard(a);
    // With no current board, the switch runs all three hooks at once and starts no transition.
    EXPECT_EQ(mLog.Take(), (Lines{"A Init", "A LoadImages", "A OnActivate"}));
    EXPECT_EQ(mApp->mBoard, a);
    EXPECT_EQ(mApp->mNextBoard, nullptr);
    EXPECT_EQ(mApp->mTransition, nullptr);
    EXPECT_FALSE(mApp->IsSwitchingBoards());
    EXPECT_EQ(a->mParent, mManager);
    EXPECT_EQ(mManager->mFocusWidget, a);
    EXPECT_EQ(a->GetBounds(), Rect(0, 0, 1024, 768));
}

TEST_F(GameAppBoards, TransitionsWithNoneAndWithANamedScreenEffect)
{
    struct Case
    {
        const char* ini;
        bool endsAtFirstUpdate;
    };
    // Only the third ini names an effect and a fade time, and the test expects it to take more
    // than 10 steps. The other two end at the first update.
    const Case cases[] = {
        {"", true},
        {"[ScreenEffect]\ndefault=none\n", true},
        {"[Game]\nScreenFade=0.3\n[ScreenEffect]\nAToB=fade\ndefault=none\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        UseGameIni(c.ini);
        // A new app per case, so the ini just loaded decides the effect; the reset deletes the
        // previous case's boards.
        mApp = std::make_unique<GameApp>();
        mManager = mApp->mWidgetManager;
        LogBoard* a = ShowFirstBoard();
        LogBoard* b = Board("B");
        mApp->SwitchBoard(b);
        // The new board's hooks run inside SwitchBoard, before any update, and both boards stay
        // hidden until the transition ends.
        EXPECT_EQ(mLog.Take(), (Lines{"B Init", "B LoadImages", "B OnActivate"}));
        ASSERT_NE(mApp->mTransition, nullptr);
        EXPECT_TRUE(mApp->IsSwitchingBoards());
        EXPECT_EQ(b->mParent, mManager);
        EXPECT_FALSE(a->mVisible);
        EXPECT_FALSE(b->mVisible);
        const int steps = StepUntil([&] { return mApp->mBoard == b; });
        if (c.endsAtFirstUpdate)
            EXPECT_EQ(steps, 1);
        else
            EXPECT_GT(steps, 10);
        // One more step after B became current: A leaves, B hears OnTransitionDone, and then A is
        // deleted by the sweep.
        Step();
        EXPECT_EQ(mLog.Take(), (Lines{"A OnLeave", "B OnTransitionDone", "A deleted"}));
        EXPECT_EQ(mApp->mTransition, nullptr);
        EXPECT_FALSE(mApp->IsSwitchingBoards());
        EXPECT_TRUE(b->mVisible);
        EXPECT_EQ(mManager->mFocusWidget, b);
        EXPECT_FALSE(mManager->HasChild(a));
        mApp.reset();
        EXPECT_EQ(mLog.Take(), (Lines{"B OnLeave", "B deleted"}));
    }
}

TEST_F(GameAppBoards, TheEndOfATransitionWithADialogOpenGivesNoFocus)
{
    ShowFirstBoard();
    // The dialog lives on the stack; the list holds only its address.
    Dialog dialog(7, false, L"", L"", L"", 0);
    mApp->mDialogList.push_back(&dialog);
    LogBoard* b = Board("B");
    mApp->SwitchBoard(b);
    Step();
    EXPECT_EQ(mApp->mBoard, b);
    EXPECT_NE(mManager->mFocusWidget, b);
    // The list is emptied before the local dialog dies, so the app never reaches it from TearDown.
    mApp->mDialogList.clear();
}

TEST_F(GameAppBoards, ASwitchAskedWhileOneRunsIsCarriedOutOnceAfterIt)
{
    struct Way
    {
        const char* name;
        std::function<void(LogBoard* b, const std::function<void()>& askForC)> arrange;
    };
    const Way ways[] = {
        {"from Init", [](LogBoard* b, const std::function<void()>& ask) { b->mOnInit = ask; }},
        {"from OnActivate", [](LogBoard* b, const std::function<void()>& ask) { b->mOnActivate = ask; }},
        {"from OnTransitionDone",
         [](LogBoard* b, const std::function<void()>& ask) { b->mOnTransitionDone = ask; }},
        {"twice in one update", [](LogBoard*, const std::function<void()>&) {}},
    };
    // Each way asks for C while B is coming in. In every case C must start right after B's
    // OnTransitionDone in the first step, and end in the second.
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        mApp = std::make_unique<GameApp>();
        mManager = mApp->mWidgetManager;
        ShowFirstBoard();
        LogBoard* b = Board("B");
        LogBoard* c = Board("C");
        bool asked = false;
        // The flag makes the request once, even if the hook runs again.
        way.arrange(b, [&] {
            if (!asked) {
                asked = true;
                mApp->SwitchBoard(c);
            }
        });
        mApp->SwitchBoard(b);
        // The fourth way asks for C straight after B, before any update.
        if (std::string(way.name) == "twice in one update")
            mApp->SwitchBoard(c);
        EXPECT_EQ(mLog.Take(), (Lines{"B Init", "B LoadImages", "B OnActivate"}));
        Step();
        EXPECT_EQ(mLog.Take(), (Lines{"A OnLeave", "B OnTransitionDone", "C Init", "C LoadImages",
                                      "C OnActivate", "A deleted"}));
        Step();
        EXPECT_EQ(mLog.Take(), (Lines{"B OnLeave", "C OnTransitionDone", "B deleted"}));
        EXPECT_EQ(mApp->mBoard, c);
        EXPECT_FALSE(mApp->IsSwitchingBoards());
        // Three quiet steps show that the queued switch was carried out once, not repeated.
        Step(3);
        EXPECT_EQ(mLog.Take(), Lines{});
        mApp.reset();
        EXPECT_EQ(mLog.Take(), (Lines{"C OnLeave", "C deleted"}));
    }
}

TEST_F(GameAppBoards, ASwitchAskedByTheFirstBoardFollowsOnceItIsShown)
{
    for (bool fromInit : {true, false}) {
        SCOPED_TRACE(fromInit ? "Init" : "OnActivate");
        mApp = std::make_unique<GameApp>();
        mManager = mApp->mWidgetManager;
        LogBoard* a = Board("A");
        LogBoard* b = Board("B");
        (fromInit ? a->mOnInit : a->mOnActivate) = [&] { mApp->SwitchBoard(b); };
        mApp->SwitchBoard(a);
        EXPECT_EQ(mLog.Take(), (Lines{"A Init", "A LoadImages", "A OnActivate", "B Init", "B LoadImages",
                                      "B OnActivate"}));
        EXPECT_EQ(mApp->mBoard, a);
        EXPECT_EQ(mApp->mNextBoard, b);
        Step();
        EXPECT_EQ(mLog.Take(), (Lines{"A OnLeave", "B OnTransitionDone", "A deleted"}));
        mApp.reset();
        // Drops B's OnLeave and deletion lines from the reset.
        mLog.Take();
    }
}

TEST_F(GameAppBoards, ABoardAlreadyCurrentSwitchingOrQueuedIsRefusedWithOneLogLine)
{
    std::string logged;
    Singletone<ProcessLog>::Instance()->Open((mScratch.Root() + "/log.html").c_str());
    // Every text sent to the debug output is gathered here, so CountOf can count the refusals.
    PavoSetDebugOutputHook([&](const std::string& text) { logged += text; });
    LogBoard* a = ShowFirstBoard();
    // Switching to the current board is refused: one refusal.
    mApp->SwitchBoard(a);
    EXPECT_EQ(CountOf(logged, "Board switch refused"), 1);
    EXPECT_FALSE(mApp->IsSwitchingBoards());

    LogBoard* b = Board("B");
    LogBoard* c = Board("C");
    // Count: B again (2) and C again (3) are refused, while B switches and C waits as the single
    // queued board.
    mApp->SwitchBoard(b);
    mApp->SwitchBoard(b);
    mApp->SwitchBoard(c);
    mApp->SwitchBoard(c);
    EXPECT_EQ(CountOf(logged, "Board switch refused"), 3);
    EXPECT_EQ(mApp->mQueuedBoards.size(), 1u);
    mLog.Take();
    // The first step ends B and starts C; the second ends C.
    Step(2);
    EXPECT_EQ(mApp->mBoard, c);
    EXPECT_EQ(mLog.Take(), (Lines{"A OnLeave", "B OnTransitionDone", "C Init", "C LoadImages", "C OnActivate",
                                  "A deleted", "B OnLeave", "C OnTransitionDone", "B deleted"}));
}

TEST_F(GameAppBoards, ShutdownFreesTheRunningSwitchAndTheQueuedBoards)
{
    // A 0.5 fade keeps B's transition running after three 10 ms steps.
    UseGameIni("[Game]\nScreenFade=0.5\n[ScreenEffect]\ndefault=fade\n");
    ShowFirstBoard();
    mApp->SwitchBoard(Board("B"));
    mApp->SwitchBoard(Board("C"));
    mApp->SwitchBoard(Board("D"));
    Step(3);
    EXPECT_NE(mApp->mTransition, nullptr);
    mLog.Take();
    mApp.reset();
    // The incoming B is left and deleted, then A. C and D were only queued and never initialised,
    // so they are deleted with no OnLeave.
    EXPECT_EQ(mLog.Take(),
              (Lines{"B OnLeave", "B deleted", "A OnLeave", "A deleted", "C deleted", "D deleted"}));
}

TEST_F(GameAppBoards, ABoardThatNeedsLoadingComesThroughTheLoadingScreen)
{
    ShowFirstBoard();
    LogBoard* b = Board("B", true);
    LogBoard* c = Board("C");
    mApp->SwitchBoard(b);
    // A board that needs loading gets only Init here, and stays out of the widget tree until its
    // images are loaded.
    EXPECT_EQ(mLog.Take(), (Lines{"B Init"}));
    EXPECT_EQ(b->mParent, nullptr); // not in the tree before its images are loaded
    ASSERT_NE(mApp->mTransition, nullptr);
    Step();
    ASSERT_NE(mApp->mLoadingScreen, nullptr);
    EXPECT_EQ(mApp->mBoard, b);
    EXPECT_EQ(b->mParent, nullptr);
    // Asked during the loading: it waits for the loaded board's hand-over.
    mApp->SwitchBoard(c);
    ASSERT_TRUE(WaitForLoadingThread());
    const int steps = StepUntil([&] { return mApp->mLoadingScreen == nullptr; });
    // Nothing to load: the screen stays its two seconds.
    EXPECT_GE(steps, 199);
    EXPECT_LE(steps, 202);
    Lines lines = mLog.Take();
    // The loading thread's line lands wherever the thread runs.
    auto loaded = std::find(lines.begin(), lines.end(), "B LoadImages");
    ASSERT_NE(loaded, lines.end());
    lines.erase(loaded);
    EXPECT_EQ(lines, (Lines{"A OnLeave", "A deleted", "B OnActivate", "B OnTransitionDone", "C Init",
                            "C LoadImages", "C OnActivate"}));
    EXPECT_EQ(b->mParent, mManager);
    // One more step carries out the queued switch to C.
    Step();
    EXPECT_EQ(mLog.Take(), (Lines{"B OnLeave", "C OnTransitionDone", "B deleted"}));
}

TEST_F(GameAppBoards, TheFirstBoardThatNeedsLoadingShowsAfterTheLoadingScreen)
{
    // A first board that needs loading is current at once, but the switch lasts until the loading
    // screen ends.
    LogBoard* a = Board("A", true);
    mApp->SwitchBoard(a);
    ASSERT_NE(mApp->mLoadingScreen, nullptr);
    EXPECT_EQ(mApp->mBoard, a);
    EXPECT_TRUE(mApp->IsSwitchingBoards());
    ASSERT_TRUE(WaitForLoadingThread());
    // The step count is not checked here; the hook lines and the focus show whether the switch
    // finished.
    StepUntil([&] { return !mApp->IsSwitchingBoards(); });
    EXPECT_EQ(mLog.Take(), (Lines{"A Init", "A LoadImages", "A OnActivate", "A OnTransitionDone"}));
    EXPECT_EQ(mManager->mFocusWidget, a);
}
