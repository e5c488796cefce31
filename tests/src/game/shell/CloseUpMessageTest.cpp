// What the quest board's bubble says about a close-up goes with the close-up: the tip of a thing
// clicked in it and a script's words said of its item fade out with it from the frame it starts to
// close, however the player or a script closes it, and of two close-ups stacked the top one's tip
// goes with the top one; the room's own words, words said of nothing in particular and newer words
// stay. A real board over a scene of the store with the shared popup frame, clicked
// through the widget manager.
#include "src/game/shell/GameBoard.h"

#include "../quest/QstGameControllerSceneStoreFixture.h"
#include "HudTestSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/HintWidget.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include "framework/widgets/FadingTextRules.h"
#include "framework/widgets/MessageBubble.h"
#include "framework/widgets/ToolTip.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

using namespace Pavo;

namespace {

// The room ("room/" the base view, "drawer/" a close-up with its knob, "cabinet/" a close-up the
// drawer can open over, showing the knob too: after the drawer, so the knob's second picture is
// its), the box of the room holding the scripts the tests run.
const char* const kCloseUpRoomXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<Scene ambient_sounds="">
  <Field name="main" mask="room/">
    <Item name="note"><State name="normal" image="room/note"/></Item>
    <Item name="box">
      <State name="normal" image="room/box">
        <OnClick>
          <Action name="say"><MsgBubble text="stuck"/></Action>
          <Action name="shut"><RemovePopupField/></Action>
        </OnClick>
      </State>
    </Item>
  </Field>
  <Field name="drawer" mask="drawer/">
    <Item name="knob"><State name="normal" image="drawer/knob"><Image image="cabinet/knob"/></State></Item>
  </Field>
  <Field name="cabinet" mask="cabinet/"/>
</Scene>
)";

class CloseUpMessageTest : public QuestTest::StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        PavoClockSetManual(true);
        namespace fs = std::filesystem;
        ShellTest::ResetGameIni();
        ShellTest::SetIniValue("clusters", "house", "cm_room");
        GameControllerCommon::Instance()->GetPlayerInfo()->mHintCharge.reset();
        for (const auto& [from, to] :
             {std::pair<const char*, const char*>{"gb_interface", "data/gui/interface"},
              {"ramka", "data/gui/ramka"}}) {
            fs::remove_all(to);
            fs::create_directories(fs::path(to).parent_path());
            fs::copy(QuestTest::LayerSet(from), to, fs::copy_options::recursive);
        }
        GameControllerCommon::Instance()->LoadSharedLayouts();
        WriteScene("cm_room", kCloseUpRoomXml, "cm_room");
        WriteLang(L"[Hint]\r\ncm_room.drawer/knob=A brass knob, loose.\r\ncm_room.room/note=A note in a "
                  L"shaky hand.\r\n"
                  L"[MsgBubble]\r\nstuck=The drawer sticks.\r\n");
        mManager = mApp->mWidgetManager;
        mManager->mWidth = 1024;
        mManager->mHeight = 768;

        mBoard = new GameBoard("cm_room");
        mBoard->SetBounds(0, 0, 1024, 768);
        mBoard->Init();
        mBoard->LoadImages();
        ActivateBoard(mBoard);
        mManager->AddChild(mBoard);
        mScene = mBoard->mScene;
        ASSERT_NE(mScene, nullptr);
        ASSERT_EQ(mStore->GetCurrentScene(), mScene);
    }
    void TearDown() override
    {
        if (mBoard->mParent)
            mBoard->mParent->RemoveChild(mBoard);
        delete mBoard;
        mApp->SweepDeferredDeletes();
        GameControllerCommon::Instance()->FreeSharedLayouts();
        GameControllerCommon::Instance()->GetPlayerInfo()->mHintCharge.reset();
        StoreFixture::TearDown();
        ShellTest::ResetGameIni();
        PavoClockSetManual(false);
    }

    // Update steps of the game's loop on the manual clock: 10 ms, then the manager's update of every
    // widget (the board's tick of its scene, running actions and bubble; the backdrops' fades).
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            Sleep(10);
            mManager->UpdateFrame();
            mApp->SweepDeferredDeletes();
        }
    }
    // What the bubble shows: its text while any of it can be seen.
    std::wstring Shown() const
    {
        const MessageBubble* bubble = mBoard->mBubble;
        return FadeAlpha(bubble->mFade, 1.0f) > 0 ? bubble->mShownText : std::wstring();
    }
    bool OnStack(const QstField* field) const
    {
        return std::count(mScene->mFieldStack.begin(), mScene->mFieldStack.end(), field) != 0;
    }
    void Click(const Point& screen)
    {
        mManager->OnMouseMove(screen.mX, screen.mY);
        mManager->OnMouseDown(screen.mX, screen.mY, 1);
        mManager->OnMouseUp(screen.mX, screen.mY, 1);
    }
    // The middle of the item's first layer, on the screen.
    Point ItemPoint(QstField* field, const std::string& item)
    {
        QstFieldItemLayer* layer = mScene->FindItem(item)->mCurrentState->mLayers.at(0);
        RectF bounds;
        layer->GetBounds(bounds);
        return Point(field->mX + static_cast<int32_t>(bounds.mX + bounds.mWidth / 2),
                     field->mY + static_cast<int32_t>(bounds.mY + bounds.mHeight / 2));
    }
    QstField* OpenDrawer() { return OpenCloseUp("drawer"); }
    QstField* OpenCloseUp(const std::string& name)
    {
        QstField* field = mScene->OpenField(name, true);
        EXPECT_NE(field, nullptr);
        for (int i = 0; field && i < 100 && field->mOpenProgress != 1.0f; ++i)
            Tick();
        return field;
    }
    // How opaque the bubble and the close-up are drawn.
    int32_t BubbleAlpha() const { return FadeAlpha(mBoard->mBubble->mFade, 1.0f); }
    static int32_t CloseUpAlpha(QstField* field) { return field->GetAppearColor().mAlpha; }
    // Runs until the close-up has left the stack, then a little longer than a text takes to fade.
    void TickUntilGone(QstField* field)
    {
        for (int i = 0; i < 300 && OnStack(field); ++i)
            Tick();
        EXPECT_FALSE(OnStack(field)) << "the close-up did not close";
        Tick(30);
    }
    void RunScript(const char* itemName, const std::string& action)
    {
        QstItem* item = itemName ? mScene->FindItem(itemName) : nullptr;
        mScene->DoCreateAction(item, action, true, true);
    }

    // The ways a player or a script closes a close-up, each fading it out.
    std::vector<std::pair<const char*, std::function<void(QstField*)>>> FadingClosings()
    {
        return {
            {"its Close button",
             [&](QstField* field) {
                 const FieldButton* close = field->mButtons[0];
                 ASSERT_NE(close, nullptr);
                 Click(Point(field->mX + close->mX + close->mWidth / 2,
                             field->mY + close->mY + close->mHeight / 2));
             }},
            {"a click beside it", [&](QstField*) { Click(Point(1000, 20)); }},
            {"Escape", [&](QstField*) { mScene->OnKeyDown(VK_ESCAPE); }},
            {"a script's RemovePopupField", [&](QstField*) { RunScript("box", "shut"); }},
        };
    }

    WidgetManager* mManager = nullptr;
    GameBoard* mBoard = nullptr;
    QstScene* mScene = nullptr;
};

} // namespace

TEST_F(CloseUpMessageTest, TheTipOfAThingInACloseUpGoesWhenTheCloseUpHasClosedHoweverItCloses)
{
    auto closings = FadingClosings();
    closings.emplace_back("the scene setting its close-ups aside",
                          [&](QstField*) { mScene->CloseFieldsAboveBase(); });
    for (const auto& [how, close] : closings) {
        SCOPED_TRACE(how);
        QstField* drawer = OpenDrawer();
        ASSERT_NE(drawer, nullptr);
        Click(ItemPoint(drawer, "knob"));
        Tick(30);
        ASSERT_EQ(Shown(), L"A brass knob, loose.");
        close(drawer);
        ASSERT_EQ(drawer->mOpenTarget, 0.0f);
        TickUntilGone(drawer);
        EXPECT_EQ(Shown(), L"") << "the knob's tip outlives its close-up";
    }

    // A script's words said of the knob go the same way.
    QstField* drawer = OpenDrawer();
    RunScript("knob", "say");
    Tick(30);
    ASSERT_EQ(Shown(), L"The drawer sticks.");
    RunScript("box", "shut");
    TickUntilGone(drawer);
    EXPECT_EQ(Shown(), L"");
}

// The tip does not wait for its close-up to be gone: it fades out from the frame the close-up starts
// to fade, and at no frame is it drawn more opaque than the close-up it is about. Set aside at once,
// the close-up takes its tip into the fade-out in the same frame.
TEST_F(CloseUpMessageTest, TheTipFadesOutWithItsCloseUpFromTheFrameTheCloseUpStartsToFade)
{
    auto closings = FadingClosings();
    closings.emplace_back("the scene setting its close-ups aside",
                          [&](QstField*) { mScene->CloseFieldsAboveBase(); });
    for (const auto& [how, close] : closings) {
        SCOPED_TRACE(how);
        const bool fades = std::string(how) != "the scene setting its close-ups aside";
        QstField* drawer = OpenDrawer();
        ASSERT_NE(drawer, nullptr);
        Click(ItemPoint(drawer, "knob"));
        Tick(30);
        ASSERT_EQ(Shown(), L"A brass knob, loose.");
        ASSERT_EQ(BubbleAlpha(), 255);
        close(drawer);
        ASSERT_EQ(drawer->mOpenTarget, 0.0f);
        Tick();
        EXPECT_LT(BubbleAlpha(), 255) << "the tip is not fading in the close-up's first frame of fading";
        int frame = 1;
        for (; frame < 300 && OnStack(drawer); ++frame) {
            ASSERT_LE(BubbleAlpha(), CloseUpAlpha(drawer))
                << "frame " << frame << " of the close-up's fade: the tip is drawn more opaque than it";
            Tick();
        }
        EXPECT_FALSE(OnStack(drawer)) << "the close-up did not close";
        if (fades)
            EXPECT_EQ(BubbleAlpha(), 0) << "the tip outlives its close-up";
        Tick(30);
        EXPECT_EQ(Shown(), L"");
    }
}

// With a close-up open over another, both showing the knob, the knob's tip clicked in the top one
// is that one's: it goes when the top one closes, while the one beneath stays open.
TEST_F(CloseUpMessageTest, OfTwoCloseUpsStackedTheTopOnesTipGoesWithIt)
{
    QstField* cabinet = OpenCloseUp("cabinet");
    ASSERT_NE(cabinet, nullptr);
    ASSERT_EQ(mScene->FindItem("knob")->mCurrentState->mLayers.at(1)->mField, cabinet);
    for (const auto& [how, close] : FadingClosings()) {
        SCOPED_TRACE(how);
        QstField* drawer = OpenDrawer();
        ASSERT_NE(drawer, nullptr);
        ASSERT_EQ(mScene->mFieldStack.back(), drawer);
        Click(ItemPoint(drawer, "knob"));
        Tick(30);
        ASSERT_EQ(Shown(), L"A brass knob, loose.");
        close(drawer);
        TickUntilGone(drawer);
        ASSERT_TRUE(OnStack(cabinet)) << "the close-up beneath closed too";
        EXPECT_EQ(Shown(), L"") << "the tip of the top close-up's knob stays over the one beneath";
    }
}

TEST_F(CloseUpMessageTest, TheRoomsWordsAndNewerWordsStayWhenACloseUpCloses)
{
    // The room's own tip, then a close-up opened and closed over it.
    QstField* main = mScene->FindField("main");
    Click(ItemPoint(main, "note"));
    Tick(30);
    ASSERT_EQ(Shown(), L"A note in a shaky hand.");
    QstField* drawer = OpenDrawer();
    RunScript("box", "shut");
    TickUntilGone(drawer);
    EXPECT_EQ(Shown(), L"A note in a shaky hand.");

    // The close-up's tip, then words of the scene's own (the compass's "no more hints") over it.
    drawer = OpenDrawer();
    Click(ItemPoint(drawer, "knob"));
    Tick(30);
    ASSERT_EQ(Shown(), L"A brass knob, loose.");
    mScene->ShowMessage(L"No more hints.", -1);
    Tick(30);
    ASSERT_EQ(Shown(), L"No more hints.");
    RunScript("box", "shut");
    TickUntilGone(drawer);
    EXPECT_EQ(Shown(), L"No more hints.");

    // Words said of nothing in particular (a won game's group) while the close-up shows.
    drawer = OpenDrawer();
    RunScript(nullptr, "say");
    Tick(30);
    ASSERT_EQ(Shown(), L"The drawer sticks.");
    RunScript("box", "shut");
    TickUntilGone(drawer);
    EXPECT_EQ(Shown(), L"The drawer sticks.");
}

TEST_F(CloseUpMessageTest, ATipOfACloseUpOnItsWayOutIsNotShown)
{
    // The winning click of a game closes its close-up before the clicked thing's own tip comes.
    QstField* drawer = OpenDrawer();
    RunScript("box", "shut");
    mScene->ShowFieldMessage(drawer, L"A brass knob, loose.", -1);
    RunScript("knob", "say");
    Tick();
    EXPECT_EQ(Shown(), L"");
    EXPECT_EQ(mBoard->mBubble->mPendingText, L"");
    TickUntilGone(drawer);
    EXPECT_EQ(Shown(), L"");
}

// The same holds for a widget's own tip on the board's tool tip: the compass's, shown while the
// pointer rests on it, goes when the compass leaves the board under the pointer.
TEST_F(CloseUpMessageTest, AWidgetsToolTipGoesWhenTheWidgetGoes)
{
    auto tipShown = [&] {
        const ToolTip* tip = mBoard->mToolTip;
        return FadeAlpha(tip->mFade, 1.0f) > 0 ? tip->mShownText : std::wstring();
    };
    WriteLang(L"[Interface]\r\nHintToolTip=Ask the compass\r\n");
    HintWidget* compass = mBoard->mHintWidget;
    ASSERT_NE(compass, nullptr);
    const Point on(compass->mX + compass->mWidth / 2, compass->mY + 10);
    mManager->OnMouseMove(on.mX, on.mY);
    Tick(30);
    ASSERT_EQ(tipShown(), L"Ask the compass");
    mBoard->RemoveChild(compass);
    mBoard->mHintWidget = nullptr;
    Tick(30);
    EXPECT_EQ(tipShown(), L"");
    delete compass;
}
