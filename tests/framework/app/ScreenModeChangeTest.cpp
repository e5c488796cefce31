// Changing the screen mode of a started application: the sound manager follows the new window
// and is told the mode the window was made in.
#include "AppTestSupport.h"

#include "framework/audio/DSoundManager.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

using namespace Pavo;

namespace {

class RecordingSoundManager : public DSoundManager
{
public:
    explicit RecordingSoundManager(HWND window) : DSoundManager(window, false) {}
    void AttachToWindow(HWND window, bool windowed) override
    {
        attached.emplace_back(window, windowed);
        DSoundManager::AttachToWindow(window, windowed);
    }
    std::vector<std::pair<HWND, bool>> attached;
};

class ModeApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = InitTestApp(scratch, "Brightleaf\\ScreenModeChangeTest");
        ASSERT_NE(app->mHWnd, nullptr);
    }
    void TearDown() override
    {
        delete app;
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    AppScratch scratch;
    PavoAppBase* app = nullptr;
};

} // namespace

TEST_F(ModeApp, TheSoundManagerIsGivenTheNewWindowAndItsMode)
{
    ASSERT_TRUE(app->mIsWindowed);
    delete app->mSoundManager;
    auto* sound = new RecordingSoundManager(app->mHWnd);
    app->mSoundManager = sound;

    app->ChangeScreenMode(false);
    ASSERT_FALSE(app->mIsWindowed);
    app->ChangeScreenMode(true);
    ASSERT_TRUE(app->mIsWindowed);
    // Asking for the mode in effect remakes nothing and tells nobody.
    app->ChangeScreenMode(true);

    ASSERT_EQ(sound->attached.size(), 2u);
    EXPECT_FALSE(sound->attached[0].second) << "full screen";
    EXPECT_TRUE(sound->attached[1].second) << "windowed";
    EXPECT_EQ(sound->attached[1].first, app->mHWnd);
    EXPECT_NE(sound->attached[0].first, sound->attached[1].first) << "each mode has a window of its own";
}
