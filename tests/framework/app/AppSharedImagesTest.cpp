#include "AppTestSupport.h"

#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/win32/Win32.h"
#include "tests/support/ThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

using namespace Pavo;

namespace {

// GetImage blocks until the test lets it finish, like a slow decode on the loading thread.
class SlowImageApp : public PavoAppBase
{
public:
    Image* GetImage(const std::string& path, bool) override
    {
        ++loads;
        {
            std::unique_lock<std::mutex> lock(mutex);
            started = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        auto* image = new MemoryImage(this);
        image->CreateBlank(2, 3);
        image->mFilePath = path;
        return image;
    }
    void WaitStarted()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return started; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::atomic<int> loads{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
};

} // namespace

TEST(AppSharedImages, SecondLookupWaitsForTheFirstLoad)
{
    AppScratch scratch;
    SlowImageApp app;
    SharedImageRef first;
    SharedImageRef second;
    bool firstCreated = false;
    bool secondCreated = true;
    std::atomic<bool> secondDone{false};
    Image* secondImage = nullptr;

    std::atomic<pid_t> waiterThread{0};

    std::thread loader([&] { app.LookupSharedImage(first, "images/tree", "", &firstCreated); });
    app.WaitStarted();
    // The display lock is free while the first lookup loads: drawing goes on.
    {
        DisplayLock lock(&app);
    }
    std::thread waiter([&] {
        waiterThread = PavoTest::ThisThreadId();
        app.LookupSharedImage(second, "images/tree", "", &secondCreated);
        // What the caller sees at once, before anything else can store the image.
        secondImage = second.GetImage();
        secondDone = true;
    });
    // The loader stays held until the second lookup holds its reference and sleeps: the only
    // place it can then sleep is the wait for the first load. A lookup that does not wait runs
    // to its end instead, with no image yet.
    const bool waiting = PavoTest::WaitUntil([&] {
        const pid_t tid = waiterThread.load();
        return secondDone || (tid && first.mSharedImage->mRefCount.load() == 2 &&
                              PavoTest::ThreadState(tid) == 'S');
    });
    EXPECT_FALSE(secondDone) << "the second lookup returned while the first was still loading";
    EXPECT_TRUE(waiting) << "the second lookup was never seen waiting for the first load";
    app.Release();
    loader.join();
    waiter.join();

    EXPECT_TRUE(firstCreated);
    EXPECT_FALSE(secondCreated);
    ASSERT_NE(first.GetImage(), nullptr);
    EXPECT_EQ(secondImage, first.GetImage());
    EXPECT_EQ(first.GetImage()->mFilePath, "images/tree");
    EXPECT_EQ(first.mSharedImage->mRefCount.load(), 2);
    EXPECT_EQ(app.loads.load(), 1);
}

TEST(AppSharedImages, CountedLoadedOncePurgedWhenUnused)
{
    AppScratch scratch;
    SlowImageApp app;
    app.Release();
    {
        SharedImageRef a;
        SharedImageRef b;
        bool created = false;
        app.LookupSharedImage(a, "images/rock", "", &created);
        EXPECT_TRUE(created);
        app.LookupSharedImage(b, "images/rock", "", &created);
        EXPECT_FALSE(created);
        EXPECT_EQ(a.GetImage(), b.GetImage());
        EXPECT_EQ(a.mSharedImage->mRefCount.load(), 2);
        EXPECT_EQ(app.loads.load(), 1);

        // Another variant is another entry.
        SharedImageRef c;
        app.LookupSharedImage(c, "images/rock", "small", nullptr);
        EXPECT_NE(c.GetImage(), a.GetImage());
        EXPECT_EQ(app.loads.load(), 2);

        // A name starting with '!' is a blank image for the caller to fill; nothing is read.
        SharedImageRef blank;
        app.LookupSharedImage(blank, "!scratch", "", &created);
        EXPECT_TRUE(created);
        ASSERT_NE(blank.GetImage(), nullptr);
        EXPECT_EQ(blank.GetImage()->GetWidth(), 0);
        EXPECT_EQ(app.loads.load(), 2);

        // Nothing is purged while every entry is held.
        app.PurgeSharedImages();
        EXPECT_EQ(app.GetImageSet().size(), 3u);
    }
    EXPECT_TRUE(app.GetPurgeSharedImages());
    app.PurgeSharedImages();
    EXPECT_FALSE(app.GetPurgeSharedImages());
    EXPECT_TRUE(app.GetImageSet().empty());

    // After the purge the name loads afresh.
    SharedImageRef again;
    bool created = false;
    app.LookupSharedImage(again, "images/rock", "", &created);
    EXPECT_TRUE(created);
    EXPECT_EQ(app.loads.load(), 3);
}

TEST(AppSharedImages, GetImageReadsFilesOrGivesNone)
{
    AppScratch scratch;
    PavoAppBase app;
    // A real file made by ImageMagick, named without its extension as callers name images.
    ASSERT_EQ(std::system("convert -size 3x2 xc:'#40a0c0' pic.png"), 0);
    std::unique_ptr<Image> image(app.GetImage("pic", true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(image->mFilePath, "pic");
    auto* pixels = dynamic_cast<MemoryImage*>(image.get());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->GetPixelAt(2, 1), 0xFF40A0C0u);
    EXPECT_EQ(app.GetImageSet().count(pixels), 1u);
    image.reset();

    EXPECT_EQ(app.GetImage("", true), nullptr);
    EXPECT_EQ(app.GetImage("no/such/picture", true), nullptr);
    scratch.Write("broken.png", "not a png at all");
    EXPECT_EQ(app.GetImage("broken", true), nullptr);
    EXPECT_TRUE(app.GetImageSet().empty());
}

TEST(AppImages, PurgeAndRestoreWalkEveryRegisteredImage)
{
    AppScratch scratch;
    PavoAppBase app;
    MemoryImage a;
    MemoryImage b;
    for (MemoryImage* image : {&a, &b}) {
        const uint32_t pixels[4] = {0xFF102030u, 0x80405060u, 0x00000000u, 0xFF102030u};
        image->SetPixels(pixels, 2, 2, true);
        ASSERT_NE(image->GetPremultipliedPixels(nullptr), nullptr);
        ASSERT_NE(image->GetAlphaRunTable(), nullptr);
    }
    // After a display change every image drops what was derived for the old display.
    app.PurgeImages();
    for (MemoryImage* image : {&a, &b}) {
        EXPECT_EQ(image->mNativeAlpha, nullptr);
        EXPECT_EQ(image->mRLAlpha, nullptr);
        EXPECT_NE(image->mBits, nullptr);
    }
    // Restoring commits each image again: a palettised one palettises anew.
    a.mPalettize = true;
    app.RestoreImages();
    EXPECT_TRUE(a.IsPalettized());
    EXPECT_FALSE(b.IsPalettized());
}

TEST(AppImages, CursorKindsFromTheWidgetsAreRecordedAndApplied)
{
    AppScratch scratch;
    PavoAppBase app;
    WidgetHost* host = GetWidgetHost();
    ASSERT_EQ(host, &app);
    int32_t applied = app.mCursorApplyCount;
    host->SetCursorKind(CURSOR_TEXT);
    host->ApplyCursorImage();
    EXPECT_EQ(app.mCursorIndex, CURSOR_TEXT);
    EXPECT_EQ(host->GetCursorKind(), CURSOR_TEXT);
    EXPECT_EQ(app.mCursorApplyCount, applied + 1);
    app.SetCustomCursorsEnabled(true);
    EXPECT_TRUE(app.mCustomCursorsEnabled);
    EXPECT_EQ(app.mCursorApplyCount, applied + 2);
}

// Images are freed while a thread's locals are destroyed (and the program's statics, after the main
// thread's locals): the image lock they take then still works and is released.
TEST(AppImages, AnImageFreedAsItsThreadEndsStillTakesTheLock)
{
    PavoAppBase app;
    std::thread([] {
        struct Holder
        {
            std::unique_ptr<MemoryImage> image;
        };
        // Made before this thread's first lock, so destroyed after anything that lock set up.
        thread_local Holder holder;
        holder.image = std::make_unique<MemoryImage>();
        ASSERT_TRUE(holder.image->CreateBlank(4, 4));
        DisplayLock lock(holder.image->mHost);
    }).join();
    // The lock was released as the image went: another thread takes it.
    auto other = std::async(std::launch::async, [&app] {
        app.LockDisplay();
        app.UnlockDisplay();
    });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the image lock was left held";
}
