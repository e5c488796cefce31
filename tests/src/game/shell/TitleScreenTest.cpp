// The title board on a real GameApp: the logos of the logo list each fading along half a sine over
// its share of the tween, the whole run in updates, and a skip that leads on exactly once.
#include "src/game/shell/TitleScreen.h"

#include "ShellBoardFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "src/game/shell/MainMenu.h"

#include <cmath>

using namespace Pavo;

namespace {

// A widget updated before the board that presses a key on it in that same update, once.
class KeyInUpdate : public Widget
{
public:
    explicit KeyInUpdate(TitleScreen* title) : mTitle(title) {}
    void Update() override
    {
        if (mTitle) {
            mTitle->OnKeyDown(32);
            mTitle = nullptr;
        }
    }
    TitleScreen* mTitle;
};

class TitleScreenTest : public ShellTest::ShellBoardFixture
{
protected:
    TitleScreen* StartTitle()
    {
        auto* title = new TitleScreen();
        mApp->SwitchBoard(title);
        return title;
    }
    // The drawn board's pixel (the colourized blend rounds within 2) in the middle of the screen.
    uint32_t MiddlePixel(TitleScreen* title)
    {
        MemoryImage image;
        image.CreateBlank(1024, 768);
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(&image));
        // The filtered stretch of memory images takes no colour; the nearest one does.
        g->mFastStretch = true;
        title->Draw(*g);
        return image.GetPixelAt(512, 300);
    }
};

TEST_F(TitleScreenTest, TheSecondOfThreeLogosShowsAtTheHalfSineAlphaOfItsThird)
{
    WriteLogoList("logo/logo1,logo/logo2,logo/logo3");
    TitleScreen* title = StartTitle();
    ASSERT_EQ(title->mLogos.size(), 3u);
    ASSERT_NE(title->mTween, nullptr);

    // Into the second third, then a few points along it.
    ASSERT_GE(StepUntil([&] { return title->mProgress >= 1.0f / 3.0f + 0.01f; }), 0);
    for (int probe = 0; probe < 4; ++probe) {
        const float p = title->mProgress;
        ASSERT_LT(p, 2.0f / 3.0f);
        const int expected = static_cast<int>(std::sin(3.0 * (p - 1.0f / 3.0f) * 3.1415925) * 255.0);
        const uint32_t pixel = MiddlePixel(title);
        EXPECT_EQ((pixel >> 16) & 0xFF, 0u) << "the first logo is over";
        EXPECT_EQ(pixel & 0xFF, 0u) << "the third logo has not begun";
        EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), expected, 2) << "progress " << p;
        Step(60);
    }
}

TEST_F(TitleScreenTest, ThreeLogosLastTwelveSecondsThenTheMainMenuFollowsOnce)
{
    WriteLogoList("logo/logo1,logo/logo2,logo/logo3");
    TitleScreen* title = StartTitle();
    float lastProgress = 0.0f;
    const int steps = StepUntil([&] {
        if (mApp->mBoard != title)
            return true;
        lastProgress = title->mProgress;
        return title->mFinished != 0;
    });
    // 4 s a logo at 10 ms an update; the finish comes in the update the tween ends in. The board's
    // smoothed frame time starts from its 30 ms seed, so the first updates count a little more.
    EXPECT_GE(steps, 1195);
    EXPECT_LE(steps, 1201);
    EXPECT_GT(lastProgress, 0.99f);
    ASSERT_GE(StepUntil([&] { return Current<MainMenu>() != nullptr && !mApp->IsSwitchingBoards(); }), 0);
    EXPECT_TRUE(mApp->mQueuedBoards.empty());
    EXPECT_EQ(mApp->mBoard->GetBoardId(), "Menu");
}

TEST_F(TitleScreenTest, AKeyDuringTheFirstLogoSkipsOnceEvenWhenTheTweenEndsInTheSameUpdate)
{
    WriteLogoList("logo/logo1,logo/logo2,logo/logo3");
    TitleScreen* title = StartTitle();
    Step(50);
    title->OnKeyDown(32);
    EXPECT_TRUE(title->mFinished);
    EXPECT_EQ(title->mTween, nullptr);
    EXPECT_NE(dynamic_cast<MainMenu*>(mApp->mNextBoard), nullptr);
    title->OnMouseDown(10, 10, 1);
    title->OnKeyDown(13);
    EXPECT_TRUE(mApp->mQueuedBoards.empty());

    // Again, with the key arriving in the update the tween ends in.
    mApp.reset();
    mApp = std::make_unique<GameApp>();
    WriteLogoList("logo/logo1");
    title = StartTitle();
    ASSERT_GE(StepUntil([&] { return title->mProgress >= 1.0f - 0.0026f; }), 0);
    // The key is handled first in the update that ends the tween: one menu, no second switch.
    KeyInUpdate presser(title);
    mApp->mWidgetManager->AddChild(&presser);
    Step();
    mApp->mWidgetManager->RemoveChild(&presser);
    EXPECT_TRUE(mApp->mQueuedBoards.empty());
    EXPECT_EQ(LogCount("Board switch refused"), 0);
    ASSERT_GE(StepUntil([&] { return Current<MainMenu>() != nullptr && !mApp->IsSwitchingBoards(); }), 0);
    EXPECT_TRUE(mApp->mQueuedBoards.empty());
}

TEST_F(TitleScreenTest, MissingLogosAreSkippedAndWithNoneTheTitleEndsAtOnce)
{
    WriteLogoList("logo/none1,logo/logo2,logo/none2");
    auto* title = new TitleScreen();
    EXPECT_EQ(title->mLogos.size(), 1u);
    EXPECT_EQ(LogCount("logo/none1"), 1);
    delete title;

    WriteLogoList("logo/none1");
    title = StartTitle();
    EXPECT_TRUE(title->mFinished);
    EXPECT_EQ(title->mTween, nullptr);
    ASSERT_GE(StepUntil([&] { return Current<MainMenu>() != nullptr; }), 0);
}

TEST_F(TitleScreenTest, WithoutAProfileTheMenuAsksForTheProfileScreenAfterItsTransition)
{
    WriteLogoList("logo/none");
    StartTitle();
    ASSERT_GE(StepUntil([&] { return Current<MainMenu>() != nullptr; }), 0);
    MainMenu* menu = Current<MainMenu>();
    EXPECT_TRUE(menu->mNoProfile);

    mApp.reset();
    mApp = std::make_unique<GameApp>();
    MakeProfile(L"Anna");
    StartTitle();
    ASSERT_GE(StepUntil([&] { return Current<MainMenu>() != nullptr; }), 0);
    EXPECT_FALSE(Current<MainMenu>()->mNoProfile);
}

} // namespace
