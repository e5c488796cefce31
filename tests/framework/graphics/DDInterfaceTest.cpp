// The display device over the DirectDraw stand-in and a real (headless) window: initialisation
// results and error texts, letter-boxing and the windowed aspect fix, the present with the software
// cursor drawn and the draw surface restored under it.
#include "tests/support/ScopedEnv.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DXErrors.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageAnimation.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace Pavo;

namespace {

using EnvSetting = PavoTest::ScopedEnv;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

class Display : public ::testing::Test
{
protected:
    // The window class is registered once per process, guarded by a static flag. The window is
    // sized so that its client area, not its outer frame, is 1024 x 768.
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &PlainProc;
            wc.lpszClassName = L"DisplayTestWindow";
            RegisterClassW(&wc);
            registered = true;
        }
        RECT r{0, 0, 1024, 768};
        AdjustWindowRectEx(&r, WS_OVERLAPPEDWINDOW, FALSE, 0);
        hwnd = CreateWindowExW(0, L"DisplayTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override
    {
        // The interface is released before the window it was set up on is destroyed.
        dd.reset();
        DestroyWindow(hwnd);
    }
    DDInterface& Make()
    {
        // The new interface is built before the assignment destroys the old one.
        dd = std::make_unique<DDInterface>(&owner);
        return *dd;
    }

public:
    // Public access for the free helpers that take a Display&, since hwnd, owner and Make are
    // protected.
    HWND Window() const { return hwnd; }
    DisplayOwnerDefaults& Owner() { return owner; }
    DDInterface& Remake() { return Make(); }

protected:

    HWND hwnd = nullptr;
    DisplayOwnerDefaults owner;
    std::unique_ptr<DDInterface> dd;
};

// Locks read-only and copies each pixel's dwRGBBitCount / 8 bytes into a uint32_t, so a 16-bit
// 0xF800 comes out as 0xF800. A failed lock returns an empty vector and leaves width and height
// unset.
std::vector<uint32_t> SurfacePixelsOf(IDirectDrawSurface* s, int* width = nullptr, int* height = nullptr)
{
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    std::vector<uint32_t> out;
    if (FAILED(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return out;
    for (DWORD y = 0; y < d.dwHeight; ++y)
        for (DWORD x = 0; x < d.dwWidth; ++x) {
            // Rows step by lPitch, which can be wider than the width times the bytes per pixel.
            const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
            uint32_t v = 0;
            std::memcpy(&v, p + x * (d.ddpfPixelFormat.dwRGBBitCount / 8), d.ddpfPixelFormat.dwRGBBitCount / 8);
            out.push_back(v);
        }
    s->Unlock(nullptr);
    if (width)
        *width = int(d.dwWidth);
    if (height)
        *height = int(d.dwHeight);
    return out;
}

} // namespace

TEST_F(Display, WindowedInitialisation)
{
    DDInterface& d = Make();
    ASSERT_EQ(d.InitDisplay(hwnd, true), DDInterface::RESULT_OK) << d.mErrorString;
    EXPECT_TRUE(d.mInitialized);
    EXPECT_EQ(d.mInitCount, 1);
    EXPECT_EQ(d.mPresentationRect, Rect(0, 0, 1024, 768));
    EXPECT_EQ(owner.mScreenRect, Rect(0, 0, 1024, 768));
    EXPECT_EQ(d.mBitsPerPixel, 32);
    EXPECT_EQ(d.mRedMask, 0xFF0000u);
    EXPECT_EQ(d.mRedShift, 16);
    EXPECT_EQ(d.mGreenBits, 8);
    // 511 entries cover sums of two 0..255 channels (0..510), clamped to 255; entry 300 is one
    // such clamped sum.
    EXPECT_EQ(d.mRedSaturation.size(), 511u);
    EXPECT_EQ(d.mRedSaturation[300], 255);
    // Each level is a channel value at its mask's shift: 255 << 8 = 0xFF00 for green, and 128 << 0
    // for blue.
    EXPECT_EQ(d.mGreenLevels[255], 0xFF00);
    EXPECT_EQ(d.mBlueLevels[128], 128);
    ASSERT_NE(d.mScreenImage, nullptr);
    EXPECT_EQ(d.mScreenImage->mSurface, d.mDrawSurface);
    EXPECT_EQ(d.mScreenImage->mWidth, 1024);
    EXPECT_FALSE(d.mScreenImage->mHasAlpha || d.mScreenImage->mHasTrans);
    ASSERT_NE(d.mOldCursorAreaImage, nullptr);
    EXPECT_EQ(d.mOldCursorAreaImage->mWidth, 128);
    EXPECT_EQ(d.mRefreshRate, 60);
    // 1000 / 60 truncated is 16.
    EXPECT_EQ(d.mMillisecondsPerFrame, 16);
    EXPECT_FALSE(owner.mRefreshUnreliable);
    // Initialising again starts from a release.
    ASSERT_EQ(d.InitDisplay(hwnd, true), DDInterface::RESULT_OK);
    EXPECT_EQ(d.mInitCount, 2);
}

TEST_F(Display, FailuresGiveResultCodesAndTexts)
{
    struct Case
    {
        const char* fail;
        bool windowed;
        int32_t result;
        const char* text;
    };
    // PAVO_DDRAW_FAIL names a call and the error it returns. Out of video memory gives code 3 both
    // windowed and full screen, while an invalid pixel format gives 6.
    const Case cases[] = {
        {"DirectDrawCreate:DDERR_NODIRECTDRAWHW", true, 2, "DirectDrawCreateEx: DDERR_NODIRECTDRAWHW"},
        {"CreateSurface:DDERR_INVALIDPIXELFORMAT", true, 6, "CreateSurface Windowed Primary: DDERR_INVALIDPIXELFORMAT"},
        {"CreateSurface:DDERR_OUTOFVIDEOMEMORY", true, 3, "CreateSurface Windowed Primary: DDERR_OUTOFVIDEOMEMORY"},
        {"SetCooperativeLevel:DDERR_EXCLUSIVEMODEALREADYSET", false, 4,
         "SetCooperativeLevel FullScreen: DDERR_EXCLUSIVEMODEALREADYSET"},
        {"SetDisplayMode:DDERR_INVALIDMODE", false, 5, "SetDisplayMode FullScreen: DDERR_INVALIDMODE"},
        {"CreateSurface:DDERR_OUTOFVIDEOMEMORY", false, 3, "CreateSurface FullScreen Primary: DDERR_OUTOFVIDEOMEMORY"},
    };
    for (const Case& c : cases) {
        DDInterface& d = Make();
        EnvSetting fail("PAVO_DDRAW_FAIL", c.fail);
        EXPECT_EQ(d.InitDisplay(hwnd, c.windowed), c.result) << c.fail;
        EXPECT_EQ(d.mErrorString, c.text);
        EXPECT_FALSE(d.mInitialized);
        EXPECT_EQ(DisplayResultName(c.result), c.result == 2   ? "RESULT_DD_CREATE_FAIL"
                                                : c.result == 3 ? "RESULT_SURFACE_FAIL"
                                                : c.result == 4 ? "RESULT_EXCLUSIVE_FAIL"
                                                : c.result == 5 ? "RESULT_DISPCHANGE_FAIL"
                                                                : "RESULT_INVALID_COLORDEPTH");
    }
}

TEST_F(Display, CheckResultWritesOperationAndName)
{
    DDInterface& d = Make();
    // True means failure. On success mErrorString is left empty.
    EXPECT_FALSE(d.CheckResult("Anything", DD_OK));
    EXPECT_EQ(d.mErrorString, "");
    EXPECT_TRUE(d.CheckResult("Redraw Windowed", DDERR_SURFACELOST));
    EXPECT_EQ(d.mErrorString, "Redraw Windowed: DDERR_SURFACELOST");
}

// Runs only in the DisplayModes child with a 1920 x 1080 desktop. The 2-D full-screen mode is 1024
// x 768 at 16 bits, so the desktop and display widths differ.
void FullScreenWithout3D(Display& t, DDInterface& d)
{
    // A full-screen window is a popup covering the screen: its client area is the screen.
    HWND popup = CreateWindowExW(0, L"DisplayTestWindow", L"", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(d.InitDisplay(popup, false), DDInterface::RESULT_OK) << d.mErrorString;
    EXPECT_EQ(d.mDesktopWidth, 1920);
    EXPECT_EQ(d.mDisplayWidth, 1024);
    EXPECT_FALSE(d.mIsWidescreen);
    EXPECT_EQ(d.mPresentationRect, Rect(0, 0, 1024, 768));
    ASSERT_NE(d.mSecondarySurface, nullptr);
    int w = 0, h = 0;
    SurfacePixelsOf(d.mPrimarySurface, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);

    // The flip: the draw surface goes to the back buffer, the cursor onto it, then the flip.
    // The display is 16-bit here: (255, 0, 0) fills as 0xF800.
    d.mScreenImage->FillRectangle(Rect(0, 0, 1024, 768), Color(255, 0, 0), 0);
    MemoryImage cursor;
    std::vector<uint32_t> white(16, 0xFFFFFFFF);
    cursor.SetPixels(white.data(), 4, 4, true);
    d.ChangeCursorImage(&cursor);
    d.SetCursorPos(100, 50);
    ASSERT_TRUE(d.Redraw(nullptr)) << d.mErrorString;
    auto shown = SurfacePixelsOf(d.mPrimarySurface, &w, &h);
    EXPECT_EQ(shown[size_t(10) * w + 10], 0xF800u);
    // 0xFFFF is 5-6-5 white, and (100, 50) lies under the 4 x 4 cursor.
    EXPECT_EQ(shown[size_t(50) * w + 100], 0xFFFFu) << "the cursor is drawn into the back buffer before the flip";
    EXPECT_EQ(SurfacePixelsOf(d.mDrawSurface)[size_t(50) * 1024 + 100], 0xF800u) << "the draw surface has no cursor";

    // While a system box shows, the draw surface is blitted to the primary and no cursor drawn.
    t.Owner().mSystemBox = true;
    d.mScreenImage->FillRectangle(Rect(0, 0, 1024, 768), Color(0, 0, 255), 0);
    ASSERT_TRUE(d.Redraw(nullptr)) << d.mErrorString;
    shown = SurfacePixelsOf(d.mPrimarySurface, &w, &h);
    // 0x001F is 5-6-5 blue at the cursor position, so no cursor was drawn.
    EXPECT_EQ(shown[size_t(50) * w + 100], 0x001Fu);
}

// In 3-D the mode is the desktop's 1920 x 1080, and the 4:3 picture is letter-boxed: 1080 * 4 / 3
// = 1440 wide, centred at (1920 - 1440) / 2 = 240.
void FullScreenIn3D(Display& t, DDInterface& d)
{
    d.mIs3D = true;
    ASSERT_EQ(d.InitDisplay(t.Window(), false), DDInterface::RESULT_OK) << d.mErrorString;
    EXPECT_TRUE(d.mIsWidescreen);
    EXPECT_EQ(d.mDisplayWidth, 1920);
    EXPECT_EQ(d.mPresentationRect, Rect(240, 0, 1440, 1080));
    int w = 0, h = 0;
    const auto px = SurfacePixelsOf(d.mPrimarySurface, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_EQ(px[0], 0u) << "the primary is cleared for the bars";

    // With the stretch switch the draw surface takes the desktop's aspect.
    t.Owner().mStretch = true;
    // Remake destroys d, so d is not touched after this line.
    DDInterface& s = t.Remake();
    s.mIs3D = true;
    s.InitDisplay(t.Window(), false);
    EXPECT_EQ(s.mPresentationRect, Rect(0, 0, 1920, 1080));
    // 768 * 16 / 9 = 1365.33, truncated to 1365.
    EXPECT_EQ(s.mWidth, 1365);

    // Without the module the device comes from, the set-up ends with code 7 after the surfaces
    // are made, and says why.
    EnvSetting absent("PAVO_ABSENT_MODULES", "d3dim700.dll");
    DDInterface& n = t.Remake();
    n.mIs3D = true;
    EXPECT_EQ(n.InitDisplay(t.Window(), false), DDInterface::RESULT_3D_FAIL);
    EXPECT_EQ(n.mErrorString, "3D init error: QueryInterface IID_IDirect3D7: " + DirectXErrorName(E_NOINTERFACE));
    EXPECT_NE(n.mDrawSurface, nullptr);
}

// The desktop size is read once per process: these run in a child with a 16:9 desktop.
// Desktops the windowed display meets: depth (a 24-bit desktop has no surface format) and the
// monitor's refresh (clamped to 60..100 Hz, the application told when it was out of range).
void WindowedOnDesktop(Display& t, DDInterface& d, const std::string& desktop)
{
    // A 24-bit desktop ends the check early with the colour-depth result.
    const int32_t result = d.InitDisplay(t.Window(), true);
    if (desktop == "1024x768x24@60") {
        EXPECT_EQ(result, DDInterface::RESULT_INVALID_COLORDEPTH);
        EXPECT_EQ(d.mErrorString, "CreateSurface Windowed Primary: DDERR_INVALIDPIXELFORMAT");
        return;
    }
    ASSERT_EQ(result, DDInterface::RESULT_OK) << d.mErrorString;
    struct Want
    {
        const char* desktop;
        int32_t bpp;
        uint32_t red, green;
        int32_t refresh, period;
        bool unreliable;
    };
    // Rates below 60 become 60 and above 100 become 100, both flagged unreliable. The period is
    // 1000 / rate truncated, so 75 Hz gives 13 and 100 Hz gives 10. A 15-bit desktop still reports
    // 16 bits per pixel, with 5-5-5 masks.
    const Want wants[] = {
        {"1024x768x32@50", 32, 0xFF0000, 0xFF00, 60, 16, true},
        {"1024x768x32@120", 32, 0xFF0000, 0xFF00, 100, 10, true},
        {"1024x768x16@75", 16, 0xF800, 0x07E0, 75, 13, false},
        {"1024x768x15@60", 16, 0x7C00, 0x03E0, 60, 16, false},
    };
    for (const Want& w : wants) {
        if (desktop != w.desktop)
            continue;
        EXPECT_EQ(d.mBitsPerPixel, w.bpp) << desktop;
        EXPECT_EQ(d.mRedMask, w.red) << desktop;
        EXPECT_EQ(d.mGreenMask, w.green) << desktop;
        EXPECT_TRUE(d.mRGBOrdered);
        EXPECT_EQ(d.mRefreshRate, w.refresh) << desktop;
        EXPECT_EQ(d.mMillisecondsPerFrame, w.period) << desktop;
        EXPECT_EQ(t.Owner().mRefreshUnreliable, w.unreliable) << desktop;
        // The screen image is drawn in the display's layout.
        d.mScreenImage->FillRectangle(Rect(0, 0, 4, 4), Color(255, 255, 255), 0);
        // On 32 bits white fills at (255 * 255) >> 8 = 254 per channel; on 16 bits every mask bit
        // is set.
        const uint32_t white = w.bpp == 32 ? 0x00FEFEFEu : (w.red | w.green | 0x1Fu);
        EXPECT_EQ(SurfacePixelsOf(d.mDrawSurface)[0], white) << desktop;
    }
}

// The desktop is read once per process: these run in children with the desktop set.
TEST_F(Display, DesktopProbeChild)
{
    // Skipped in a normal run. DisplayModes runs the binary again with PAVO_DISPLAY_PROBE set and
    // only this test selected.
    const char* which = std::getenv("PAVO_DISPLAY_PROBE");
    if (!which || (std::string(which) != "2d" && std::string(which) != "3d" && std::string(which) != "windowed"))
        GTEST_SKIP() << "only run as the child of DisplayModes";
    if (std::string(which) == "2d")
        FullScreenWithout3D(*this, Make());
    else if (std::string(which) == "3d")
        FullScreenIn3D(*this, Make());
    else
        WindowedOnDesktop(*this, Make(), std::getenv("PAVO_DESKTOP"));
    std::fflush(stdout);
    // _Exit skips destructors and gtest's own exit, so the parent sees 42 for a pass and 1 for any
    // failure. stdout is flushed first so the child's output isn't lost.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 42);
}

TEST(DisplayModes, DesktopsAndModes)
{
    char self[4096];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    const std::pair<const char*, const char*> runs[] = {
        {"2d", "1920x1080x32@60"},      {"3d", "1920x1080x32@60"},       {"windowed", "1024x768x24@60"},
        {"windowed", "1024x768x32@50"},  {"windowed", "1024x768x32@120"}, {"windowed", "1024x768x16@75"},
        {"windowed", "1024x768x15@60"},
    };
    for (const auto& [which, desktop] : runs) {
        // One child per desktop, because the desktop is read only once per process.
        const pid_t pid = fork();
        if (pid == 0) {
            ::setenv("PAVO_DISPLAY_PROBE", which, 1);
            ::setenv("PAVO_DESKTOP", desktop, 1);
            ::execl(self, self, "--gtest_filter=Display.DesktopProbeChild", static_cast<char*>(nullptr));
            // Reached only if execl fails; 2 differs from 42, so the parent reports it.
            std::_Exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 42) << which << " on " << desktop;
    }
}

TEST_F(Display, WindowedAspectFixWidensTheWindow)
{
    // 16:9 over 768 lines gives 768 * 16 / 9 = 1365 wide, and the 1024 picture is centred at 341 /
    // 2 = 170.
    owner.mAspectFix = true;
    owner.mWindowAspect = AspectRatio(16, 9);
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    // The window is moved away from (0, 0), so a widening placed wrongly would show in the client
    // origin.
    MoveWindow(hwnd, 400, 200, outer.right - outer.left, outer.bottom - outer.top, FALSE);
    POINT before{0, 0};
    ClientToScreen(hwnd, &before);
    DDInterface& d = Make();
    // Set up again and again (a lost display, a 3-D switch): the picture never moves.
    for (int init = 1; init <= 3; ++init) {
        SCOPED_TRACE(testing::Message() << "initialisation " << init);
        ASSERT_EQ(d.InitDisplay(hwnd, true), DDInterface::RESULT_OK) << d.mErrorString;
        EXPECT_TRUE(d.mIsWidescreen);
        EXPECT_EQ(d.mDisplayWidth, 1365);
        EXPECT_EQ(d.mPresentationRect, Rect((1365 - 1024) / 2, 0, 1024, 768));
        RECT client{};
        GetClientRect(hwnd, &client);
        EXPECT_EQ(client.right - client.left, 1365);
        EXPECT_EQ(client.bottom - client.top, 768);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        // The window grows to the left by the bar's width, so the picture's left edge stays where
        // the client origin was before.
        EXPECT_EQ(origin.x + d.mPresentationRect.mX, before.x);
        EXPECT_EQ(origin.y, before.y);
        EXPECT_EQ(d.mWidth, 1024) << "without the stretch switch the draw surface keeps its size";
    }
}

TEST_F(Display, RedrawPresentsWithTheCursorAndRestoresUnderIt)
{
    DDInterface& d = Make();
    ASSERT_EQ(d.InitDisplay(hwnd, true), DDInterface::RESULT_OK) << d.mErrorString;
    // A pattern on the draw surface: left half blue, right half green.
    d.mScreenImage->FillRectangle(Rect(0, 0, 512, 768), Color(0, 0, 255), 0);
    d.mScreenImage->FillRectangle(Rect(512, 0, 512, 768), Color(0, 255, 0), 0);
    const std::vector<uint32_t> before = SurfacePixelsOf(d.mDrawSurface);
    // A 6 x 6 red cursor image, drawn centred on the cursor position.
    MemoryImage cursor;
    std::vector<uint32_t> red(36, 0xFFFF0000);
    cursor.SetPixels(red.data(), 6, 6, true);
    EXPECT_TRUE(d.ChangeCursorImage(&cursor));
    // Setting the same image again returns false.
    EXPECT_FALSE(d.ChangeCursorImage(&cursor));
    d.SetCursorPos(600, 300);
    ASSERT_TRUE(d.Redraw(nullptr)) << d.mErrorString;

    int pw = 0, ph = 0;
    const auto primary = SurfacePixelsOf(d.mPrimarySurface, &pw, &ph);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    auto at = [&](int x, int y) { return primary[size_t(y + o.y) * pw + size_t(x + o.x)] & 0xFFFFFF; };
    // Channels of 255 read back as 0xFE, from the (m * v) >> 8 fill.
    EXPECT_EQ(at(10, 10), 0x0000FEu);
    EXPECT_EQ(at(700, 400), 0x00FE00u);
    // The 6 x 6 cursor centred on (600, 300) covers 597..602, so 603 is already outside it.
    EXPECT_EQ(at(600, 300), 0xFF0000u);
    EXPECT_EQ(at(597, 297), 0xFF0000u);
    EXPECT_EQ(at(603, 303), 0x00FE00u);
    EXPECT_EQ(SurfacePixelsOf(d.mDrawSurface), before) << "the draw surface is restored under the cursor";
}

// A cursor picture that is a strip of frames shows one frame at a time, centred on the pointer,
// stepping as its animation says. The cells are 8 x 6 in four columns, each its own colour.
TEST_F(Display, AStripCursorShowsOneFrameAtATimeCentredOnThePointer)
{
    DDInterface& d = Make();
    ASSERT_EQ(d.InitDisplay(hwnd, true), DDInterface::RESULT_OK) << d.mErrorString;
    // The frame checks below depend on exact Sleep steps. The guard's destructor switches the
    // clock back even if an assertion returns early.
    PavoClockSetManual(true);
    struct RealClockAfter
    {
        ~RealClockAfter() { PavoClockSetManual(false); }
    } realClockAfter;
    const uint32_t cellColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    // 32 x 6 pixels in four 8-wide cells, so column x belongs to cell x / 8. mNumCols 4 makes each
    // frame one cell.
    auto strip = [&](ImageAnimation* animation) {
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> bits(32 * 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 32; ++x)
                bits[size_t(y) * 32 + x] = cellColours[x / 8];
        image->SetPixels(bits.data(), 32, 6, true);
        image->mNumCols = 4;
        image->mAnimation = animation;
        return image;
    };
    // Which cell shows, and that nothing else does: the drawn pixels span exactly one cell centred
    // on (500, 300), i.e. columns 496..503 and rows 297..302.
    auto shownCell = [&]() {
        // Cleared to black each time, so only the cursor leaves non-zero pixels in the scanned
        // box.
        d.mScreenImage->FillRectangle(Rect(0, 0, 1024, 768), Color(0, 0, 0), 0);
        d.SetCursorPos(500, 300);
        EXPECT_TRUE(d.Redraw(nullptr)) << d.mErrorString;
        int pw = 0, ph = 0;
        const auto primary = SurfacePixelsOf(d.mPrimarySurface, &pw, &ph);
        POINT o{0, 0};
        ClientToScreen(hwnd, &o);
        int x0 = 1024, y0 = 768, x1 = -1, y1 = -1;
        for (int y = 200; y < 400; ++y)
            for (int x = 380; x < 620; ++x)
                if ((primary[size_t(y + o.y) * pw + size_t(x + o.x)] & 0xFFFFFF) != 0) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        EXPECT_EQ(x0, 496);
        EXPECT_EQ(x1, 503);
        EXPECT_EQ(y0, 297);
        EXPECT_EQ(y1, 302);
        // The channels at full strength name the cell's colour.
        const uint32_t centre = primary[size_t(300 + o.y) * pw + size_t(500 + o.x)];
        uint32_t strong = 0;
        // A channel counts as strong above 0x80, so a 0xFE readback still classifies. Red plus
        // green is yellow, cell 3.
        for (const uint32_t channel : {0xFF0000u, 0x00FF00u, 0x0000FFu})
            if ((centre & channel) > (0x808080u & channel))
                strong |= channel;
        for (int cell = 0; cell < 4; ++cell)
            if (strong == (cellColours[cell] & 0xFFFFFF))
                return cell;
        // -1 when the centre matches no cell's colour.
        return -1;
    };

    // Without an animation: the first frame, however long it shows.
    auto still = strip(nullptr);
    d.ChangeCursorImage(still.get());
    EXPECT_EQ(shownCell(), 0);
    Sleep(1000);
    EXPECT_EQ(shownCell(), 0);

    // Ping-pong of four frames, 8 hundredths each: 0 1 2 3 2 1, then again.
    auto* pingPong = new ImageAnimation;
    pingPong->mType = ImageAnimation::ANIM_PINGPONG;
    pingPong->mFrameDelay = 8;
    pingPong->mFrameCount = 6;
    pingPong->mFrameMap = {0, 1, 2, 3, 2, 1};
    pingPong->mTotalDuration = 48;
    auto swaying = strip(pingPong);
    d.ChangeCursorImage(swaying.get());
    std::vector<int> seen;
    for (int step = 0; step < 8; ++step) {
        seen.push_back(shownCell());
        Sleep(80);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1}));

    // Played once with a long last step: the frames in order, then the last one held. Setting the
    // picture again starts it over.
    auto* once = new ImageAnimation;
    // The trace: 0 ms frame 0, 59 still 0, 60 frame 1, 120 frame 2, 180 frame 3, then 479, 480 and
    // 5480 all stay on 3. The total of 48 hundredths is reached, and the last frame is held.
    once->mType = ImageAnimation::ANIM_ONCE;
    once->mFrameDelay = 6;
    once->mFrameCount = 4;
    once->mPerFrameDelay = {6, 6, 6, 30};
    once->mTotalDuration = 48;
    auto hit = strip(once);
    d.ChangeCursorImage(hit.get());
    seen.clear();
    for (const DWORD wait : {59u, 1u, 60u, 60u, 299u, 1u, 5000u}) {
        seen.push_back(shownCell());
        Sleep(wait);
    }
    seen.push_back(shownCell());
    EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 2, 3, 3, 3, 3}));
    // Switching to another picture and back starts the animation over at frame 0.
    d.ChangeCursorImage(still.get());
    d.ChangeCursorImage(hit.get());
    EXPECT_EQ(shownCell(), 0);
}

TEST_F(Display, HalfVisibleCursorSavesOnlyTheVisiblePart)
{
    DDInterface& d = Make();
    ASSERT_EQ(d.InitDisplay(hwnd, true), DDInterface::RESULT_OK);
    d.mScreenImage->FillRectangle(Rect(0, 0, 1024, 768), Color(10, 20, 30), 0);
    const std::vector<uint32_t> before = SurfacePixelsOf(d.mDrawSurface);
    MemoryImage cursor;
    std::vector<uint32_t> white(16 * 16, 0xFFFFFFFF);
    cursor.SetPixels(white.data(), 16, 16, true);
    d.ChangeCursorImage(&cursor);
    // A 16 x 16 cursor centred on (2, 2) starts at (-6, -6), so only a 10 x 10 part, 0..9, is on
    // screen.
    d.SetCursorPos(2, 2);
    ASSERT_TRUE(d.Redraw(nullptr));
    int pw = 0, ph = 0;
    const auto primary = SurfacePixelsOf(d.mPrimarySurface, &pw, &ph);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    EXPECT_EQ(primary[size_t(0 + o.y) * pw + size_t(0 + o.x)] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(primary[size_t(9 + o.y) * pw + size_t(9 + o.x)] & 0xFFFFFF, 0xFFFFFFu);
    // 10 * 255 >> 8 = 9, 20 * 255 >> 8 = 19 (0x13) and 30 * 255 >> 8 = 29 (0x1D).
    EXPECT_EQ(primary[size_t(10 + o.y) * pw + size_t(10 + o.x)] & 0xFFFFFF, 0x09131Du)
        << "(10, 20, 30) filled as (m * v) >> 8 per channel";
    EXPECT_EQ(SurfacePixelsOf(d.mDrawSurface), before);
}

TEST_F(Display, RedrawBeforeInitialisationFails)
{
    DDInterface& d = Make();
    EXPECT_FALSE(d.Redraw(nullptr));
}
