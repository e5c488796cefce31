// The options panel on a started headless application: the screen-mode button and a refused
// mode, the sample sound of the effects slider, the cursor buttons, and the settings it leaves.
#include "ShellScreensSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/ScaleButton.h"
#include "framework/widgets/ScaleSlider.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/shell/Options.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Pavo;
using ShellTest::ShellScreens;

namespace {

// The panel drawn fully open into a screen-sized image.
std::vector<uint32_t> DrawPanel(Options* panel)
{
    // Copies the drawn pixels row by row, panel->mWidth pixels per row.
    MemoryImage image;
    image.CreateBlank(panel->mWidth, panel->mHeight);
    std::unique_ptr<Graphics> g(CreateGraphicsForImage(&image));
    panel->Draw(*g);
    return std::vector<uint32_t>(image.GetPixels(), image.GetPixels() + panel->mWidth * panel->mHeight);
}

// Both images share the same width; returns true at the first differing pixel inside r, indexed as
// y * width + x.
bool RegionDiffers(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t width, const Rect& r)
{
    for (int32_t y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int32_t x = r.mX; x < r.mX + r.mWidth; ++x)
            if (a[y * width + x] != b[y * width + x])
                return true;
    return false;
}

} // namespace

TEST_F(ShellScreens, OptionsInFullScreenOfferTheWindowAndSwapButtonsOnceItIsMade)
{
    // false selects full screen.
    mApp->ChangeScreenMode(false);
    ASSERT_FALSE(mApp->mIsWindowed);
    Options* panel = OpenOptionsScreen(mBoard, nullptr);
    // The 500 by 580 panel is centred on a 1024x768 screen: (1024 - 500) / 2 = 262 and (768 - 580)
    // / 2 = 94.
    EXPECT_EQ(panel->GetBounds(), Rect(262, 94, 500, 580));
    EXPECT_FALSE(panel->mLayout->FindLayer("dark")->mVisible);
    EXPECT_EQ(panel->mWindowedButton->mLabel, L"Windowed");
    EXPECT_TRUE(panel->mWindowedButton->mVisible);
    EXPECT_FALSE(panel->mFullScreenButton->mVisible);
    // Both screen-mode buttons draw their images 2 pixels below their layers.
    EXPECT_EQ(panel->mWindowedButton->mNormalOffset.mY, 2);
    EXPECT_EQ(panel->mFullScreenButton->mOverOffset.mY, 2);
    EXPECT_EQ(panel->mBackButton->mNormalOffset.mY, 0);
    // The tester lives as a hidden dialog of the application.
    ASSERT_EQ(mApp->mDialogMap.count(ScreenModeTester::kDialogId), 1u);
    EXPECT_EQ(mApp->mDialogMap[ScreenModeTester::kDialogId], panel->mTester);
    Step(34);

    // Once the window is made, the mode is marked applied and the two buttons swap.
    Click(panel->mWindowedButton);
    Step();
    EXPECT_TRUE(mApp->mIsWindowed);
    EXPECT_FALSE(panel->mModeNotApplied);
    EXPECT_FALSE(panel->mWindowedButton->mVisible);
    EXPECT_TRUE(panel->mFullScreenButton->mVisible);

    Click(panel->mFullScreenButton);
    Step();
    EXPECT_FALSE(mApp->mIsWindowed);
    EXPECT_TRUE(panel->mWindowedButton->mVisible);

    Click(panel->mBackButton);
    // Back closes the panel; once it is gone the board has no children.
    EXPECT_GE(StepUntil([&] { return mBoard->mChildren.empty(); }), 0);
    // The tester went with the panel.
    EXPECT_EQ(mApp->mDialogMap.count(ScreenModeTester::kDialogId), 0u);
}

TEST_F(ShellScreens, OptionsShowTheChangeModeTextWhenAForcedFullScreenRefusesTheWindow)
{
    mApp->ChangeScreenMode(false);
    Options* panel = OpenOptionsScreen(mBoard, nullptr);
    Step(34);
    // The picture before the refused change, for comparison.
    const std::vector<uint32_t> before = DrawPanel(panel);
    // Forced full screen refuses the window, so the click leaves the mode, the flag
    // mModeNotApplied and the visible buttons as they are.
    mApp->mForceFullscreen = true;
    Click(panel->mWindowedButton);
    EXPECT_FALSE(mApp->mIsWindowed);
    EXPECT_TRUE(panel->mModeNotApplied);
    EXPECT_TRUE(panel->mWindowedButton->mVisible);
    EXPECT_FALSE(panel->mFullScreenButton->mVisible);
    const std::vector<uint32_t> after = DrawPanel(panel);
    // Only the change-mode text area is redrawn differently.
    EXPECT_TRUE(RegionDiffers(before, after, panel->mWidth, panel->mChangeModeRect));
    // Nothing else of the panel changed.
    EXPECT_FALSE(RegionDiffers(before, after, panel->mWidth, panel->mHeadRect));
}

TEST_F(ShellScreens, TheEffectsSliderPlaysItsSampleOnceOnReleaseAndNeverWhileDragged)
{
    // Level 0 puts the thumb at the slider's left end.
    mApp->SetEffectsLevel(0.0);
    Options* panel = OpenOptionsScreen(mBoard, nullptr);
    Step(34);
    ScaleSlider* slider = panel->mSoundSlider;
    ASSERT_EQ(slider->mValue, 0.0);
    const Point at = slider->GetScreenPosition();
    const int32_t y = at.mY + slider->mHeight / 2;
    mApp->mUiSounds.clear();
    // The thumb at the left end, dragged to the right.
    mManager->OnMouseMove(at.mX + 3, y);
    mManager->OnMouseDown(at.mX + 3, y, CLICK_LEFT);
    ASSERT_TRUE(slider->mDragging);
    // The drag goes right in 20 pixel steps up to 200, raising the volume without any sound.
    for (int32_t dx = 20; dx <= 200; dx += 20)
        mManager->OnMouseDrag(at.mX + dx, y);
    EXPECT_GT(mApp->EffectsVolume(), 0.3);
    EXPECT_TRUE(mApp->mUiSounds.empty());
    mManager->OnMouseUp(at.mX + 200, y, CLICK_LEFT);
    // Sound 4 plays once, at the release.
    EXPECT_EQ(mApp->mUiSounds, std::vector<int32_t>{4});

    // A click on the track jumps and plays once, at the release.
    mApp->mUiSounds.clear();
    // 4 pixels in from the right end lands on the track, not on the thumb.
    const int32_t right = at.mX + slider->mWidth - 4;
    mManager->OnMouseMove(right, y);
    mManager->OnMouseDown(right, y, CLICK_LEFT);
    EXPECT_TRUE(mApp->mUiSounds.empty());
    mManager->OnMouseUp(right, y, CLICK_LEFT);
    EXPECT_EQ(mApp->mUiSounds, std::vector<int32_t>{4});
    EXPECT_GT(mApp->EffectsVolume(), 0.9);
}

TEST_F(ShellScreens, OptionsCursorButtonsSwapInPlaceAndTheSettingsAreStoredAtExit)
{
    Profiles* profiles = Profiles::Instance();
    // The FullScreen setting below is stored in the selected profile.
    ASSERT_TRUE(profiles->CreateProfile(L"Tester"));
    profiles->SelectProfile(L"Tester");
    mApp->SetCustomCursorsEnabled(true);
    Options* panel = OpenOptionsScreen(mBoard, nullptr);
    Step(34);
    EXPECT_TRUE(panel->mCursorsOnButton->mVisible);
    EXPECT_FALSE(panel->mCursorsOffButton->mVisible);
    // Both cursor buttons share one rectangle, so showing one and hiding the other swaps them in
    // place.
    EXPECT_EQ(panel->mCursorsOnButton->GetBounds(), panel->mCursorsOffButton->GetBounds());
    Click(panel->mCursorsOnButton);
    EXPECT_FALSE(mApp->GetCustomCursorsEnabled());
    EXPECT_FALSE(panel->mCursorsOnButton->mVisible);
    EXPECT_TRUE(panel->mCursorsOffButton->mVisible);

    // 0.25, 0.75 and 0.5 are stored at Shutdown as 25, 75 and 50.
    panel->OnSliderChanged(Options::kMusicSlider, 0.25);
    panel->OnSliderChanged(Options::kAmbientSlider, 0.75);
    panel->OnSliderChanged(Options::kSoundSlider, 0.5);
    EXPECT_EQ(mApp->MusicVolume(), 0.25);
    EXPECT_EQ(mApp->mAmbientVolume, 0.75);
    ASSERT_FALSE(mApp->mIsWindowed);
    Click(panel->mWindowedButton);
    Step();
    // Windowed is stored as "0", full screen as "1".
    EXPECT_EQ(profiles->GetString("Options", "FullScreen"), "0");
    Click(panel->mFullScreenButton);
    Step();
    EXPECT_EQ(profiles->GetString("Options", "FullScreen"), "1");

    mApp->Shutdown();
    int32_t music = -1, sfx = -1, ambient = -1;
    bool cursors = true;
    ASSERT_TRUE(mApp->RegistryReadInt("MusicVolume", music));
    ASSERT_TRUE(mApp->RegistryReadInt("SfxVolume", sfx));
    ASSERT_TRUE(mApp->RegistryReadInt("AmbientVolume", ambient));
    ASSERT_TRUE(mApp->RegistryReadBool("CustomCursors", cursors));
    EXPECT_EQ(music, 25);
    EXPECT_EQ(sfx, 50);
    EXPECT_EQ(ambient, 75);
    EXPECT_FALSE(cursors);
}

TEST_F(ShellScreens, OptionsStillOpenWhenTheProgramEndsGoWithTheirBoard)
{
    int closed = 0;
    // The callback counts into the test's local variable through a pointer.
    struct Counter
    {
        int* count;
        void Closed() { ++*count; }
    } counter{&closed};
    Options* panel = OpenOptionsScreen(mBoard, nullptr);
    panel->mCloseCallback = Delegate<void()>(&counter, &Counter::Closed);
    Step(10);
    // Shutting down and destroying the application takes the open panel with its board and calls
    // its close callback exactly once.
    mApp->Shutdown();
    mApp.reset();
    EXPECT_EQ(closed, 1);
}
