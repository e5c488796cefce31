// The developer keys and their boxes, the "Video Stats" text, and the overlays drawn on a real
// display's screen image.
#include "DeveloperToolsTestSupport.h"

#include "framework/base/Profiler.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

using namespace Pavo;

namespace {

// Each test gets its own AppScratch and PavoAppBase. mScratch is declared first, so it is built
// before mApp and destroyed after it.
class DeveloperKeysTest : public ::testing::Test
{
protected:
    // Simulates one developer key press and checks whether OnDeveloperKey reports the key as
    // consumed. A failed check prints the key code.
    void Press(int32_t key, std::initializer_list<int> modifiers, bool consumed)
    {
        bool* keys = mApp.mWidgetManager->mKeysDown;
        // The whole table is cleared first, so modifiers held by an earlier Press never leak into
        // this one; only the listed modifiers are then marked down.
        std::fill(keys, keys + WidgetManager::NUM_KEYS, false);
        for (int m : modifiers)
            keys[m] = true;
        EXPECT_EQ(mApp.OnDeveloperKey(key), consumed) << "key " << key;
    }

    AppScratch mScratch;
    PavoAppBase mApp;
};

TEST_F(DeveloperKeysTest, SpeedStepAndOverlayKeys)
{
    // Each Ctrl+F10 switches the speed factor between 0.25 and 1.0. Plain F10 sets single-step to
    // 1 and Shift+F10 sets it back to 0; all of these are consumed.
    Press(VK_F10, {VK_CONTROL}, true);
    EXPECT_EQ(mApp.mSpeedFactor, 0.25);
    Press(VK_F10, {VK_CONTROL}, true);
    EXPECT_EQ(mApp.mSpeedFactor, 1.0);

    Press(VK_F10, {}, true);
    EXPECT_EQ(mApp.mSingleStep, 1);
    Press(VK_F10, {VK_SHIFT}, true);
    EXPECT_EQ(mApp.mSingleStep, 0);

    // F3 is never reported as consumed. Plain F3 switches the overlays on or off and requests a
    // reset. Shift+F3 alternates the mode between 0 and 1 and leaves the overlays on.
    Press(VK_F3, {}, false);
    EXPECT_TRUE(mApp.mOverlays.mOn);
    EXPECT_TRUE(mApp.mOverlays.mResetRequested);
    EXPECT_EQ(mApp.mOverlays.mMode, 0);
    Press(VK_F3, {VK_SHIFT}, false);
    EXPECT_EQ(mApp.mOverlays.mMode, 1);
    Press(VK_F3, {VK_SHIFT}, false);
    EXPECT_EQ(mApp.mOverlays.mMode, 0);
    EXPECT_TRUE(mApp.mOverlays.mOn);
    Press(VK_F3, {}, false);
    EXPECT_FALSE(mApp.mOverlays.mOn);

    // Neither Q nor R is consumed here.
    Press('Q', {}, false);
    Press('R', {}, false);
    // Without a display a screenshot or a dump of nothing still takes the key.
    Press(VK_F11, {}, true);
}

// During playback the table holds the recorded keys; the modifiers are the ones held now.
TEST_F(DeveloperKeysTest, PlaybackReadsTheLiveModifiers)
{
    // An all-zero keyboard state means no live modifier is held. The Ctrl set in the key table by
    // Press is then ignored, so F10 acts as a plain F10: single-step is set and the speed stays
    // 1.0.
    BYTE state[256] = {};
    SetKeyboardState(state);
    mApp.mPlaying = true;
    Press(VK_F10, {VK_CONTROL}, true); // Ctrl only in the recording
    EXPECT_EQ(mApp.mSpeedFactor, 1.0);
    EXPECT_EQ(mApp.mSingleStep, 1);

    // Setting the high bit (0x80) in a keyboard-state byte marks that key as down. This makes the
    // live Ctrl, not the table, select the 0.25 speed step.
    state[VK_CONTROL] = 0x80;
    SetKeyboardState(state);
    Press(VK_F10, {}, true);
    EXPECT_EQ(mApp.mSpeedFactor, 0.25);
    state[VK_CONTROL] = 0;
    state[VK_SHIFT] = 0x80;
    SetKeyboardState(state);
    Press(VK_F10, {}, true);
    EXPECT_EQ(mApp.mSingleStep, 0);
    // The live modifiers and the playback flag are put back, so nothing that runs later sees them
    // still set.
    state[VK_SHIFT] = 0;
    SetKeyboardState(state);
    mApp.mPlaying = false;
}

TEST_F(DeveloperKeysTest, BoxesOfTheKeys)
{
    // The first F2 starts profiling and the second stops it. Stopping posts a "Perf Results" box,
    // which the scratch trace records. F2 is not consumed.
    Press(VK_F2, {}, false);
    EXPECT_TRUE(IsProfiling());
    Press(VK_F2, {}, false);
    EXPECT_FALSE(IsProfiling());
    EXPECT_NE(mScratch.Trace().find("caption=\"Perf Results\" text=\"Total Time: "), std::string::npos);

    // Without a display the F8 box reports 3-D as unsupported and zero images, sounds and video
    // memory. The trace stores the line breaks as escaped \r\n text, which is why the pattern
    // doubles the backslashes.
    Press(VK_F8, {}, true);
    EXPECT_NE(mScratch.Trace().find("caption=\"Video Stats\" text=\"3D-Mode is Off (3D is Unsupported on this "
                                    "system)\\r\\n\\r\\nNum Images: 0\\r\\nNum Sounds: 0\\r\\nVideo Memory: 0/0 KB"),
              std::string::npos)
        << mScratch.Trace();

    // A failed reload (this program declares no tweakables) clears the key table.
    bool* keys = mApp.mWidgetManager->mKeysDown;
    // X and Alt are marked down only so the test can show that the failed reload clears every
    // entry, not just the R key.
    keys['X'] = true;
    keys[VK_MENU] = true;
    EXPECT_FALSE(mApp.OnDeveloperKey('R'));
    EXPECT_TRUE(std::none_of(keys, keys + WidgetManager::NUM_KEYS, [](bool down) { return down; }));
    EXPECT_NE(mScratch.Trace().find("caption=\"MODVAL WARNING!\" text=\"WARNING: No file changes detected.  Files "
                                    "parsed: \\r\\n  none\""),
              std::string::npos);
}

// GroupThousands puts a comma between each group of three digits, counting from the right.
// VideoStatsText builds the box text from a VideoStats value, one line per counter.
TEST(VideoStatsTest, TextWithSeparatorsAndFormats)
{
    EXPECT_EQ(GroupThousands(0), "0");
    EXPECT_EQ(GroupThousands(999), "999");
    EXPECT_EQ(GroupThousands(1000), "1,000");
    EXPECT_EQ(GroupThousands(1234567), "1,234,567");

    VideoStats stats;
    stats.mIs3D = true;
    stats.mSupport = "Recommended";
    stats.mImages = 12;
    stats.mSounds = 3;
    // Worked sizes: 256<<20 bytes is 262,144 KB in total and 100<<20 bytes is 102,400 KB free. The
    // line shows used over total, and 262,144 - 102,400 = 159,744.
    stats.mVideoTotal = 256ull << 20;
    stats.mVideoFree = 100ull << 20;
    // Index 0 prints as A8R8G8B8 and index 3 as Palette8. Texture Memory is the sum of the byte
    // counts in KB: 4,096 KB plus 2,048 bytes (2 KB) gives 4,098 KB.
    stats.mTextureCount[0] = 2;
    stats.mTextureBytes[0] = 4096 * 1024;
    stats.mTextureCount[3] = 1;
    stats.mTextureBytes[3] = 2048;
    EXPECT_EQ(VideoStatsText(stats), "3D-Mode is On (3D is Recommended on this system)\r\n\r\n"
                                     "Num Images: 12\r\nNum Sounds: 3\r\n"
                                     "Video Memory: 159,744/262,144 KB\r\n"
                                     "Texture Memory: 4,098 KB\r\n"
                                     "A8R8G8B8: 2 - 4,096 KB\r\n"
                                     "A4R4G4B4: 0 - 0 KB\r\n"
                                     "R5G6B5: 0 - 0 KB\r\n"
                                     "Palette8: 1 - 2 KB\r\n");
}

// In 3-D the box and the image dump read the texture sets the renderer made, and the device
// test's answer.
TEST(VideoStatsTest, CountsTheRenderersTextureSets)
{
    // PAVO_DISPLAY_DRIVER points at the freshly written file. With autoDetect3D set, the display
    // runs its device test and must come up in 3-D.
    AppScratch driverFolder;
    driverFolder.Write("display.drv", "driver"); // dated now: a recent driver, so 3-D is recommended
    PavoTest::ScopedEnv driver("PAVO_DISPLAY_DRIVER", (driverFolder.Root() + "/display.drv").c_str());
    DevTest::AppWithDisplay world("1024x768x32@60", 200, 150, true);
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK) << world.mDisplay->mErrorString;
    ASSERT_TRUE(world.mDisplay->mIs3D);
    ASSERT_NE(world.mDisplay->mD3DInterface, nullptr);
    PavoAppBase& app = *world.mApp;

    // The opaque pixels have alpha 0xFF and the translucent ones 0x80. The third image is never
    // given a texture set, so its measured texture bytes stay 0.
    std::vector<uint32_t> opaque(64 * 64, 0xFF336699u), translucent(32 * 32, 0x80FF0000u);
    std::unique_ptr<MemoryImage> solid(app.NewImage());
    solid->SetPixels(opaque.data(), 64, 64, true);
    std::unique_ptr<MemoryImage> glass(app.NewImage());
    glass->SetPixels(translucent.data(), 32, 32, true);
    std::unique_ptr<MemoryImage> untouched(app.NewImage());
    untouched->SetPixels(opaque.data(), 64, 64, true);
    ASSERT_TRUE(world.mDisplay->mD3DInterface->GetImageTextureSet(solid.get()));
    ASSERT_TRUE(world.mDisplay->mD3DInterface->GetImageTextureSet(glass.get()));

    const ImageDumpRow solidRow = MeasureImage(*solid);
    // Worked sizes: 64x64 at 2 bytes a pixel is 8,192 bytes (8 KB), and 32x32 at 4 bytes is 4,096
    // bytes (4 KB). Together they give the 12 KB total expected below.
    EXPECT_EQ(solidRow.mTextureFormat, 4) << "an opaque image goes up as R5G6B5";
    EXPECT_EQ(solidRow.mTextureBytes, 64u * 64u * 2u);
    const ImageDumpRow glassRow = MeasureImage(*glass);
    EXPECT_EQ(glassRow.mTextureFormat, 1);
    EXPECT_EQ(glassRow.mTextureBytes, 32u * 32u * 4u);
    EXPECT_EQ(MeasureImage(*untouched).mTextureBytes, 0u);

    // Both modifiers are released so that only a plain F8 is pressed.
    app.mWidgetManager->mKeysDown[VK_SHIFT] = false;
    app.mWidgetManager->mKeysDown[VK_CONTROL] = false;
    EXPECT_TRUE(app.OnDeveloperKey(VK_F8));
    const std::string trace = world.mScratch.Trace();
    EXPECT_NE(trace.find("3D-Mode is On (3D is Recommended on this system)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Texture Memory: 12 KB\\r\\nA8R8G8B8: 1 - 4 KB\\r\\nA4R4G4B4: 0 - 0 KB\\r\\n"
                         "R5G6B5: 1 - 8 KB\\r\\nPalette8: 0 - 0 KB"),
              std::string::npos)
        << trace;
}

// On a 200x150 app, F3's overlay is a 50-pixel-wide box placed 10 pixels in from the right and
// bottom edges. The checks probe one pixel inside and one pixel outside each edge against a red
// background.
TEST(DeveloperOverlayTest, OverlaysLandBottomRightOfTheScreen)
{
    DevTest::AppWithDisplay world("1024x768x32@60", 200, 150);
    ASSERT_EQ(world.mResult, DDInterface::RESULT_OK);
    PavoAppBase& app = *world.mApp;
    DDImage* screen = world.mDisplay->mScreenImage;
    app.mWidgetManager->mScreenImage = screen;
    auto paintRed = [&] {
        Graphics g(screen);
        g.mColor = Color(255, 0, 0);
        g.FillRectangle(0, 0, 200, 150);
    };
    // The alpha byte is masked off, so only the RGB of each pixel is compared.
    auto pixel = [&](int x, int y) { return screen->GetPixelAt(x, y) & 0xFFFFFFu; };

    paintRed();
    // Whatever the fill's red reads back as on this surface.
    const uint32_t red = pixel(0, 0);
    ASSERT_GT(red, 0xF00000u);
    app.mWidgetManager->mKeysDown[VK_SHIFT] = false;
    app.OnDeveloperKey(VK_F3);
    app.PrepareDeveloperOverlays();
    app.BlitDeveloperOverlays();
    ASSERT_NE(app.mOverlays.mImage, nullptr);
    const int32_t h = app.mOverlays.mImage->mHeight;
    EXPECT_EQ(app.mOverlays.mImage->mWidth, 50);
    // Worked position: left = 200 - 50 - 10 = 140, and top = 150 - h - 10 for an overlay of height
    // h.
    const int32_t left = 200 - 50 - 10;
    const int32_t top = 150 - h - 10;
    EXPECT_EQ(pixel(left - 1, top), red);
    EXPECT_EQ(pixel(left, top), 0u);
    EXPECT_EQ(pixel(left + 49, top + h - 1), 0u);
    EXPECT_EQ(pixel(left + 50, top + h - 1), red);
    EXPECT_EQ(pixel(left, top + h), red);
    int white = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < 200 - 10; ++x)
            white += pixel(x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 5) << "the text \"FPS: 0\" is drawn in white";

    // While a demo plays its time shows above the shared overlay.
    paintRed();
    app.mPlaying = true;
    // 360,000 + 6,000 updates; the reference drawing below expects this total to read as 01:01:00.
    app.mDemoTotalUpdates = 3600 * 100 + 60 * 100;
    app.PrepareDeveloperOverlays();
    app.BlitDeveloperOverlays();
    ASSERT_NE(app.mOverlays.mDemoImage, nullptr);
    // The demo box sits above the shared overlay with a 5-pixel gap: 10 pixels of bottom margin
    // plus 5 gives the 15.
    const int32_t demoTop = 150 - app.mOverlays.mDemoImage->mHeight - h - 15;
    ASSERT_GE(demoTop, 1);
    const int32_t demoLeft = 200 - app.mOverlays.mDemoImage->mWidth - 10;
    EXPECT_EQ(pixel(demoLeft, demoTop), 0u);
    EXPECT_EQ(pixel(demoLeft, demoTop - 1), red);

    // The whole text shows, its last digit too: as much ink as the same text drawn with the
    // same font where nothing can cut it.
    auto whiteIn = [](MemoryImage& image) {
        // Sums the blue byte of every pixel. On a black background the white text is the only
        // source of blue, so the sum measures the amount of ink.
        int64_t ink = 0;
        const uint32_t* px = image.GetPixels();
        for (int i = 0; i < image.mWidth * image.mHeight; ++i)
            ink += px[i] & 0xFFu;
        return ink;
    };
    // The 300-pixel reference is wide enough that no glyph is cut. The text is drawn at x 2 with
    // its baseline at the font's ascent, matching the overlay's font and height.
    std::unique_ptr<MemoryImage> wide(app.NewImage());
    wide->CreateBlank(300, app.mOverlays.mDemoImage->mHeight);
    {
        Graphics g(wide.get());
        g.mColor = Color::Black;
        g.FillRectangle(0, 0, 300, wide->mHeight);
        g.mFont = app.mOverlays.mDemoFont.get();
        g.mColor = Color::White;
        g.DrawText(L"01:01:00", 2, app.mOverlays.mDemoFont->Ascent());
    }
    // More than 2,550 means more than ten fully lit pixels' worth of ink, so the reference really
    // holds text.
    EXPECT_GT(whiteIn(*wide), 2550);
    EXPECT_EQ(whiteIn(*app.mOverlays.mDemoImage), whiteIn(*wide));

    // Once presented, the screen gets back what the overlays covered.
    app.RestoreUnderDeveloperOverlays();
    // After the restore every pixel of the 200x150 screen must be red again, the corners under
    // both boxes included.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(pixel(x, y), red) << x << "," << y;
    app.mPlaying = false;
}

} // namespace
