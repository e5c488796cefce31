// The hidden-object board as the game enters and plays it: the level and its location, the widgets
// it builds, finds and misses through the widget manager, the win with its return record, trash
// dialog and delays, the ways out, levels refused for want of a picture or of anything to find,
// and the boards that must not touch a deleted picture.
#include "ISpyFixture.h"

#include "framework/widgets/DarkBack.h"
#include "framework/widgets/TGameButton.h"
#include "framework/widgets/TImageWidget.h"
#include "framework/widgets/ToolTip.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayer.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/HintWidget.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/GameFlow.h"
#include "src/game/shell/InGameMenu.h"
#include "src/game/shell/ShellGameFlow.h"
#include "src/game/shell/StartHogLocation.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

using namespace HogTest;
using Pavo::ISpy;
using Pavo::TPaintElement;
using Pavo::TPicture;

namespace {

class ISpyTest : public ISpyFixture
{
protected:
    // Finds every object of the list, in list order, with single clicks a few updates apart.
    void FindAll()
    {
        for (TPaintElement* element : ToFind(*Picture())) {
            const Pavo::Point at = Centre(*Picture(), *element);
            Click(at.mX, at.mY);
            Step(5);
        }
    }
    bool InPool(const std::string& item) { return PoolCount(item) > 0; }
    // Places of the hall's pool holding the item.
    int PoolCount(const std::string& name)
    {
        Pavo::QstScene* hall = Pavo::QstGameControllerScene::Instance()->GetScene("hall");
        Pavo::QstItem* item = hall->FindItem(name);
        int n = 0;
        for (const Pavo::QstPoolPlace& place :
             Pavo::QstGameControllerScene::Instance()->GetPool(hall->GetCluster())->mPlaces)
            n += place.mItem && place.mItem->mItem == item;
        return n;
    }
    Pavo::GameBoard* NextQuestBoard() const
    {
        for (Pavo::BaseBoard* board : {mGame->mNextBoard, mGame->mBoard})
            if (auto* quest = dynamic_cast<Pavo::GameBoard*>(board))
                return quest;
        return nullptr;
    }
};

} // namespace

TEST_F(ISpyTest, EnteringMakesTheLevelWritesItsLocationAndBuildsTheBoard)
{
    ISpy* board = Enter();
    ASSERT_NE(board, nullptr);
    TPicture* picture = Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetName(), "library");
    EXPECT_EQ(picture->mOwner, Pavo::GameControllerISpy::Instance()->GetCurrentLevel());
    EXPECT_TRUE(picture->mStarted);
    EXPECT_EQ(board->GetBoardId(), "HOG");
    EXPECT_EQ(board->GetMusicId(), "manor");
    EXPECT_EQ(board->mNeedsLoading, 0);
    EXPECT_EQ(board->GetBounds(), Pavo::Rect(0, 0, 1024, 768));
    EXPECT_EQ(LastScene(), "hog:library,hall,shelf_WinHOG,,0,book,1,book");
    // The special item is on the list.
    bool bookListed = false;
    for (TPaintElement* element : picture->mDrawn)
        for (const std::string& name : element->mNames)
            bookListed |= name == "book" && !element->mDisplayName.empty() && !element->mInactive;
    EXPECT_TRUE(bookListed);

    EXPECT_EQ(Child<Pavo::HintWidget>(), board->mHintWidget);
    ASSERT_NE(Child<Pavo::TGameButton>(), nullptr);
    EXPECT_EQ(Child<Pavo::TGameButton>()->mId, ISpy::kMenuButtonId);
    ASSERT_NE(Child<Pavo::TImageWidget>(), nullptr);
    const Pavo::GuiLayer* frame = board->mLayout->FindLayer("interface");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Child<Pavo::TImageWidget>()->mX, frame->mX);
    EXPECT_EQ(Child<Pavo::TImageWidget>()->mY, frame->mY);
    EXPECT_EQ(Child<Pavo::ToolTip>(), board->mToolTip);
    EXPECT_FALSE(board->mLayout->FindLayer("inventory/place")->mVisible);
    EXPECT_EQ(Pavo::PendingFrameImages().size(), 0u);
    for (TPaintElement* element : picture->mDrawn)
        for (const Pavo::ElementFrame& frameOf : element->mFrames)
            EXPECT_NE(frameOf.mSprite->mImage, nullptr) << frameOf.mPath;
}

TEST_F(ISpyTest, PendingImagesCountDownAsTheBoardLoadsThem)
{
    Pavo::GameControllerISpy* store = Pavo::GameControllerISpy::Instance();
    store->SetCurrentName("library");
    ASSERT_NE(store->GetCurrentLevel(), nullptr);
    const size_t pending = Pavo::PendingFrameImages().size();
    ASSERT_GT(pending, 10u);
    ISpy board;
    EXPECT_EQ(board.GetImagesToLoad(), static_cast<int32_t>(pending));
    const int before = mGame->mLoadingCount;
    board.LoadImages();
    EXPECT_EQ(board.GetImagesToLoad(), 0);
    EXPECT_EQ(mGame->mLoadingCount - before, static_cast<int>(pending));
}

TEST_F(ISpyTest, EveryObjectFoundWinsHandsTheItemsBackAndReturnsAfterTheDialog)
{
    ASSERT_NE(Enter(), nullptr);
    ASSERT_EQ(Picture()->mNotepad.mRows.size(), 7u);
    EXPECT_FALSE(InPool("book"));
    FindAll();
    ISpy* board = Board();
    ASSERT_TRUE(board->mWon);
    EXPECT_TRUE(Picture()->mDone);
    EXPECT_EQ(LastScene(), "scene:hall");
    EXPECT_EQ(PoolCount("book"), 1);
    // Each completed row counted once in the profile.
    std::vector<std::string> keys;
    Profiles::Instance()->GetKeyNames("ispy_library_used", keys);
    EXPECT_EQ(keys.size(), 7u);
    for (const std::string& key : keys)
        EXPECT_EQ(Profiles::Instance()->GetValue("ispy_library_used", key).GetInt(), 1) << key;

    ASSERT_GE(StepUntil([&] { return Child<Pavo::QstTrashDialog>() != nullptr; }), 0);
    Pavo::QstTrashDialog* dialog = Child<Pavo::QstTrashDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mItemFullName, "hall:book");
    EXPECT_NE(Child<Pavo::DarkBack>(), nullptr);
    EXPECT_EQ(NextQuestBoard(), nullptr);
    dialog->ClosePressed();
    ASSERT_GE(StepUntil([&] { return NextQuestBoard() != nullptr; }), 0);
    EXPECT_EQ(NextQuestBoard()->mName, "hall");
    // The board that leaves resets its picture for the next visit.
    ASSERT_GE(StepUntil([&] { return Board() == nullptr; }), 0);
    TPicture* picture = Pavo::GameControllerISpy::Instance()->mStore["library"]->FindPicture("library");
    EXPECT_TRUE(picture->mFound.empty());
    EXPECT_FALSE(picture->mDone);
    EXPECT_EQ(picture->mNotepad.CountRemaining(), 7);
}

// The find list steps its rows' fade-in, and starts a completed row's strike, as it is drawn. An
// unwatched playback draws only the frames something takes and the draw steps the game says change
// the widgets, so the game must say so before every draw that steps the list (or the playback plays
// another hunt than a watched one), and only then (or it draws every frame). Asked as the loop asks.
TEST_F(ISpyTest, TheGameSaysWhichDrawsStepTheFindList)
{
    ASSERT_NE(Enter(), nullptr);
    Pavo::TNotepad& notepad = Picture()->mNotepad;
    auto rows = [&] {
        std::vector<std::tuple<float, bool, bool>> state;
        for (const Pavo::TNotepad::TRecord& row : notepad.mRows)
            state.emplace_back(row.mAlpha, row.mFadingIn, row.mStriking);
        return state;
    };
    int told = 0;
    // One update and one drawn frame; whether the game said the draw would step the list.
    auto drawStep = [&](const char* when) {
        Step();
        const bool says = mGame->UnwatchedDrawNeeded();
        const auto before = rows();
        mManager->DrawScreen();
        EXPECT_EQ(says, rows() != before) << when << ", draw " << told;
        told += says;
        return says;
    };
    // The rows fade in over some twenty drawn frames (the board draws the list twice a frame), then
    // no draw changes them.
    for (int draw = 0; draw < 60; ++draw)
        drawStep("fading in");
    EXPECT_GT(told, 10);
    EXPECT_LT(told, 50);
    for (const Pavo::TNotepad::TRecord& row : notepad.mRows) {
        EXPECT_FALSE(row.mVisible && row.mFadingIn);
        EXPECT_EQ(row.mAlpha, row.mVisible ? 1.0f : 0.0f);
    }

    // A row completed: the next drawn frame starts its strike, which then runs on updates.
    const Pavo::TNotepad::TRecord* single = nullptr;
    for (const Pavo::TNotepad::TRecord& row : notepad.mRows)
        if (row.mVisible && row.mCount == 1 && !single)
            single = &row;
    ASSERT_NE(single, nullptr);
    for (TPaintElement* element : ToFind(*Picture())) {
        const Pavo::Point at = Centre(*Picture(), *element);
        if (element->mDisplayName == single->mName && Picture()->HitTest(at.mX, at.mY) == element) {
            Click(at.mX, at.mY);
            break;
        }
    }
    ASSERT_EQ(single->mCount, 0);
    told = 0;
    for (int draw = 0; draw < 5; ++draw)
        drawStep("a row completed");
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(single->mStriking);
}

TEST_F(ISpyTest, TheTrashDialogOpensTwoSecondsAfterTheWinWhateverTheFrameTime)
{
    for (const float dt : {0.01f, 0.05f}) {
        SCOPED_TRACE(dt);
        ISpy board;
        board.SetBounds(0, 0, 1024, 768);
        board.mReturnRecord = mRecord;
        board.mWon = true;
        int ticks = 0;
        auto dialogOpen = [&] {
            for (Pavo::Widget* child : board.mChildren)
                if (dynamic_cast<Pavo::QstTrashDialog*>(child))
                    return true;
            return false;
        };
        while (!dialogOpen() && ticks < 1000) {
            board.Tick(dt);
            ++ticks;
        }
        // 2 s of ticks: not one tick earlier.
        const int expected = static_cast<int>(std::lround(2.0f / dt));
        EXPECT_GE(ticks, expected);
        EXPECT_LE(ticks, expected + 1);
        EXPECT_FALSE(board.mDialogClosed);
    }
}

TEST_F(ISpyTest, AWinWithoutAPoolItemSkipsTheDialogAndGoesOn)
{
    mRecord.mPoolItems.clear();
    ASSERT_NE(Enter(), nullptr);
    Board()->OnMessage(0, nullptr, nullptr);
    SetKeys(true, true);
    Board()->OnButtonPressed(ISpy::kMenuButtonId);
    SetKeys(false, false);
    ASSERT_TRUE(Board()->mWon);
    ASSERT_GE(StepUntil([&] { return NextQuestBoard() != nullptr; }), 0);
    EXPECT_EQ(LogCount("the trash dialog is skipped"), 1);
    EXPECT_EQ(NextQuestBoard()->mName, "hall");
}

TEST_F(ISpyTest, ADoubleClickFindsNothingASingleOneDoes)
{
    ASSERT_NE(Enter(), nullptr);
    TPaintElement* element = ToFind(*Picture()).front();
    const Pavo::Point at = Centre(*Picture(), *element);
    Click(at.mX, at.mY, 2);
    EXPECT_EQ(Picture()->mFound.size(), 0u);
    EXPECT_TRUE(Board()->mStatistics.mMissTimes.empty()) << "a double click is no miss either";
    Click(at.mX, at.mY, 1);
    ASSERT_EQ(Picture()->mFound.size(), 1u);
    EXPECT_EQ(Picture()->mFound[0], element);
}

TEST_F(ISpyTest, FindingTheHintedObjectEndsItsHint)
{
    ASSERT_NE(Enter(), nullptr);
    ISpy* board = Board();
    TPaintElement* hinted = nullptr;
    for (TPaintElement* element : ToFind(*Picture())) {
        const Pavo::Point at = Centre(*Picture(), *element);
        if (Picture()->HitTest(at.mX, at.mY) == element)
            hinted = element;
    }
    ASSERT_NE(hinted, nullptr);
    board->ShowHint(hinted);
    Step(30);
    ASSERT_EQ(board->mHints.size(), 1u);
    ASSERT_NE(hinted->mHighlight, 0u);
    const Pavo::Point at = Centre(*Picture(), *hinted);
    Click(at.mX, at.mY);
    ASSERT_EQ(Picture()->mFound.size(), 1u);
    // No looping effect left where the object was, and no glow on it as it flies.
    EXPECT_TRUE(board->mHints.empty());
    EXPECT_EQ(hinted->mHighlight, 0u);
    Step(30);
    EXPECT_EQ(hinted->mHighlight, 0u);
}

TEST_F(ISpyTest, LeavingTheBoardTakesTheRedCursorAndTheHuntsStartAlong)
{
    ASSERT_NE(Enter(), nullptr);
    // A miss: the red cursor, for a second.
    Click(500, 30);
    ASSERT_EQ(mGame->GetCursorType(), 2);
    TPicture* picture = Picture();
    ASSERT_TRUE(picture->mStarted);
    // Left at once through the exit zone, no mouse moving over the quest scene.
    mManager->OnMouseDown(500, 700, 1);
    ASSERT_GE(StepUntil([&] { return NextQuestBoard() != nullptr && Board() == nullptr; }), 0);
    EXPECT_EQ(mGame->GetCursorType(), 1);
    EXPECT_FALSE(picture->mStarted);
    // The left picture answers no hint request.
    Recorder recorder({'\''});
    Pavo::TMessenger compass;
    compass.Post('%');
    EXPECT_EQ(recorder.Count('\''), 0);
}

TEST_F(ISpyTest, InactiveObjectAndEmptySpotAreMisses)
{
    ASSERT_NE(Enter(), nullptr);
    TPaintElement* inactive = nullptr;
    for (TPaintElement* element : Picture()->mDrawn)
        if (element->mInactive && element->mDepth > 0 && !element->mIsEffect)
            inactive = element;
    ASSERT_NE(inactive, nullptr) << "the sample lists 7 of 8 objects";
    const Pavo::Point at = Centre(*Picture(), *inactive);
    ASSERT_EQ(Picture()->HitTest(at.mX, at.mY), inactive);
    Click(at.mX, at.mY);
    EXPECT_TRUE(Picture()->mFound.empty());
    EXPECT_EQ(Board()->mStatistics.mMissTimes.size(), 1u);
    EXPECT_EQ(mGame->GetCursorType(), 2);
}

TEST_F(ISpyTest, TheExitZoneLeavesUnfinishedBeforeTheWinAndIsPictureAfter)
{
    ASSERT_NE(Enter(), nullptr);
    ISpy* board = Board();
    // The find list's top is 618: the zone starts halfway to 768.
    EXPECT_FALSE(board->InExitZone(500, 692));
    EXPECT_TRUE(board->InExitZone(500, 693));
    TPaintElement* first = ToFind(*Picture()).front();
    const Pavo::Point at = Centre(*Picture(), *first);
    Click(at.mX, at.mY);
    const int remaining = Picture()->mNotepad.CountRemaining();
    mManager->OnMouseMove(500, 700);
    EXPECT_EQ(mGame->GetCursorType(), 3);
    Click(500, 700);
    ASSERT_NE(NextQuestBoard(), nullptr);
    EXPECT_EQ(NextQuestBoard()->mName, "hall");
    EXPECT_EQ(TraceCount("sound"), 0);
    ASSERT_GE(StepUntil([&] { return Board() == nullptr; }), 0);
    // Kept as it was: found stays found (the location is the quest board's to write).
    TPicture* picture = Pavo::GameControllerISpy::Instance()->mStore["library"]->FindPicture("library");
    EXPECT_EQ(picture->mNotepad.CountRemaining(), remaining);
    EXPECT_FALSE(picture->mDone);
}

TEST_F(ISpyTest, AfterTheWinTheExitZoneIsAnOrdinaryClick)
{
    ASSERT_NE(Enter(), nullptr);
    FindAll();
    ASSERT_TRUE(Board()->mWon);
    mManager->OnMouseMove(500, 700);
    EXPECT_NE(mGame->GetCursorType(), 3);
    Click(500, 700);
    EXPECT_EQ(NextQuestBoard(), nullptr);
    EXPECT_EQ(Board()->mStatistics.mMissTimes.size(), 1u);
}

TEST_F(ISpyTest, CtrlShiftOnTheMenuWinsSilentlyAndTheWinRunsOnce)
{
    ASSERT_NE(Enter(), nullptr);
    SetKeys(true, true);
    Board()->OnButtonPressed(ISpy::kMenuButtonId);
    ASSERT_TRUE(Board()->mWon);
    EXPECT_EQ(PoolCount("book"), 1);
    EXPECT_EQ(LastScene(), "scene:hall");
    EXPECT_EQ(Child<Pavo::InGameMenu>(), nullptr);
    // Again, then every object found during the delay: the record went back once.
    Board()->OnButtonPressed(ISpy::kMenuButtonId);
    SetKeys(false, false);
    FindAll();
    EXPECT_TRUE(Picture()->mDone);
    EXPECT_EQ(PoolCount("book"), 1);
    EXPECT_EQ(TraceCount("winCheme"), 0);
    ASSERT_NE(StepUntil([&] { return Child<Pavo::QstTrashDialog>() != nullptr; }), -1);
}

TEST_F(ISpyTest, TheMenuButtonOpensTheInGameMenuAndEscapeDoesNothing)
{
    ASSERT_NE(Enter(), nullptr);
    Board()->OnKeyDown(27);
    EXPECT_EQ(Child<Pavo::InGameMenu>(), nullptr);
    Board()->OnButtonPressed(ISpy::kMenuButtonId);
    EXPECT_NE(Child<Pavo::InGameMenu>(), nullptr);
    EXPECT_NE(Child<Pavo::DarkBack>(), nullptr);
    EXPECT_FALSE(Board()->mWon);
}

TEST_F(ISpyTest, TimePlayedCountsWhileTheHuntRunsAndNotInTheMenuOrPaused)
{
    ISpy* board = Enter();
    ASSERT_NE(board, nullptr);
    Pavo::PlayerInfo* player = Pavo::GameControllerCommon::Instance()->GetPlayerInfo();
    player->mTimePlayed = 20;
    auto tick = [&](int count) {
        for (int i = 0; i < count; ++i)
            board->Tick(0.01f);
    };
    tick(150);
    EXPECT_NEAR(player->mTimePlayed, 21.5, 1e-3);
    board->SetPaused(true);
    tick(100);
    board->SetPaused(false);
    board->OnButtonPressed(ISpy::kMenuButtonId);
    ASSERT_NE(Child<Pavo::InGameMenu>(), nullptr);
    tick(100);
    EXPECT_NEAR(player->mTimePlayed, 21.5, 1e-3);
    player->mTimePlayed = 0;
}

TEST_F(ISpyTest, ALevelWithoutItsPictureIsRefusedByBothEntries)
{
    EXPECT_EQ(Enter("library/attic"), nullptr);
    EXPECT_EQ(LogCount("has no picture of that name"), 1);
    EXPECT_EQ(mGame->mBoard, nullptr);
    Pavo::StartHogLocation("library/attic", mRecord.ToText());
    EXPECT_EQ(LogCount("has no picture of that name"), 2);
    ASSERT_NE(NextQuestBoard(), nullptr);
    EXPECT_EQ(NextQuestBoard()->mName, "hall");
}

TEST_F(ISpyTest, ALevelWithNothingToFindIsRefusedAndPlayGoesOnToItsReturnScene)
{
    // The library's folder under another name, its object lines made to give no row: taken out, or
    // left without names. The scenery and its images stay.
    struct Case
    {
        const char* level;
        std::function<bool(std::string& line)> objectLine; // false drops the line
        bool objectsKept;
    };
    const Case cases[] = {
        {"cellar", [](std::string&) { return false; }, false},
        {"vault",
         [](std::string& line) {
             const size_t names = line.find('=');
             const size_t end = line.find(',', names);
             if (names != std::string::npos && end != std::string::npos)
                 line.replace(names + 1, end - names - 1, " ");
             return true;
         },
         true},
    };
    namespace fs = std::filesystem;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const std::string folder = ScratchDir() + "/data/hog/" + c.level;
        fs::remove_all(folder);
        fs::copy(ScratchDir() + "/data/hog/library", folder, fs::copy_options::recursive);
        for (const char* file : {"layers.ini", "pic.ini"}) {
            std::istringstream in(ReadFile(folder + "/" + file));
            std::string out, line;
            while (std::getline(in, line)) {
                if (line.rfind("[library]", 0) == 0)
                    line = std::string("[") + c.level + "]";
                else if (line.rfind("trash/", 0) == 0 && !c.objectLine(line))
                    continue;
                out += line + "\n";
            }
            std::ofstream(folder + "/" + file, std::ios::binary) << out;
        }
        const std::string refused =
            std::string("Hidden-object level \"") + c.level + "\" has nothing to find";
        auto settle = [&] {
            const auto idle = [&] { return !mGame->IsSwitchingBoards() && mGame->mQueuedBoards.empty(); };
            return StepUntil(idle) >= 0;
        };

        // Play of the saved place inside the level lands on the scene it leads back to, and the next
        // Play stays there, without trying the level again.
        Profiles::Instance()->SetValue(Pavo::QstGameControllerScene::kMainSection,
                                       Pavo::QstGameControllerScene::kLastSceneKey,
                                       std::string("hog:") + c.level + "," + mRecord.ToText());
        for (int play = 1; play <= 2; ++play) {
            SCOPED_TRACE("Play " + std::to_string(play));
            Pavo::StartGameFlow();
            ASSERT_TRUE(settle());
            EXPECT_EQ(LogCount(refused), 1);
            EXPECT_EQ(Board(), nullptr);
            ASSERT_NE(NextQuestBoard(), nullptr);
            EXPECT_EQ(NextQuestBoard()->mName, "hall");
            EXPECT_EQ(LastScene(), "scene:hall");
        }
        // Its picture was read, scenery and all: the data, not a missing picture, refused it. The
        // refused level never became the current one.
        Pavo::GameControllerISpy* store = Pavo::GameControllerISpy::Instance();
        EXPECT_NE(store->mCurrentName, c.level);
        Pavo::TLevel* level = store->FindLevel(c.level);
        ASSERT_NE(level, nullptr);
        const TPicture* picture = level->FindPicture(c.level);
        ASSERT_NE(picture, nullptr);
        EXPECT_FALSE(picture->mScenery.empty());
        EXPECT_EQ(picture->mObjects.empty(), !c.objectsKept);
    }
    EXPECT_EQ(LogCount("has no picture of that name"), 0);
}

TEST_F(ISpyTest, ASavedLocationResumesTheHuntWithItsRowsFound)
{
    ASSERT_NE(Enter(), nullptr);
    const int remaining = Picture()->mNotepad.CountRemaining();
    int found = 0;
    for (TPaintElement* element : ToFind(*Picture())) {
        const Pavo::Point at = Centre(*Picture(), *element);
        // One not covered by another object.
        if (found == 3 || Picture()->HitTest(at.mX, at.mY) != element)
            continue;
        Click(at.mX, at.mY);
        Step(5);
        ++found;
    }
    const std::string location = LastScene();
    auto rows = [this] {
        std::map<std::wstring, int> counts;
        for (const auto& row : Picture()->mNotepad.mRows)
            counts[row.mName] = row.mCount;
        return counts;
    };
    const std::map<std::wstring, int> before = rows();
    ASSERT_LT(Picture()->mNotepad.CountRemaining(), remaining);
    // The profile closes (the store saves and deletes the level); a new run continues.
    Pavo::GameControllerCommon::Instance()->CloseProfile();
    EXPECT_EQ(Board()->LivePicture(), nullptr);
    ReloadProfile();
    const size_t comma = location.find(',');
    Pavo::StartHogLocation(location.substr(4, comma - 4), location.substr(comma + 1));
    ASSERT_GE(StepUntil([&] { return Board() && Board()->LivePicture(); }), 0);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(LastScene(), location);
}

TEST_F(ISpyTest, ABoardWhosePictureWasDeletedNeverTouchesIt)
{
    ASSERT_NE(Enter(), nullptr);
    Board()->ShowHint(ToFind(*Picture()).front());
    Pavo::GameControllerISpy::Instance()->ClearStore();
    ISpy* board = Board();
    EXPECT_EQ(board->LivePicture(), nullptr);
    // Clicks, ticks and draws pass by; the destructor (ASan watches) resets nothing.
    Click(500, 300);
    Step(3);
    mManager->DrawScreen();
    board->mWon = true;
    mGame->mBoard = nullptr;
    mManager->RemoveChild(board);
    delete board;
}

TEST_F(ISpyTest, TheShellFlowEntersTheBoardForAQuestScenesToHog)
{
    Pavo::ShellGameFlow flow;
    ASSERT_TRUE(flow.ShowHiddenObjectLevel("library", mRecord));
    ASSERT_NE(Board(), nullptr);
    EXPECT_EQ(Picture()->GetName(), "library");
    EXPECT_FALSE(flow.ShowHiddenObjectLevel("library/attic", mRecord));
}
