// The shell's popups on a started application: the child animation's placement, the 34 steps of
// opening and closing, the exit confirmation and the in-game menu.
#include "ShellScreensSupport.h"

#include "framework/widgets/DarkBack.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/ScaleSlider.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/shell/ExitScreen.h"
#include "src/game/shell/InGameMenu.h"
#include "src/game/shell/Options.h"
#include "src/game/shell/ProfileScreen.h"
#include "src/game/shell/ShellPopup.h"

#include <gtest/gtest.h>

using namespace Pavo;
using ShellTest::ShellScreens;

namespace {

struct Placement
{
    float scale;
    int32_t cx, cy;
    int32_t x, y;
    float fx, fy;
};

// A child of 40 x 20 whose home centre is (20, 10).
const Placement kPlacements[] = {
    {1.0f, 0, 0, 0, 0, 0.0f, 0.0f},
    {0.5f, 0, 0, -10, -5, 0.0f, 0.0f},
    {0.75f, 1, 2, -5, -2, 0.25f, 0.0f},
    // Below zero the floor, not the truncation: -20.25 is -21 and 0.75.
    {1.25f, 101, 50, -21, -10, 0.75f, 0.0f},
    {0.0f, 60, 40, 40, 30, 0.0f, 0.0f},
};

} // namespace

TEST(ShellPopupPlacement, SlidersAndProfileEntriesGoToTheFloorAndKeepTheFraction)
{
    for (const Placement& p : kPlacements) {
        SCOPED_TRACE(testing::Message() << "scale " << p.scale << " about " << p.cx << "," << p.cy);
        ScaleSlider slider(nullptr, nullptr, 3, nullptr);
        slider.SetBoundsRect(Rect(0, 0, 40, 20));
        PlaceScaledSlider(&slider, p.scale, p.cx, p.cy);
        EXPECT_EQ(slider.mScale, p.scale);
        EXPECT_EQ(slider.mX, p.x);
        EXPECT_EQ(slider.mY, p.y);
        EXPECT_FLOAT_EQ(slider.mFractionX, p.fx);
        EXPECT_FLOAT_EQ(slider.mFractionY, p.fy);
        // The home centre stays: placing again from the new position gives the same place.
        PlaceScaledSlider(&slider, p.scale, p.cx, p.cy);
        EXPECT_EQ(slider.mX, p.x);

        GuiLayout empty;
        TProfileItem item(empty, 0);
        item.mWidth = 40;
        item.mHeight = 20;
        item.mHomeCentreX = 20;
        item.mHomeCentreY = 10;
        PlaceScaledProfileItem(&item, p.scale, p.cx, p.cy);
        EXPECT_EQ(item.mScale, p.scale);
        EXPECT_EQ(item.mX, p.x);
        EXPECT_EQ(item.mY, p.y);
        EXPECT_FLOAT_EQ(item.mFractionX, p.fx);
        EXPECT_FLOAT_EQ(item.mFractionY, p.fy);
    }
}

TEST_F(ShellScreens, ExitScreenIsLaidOutFromItsLayoutAndOpensInThirtyFourSteps)
{
    ExitScreen* screen = OpenExitScreen(mBoard);
    DarkBack* backdrop = screen->mBackdrop;
    ASSERT_NE(backdrop, nullptr);
    // The backdrop first, the screen over it.
    ASSERT_EQ(mBoard->mChildren.size(), 2u);
    EXPECT_EQ(mBoard->mChildren.front(), backdrop);
    EXPECT_EQ(mBoard->mChildren.back(), screen);
    EXPECT_EQ(screen->GetBounds(), Rect(312, 234, 400, 300));
    EXPECT_EQ(screen->mTextRect, Rect(30, 30, 340, 150));
    EXPECT_FALSE(screen->mLayout->FindLayer("dark")->mVisible);
    EXPECT_FALSE(screen->mLayout->FindLayer("text")->mVisible);
    EXPECT_FALSE(screen->mLayout->FindLayer("buttons/yes/yes_dn")->mVisible);
    EXPECT_EQ(screen->mText, L"Leave the game?");
    EXPECT_EQ(screen->mYesButton->mLabel, L"Yes");
    // Everything starts at zero size.
    EXPECT_EQ(screen->mYesButton->mScale, 0.0f);
    EXPECT_EQ(mManager->mFocusWidget, screen);

    Step(33);
    EXPECT_LT(screen->mProgress.mAppear, 1.0f);
    Step();
    EXPECT_EQ(screen->mProgress.mAppear, 1.0f);
    EXPECT_EQ(screen->mYesButton->mScale, 1.0f);
    // At full size the buttons stand where their layers were, in the popup's coordinates.
    EXPECT_EQ(screen->mYesButton->mX, 352 - 312);
    EXPECT_EQ(screen->mYesButton->mY, 444 - 234);
}

TEST_F(ShellScreens, ExitScreenNoClosesAndIsRemovedAfterThirtyFourSteps)
{
    ExitScreen* screen = OpenExitScreen(mBoard);
    Step(34);
    // Acts on the press: the release is never sent.
    Click(screen->mNoButton, false);
    EXPECT_EQ(screen->mProgress.mAppearTarget, 0.0f);
    EXPECT_FALSE(mApp->mShutdownRequested);
    Step(33);
    ASSERT_TRUE(mBoard->HasChild(screen));
    Step();
    EXPECT_FALSE(mBoard->HasChild(screen));
    // The backdrop fades on its own and goes too.
    EXPECT_GE(StepUntil([&] { return mBoard->mChildren.empty(); }), 0);
}

TEST_F(ShellScreens, ExitScreenYesOnPressAndEscapeQuitAndAClickBesideCloses)
{
    {
        ExitScreen* screen = OpenExitScreen(mBoard);
        Step(34);
        Click(screen->mYesButton, false);
        EXPECT_TRUE(mApp->mShutdownRequested);
        mApp->mShutdownRequested = false;
        screen->Close();
        StepUntil([&] { return mBoard->mChildren.empty(); });
    }
    {
        ExitScreen* screen = OpenExitScreen(mBoard);
        Step(34);
        mManager->OnKeyDown(27);
        EXPECT_TRUE(mApp->mShutdownRequested) << "Escape answers yes";
        mApp->mShutdownRequested = false;
        screen->Close();
        StepUntil([&] { return mBoard->mChildren.empty(); });
    }
    {
        ExitScreen* screen = OpenExitScreen(mBoard);
        Step(34);
        ClickAt(5, 5);
        EXPECT_FALSE(mApp->mShutdownRequested);
        EXPECT_EQ(screen->mProgress.mAppearTarget, 0.0f);
        EXPECT_GE(StepUntil([&] { return mBoard->mChildren.empty(); }), 0);
    }
}

TEST_F(ShellScreens, APopupClosedTwiceInOneUpdateIsRemovedOnce)
{
    ExitScreen* screen = OpenExitScreen(mBoard);
    Step(34);
    // The no button and the backdrop in the same update.
    Click(screen->mNoButton, false);
    ClickAt(5, 5);
    screen->Close();
    for (int i = 0; i < 33; ++i) {
        mApp->DoUpdateFrames();
        Sleep(10);
    }
    ASSERT_TRUE(mBoard->HasChild(screen));
    mApp->DoUpdateFrames();
    ASSERT_FALSE(mBoard->HasChild(screen));
    // Updated again before the deferred delete runs: not handed over a second time.
    screen->Update();
    screen->Close();
    screen->Update();
    mApp->SweepDeferredDeletes();
    EXPECT_GE(StepUntil([&] { return mBoard->mChildren.empty(); }), 0);
}

namespace {

struct MenuCalls
{
    int mainMenu = 0;
    int options = 0;
    Widget* board = nullptr;
    Options* panel = nullptr;
    void MainMenu() { ++mainMenu; }
    void OpenOptions()
    {
        ++options;
        panel = OpenOptionsScreen(board, nullptr, 30);
    }
};

} // namespace

TEST_F(ShellScreens, InGameMenuButtonsActOnReleaseThroughTheBoardsDelegates)
{
    MenuCalls calls;
    calls.board = mBoard;
    InGameMenu* menu = OpenInGameMenu(mBoard, nullptr, 30, Delegate<void()>(&calls, &MenuCalls::MainMenu),
                                      Delegate<void()>(&calls, &MenuCalls::OpenOptions));
    EXPECT_EQ(menu->mPriority, 30);
    EXPECT_EQ(menu->mBackdrop->mPriority, 30);
    EXPECT_EQ(menu->GetBounds(), Rect(362, 164, 300, 420));
    EXPECT_EQ(menu->mTitle, L"Menu");
    EXPECT_EQ(menu->mTitleRect, Rect(20, 20, 260, 56));
    Step(34);

    Click(menu->mMainMenuButton, false);
    EXPECT_EQ(calls.mainMenu, 0) << "a press alone does nothing";
    // Let go beside the button: not a click.
    mManager->OnMouseMove(0, 0);
    mManager->OnMouseUp(0, 0, CLICK_LEFT);
    EXPECT_EQ(calls.mainMenu, 0);
    Click(menu->mMainMenuButton);
    EXPECT_EQ(calls.mainMenu, 1);

    // The options panel opens over the menu, which stays open beneath it.
    Click(menu->mOptionsButton);
    ASSERT_EQ(calls.options, 1);
    ASSERT_NE(calls.panel, nullptr);
    Step(34);
    EXPECT_TRUE(mBoard->HasChild(menu));
    EXPECT_EQ(menu->mProgress.mAppearTarget, 1.0f);
    EXPECT_EQ(mBoard->mChildren.back(), calls.panel);
    EXPECT_TRUE(mBoard->IsBehind(menu, calls.panel));
    calls.panel->Close();
    StepUntil([&] { return !mBoard->HasChild(calls.panel); });

    Click(menu->mResumeButton);
    EXPECT_EQ(menu->mProgress.mAppearTarget, 0.0f);
    EXPECT_GE(StepUntil([&] { return mBoard->mChildren.empty(); }), 0);
}

TEST_F(ShellScreens, InGameMenuWithEmptyDelegatesDoesNothingAndCopiesTheSharedLayout)
{
    GuiLayout shared(GameControllerCommon::kInGameMenuFolder, true);
    InGameMenu* menu = OpenInGameMenu(mBoard, &shared, 30, Delegate<void()>(), Delegate<void()>());
    EXPECT_TRUE(menu->mLayout->mBorrowsImages);
    // The copy's buttons took their layers; the shared layout still shows its own.
    EXPECT_FALSE(menu->mLayout->FindLayer("resume/resume_in")->mVisible);
    EXPECT_TRUE(shared.FindLayer("resume/resume_in")->mVisible);
    Step(34);
    Click(menu->mMainMenuButton);
    Click(menu->mOptionsButton);
    Step();
    EXPECT_EQ(menu->mProgress.mAppearTarget, 1.0f);
    EXPECT_EQ(mBoard->mChildren.size(), 2u);
    menu->Close();
    EXPECT_GE(StepUntil([&] { return mBoard->mChildren.empty(); }), 0);
}
