// The application with its display device: images become surface images over the display, the
// image host answers with the display's layout and lock, and the widget manager draws the screen
// with its surface locked.
#include "AppTestSupport.h"

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinWindow.h"

#include "tests/support/AppDisplay.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using namespace Pavo;

namespace {

// An application whose display is initialised in a headless window.
class AppWithDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PavoTest::OpenAppDisplay(L"AppDisplayTestWindow", hwnd, app, display));
    }
    void TearDown() override
    {
        if (app)
            app->mDDInterface = nullptr;
        display.reset();
        app.reset();
        DestroyWindow(hwnd);
    }

    AppScratch scratch;
    HWND hwnd = nullptr;
    std::unique_ptr<PavoAppBase> app;
    std::unique_ptr<DDInterface> display;
};

class LockRecordingWidget : public Widget
{
public:
    int32_t mSeenLockCount = -1;
    DDImage* mScreen = nullptr;
    void Draw(Graphics& g) override
    {
        mSeenLockCount = mScreen->mLockCount;
        g.mColor = Color(255, 0, 0);
        g.FillRectangle(0, 0, mWidth, mHeight);
    }
};

} // namespace

TEST_F(AppWithDisplay, ImageHostAnswersWithTheDisplay)
{
    EXPECT_EQ(app->GetNativeDisplay(), display.get());
    EXPECT_FALSE(app->DisplayDrawsIn3D());
    EXPECT_EQ(app->mScreenBounds, Rect(0, 0, 320, 240)) << "the display told the application where it draws";
}

TEST_F(AppWithDisplay, TheDisplayLockIsTheImageLock)
{
    std::atomic<bool> entered{false};
    std::atomic<pid_t> otherThread{0};
    display->mCritSect.Enter();
    std::thread other([&] {
        otherThread = PavoTest::ThisThreadId();
        app->LockDisplay();
        entered = true;
        app->UnlockDisplay();
    });
    // The other thread either gets through (the fault) or is seen blocked on the lock.
    EXPECT_TRUE(PavoTest::WaitUntil([&] {
        return entered || (otherThread && PavoTest::ThreadState(otherThread) == 'S');
    })) << "the other thread neither took the lock nor was seen waiting for it";
    EXPECT_FALSE(entered.load()) << "the application's lock waits for the display's";
    display->mCritSect.Leave();
    other.join();
    EXPECT_TRUE(entered.load());
}

TEST_F(AppWithDisplay, AnUnlockReleasesTheLockThatWasTaken)
{
    // Locked before the display existed, unlocked after it appeared: the application's own lock
    // must be the one released, or every other thread waits for it forever.
    DDInterface* current = app->mDDInterface;
    app->mDDInterface = nullptr;
    app->LockDisplay();
    app->mDDInterface = current;
    app->UnlockDisplay();
    app->mDDInterface = nullptr;
    auto other = std::async(std::launch::async, [&] {
        app->LockDisplay();
        app->UnlockDisplay();
    });
    bool free = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!free)
        app->UnlockDisplay(); // let the waiter finish so the test can end
    other.get();
    app->mDDInterface = current;
    EXPECT_TRUE(free) << "the application's lock was left held";
}

TEST_F(AppWithDisplay, ImagesAreSurfaceImages)
{
    ASSERT_EQ(std::system("convert -size 3x2 xc:'#40a0c0' pic.png"), 0);
    std::unique_ptr<Image> image(app->GetImage("pic", true));
    auto* dd = dynamic_cast<DDImage*>(image.get());
    ASSERT_NE(dd, nullptr);
    EXPECT_EQ(dd->mDDInterface, display.get());
    EXPECT_EQ(app->GetImageSet().count(dd), 1u);
    EXPECT_EQ(display->mDDImageSet.count(dd), 1u);

    SharedImageRef blank;
    bool created = false;
    app->LookupSharedImage(blank, "!canvas", "", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(dynamic_cast<DDImage*>(blank.GetImage()), nullptr) << "a '!' image is a blank surface image";
}

TEST_F(AppWithDisplay, RestoreMakesWantedSurfacesAndPurgeReleasesThem)
{
    ASSERT_EQ(std::system("convert -size 4x4 xc:'#204060' opaque.png"), 0);
    std::unique_ptr<Image> image(app->GetImage("opaque", false));
    auto* dd = dynamic_cast<DDImage*>(image.get());
    ASSERT_NE(dd, nullptr);
    dd->mWantDDSurface = true;
    app->RestoreImages();
    ASSERT_NE(dd->mSurface, nullptr);
    app->PurgeImages();
    EXPECT_EQ(dd->mSurface, nullptr);
    EXPECT_EQ(dd->GetPixelAt(3, 3), 0xFF204060u);
}

TEST_F(AppWithDisplay, DrawScreenHoldsTheScreenSurfaceLocked)
{
    WidgetManager& wm = *app->mWidgetManager;
    wm.mScreenImage = display->mScreenImage;
    LockRecordingWidget widget;
    widget.mScreen = display->mScreenImage;
    widget.SetBounds(10, 10, 20, 20);
    wm.AddChild(&widget);
    widget.Invalidate();
    wm.DrawScreen();
    EXPECT_GE(widget.mSeenLockCount, 1) << "locked for the whole draw";
    EXPECT_EQ(display->mScreenImage->mLockCount, 0) << "and unlocked after it";
    wm.RemoveChild(&widget);
}
