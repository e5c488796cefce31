// The quest board over real scenes, the scene store and the generated interface layout: what it
// wires and unwires, the HUD it builds, the cross-fade after a scene exit on the clock with its
// pixels, and the popups its buttons open.
#include "src/game/shell/GameBoard.h"

#include "../quest/QstGameControllerSceneStoreFixture.h"
#include "HudTestSupport.h"

#include "src/game/ground/HintCharge.h"
#include "src/game/ground/HintWidget.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstBookButton.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/actions/QstGameFlow.h"
#include "src/game/shell/Avatar.h"
#include "src/game/shell/GameProgress.h"
#include "src/game/shell/InGameMenu.h"
#include "src/game/shell/Options.h"

#include "framework/graphics/BMFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/MessageBubble.h"
#include "framework/widgets/TGameButton.h"
#include "framework/widgets/TImageWidget.h"
#include "framework/widgets/ToolTip.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetWalkFlags.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Pavo;

namespace {

constexpr float kStep = 0.01f;

const char* const kRoomXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<Scene ambient_sounds="">
  <Field name="main" mask="room/">
    <Item name="back"><State name="normal" image="room/back"/></Item>
    <Item name="sign"><State name="normal"><Text image="room/sign" text_tag="sign"/></State></Item>
    <Item name="key"><State name="normal" image="room/key"/><State name="pool"/></Item>
    <Item name="door" start_state="closed"><State name="closed"/><State name="open"/></Item>
    <Item name="scripts">
      <State name="s">
        <OnClick>
          <Action name="leave"><Wait time="0.5"><SetState item="door" new_state="open"/></Wait><ToScene scene_name="gb_deck"/></Action>
          <Action name="stay"><ToScene scene_name="gb_hall"/></Action>
          <Action name="to_pool"><ToPool item="key" new_state="pool" no_fly="1"/></Action>
          <Action name="bubble"><MsgBubble text="locked"/></Action>
        </OnClick>
      </State>
    </Item>
  </Field>
</Scene>
)";

class GameBoardTest;

// The shell's side of a scene exit as the game does it: a new board fading from the old scene.
class BoardFlow : public QstGameFlow
{
public:
    explicit BoardFlow(GameBoardTest* test) : mTest(test) {}
    void ShowScene(const std::string& sceneName, QstScene* fadeFrom) override;
    void ShowMovie(const std::string&, const QstMovieParams&) override {}
    bool ShowHiddenObjectLevel(const std::string&, const SBackFromHOGData&) override { return false; }
    void AddProgress() override {}

    GameBoardTest* mTest;
    std::vector<std::string> mShown;
};

class GameBoardTest : public QuestTest::StoreFixture
{
public:
    void SetUp() override
    {
        StoreFixture::SetUp();
        namespace fs = std::filesystem;
        ShellTest::ResetGameIni();
        ShellTest::SetIniValue("clusters", "house", "gb_hall,gb_cellar");
        ShellTest::SetIniValue("clusters", "ship", "gb_deck");
        ShellTest::SetGameValue("hinttime", "10");
        // The player's compass charge lives as long as the process and reads "HintTime" when it is
        // made: each test's boards make theirs from this test's game ini.
        GameControllerCommon::Instance()->GetPlayerInfo()->mHintCharge.reset();
        fs::remove_all("data/gui/interface");
        fs::create_directories("data/gui");
        fs::copy(QuestTest::LayerSet("gb_interface"), "data/gui/interface", fs::copy_options::recursive);
        WriteScene("gb_hall", kRoomXml, "gb_room_a");
        WriteScene("gb_cellar", kRoomXml, "gb_room_a");
        WriteScene("gb_deck", kRoomXml, "gb_room_b");
        mManager = mApp->mWidgetManager;
        mManager->mWidth = 1024;
        mManager->mHeight = 768;
        QstGameFlow::Set(&mFlow);
    }
    void TearDown() override
    {
        for (GameBoard* board : mBoards)
            Drop(board);
        mBoards.clear();
        QstGameFlow::Set(nullptr);
        GameControllerCommon::Instance()->GetPlayerInfo()->mHintCharge.reset();
        StoreFixture::TearDown();
        ShellTest::ResetGameIni();
    }

    // Made, initialised, activated and shown as a board switch without a transition does.
    GameBoard* Show(const std::string& name, QstScene* fadeFrom = nullptr)
    {
        auto* board = new GameBoard(name);
        if (fadeFrom)
            board->SetFadeFromScene(fadeFrom);
        board->SetBounds(0, 0, 1024, 768);
        board->Init();
        board->LoadImages();
        ActivateBoard(board);
        mManager->AddChild(board);
        mBoards.push_back(board);
        return board;
    }
    void Drop(GameBoard* board)
    {
        if (board->mParent)
            board->mParent->RemoveChild(board);
        delete board;
        mBoards.erase(std::remove(mBoards.begin(), mBoards.end(), board), mBoards.end());
    }
    // One manager update step of the board's tick.
    void Step(GameBoard* board, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            ++mManager->mUpdateCount;
            board->Tick(kStep);
        }
    }
    // The widget and its children drawn on black into the top-left 128 x 64 of the screen.
    static void DrawTreeInto(Widget* widget, MemoryImage& target)
    {
        ShellTest::Fill(target, 128, 64, ShellTest::kOpaqueBlack);
        Graphics g(&target);
        WidgetWalkFlags drawOnly;
        drawOnly.mFlags = WIDGETFLAG_DRAW;
        drawOnly.mBelowModalFlags = WIDGETFLAG_DRAW;
        widget->DrawTree(drawOnly, g);
    }
    uint32_t PixelAt(GameBoard* board, int x, int y)
    {
        MemoryImage target;
        DrawTreeInto(board, target);
        return target.GetPixelAt(x, y) & 0xFFFFFFu;
    }
    QstAction* Run(QstScene* scene, const std::string& script)
    {
        return scene->DoCreateAction(scene->FindItem("scripts"), script, true, true);
    }
    std::vector<Widget*> Children(GameBoard* board)
    {
        return std::vector<Widget*>(board->mChildren.begin(), board->mChildren.end());
    }

    BoardFlow mFlow{this};
    WidgetManager* mManager = nullptr;
    std::vector<GameBoard*> mBoards;
    GameBoard* mLastShown = nullptr;
};

void BoardFlow::ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    mShown.push_back(sceneName);
    mTest->mLastShown = mTest->Show(sceneName, fadeFrom);
}

bool Contains(const std::vector<Widget*>& list, const Widget* widget)
{
    return std::find(list.begin(), list.end(), widget) != list.end();
}

} // namespace

TEST_F(GameBoardTest, BuildsTheHudAndWiresSceneAndPool)
{
    GameBoard* board = Show("gb_hall");
    QstScene* scene = board->mScene;
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene, mStore->GetScene("gb_hall"));
    EXPECT_EQ(mStore->mCurrentName, "gb_hall");
    EXPECT_EQ(scene->mParent, board);
    EXPECT_EQ(scene->GetBounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(board->mNeedsLoading, 0);
    EXPECT_EQ(board->GetBoardId(), "Game");
    EXPECT_EQ(board->GetMusicId(), "house");

    QstPoolData* pool = mStore->GetPool("house");
    EXPECT_EQ(board->mPool, pool);
    EXPECT_EQ(pool->mLayout, board->mLayout);
    EXPECT_EQ(pool->mSlideDistance, 100);
    EXPECT_TRUE(pool->mDragPermission == (Delegate<bool(QstItem*, QstItemState*)>(scene, &QstScene::AllowPoolPick)));
    EXPECT_TRUE(pool->mHoverDelegate ==
                (Delegate<void(const std::wstring&, float)>(board->mToolTip, &ToolTip::SetText)));
    // The pool's panel from the layout, and the widget over it.
    EXPECT_EQ(board->mPoolWidget->GetBounds(), Rect(pool->mPanelX, pool->mPanelY, pool->mPanelWidth, pool->mPanelHeight));
    EXPECT_GT(pool->mPanelWidth, 0);
    EXPECT_EQ(scene->mAvatar, board->mAvatar);
    EXPECT_EQ(scene->mPool, pool);
    EXPECT_TRUE(scene->mMessageCallback.IsBound());
    EXPECT_TRUE(scene->mDiaryCallback.IsBound());

    // HUD widgets stay usable above the pause overlay, in this order; the rest are plain children.
    ASSERT_EQ(board->mHudWidgets.size(), 6u);
    EXPECT_EQ(dynamic_cast<TGameButton*>(board->mHudWidgets[0])->mId, GameBoard::kMenuButtonId);
    EXPECT_EQ(board->mHudWidgets[1], board->mProgress);
    EXPECT_NE(dynamic_cast<TImageWidget*>(board->mHudWidgets[2]), nullptr);
    EXPECT_EQ(board->mHudWidgets[2]->GetBounds(), Rect(0, 700, 1024, 68));
    EXPECT_EQ(board->mHudWidgets[3], board->mBubble);
    EXPECT_EQ(board->mHudWidgets[4], board->mBookButton);
    EXPECT_EQ(board->mHudWidgets[5], board->mToolTip);
    // The compass's tip never covers the progress bar under it.
    EXPECT_EQ(board->mToolTip->mKeepClear, (std::vector<Rect>{board->mProgress->GetBounds()}));
    EXPECT_GT(board->mProgress->mWidth, 0);
    const std::vector<Widget*> children = Children(board);
    for (Widget* plain : {static_cast<Widget*>(scene), static_cast<Widget*>(board->mPoolWidget),
                          static_cast<Widget*>(board->mHintWidget), static_cast<Widget*>(board->mAvatar)}) {
        EXPECT_TRUE(Contains(children, plain));
        EXPECT_FALSE(Contains(board->mHudWidgets, plain));
    }
    EXPECT_EQ(board->mHintWidget->mCharge, GameControllerCommon::Instance()->GetPlayerInfo()->GetHintCharge());
    EXPECT_EQ(board->mBubble->mAnchorY, 360);

    // A script message reaches the bubble.
    WriteLang(L"[MsgBubble]\r\nlocked=It is locked\r\n");
    Run(scene, "bubble");
    EXPECT_EQ(board->mBubble->mPendingText + board->mBubble->mShownText, L"It is locked");
}

TEST_F(GameBoardTest, NoCrossFadeWhenMadeDirectly)
{
    GameBoard* board = Show("gb_hall");
    EXPECT_EQ(board->mFadeFromScene, nullptr);
    EXPECT_EQ(board->mFadeValue, 1.0f);
    EXPECT_EQ(board->mScene->mColor, Color::White);
    EXPECT_TRUE(ShellTest::ColourNear(PixelAt(board, 60, 40), 0xFF0000u));
}

TEST_F(GameBoardTest, SceneExitCrossFadesForOneSecondAndTheOldActionsRunOnceAStep)
{
    GameBoard* hall = Show("gb_hall");
    QstScene* old = hall->mScene;
    Step(hall);
    // The wait starts with the exit: both in one action.
    Run(old, "leave");
    ASSERT_EQ(mFlow.mShown, std::vector<std::string>{"gb_deck"});
    GameBoard* deck = mLastShown;
    // The old board goes as its transition ends; the old scene stays in the store.
    Drop(hall);
    EXPECT_EQ(deck->mFadeFromScene, old);
    EXPECT_EQ(deck->mFadeValue, 0.0f);
    EXPECT_EQ(deck->mScene->mColor.mAlpha, 0);
    EXPECT_EQ(old->mColor, Color(255, 255, 255, 255));
    EXPECT_TRUE(ShellTest::ColourNear(PixelAt(deck, 60, 40), 0xFF0000u));

    // Both scenes update each step, yet the wait counts each step once: 0.5 s, not 0.25 s.
    int opened = -1;
    for (int i = 1; i <= 100 && opened < 0; ++i) {
        Step(deck);
        if (old->FindItem("door")->mCurrentState->mName == "open")
            opened = i;
        if (i == 50) {
            EXPECT_NEAR(deck->mFadeValue, 0.5f, 1e-3f);
            EXPECT_NEAR(deck->mScene->mColor.mAlpha, 127, 1);
            EXPECT_TRUE(ShellTest::ColourNear(PixelAt(deck, 60, 40), 0x800080u, 3));
        }
    }
    EXPECT_GE(opened, 49);
    EXPECT_LE(opened, 51);
    Step(deck, 60);
    EXPECT_EQ(deck->mFadeValue, 1.0f);
    EXPECT_EQ(deck->mFadeFromScene, nullptr);
    EXPECT_EQ(deck->mScene->mColor, Color::White);
    EXPECT_TRUE(ShellTest::ColourNear(PixelAt(deck, 60, 40), 0x0000FFu));
}

TEST_F(GameBoardTest, FadeAskedBeforeInitIsAppliedThereAndNeverIntoTheSameScene)
{
    GameBoard* hall = Show("gb_hall");
    QstScene* hallScene = hall->mScene;
    // As the flow does it: the fade is given before the switch initialises the board.
    GameBoard* deck = Show("gb_deck", hallScene);
    EXPECT_EQ(deck->mFadeFromScene, hallScene);
    EXPECT_EQ(deck->mFadeValue, 0.0f);

    // An exit into the scene already shown: no fade, or one scene would be drawn twice.
    Drop(hall);
    Drop(deck);
    GameBoard* first = Show("gb_hall");
    Run(first->mScene, "stay");
    GameBoard* again = mLastShown;
    ASSERT_NE(again, first);
    EXPECT_EQ(again->mFadeFromScene, nullptr);
    EXPECT_EQ(again->mFadeValue, 1.0f);
    EXPECT_EQ(again->mScene, first->mScene);
    EXPECT_EQ(again->mScene->mParent, again);
    // The older board lets go of the scene the newer one holds.
    Drop(first);
    EXPECT_EQ(again->mScene->mParent, again);
    EXPECT_EQ(again->mScene->mAvatar, again->mAvatar);
    EXPECT_TRUE(again->mScene->mMessageCallback.IsBound());
    EXPECT_TRUE(mStore->GetPool("house")->mHoverDelegate.IsBound());
    EXPECT_EQ(mStore->GetPool("house")->mLayout, again->mLayout);
}

TEST_F(GameBoardTest, AGoneBoardLeavesNothingOfItselfInTheSceneAndPool)
{
    GameBoard* board = Show("gb_hall");
    QstScene* scene = board->mScene;
    QstPoolData* pool = board->mPool;
    HintCharge* charge = GameControllerCommon::Instance()->GetPlayerInfo()->GetHintCharge();
    Drop(board);
    EXPECT_EQ(scene->mParent, nullptr);
    EXPECT_EQ(scene->mAvatar, nullptr);
    EXPECT_FALSE(scene->mMessageCallback.IsBound());
    EXPECT_FALSE(scene->mDiaryCallback.IsBound());
    EXPECT_EQ(pool->mLayout, nullptr);
    EXPECT_FALSE(pool->mHoverDelegate.IsBound());
    EXPECT_FALSE(charge->mChargedCallback.IsBound());
    // The scene's actions run on and reach none of it (ASan watches).
    Run(scene, "bubble");
    scene->FireDiaryRecordAdded();
    ++mManager->mUpdateCount;
    scene->Update(kStep);
    for (int i = 0; i < 1100; ++i)
        charge->Update(kStep, true);
}

TEST_F(GameBoardTest, EnteringFromAnotherClusterLoadsTheOldPoolThenShowsTheNewOne)
{
    GameBoard* hall = Show("gb_hall");
    QstScene* hallScene = hall->mScene;
    Run(hallScene, "to_pool");
    QstPoolData* house = mStore->GetPool("house");
    ASSERT_TRUE(house->ContainsItem(hallScene->FindItem("key")));
    Drop(hall);
    // The hall's pictures were released meanwhile.
    hallScene->Unprepare();
    QstLayerData* keyPicture = hallScene->FindItem("key")->mStates["normal"]->mLayers.at(0)->mLayer->mData;
    ASSERT_FALSE(keyPicture->mLoaded);

    GameBoard* deck = Show("gb_deck");
    EXPECT_TRUE(keyPicture->mLoaded);
    EXPECT_EQ(deck->mPool, mStore->GetPool("ship"));
    EXPECT_NE(deck->mPool, house);
    EXPECT_EQ(deck->mPoolWidget->mPool, deck->mPool);
}

TEST_F(GameBoardTest, PausedBoardDoesNotChargeTheCompass)
{
    GameBoard* board = Show("gb_hall");
    HintCharge* charge = board->mHintWidget->mCharge;
    ASSERT_NE(charge, nullptr);
    charge->mChargeTime = 0.0f;
    charge->mAwaitingFull = true;
    Step(board, 500);
    board->SetPaused(true);
    Step(board, 1000);
    EXPECT_NEAR(charge->mChargeTime, 5.0f, 0.01f);
    board->SetPaused(false);
    Step(board, 498);
    EXPECT_FALSE(charge->IsFull());
    Step(board, 3);
    EXPECT_TRUE(charge->IsFull());
}

TEST_F(GameBoardTest, TimePlayedCountsWhileTheBoardRunsAndNotInTheMenusOrPaused)
{
    GameBoard* board = Show("gb_hall");
    PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
    player->mTimePlayed = 10;
    Step(board, 100);
    EXPECT_NEAR(player->mTimePlayed, 11.0, 1e-3);
    board->SetPaused(true);
    Step(board, 100);
    board->SetPaused(false);
    EXPECT_NEAR(player->mTimePlayed, 11.0, 1e-3);
    // The in-game menu and the options over it stop the count.
    board->OnButtonReleased(GameBoard::kMenuButtonId);
    Step(board, 100);
    board->OpenOptions();
    Step(board, 100);
    EXPECT_NEAR(player->mTimePlayed, 11.0, 1e-3);
    auto popups = [&] {
        std::vector<ShellPopup*> open;
        for (Widget* child : Children(board))
            if (auto* popup = dynamic_cast<ShellPopup*>(child))
                open.push_back(popup);
        return open;
    };
    ASSERT_EQ(popups().size(), 2u);
    for (ShellPopup* popup : popups())
        popup->Close();
    for (int i = 0; i < 200 && !popups().empty(); ++i)
        for (ShellPopup* popup : popups())
            popup->Update();
    mApp->SweepDeferredDeletes();
    ASSERT_TRUE(popups().empty());
    Step(board, 50);
    EXPECT_NEAR(player->mTimePlayed, 11.5, 1e-3);
    // The diary is part of the play.
    board->OnButtonReleased(GameBoard::kDiaryButtonId);
    Step(board, 50);
    EXPECT_NEAR(player->mTimePlayed, 12.0, 1e-3);
    player->mTimePlayed = 0;
}

TEST_F(GameBoardTest, DiaryAndMenuOpenAtTheirPrioritiesTheMenuOverTheDiary)
{
    GameBoard* board = Show("gb_hall");
    board->mBookButton->SetNewRecordFlag(true, true);
    board->OnButtonReleased(GameBoard::kDiaryButtonId);
    EXPECT_FALSE(board->mBookButton->mNewRecord);
    board->OnButtonReleased(GameBoard::kMenuButtonId);
    const std::vector<Widget*> children = Children(board);
    auto find = [&](auto pred) {
        return std::find_if(children.begin(), children.end(), pred);
    };
    auto book = find([](Widget* w) { return dynamic_cast<QstBook*>(w) != nullptr; });
    auto menu = find([](Widget* w) { return dynamic_cast<InGameMenu*>(w) != nullptr; });
    ASSERT_NE(book, children.end());
    ASSERT_NE(menu, children.end());
    EXPECT_EQ((*book)->mPriority, GameBoard::kDiaryPriority);
    EXPECT_EQ((*menu)->mPriority, GameBoard::kMenuPriority);
    // Later in the list is drawn over.
    EXPECT_GT(menu - children.begin(), book - children.begin());
    const auto backdrops = std::count_if(children.begin(), children.end(),
                                         [](Widget* w) { return dynamic_cast<DarkBack*>(w) != nullptr; });
    EXPECT_EQ(backdrops, 2);
}

TEST_F(GameBoardTest, F5ReloadsTheLanguageAndScenesTakeTheirTextsAgain)
{
    BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    ASSERT_TRUE(font.IsLoaded());
    FONT_TEXT = &font;
    WriteLang(L"[TextLayers]\r\nsign=i\r\n");
    GameBoard* board = Show("gb_hall");
    // Dark text pixels over the red back in the sign's rectangle (the text layer writes on the
    // scene; its picture only gives the rectangle).
    auto inked = [&] {
        MemoryImage target;
        DrawTreeInto(board->mScene, target);
        int count = 0;
        for (int y = 2; y < 26; ++y) {
            for (int x = 2; x < 64; ++x) {
                const uint32_t p = target.GetPixelAt(x, y) & 0xFFFFFFu;
                count += p != 0 && (p >> 16) < 0x80;
            }
        }
        return count;
    };
    const int before = inked();
    EXPECT_GT(before, 0);
    // The player's copy of the table is edited while the game runs.
    std::ofstream("res/lang.ini", std::ios::binary)
        << QuestTest::Utf16File(L"[TextLayers]\r\nsign=MMMMMM\r\n");
    EXPECT_EQ(inked(), before);
    board->OnKeyDown(0x74);
    const int after = inked();
    EXPECT_GT(after, before + 50);
    FONT_TEXT = nullptr;
}

TEST_F(GameBoardTest, AWonLevelOnlySoundsOnTheQuestBoard)
{
    GameBoard* board = Show("gb_hall");
    DefaultWidgetHost host;
    SetWidgetHost(&host);
    board->FinishLevel();
    board->FinishLevel();
    SetWidgetHost(mApp.get());
    EXPECT_EQ(host.GetUiSounds(), (std::vector<int32_t>{5, 5}));
    // The board plays on: no pause, no end of the level.
    EXPECT_FALSE(board->mPaused);
    EXPECT_FALSE(board->mLevelEnded);
}

TEST_F(GameBoardTest, BoardsNeverShownOrNeverInitialisedAreDeletedCleanly)
{
    // A switch refused or queued and dropped: nothing was made but the three widgets.
    delete new GameBoard("gb_hall");
    // Initialised and activated but never attached (ASan watches the fader and the children).
    auto* board = new GameBoard("gb_hall");
    board->SetBounds(0, 0, 1024, 768);
    board->Init();
    board->LoadImages();
    ActivateBoard(board);
    QstScene* scene = board->mScene;
    delete board;
    EXPECT_EQ(scene->mParent, nullptr);
    EXPECT_FALSE(scene->mMessageCallback.IsBound());
}
