/*
 * Checks the emulated desktop that PAVO_DESKTOP describes. The value must have the form width x
 * height x bits @ refresh, and it drives the system metrics, the screen device caps and the work
 * area. A malformed value falls back to a default with a single stderr warning. Screen saver
 * answers are read from a registry kept in a temporary folder, and display mode calls are refused
 * and reported on stderr. Each test sets the environment variables it needs before its first
 * query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "platform/win32/Win32.h"

// Only the exact lowercase form passes, with every number positive. The accepted cases use 15, 16,
// 24 and 32 bits, while 12 is refused. A missing refresh rate, a trailing suffix, an uppercase X,
// a sign, a zero, an overflowing width and an empty string all fail.
TEST(Desktop, ParsesTheSettingAndRefusesMalformedValues)
{
    struct Case
    {
        const char* text;
        bool ok;
        PavoDesktopMode mode;
    } cases[] = {
        {"1024x768x32@60", true, {1024, 768, 32, 60}},
        {"800x600x15@75", true, {800, 600, 15, 75}},
        {"1920x1080x16@120", true, {1920, 1080, 16, 120}},
        {"640x480x24@60", true, {640, 480, 24, 60}},
        {"1024x768x32", false, {}},
        {"1024x768x12@60", false, {}},
        {"1024x768x32@60hz", false, {}},
        {"0x768x32@60", false, {}},
        {"1024X768x32@60", false, {}},
        {"-1024x768x32@60", false, {}},
        {"1024x768x32@0", false, {}},
        {"99999999999x768x32@60", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // The mode starts zeroed, and its fields are compared only when parsing succeeds, so what
        // a failed parse leaves in it is not checked.
        PavoDesktopMode mode{};
        EXPECT_EQ(PavoParseDesktop(c.text, &mode), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(mode.width, c.mode.width) << c.text;
            EXPECT_EQ(mode.height, c.mode.height) << c.text;
            EXPECT_EQ(mode.bitsPerPixel, c.mode.bitsPerPixel) << c.text;
            EXPECT_EQ(mode.refreshHz, c.mode.refreshHz) << c.text;
        }
    }
}

TEST(Desktop, MetricsAndDeviceCapsFollowTheSetting)
{
    ::setenv("PAVO_DESKTOP", "800x600x15@75", 1);
    // The screen size comes from the setting, and SM_CYFULLSCREEN is the height less the 19-pixel
    // caption: 600 - 19 = 581. The frame, border, edge and menu sizes are fixed and do not follow
    // the mode.
    struct Case
    {
        int index;
        int expected;
    } metrics[] = {
        {SM_CXSCREEN, 800},    {SM_CYSCREEN, 600},      {SM_CXFULLSCREEN, 800}, {SM_CYFULLSCREEN, 600 - 19},
        {SM_TABLETPC, 0},      {SM_CYCAPTION, 19},      {SM_CXBORDER, 1},       {SM_CYBORDER, 1},
        {SM_CXFIXEDFRAME, 3},  {SM_CYFIXEDFRAME, 3},    {SM_CXSIZEFRAME, 4},    {SM_CYSIZEFRAME, 4},
        {SM_CXEDGE, 2},        {SM_CYMENU, 19},         {SM_CMONITORS, 1},
    };
    for (const Case& c : metrics)
        EXPECT_EQ(GetSystemMetrics(c.index), c.expected) << "index " << c.index;

    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16); // 5-5-5 reports 16 bits
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 800);
    EXPECT_EQ(GetDeviceCaps(screen, VERTRES), 600);
    EXPECT_EQ(GetDeviceCaps(screen, VREFRESH), 75);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    // PavoSetLogPixelsY overrides the default of 96, and passing 0 brings back 96 rather than
    // reporting 0.
    PavoSetLogPixelsY(120);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 120);
    PavoSetLogPixelsY(0);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    // The screen DC is counted: the first ReleaseDC returns 1, and a second release of the same
    // handle returns 0.
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0); // released once only
    // The stored mode keeps the parsed 15 bits, while GetDeviceCaps(BITSPIXEL) above reported 16.
    EXPECT_EQ(PavoDesktop().bitsPerPixel, 15);

    RECT work{};
    // The work area is the whole 800 x 600 desktop, with nothing taken off it.
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.left, 0);
    EXPECT_EQ(work.top, 0);
    EXPECT_EQ(work.right, 800);
    EXPECT_EQ(work.bottom, 600);
}

TEST(Desktop, MalformedSettingIsNamedOnceAndTheHeadlessDefaultUsed)
{
    ::setenv("PAVO_DESKTOP", "big", 1);
    // Stderr is captured around three metric queries. The warning must name the variable and the
    // quoted value, and appear as exactly one line.
    testing::internal::CaptureStderr();
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    GetSystemMetrics(SM_CXSCREEN);
    std::string err = testing::internal::GetCapturedStderr();
    // The fallback mode is 1024 x 768 at 32 bits and 60 Hz.
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_EQ(PavoDesktop().bitsPerPixel, 32);
    EXPECT_EQ(PavoDesktop().refreshHz, 60);
    EXPECT_NE(err.find("PAVO_DESKTOP"), std::string::npos);
    EXPECT_NE(err.find("\"big\""), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
}

TEST(Desktop, ScreenSaverAnswersComeFromTheRegistry)
{
    // The registry is kept in the temporary folder. With nothing stored, the screen saver reads as
    // inactive with a 600-second timeout.
    TempDir dir;
    ::setenv("PAVO_REGISTRY_DIR", dir.Path().c_str(), 1);
    ::setenv("PAVO_TRACE", (dir / "trace.txt").c_str(), 1);
    BOOL active = TRUE;
    int timeout = 0;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_FALSE(active); // inactive when nothing is stored
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
    EXPECT_EQ(timeout, 600);

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // Values are stored as REG_SZ strings whose byte counts include the terminating NUL: "1" is 2
    // bytes and "60" is 3. SystemParametersInfoA parses them back to TRUE and 60.
    ASSERT_EQ(RegSetValueExA(key, "ScreenSaveActive", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "ScreenSaveTimeOut", 0, REG_SZ, reinterpret_cast<const BYTE*>("60"), 3),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_TRUE(active);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0));
    EXPECT_EQ(timeout, 60);

    BOOL running = TRUE, previous = TRUE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    EXPECT_FALSE(running);
    // Setting the running state writes the previous state, FALSE, through the pointer argument and
    // adds a trace line.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, TRUE, &previous, 0));
    EXPECT_FALSE(previous);
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    EXPECT_TRUE(running);
    EXPECT_NE(dir.Read("trace.txt").find("screen saver running on"), std::string::npos);
    ::unsetenv("PAVO_TRACE");
    ::unsetenv("PAVO_REGISTRY_DIR");
}

TEST(Desktop, DisplayModeCallsAreUnexpectedAndFail)
{
    // Both display mode calls fail, and each one is reported on stderr as an unexpected call.
    testing::internal::CaptureStderr();
    DEVMODEA mode{};
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_FAILED);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("unexpected call: EnumDisplaySettingsA"), std::string::npos);
    EXPECT_NE(err.find("unexpected call: ChangeDisplaySettingsA"), std::string::npos);
}
