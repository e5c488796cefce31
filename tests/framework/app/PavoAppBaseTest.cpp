/*
 * Tests PavoAppBase: its constructor defaults, the global pointer and image and widget hosts that
 * follow its lifetime, the saturation table, the forwarding of dialog and click-count button
 * events, modules that may be missing, silent music, transfer ids and FatalExit. Each application
 * is built inside an AppScratch.
 */
#include "AppTestSupport.h"

#include "framework/app/HTTPTransfer.h"
#include "framework/audio/MusicInterface.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Pavo;

namespace {

// Records the ids that reach the one-argument button callbacks, so a test can see what the dialog
// and click-count forms pass on.
class ButtonRecorder : public PavoAppBase
{
public:
    void OnButtonPressed(int32_t id) override { pressed.push_back(id); }
    void OnButtonReleased(int32_t id) override { released.push_back(id); }
    std::vector<int32_t> pressed;
    std::vector<int32_t> released;
};

} // namespace

TEST(PavoAppBase, DefaultsOfTheFrameworkApplication)
{
    AppScratch scratch;
    PavoAppBase app;
    EXPECT_EQ(app.mProductName, "Product");
    EXPECT_EQ(app.mTitle, L"PavoApp");
    EXPECT_EQ(app.mRegKey, "");
    EXPECT_EQ(app.mWidth, 640);
    EXPECT_EQ(app.mHeight, 480);
    EXPECT_EQ(app.mPreferredX, -1);
    EXPECT_EQ(app.mPreferredY, -1);
    EXPECT_TRUE(app.mWantWindowed);
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_TRUE(app.mOnlyOneInstance);
    EXPECT_EQ(app.mFullscreenBits, 16);
    EXPECT_EQ(app.mMinVidMemMB, 6);
    EXPECT_EQ(app.mRecommendedVidMemMB, 14);
    EXPECT_TRUE(app.mAllowPageFlip);
    EXPECT_FALSE(app.mAutoDetect3D);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.85);
    EXPECT_TRUE(app.mMuteOnLostFocus);
    EXPECT_EQ(app.mFrameTime, 10);
    EXPECT_DOUBLE_EQ(app.mSpeedFactor, 1.0);
    EXPECT_EQ(app.mRefreshRate, 100);
    EXPECT_FALSE(app.mRefreshPaced);
    EXPECT_TRUE(app.mStartLoadingAtStart);
    EXPECT_TRUE(app.mActive);
    EXPECT_TRUE(app.mHasFocus);
    EXPECT_FALSE(app.mCustomCursorsEnabled);
    EXPECT_EQ(app.mDemoPrefix, "pavoapp");
    EXPECT_EQ(app.mDemoFileName, "pavoapp.dmo");
    EXPECT_EQ(app.mProductVersion, ""); // the program file carries no version block
    EXPECT_FALSE(app.mProgramFolder.empty());
    EXPECT_EQ(app.mProgramFolder, std::string(PAVO_BINARY_DIR) + "/tests");
}

TEST(PavoAppBase, GlobalPointerAndHostsFollowTheObject)
{
    AppScratch scratch;
    // No application exists yet, so the global pointer is null.
    EXPECT_EQ(gAppBase, nullptr);
    {
        PavoAppBase app;
        EXPECT_EQ(gAppBase, &app);
        EXPECT_EQ(GetImageHost(), &app);
        EXPECT_EQ(GetWidgetHost(), &app);
        ASSERT_NE(app.mWidgetManager, nullptr);
        EXPECT_EQ(app.GetWidgetManager(), app.mWidgetManager);

        // Images made now register in the application's own set, under its lock.
        auto image = std::make_unique<MemoryImage>();
        EXPECT_EQ(image->mHost, &app);
        EXPECT_EQ(app.GetImageSet().count(image.get()), 1u);
        image.reset();
        EXPECT_TRUE(app.GetImageSet().empty());
    }
    // Destroying the application clears gAppBase, but GetImageHost still returns some host rather
    // than null.
    EXPECT_EQ(gAppBase, nullptr);
    EXPECT_NE(GetImageHost(), nullptr);
}

TEST(PavoAppBase, SaturationTableHoldsTheClampedSum)
{
    AppScratch scratch;
    PavoAppBase app;
    const uint8_t* table = app.GetSaturationTable();
    // table[i] is min(i, 255) over 0..511, so the sum of two bytes (at most 510) clamps by lookup,
    // e.g. 300 reads 255.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(table[i], i < 255 ? i : 255) << i;
}

TEST(PavoAppBase, DialogButtonsBecomeApplicationButtons)
{
    AppScratch scratch;
    ButtonRecorder app;
    DialogListener& listener = app;
    listener.OnDialogButtonPressed(7, 1000);
    listener.OnDialogButtonPressed(7, 1001);
    listener.OnDialogButtonPressed(7, 1002); // other buttons are not passed on
    listener.OnDialogButtonReleased(40, 1001);
    listener.OnDialogButtonReleased(40, 999);
    // Dialog 1000 maps a button to 2000+id and dialog 1001 to 3000+id. Dialogs 1002 and 999 are
    // dropped, giving 2007 and 3007 for presses and 3040 for the release.
    EXPECT_EQ(app.pressed, (std::vector<int32_t>{2007, 3007}));
    EXPECT_EQ(app.released, (std::vector<int32_t>{3040}));

    // The click-count forms of the button interface reach the one-argument forms.
    ButtonListener& buttons = app;
    // The click count is dropped; only the id reaches the one-argument form.
    buttons.OnButtonPressed(5, 2);
    buttons.OnButtonReleased(6, 1);
    EXPECT_EQ(app.pressed.back(), 5);
    EXPECT_EQ(app.released.back(), 6);
}

TEST(PavoAppBase, ModulesAreLoadedByNameAndMayBeAbsent)
{
    AppScratch scratch;
    {
        PavoAppBase app;
        EXPECT_NE(app.mVersionDll, nullptr);
        EXPECT_EQ(PavoModuleName(app.mVersionDll), "version.dll");
        // The idle-time call is looked up by name in "user32.dll".
        ASSERT_NE(app.mUser32Dll, nullptr);
        EXPECT_EQ(app.mGetLastInputInfo, GetProcAddress(app.mUser32Dll, "GetLastInputInfo"));
        EXPECT_NE(app.mGetLastInputInfo, nullptr);
    }
    ::setenv("PAVO_ABSENT_MODULES", "version.dll,ddraw.dll,dsound.dll,user32.dll", 1);
    {
        PavoAppBase app;
        EXPECT_EQ(app.mVersionDll, nullptr);
        EXPECT_EQ(app.mDDrawDll, nullptr);
        EXPECT_EQ(app.mDSoundDll, nullptr);
        EXPECT_EQ(app.mGetLastInputInfo, nullptr);
        EXPECT_EQ(app.ReadProductVersion(app.mProgramFolder), "");
    }
    ::unsetenv("PAVO_ABSENT_MODULES");
}

TEST(PavoAppBase, MusicInterfaceOfSilentAudioDoesNothing)
{
    AppScratch scratch;
    PavoAppBase app;
    // Set before CreateMusicInterface, so the interface made is the silent one: loading fails and
    // playing reports nothing playing.
    app.mSilentAudio = true;
    std::unique_ptr<MusicInterface> music(app.CreateMusicInterface(nullptr));
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->LoadSong(0, "data\\music\\track02ispy.ogg"));
    music->StartSong(0, 0, false);
    EXPECT_FALSE(music->IsSongPlaying(0));
    music->UpdateFades();
}

TEST(PavoAppBase, IdleTransfersNumberThemselves)
{
    HTTPTransfer first;
    HTTPTransfer second;
    // Each new transfer takes the next id, one above the transfer made before it.
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    EXPECT_FALSE(first.IsRunning());
}

// Runs in a child process. The atexit handler's text on stderr shows FatalExit ends through the
// normal exit path, and ExitedWithCode checks that code 3 is passed through.
TEST(PavoAppBaseDeathTest, FatalExitEndsThroughTheNormalExitWithItsCode)
{
    // The exit-time handlers (profile saving among them) still run.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
            FatalExit(3);
        },
        ::testing::ExitedWithCode(3), "exit handlers ran");
}
