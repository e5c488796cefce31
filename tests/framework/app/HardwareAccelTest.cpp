// The application's side of the 3-D device test, on a started application with a real (headless)
// window and the display stand-in: a fresh test result clears the stored "Is3D" choice while a
// cached one keeps it; Switch3D with and without re-initialising the display; and the questions
// about hardware acceleration at exit, answered through the headless box answer and seen in the
// trace and the registry.
#include "AppTestSupport.h"

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Pavo;

namespace {

const char* kKey = "SOFTWARE\\PavoTest\\Accel";
const std::string kSwitchedOn = "text=\"Hardware Acceleration was switched on during this session.";
const std::string kNotWorking = "text=\"Hardware Acceleration may not have been working correctly";
const std::string kCaption = "caption=\"Lanternmoor Hardware Acceleration Confirmation\"";

class AccelApp : public PavoAppBase
{
public:
    AccelApp()
    {
        mRegKey = "PavoTest\\Accel";
        mTitlePrefix = "Lanternmoor";
        mWidth = 320;
        mHeight = 240;
        mCommandLineRead = true;
    }
    // The card lists are looked for in the current folder: the scratch one, not the build's.
    bool KeepCurrentDirectory(const std::string&) override { return true; }
};

// A scratch world whose display driver is dated now, so the device test recommends 3-D.
class AccelWorld
{
public:
    AccelWorld()
    {
        mScratch.Write("display.drv", "driver");
        mDriverPath = mScratch.Root() + "/display.drv";
        mDriver = std::make_unique<PavoTest::ScopedEnv>("PAVO_DISPLAY_DRIVER", mDriverPath.c_str());
        mRuntime = std::make_unique<PavoTest::ScopedEnv>("XDG_RUNTIME_DIR", mScratch.Root().c_str());
        D3DState().mTargetLost = false;
    }
    ~AccelWorld() { D3DState().mTargetLost = false; }

    std::unique_ptr<AccelApp> Start(bool autoDetect, bool screenSaver = false)
    {
        auto app = std::make_unique<AccelApp>();
        app->mAutoDetect3D = autoDetect;
        if (screenSaver)
            app->ApplyCommandOption("-screensaver", "");
        app->Init();
        EXPECT_NE(app->mDDInterface, nullptr);
        return app;
    }

    // "Is3D" as stored: -1 when absent.
    int StoredIs3D() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return -1;
        int32_t value = 0;
        DWORD size = sizeof value, type = 0;
        const bool ok =
            RegQueryValueExA(key, "Is3D", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok && type == REG_DWORD ? (value != 0) : -1;
    }
    void StoreIs3D(bool on) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const DWORD value = on ? 1 : 0;
        RegSetValueExA(key, "Is3D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(key);
    }
    std::string Trace() const { return mScratch.Trace(); }

private:
    AppScratch mScratch;
    PavoTest::ScopedEnv mDesktop{"PAVO_DESKTOP", "1024x768x32@60"};
    std::string mDriverPath;
    std::unique_ptr<PavoTest::ScopedEnv> mDriver, mRuntime;
};

} // namespace

TEST(DeviceTestChoice, AFreshResultClearsTheStoredChoiceAndACachedOneKeepsIt)
{
    struct Case
    {
        const char* what;
        bool cached; // a run before this one left the device test's record
        bool stored;
        int storedAfter;
        bool is3D;
    } cases[] = {
        {"fresh, stored on", false, true, -1, true},
        {"fresh, stored off", false, false, -1, false},
        {"cached, stored on", true, true, 1, true},
        {"cached, stored off", true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccelWorld world;
        if (c.cached) {
            auto first = world.Start(true);
            ASSERT_NE(first->mDDInterface->mD3DTester, nullptr);
            EXPECT_TRUE(first->mDDInterface->mD3DTester->mFreshResult);
            EXPECT_TRUE(first->Is3D()) << "auto-detect follows the recommendation";
        }
        world.StoreIs3D(c.stored);
        auto app = world.Start(true);
        // A stored choice turns auto-detect off, but the device test still runs.
        EXPECT_FALSE(app->mAutoDetect3D);
        EXPECT_TRUE(app->mIs3DKnown);
        const D3DTester* test = app->mDDInterface->mD3DTester;
        ASSERT_NE(test, nullptr);
        EXPECT_TRUE(test->Recommends3D()) << test->mWarning << test->mFailureReason;
        EXPECT_EQ(test->mFreshResult, !c.cached);
        EXPECT_EQ(world.StoredIs3D(), c.storedAfter);
        EXPECT_EQ(app->Is3D(), c.is3D);
        EXPECT_EQ(app->mDDInterface->mScreenImage->DrawsIn3D(), c.is3D);
        app.reset();
        EXPECT_EQ(CountOf(world.Trace(), kCaption), 0) << "nothing changed, nothing asked";
    }
}

TEST(Switch3D, SwitchesTheDisplayWithAndWithoutReinitialising)
{
    AccelWorld world;
    auto app = world.Start(false);
    DDInterface& display = *app->mDDInterface;
    ASSERT_FALSE(app->Is3D());
    EXPECT_EQ(display.mD3DTester, nullptr) << "no wish for 3-D, no device test";
    DDImage* software = display.mScreenImage;
    ASSERT_NE(software, nullptr);

    // The state it already has: nothing, not even the changed mark.
    app->Switch3D(false, true);
    EXPECT_FALSE(app->m3DChanged);

    // Without re-initialising only the wish changes: no device is made, the surfaces stay.
    IDirectDrawSurface* surface = software->mSurface;
    app->Switch3D(true, false);
    EXPECT_TRUE(app->m3DChanged);
    EXPECT_TRUE(display.mIs3D);
    EXPECT_TRUE(display.mD3DInterface == nullptr || display.mD3DInterface->mD3DDevice == nullptr);
    EXPECT_EQ(display.mScreenImage, software);
    EXPECT_EQ(display.mScreenImage->mSurface, surface);
    app->Switch3D(false, false);
    EXPECT_FALSE(display.mIs3D);

    // Re-initialised, the display draws through the device and the widgets draw on its new image.
    app->m3DChanged = false;
    app->Switch3D(true, true);
    EXPECT_TRUE(app->m3DChanged);
    ASSERT_TRUE(display.mIs3D);
    ASSERT_NE(display.mD3DInterface, nullptr);
    EXPECT_NE(display.mD3DInterface->mD3DDevice, nullptr);
    ASSERT_NE(display.mScreenImage, nullptr);
    EXPECT_TRUE(display.mScreenImage->DrawsIn3D());
    EXPECT_EQ(app->mWidgetManager->mScreenImage, display.mScreenImage);

    app->Switch3D(false, true);
    EXPECT_FALSE(display.mIs3D);
    EXPECT_FALSE(display.mScreenImage->DrawsIn3D());
    EXPECT_EQ(app->mWidgetManager->mScreenImage, display.mScreenImage);

    // Without a device the switch to 3-D fails and falls back to software, still marked changed.
    {
        PavoTest::ScopedEnv absent("PAVO_ABSENT_MODULES", "d3dim700.dll");
        app->m3DChanged = false;
        app->Switch3D(true, true);
    }
    EXPECT_TRUE(app->m3DChanged);
    EXPECT_FALSE(display.mIs3D);
    ASSERT_NE(display.mScreenImage, nullptr);
    EXPECT_FALSE(display.mScreenImage->DrawsIn3D());
    EXPECT_EQ(app->mWidgetManager->mScreenImage, display.mScreenImage);
}

TEST(HardwareAccelerationQuestions, AskedOrWrittenAsTheRunLeftThe3DSetting)
{
    enum Box
    {
        NONE,
        SWITCHED_ON,
        NOT_WORKING
    };
    struct Case
    {
        const char* what;
        int storedBefore;    // -1: nothing stored
        bool autoDetect;     // the device test runs and recommends 3-D
        int switchTo;        // -1: no switch during the run; else Switch3D to it (and back for 2)
        bool targetLost;     // the renderer lost its target during the run
        bool screenSaver;
        const char* answer;  // PAVO_BOX_ANSWER
        Box box;
        int storedAfter;
        bool is3DAfter;
    } cases[] = {
        // Step 1: a readable choice or a recommendation is written over silently.
        {"readable choice, switched on", 0, false, 1, false, false, "no", NONE, 1, true},
        {"recommended, switched off", -1, true, 0, false, false, "yes", NONE, 0, false},
        {"readable choice in screen-saver mode", 0, false, 1, false, true, "no", NONE, 1, true},
        // Neither: switched on asks, and keeps 3-D only on Yes; switched off asks nothing.
        {"neither, switched on, Yes", -1, false, 1, false, false, "yes", SWITCHED_ON, 1, true},
        {"neither, switched on, No", -1, false, 1, false, false, "no", SWITCHED_ON, -1, false},
        {"neither, switched on and off again", -1, false, 2, false, false, "no", NONE, -1, false},
        // Step 2: a lost target asks unless step 1 asked or this is a screen saver.
        {"target lost, No", -1, true, -1, true, false, "no", NOT_WORKING, 0, true},
        {"target lost, Yes", -1, true, -1, true, false, "yes", NOT_WORKING, -1, true},
        {"target lost in screen-saver mode", -1, true, -1, true, true, "no", NONE, -1, true},
        {"switched on and target lost: one question", -1, false, 1, true, false, "no", SWITCHED_ON, -1, false},
        {"nothing happened", -1, true, -1, false, false, "no", NONE, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AccelWorld world;
        if (c.storedBefore >= 0)
            world.StoreIs3D(c.storedBefore != 0);
        PavoTest::ScopedEnv answer("PAVO_BOX_ANSWER", c.answer);
        auto app = world.Start(c.autoDetect, c.screenSaver);
        ASSERT_EQ(app->mScreenSaverMode, c.screenSaver);
        ASSERT_EQ(world.StoredIs3D(), c.storedBefore) << "no device test, nothing deleted";
        if (c.switchTo >= 0)
            app->Switch3D(c.switchTo != 0, true);
        if (c.switchTo == 2)
            app->Switch3D(false, true);
        ASSERT_EQ(app->m3DChanged, c.switchTo >= 0);
        D3DState().mTargetLost = c.targetLost;

        app->AskAboutHardwareAcceleration();
        const std::string trace = world.Trace();
        EXPECT_EQ(CountOf(trace, kCaption), c.box == NONE ? 0 : 1) << trace;
        EXPECT_EQ(CountOf(trace, kSwitchedOn), c.box == SWITCHED_ON ? 1 : 0) << trace;
        EXPECT_EQ(CountOf(trace, kNotWorking), c.box == NOT_WORKING ? 1 : 0) << trace;
        EXPECT_EQ(world.StoredIs3D(), c.storedAfter);
        EXPECT_EQ(app->Is3D(), c.is3DAfter);

        // Already answered: the destructor's turn finds nothing left to ask about.
        app->m3DChanged = false;
        D3DState().mTargetLost = false;
        app.reset();
        EXPECT_EQ(CountOf(world.Trace(), kCaption), c.box == NONE ? 0 : 1);
    }
}

TEST(HardwareAccelerationQuestions, ARunThatSwitched3DOnAsksOnceAtExit)
{
    AccelWorld world;
    PavoTest::ScopedEnv answer("PAVO_BOX_ANSWER", "no");
    auto app = world.Start(false);
    app->Switch3D(true, true);
    ASSERT_TRUE(app->Is3D());
    app.reset();
    const std::string trace = world.Trace();
    EXPECT_EQ(CountOf(trace, kCaption + " " + kSwitchedOn), 1) << trace;
    EXPECT_NE(trace.find("answer=IDNO"), std::string::npos) << trace;
    EXPECT_EQ(world.StoredIs3D(), -1) << "No leaves the choice unwritten";
}
