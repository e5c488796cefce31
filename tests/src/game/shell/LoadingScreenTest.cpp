// The loading path whole: a board loading generated images on the real loading thread behind the
// loading screen with its own generated layout, the lamps counted, and the hand-over made once.
#include "src/game/shell/LoadingScreen.h"

#include "ShellTestSupport.h"
#include "src/GameApp.h"
#include "src/game/ground/BaseBoard.h"
#include "src/game/ground/GuiLayout.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kImages = 10;
constexpr uint32_t kLampColour = 0xFFFFD040u;

// Loads its images on the loading thread, counting each; after the first half it waits for the
// test to let it go on, so the screen can be looked at half way.
class ImageBoard : public BaseBoard
{
public:
    ImageBoard() : BaseBoard(true) {}
    ~ImageBoard() override
    {
        for (Image* image : mImages)
            delete image;
    }
    std::atomic<bool> mGoOn{false};
    std::vector<Image*> mImages;
    int mActivations = 0;
    int mTransitionsDone = 0;

    int32_t GetImagesToLoad() override { return kImages; }
    void LoadImages() override
    {
        for (int i = 0; i < kImages; ++i) {
            if (i == kImages / 2) {
                // Real time, not the manual clock: the test holds its updates meanwhile.
                while (!mGoOn)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            char path[32];
            std::snprintf(path, sizeof path, "data/tiles/tile%02d", i);
            mImages.push_back(gAppBase->GetImage(path, true));
            gGameApp->StepLoadingProgress();
        }
    }
    void OnActivate() override { ++mActivations; }
    void OnTransitionDone() override { ++mTransitionsDone; }
};

class LoadingScreenTest : public ShellTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("data/gui");
        std::filesystem::copy(ShellTest::LayerSet("loading"), "data/gui/loading",
                              std::filesystem::copy_options::recursive);
        std::filesystem::copy(ShellTest::LayerSet("tiles"), "data/tiles",
                              std::filesystem::copy_options::recursive);
        PavoClockSetManual(true);
        mApp = std::make_unique<GameApp>();
    }
    void TearDown() override
    {
        mApp.reset();
        PavoClockSetManual(false);
        std::filesystem::current_path(mOldCwd);
        ShellFixture::TearDown();
    }
    // One update of the application; the deferred deletes follow unless asked not to.
    void Step(bool sweep = true)
    {
        mApp->DoUpdateFrames();
        if (sweep)
            mApp->SweepDeferredDeletes();
        Sleep(10);
    }
    // Waits in real time (the loading thread runs at its own pace) with a generous deadline.
    static bool WaitFor(const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The lamps the screen draws: lamp-coloured cells along the line.
    int DrawnLamps(LoadingScreen* screen)
    {
        MemoryImage image;
        image.CreateBlank(1024, 768);
        std::unique_ptr<Graphics> g(CreateGraphicsForImage(&image));
        screen->Draw(*g);
        int lamps = 0;
        for (int k = 0; k < LoadingScreen::kLampCount + 2; ++k) {
            if (image.GetPixelAt(100 + k * 20 + 10, 610) == kLampColour)
                ++lamps;
        }
        return lamps;
    }

    std::filesystem::path mOldCwd;
    std::unique_ptr<GameApp> mApp;
};

} // namespace

TEST(LoadingScreenLamps, TheRowFillsWithTheIntegerPartOfTheFraction)
{
    struct Case
    {
        int32_t loaded, total, lamps;
    };
    const Case cases[] = {{0, 0, 0},   {0, 10, 0},   {1, 10, 3}, {5, 10, 18},
                          {9, 10, 33}, {10, 10, 37}, {3, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(LoadingScreen::LampsFor(c.loaded, c.total), c.lamps) << c.loaded << " of " << c.total;
}

TEST_F(LoadingScreenTest, ABoardLoadsItsImagesOnTheLoadingThreadBehindTheLampsAndIsHandedOverOnce)
{
    ImageBoard* board = new ImageBoard();
    mApp->SwitchBoard(board);
    LoadingScreen* screen = mApp->mLoadingScreen;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetBounds(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(mApp->mLoadingTotal, kImages);
    // Its own layout: the lamp hidden, the line's rectangle taken.
    ASSERT_NE(screen->mLampLayer, nullptr);
    EXPECT_FALSE(screen->mLampLayer->mVisible);
    EXPECT_EQ(Rect(screen->mLineX, screen->mLineY, screen->mLineWidth, screen->mLineHeight),
              Rect(100, 600, 740, 20));

    ASSERT_TRUE(WaitFor([&] { return mApp->mLoadingCount >= kImages / 2; }));
    ASSERT_EQ(mApp->mLoadingCount, kImages / 2);
    screen->mDirty = false;
    Step();
    // The count moved since the screen last looked: it redraws itself, on the main thread.
    EXPECT_TRUE(screen->mDirty);
    EXPECT_EQ(DrawnLamps(screen), 18);
    EXPECT_EQ(board->mParent, nullptr);
    EXPECT_EQ(board->mActivations, 0);

    board->mGoOn = true;
    ASSERT_TRUE(WaitFor([&] { return mApp->mLoadingDone.load(); }));
    Step();
    ASSERT_TRUE(screen->mLoadDone);
    EXPECT_EQ(DrawnLamps(screen), 37);
    EXPECT_EQ(mApp->mLoadingCount, kImages);
    for (Image* image : board->mImages) {
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->mWidth, 8);
    }

    // Loaded within a few updates, but held two seconds from the screen's construction.
    EXPECT_EQ(board->mActivations, 0);
    for (int steps = 0; mApp->mLoadingScreen && steps < 1000; ++steps)
        Step(false);
    ASSERT_EQ(mApp->mLoadingScreen, nullptr);
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const double shown = static_cast<double>(now.QuadPart - screen->mStartCount) / screen->mCounterFrequency;
    EXPECT_GT(shown, 2.0);
    EXPECT_LT(shown, 2.05);
    // Updates before the deferred deletion hand nothing over again.
    for (int i = 0; i < 3; ++i)
        screen->Update();
    mApp->SweepDeferredDeletes();
    Step();
    EXPECT_EQ(board->mActivations, 1);
    EXPECT_EQ(board->mTransitionsDone, 1);
    EXPECT_EQ(board->mParent, mApp->mWidgetManager);
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, board);
    EXPECT_FALSE(mApp->IsSwitchingBoards());
}

TEST_F(LoadingScreenTest, NothingToLoadShowsNoLampsAndHandsOverAfterTwoSeconds)
{
    LoadingScreen screen;
    EXPECT_EQ(DrawnLamps(&screen), 0);
    // The hand-over waits for the loading thread's end, then for the two seconds.
    int updates = 0;
    for (; updates < 100; ++updates) {
        screen.Update();
        PavoClockAdvance(10);
    }
    EXPECT_FALSE(screen.mHandedOver);
    screen.mLoadDone = true;
    for (; updates < 400 && !screen.mHandedOver; ++updates) {
        screen.Update();
        PavoClockAdvance(10);
    }
    // Update k runs at (k - 1) x 10 ms: the first one past 2.0 s is the 202nd, at 2.01 s.
    EXPECT_EQ(updates, 202);
}
