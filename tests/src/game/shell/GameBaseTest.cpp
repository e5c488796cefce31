/*
 * Exercises GameBase through a subclass that logs its pause, resume, leave and activation hooks
 * and adds one HUD widget, with a full-screen content widget beneath. The fixture attaches and
 * activates a fresh board per test and detaches it before deleting it. The tests cover activation
 * and the fader's attachment, overlay priorities under a player pause and lost app focus, button
 * ids, the darken-and-resume leave fade, one-shot finish and leave, and the overlay's fade timing
 * and drawing.
 */
#include "src/game/ground/GameBase.h"
#include "src/game/ground/PauseWidget.h"

#include "BoardFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/FaderBoard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// A widget that logs the presses that reach it.
class ClickCatcher : public Widget
{
public:
    // Counts presses so a test can tell whether a click got past the pause overlay.
    int mPresses = 0;
    void OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t) override { ++mPresses; }
};

class PlayBoard : public GameBase
{
public:
    PlayBoard() : GameBase(false, "scene1") {}
    std::vector<std::string> mLog;
    ClickCatcher* mHud = nullptr;
    ClickCatcher* mContent = nullptr;
    // The HUD covers the top-left 100 x 50; Order() recognises it by this pointer.
    void CreateHud() override
    {
        mHud = new ClickCatcher();
        mHud->SetBounds(0, 0, 100, 50);
        AddHudWidget(mHud);
    }
    // Each hook appends its name so tests compare the exact call order; activation alone yields
    // pause, resume, activated.
    void OnPause() override { mLog.push_back("pause"); }
    void OnResume() override { mLog.push_back("resume"); }
    void OnLeaveLevel() override { mLog.push_back("leave level"); }
    void OnActivated() override { mLog.push_back("activated"); }
};

class GameBaseTest : public BoardTest::BoardFixture
{
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        mBoard = std::make_unique<PlayBoard>();
        mBoard->SetBounds(0, 0, 1024, 768);
        mBoard->Init();
        // Full-screen content under everything: a click at (500, 400) lands here unless the
        // overlay takes it.
        mBoard->mContent = new ClickCatcher();
        mBoard->mContent->SetBounds(0, 0, 1024, 768);
        mBoard->AddChild(mBoard->mContent);
        mManager->AddChild(mBoard.get());
        ActivateBoard(mBoard.get());
    }
    void TearDown() override
    {
        // Detached from the manager first so the manager keeps no pointer to the deleted board.
        mManager->RemoveChild(mBoard.get());
        mBoard.reset();
        BoardFixture::TearDown();
    }
    // The children of the board from back to front, by role.
    std::vector<std::string> Order() const
    {
        std::vector<std::string> order;
        // Walks children in list order, back to front; only the overlay and HUD are recorded, so
        // the content widget never shows up.
        for (Widget* child : mBoard->mChildren) {
            if (child == mBoard->mPauseWidget)
                order.push_back("overlay " + std::to_string(child->mPriority));
            else if (child == mBoard->mHud)
                order.push_back("hud " + std::to_string(child->mPriority));
        }
        return order;
    }
    void Click(int32_t x, int32_t y)
    {
        // A press and release at the same point with button 1.
        mManager->OnMouseDown(x, y, 1);
        mManager->OnMouseUp(x, y, 1);
    }

    std::unique_ptr<PlayBoard> mBoard;
};

} // namespace

TEST_F(GameBaseTest, ActivationBuildsTheHudAndLeavesTheBoardRunning)
{
    EXPECT_EQ(mBoard->mLog, (std::vector<std::string>{"pause", "resume", "activated"}));
    EXPECT_FALSE(mBoard->mPaused);
    EXPECT_TRUE(mBoard->mRunProcesses);
    EXPECT_EQ(mBoard->mHudWidgets, (std::vector<Widget*>{mBoard->mHud}));
    EXPECT_FALSE(mBoard->mPauseWidget->mShown);
    // The fader sits at the manager's top level while the board is in the tree.
    ASSERT_NE(mBoard->mFader, nullptr);
    EXPECT_EQ(mBoard->mFader->mParent, mManager.get());
    // Removing the board takes the fader off the manager as well, and re-adding the board puts it
    // back.
    mManager->RemoveChild(mBoard.get());
    EXPECT_EQ(mBoard->mFader->mParent, nullptr);
    EXPECT_FALSE(mManager->HasChild(mBoard->mFader));
    mManager->AddChild(mBoard.get());
    EXPECT_EQ(mBoard->mFader->mParent, mManager.get());
}

TEST_F(GameBaseTest, OverlayPrioritiesFollowThePlayersPauseAndTheFocus)
{
    mBoard->SetPaused(true);
    EXPECT_TRUE(mBoard->mPaused);
    EXPECT_FALSE(mBoard->mRunProcesses);
    EXPECT_TRUE(mBoard->mPauseWidget->mShown);
    // The HUD stays usable above the overlay while the player pauses.
    EXPECT_EQ(Order(), (std::vector<std::string>{"overlay 5", "hud 10"}));

    // Losing app focus lifts the overlay to priority 30, above the HUD at 10, and arms
    // dismiss-on-click.
    mBoard->OnAppDeactivated();
    EXPECT_EQ(Order(), (std::vector<std::string>{"hud 10", "overlay 30"}));
    EXPECT_TRUE(mBoard->mPauseWidget->mDismissOnClick);

    mBoard->OnAppActivated();
    EXPECT_TRUE(mBoard->mPaused); // still the player's pause
    EXPECT_EQ(Order(), (std::vector<std::string>{"overlay 5", "hud 10"}));

    // The first click after focus returns only dismisses the overlay; the next reaches the board.
    Step(15);
    // The click is absorbed: content presses stay 0 while the overlay hides and disarms; the
    // following 15 steps let it fade out so the second click reaches the content.
    Click(500, 400);
    EXPECT_EQ(mBoard->mContent->mPresses, 0);
    EXPECT_FALSE(mBoard->mPauseWidget->mShown);
    EXPECT_FALSE(mBoard->mPauseWidget->mDismissOnClick);
    Step(15);
    EXPECT_FALSE(mBoard->mPauseWidget->mVisible);
    Click(500, 400);
    EXPECT_EQ(mBoard->mContent->mPresses, 1);
}

TEST_F(GameBaseTest, ResumePauseAndLeaveButtons)
{
    // Observed effects by id: 78 sets the player's pause, 77 clears it, 12 leaves the board
    // unpaused, and 81 pauses, forbids the overlay and starts the fader darkening.
    mBoard->OnButtonReleased(78);
    EXPECT_TRUE(mBoard->mUserPause);
    mBoard->OnButtonReleased(77);
    EXPECT_FALSE(mBoard->mUserPause);
    mBoard->OnButtonReleased(12);
    EXPECT_FALSE(mBoard->mPaused);
    mBoard->OnButtonReleased(81);
    EXPECT_TRUE(mBoard->mPaused);
    EXPECT_FALSE(mBoard->mOverlayAllowed);
    EXPECT_EQ(mBoard->mFader->mFadeState, FADE_DARKENING);
}

TEST_F(GameBaseTest, LeaveRequestDarkensCallsTheHookAtBlackAndResumes)
{
    mBoard->mLog.clear();
    mBoard->RequestLeave();
    EXPECT_EQ(mBoard->mFader->mPriority, 80);
    EXPECT_TRUE(mBoard->mPaused);
    EXPECT_FALSE(mBoard->mPauseWidget->mShown); // no overlay while leaving
    int updates = 0;
    // The 200-update cap stops the loop if the hook is never called.
    while (mBoard->mLog.size() < 2 && updates < 200) {
        Step();
        ++updates;
    }
    // 0.4 s of darkening at one step per update, then the hook.
    EXPECT_EQ(updates, 41);
    EXPECT_EQ(mBoard->mLog, (std::vector<std::string>{"pause", "leave level"}));
    EXPECT_EQ(mBoard->mFader->mFadeAlpha, 255);
    EXPECT_TRUE(mBoard->mPaused);
    while (mBoard->mFader->mFadeState != FADE_IDLE && updates < 400) {
        Step();
        ++updates;
    }
    // 82 in total means lightening back also took 41 updates, after which the board resumes and
    // allows the overlay again.
    EXPECT_EQ(updates, 82);
    EXPECT_FALSE(mBoard->mPaused);
    EXPECT_TRUE(mBoard->mOverlayAllowed);
    EXPECT_FALSE(mBoard->mLevelEnded);
    EXPECT_EQ(mBoard->mLog.back(), "resume");
}

TEST_F(GameBaseTest, FinishAndLeaveLevelRunOncePerBoard)
{
    mBoard->mLog.clear();
    mBoard->FinishLevel();
    // The repeated finish and the leave are ignored here: only one sound 5 is played. On the other
    // board the first leave plays 6 and logs once, and nothing after it adds a sound or log entry.
    mBoard->FinishLevel();
    mBoard->LeaveLevel();
    EXPECT_EQ(mHost.GetUiSounds(), (std::vector<int32_t>{5}));
    EXPECT_TRUE(mBoard->mLevelEnded);
    EXPECT_FALSE(mBoard->mOverlayAllowed);
    EXPECT_TRUE(mBoard->mPaused);
    EXPECT_FALSE(mBoard->mPauseWidget->mShown);

    PlayBoard other;
    other.SetBounds(0, 0, 1024, 768);
    other.Init();
    other.LeaveLevel();
    other.LeaveLevel();
    other.FinishLevel();
    EXPECT_EQ(mHost.GetUiSounds(), (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(other.mLog, (std::vector<std::string>{"leave level"}));
}

TEST_F(GameBaseTest, PauseOverlayFadesInAboutThirteenUpdatesAndDrawsDarkened)
{
    PauseWidget* overlay = mBoard->mPauseWidget;
    mBoard->SetPaused(true);
    int updates = 0;
    // Fading in from alpha 0 reaches 1.0 after 13 updates.
    while (overlay->mAlpha < 1.0f && updates < 100) {
        Step();
        ++updates;
    }
    EXPECT_EQ(updates, 13);
    EXPECT_TRUE(overlay->mVisible);

    auto image = std::make_unique<MemoryImage>();
    image->CreateBlank(64, 32);
    std::unique_ptr<Graphics> g(CreateGraphicsForImage(image.get()));
    PauseWidget drawn;
    drawn.SetBounds(0, 0, 64, 32);
    // With no text, the pixel at (10, 10) shows only the dark fill.
    drawn.mText.clear();
    for (float alpha : {1.0f, 0.5f, 0.0f}) {
        drawn.mAlpha = alpha;
        image->ClearPixels();
        drawn.Draw(*g);
        const uint32_t pixel = image->GetPixelAt(10, 10);
        // The alpha byte is alpha * 0.6 * 255 truncated: 1.0 gives 153, 0.5 gives 76 (from 76.5),
        // 0.0 gives 0, while the colour bits stay black.
        EXPECT_EQ(pixel >> 24, static_cast<uint32_t>(static_cast<int32_t>(alpha * 0.6f * 255.0f))) << alpha;
        EXPECT_EQ(pixel & 0xFFFFFFu, 0u) << alpha;
    }

    mBoard->SetPaused(false);
    updates = 0;
    // Fading out mirrors fading in: 13 updates until hidden, ending at alpha 0.
    while (overlay->mVisible && updates < 100) {
        Step();
        ++updates;
    }
    EXPECT_EQ(updates, 13);
    EXPECT_EQ(overlay->mAlpha, 0.0f);
}
