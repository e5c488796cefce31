// Transitions drawn by the application with its display: the screen is the display's 16- or 32-bit
// surface image and the snapshots are surface images too. The frames repeat exactly run after run
// and show the same levels as in memory, within the 16-bit layout's precision.
#include "TransitionTestSupport.h"

#include "framework/app/AppTestSupport.h"
#include "framework/app/PavoAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/widgets/BoardTransformerFadeIn.h"
#include "framework/widgets/BoardTransformerPager.h"
#include "platform/win32/Win32.h"
#include "platform/win32/WinWindow.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace TransitionTest;

namespace {

// Passes every message to the default handler; the window only gives the display something to
// attach to.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

// Holds the pixel rows copied out of a locked surface with no pitch padding, plus the layout that
// Lock filled in; when the lock fails, bytes stays empty.
struct SurfaceShot
{
    std::vector<uint8_t> bytes;
    DDSURFACEDESC desc{};
};

// The draw surface's bytes and layout.
SurfaceShot Shoot(DDImage* screen)
{
    SurfaceShot shot;
    IDirectDrawSurface* surface = screen->GetOrCreateSurface();
    // DirectDraw reads dwSize before it fills the descriptor, so it must be set before Lock.
    shot.desc.dwSize = sizeof(shot.desc);
    // With no surface or a failed lock, the shot has empty bytes and a zeroed layout apart from
    // dwSize, so two failed shots still compare equal.
    if (!surface || FAILED(surface->Lock(nullptr, &shot.desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return shot;
    const auto* p = static_cast<const uint8_t*>(shot.desc.lpSurface);
    // Only the visible bytes of each row are kept. For example, a width of 640 at 16 bits gives
    // 1280 bytes even when lPitch is larger, so padding never affects a comparison.
    const size_t rowBytes = shot.desc.dwWidth * (shot.desc.ddpfPixelFormat.dwRGBBitCount / 8);
    for (DWORD y = 0; y < shot.desc.dwHeight; ++y)
        shot.bytes.insert(shot.bytes.end(), p + y * shot.desc.lPitch, p + y * shot.desc.lPitch + rowBytes);
    // The surface is unlocked after copying so that the next frame can draw to it.
    surface->Unlock(nullptr);
    return shot;
}

// One channel of a stored pixel scaled back to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    // A zero mask has no set bit, and the search below would never end, so an absent channel reads
    // as 0.
    if (!mask)
        return 0;
    int shift = 0;
    // The shift is the position of the mask's lowest set bit.
    while (!((mask >> shift) & 1))
        ++shift;
    const uint32_t max = mask >> shift;
    // The field is scaled to 0..255. For example, mask 0xF800 gives shift 11 and max 31, and a
    // stored 16 gives 16 * 255 / 31 = 131.
    return ((value & mask) >> shift) * 255 / max;
}

uint32_t PixelOf(const SurfaceShot& shot, int x, int y)
{
    const DDPIXELFORMAT& f = shot.desc.ddpfPixelFormat;
    const size_t bpp = f.dwRGBBitCount / 8;
    // The index assumes rows packed at dwWidth pixels each, as Shoot stores them.
    const size_t at = (size_t(y) * shot.desc.dwWidth + size_t(x)) * bpp;
    uint32_t v = 0;
    for (size_t i = 0; i < bpp; ++i)
        v |= uint32_t(shot.bytes[at + i]) << (8 * i);
    // The result always has opaque alpha and the 0xAARRGGBB order, whatever layout the surface
    // stores.
    return 0xFF000000u | Channel(v, f.dwRBitMask) << 16 | Channel(v, f.dwGBitMask) << 8 |
           Channel(v, f.dwBBitMask);
}

// Every channel within the tolerance.
::testing::AssertionResult Near(uint32_t expected, uint32_t actual, int tolerance)
{
    // Only red, green and blue are compared; alpha is ignored.
    for (int shift : {16, 8, 0}) {
        const int e = int((expected >> shift) & 0xFF), a = int((actual >> shift) & 0xFF);
        if (std::abs(e - a) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "expected 0x" << expected << ", got 0x" << actual;
    }
    return ::testing::AssertionSuccess();
}

// The test parameter is the display depth in bits, 16 or 32.
class SurfaceTransitions : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = L"SurfaceTransitionWindow";
        // The return value is not checked, so a class that is already registered in a later test
        // does not stop setup.
        RegisterClassW(&wc);
        mWindow = CreateWindowExW(0, L"SurfaceTransitionWindow", L"", WS_POPUP, 0, 0, 1024, 768, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(mWindow, nullptr);
        mApp = std::make_unique<PavoAppBase>();
        mApp->mWidth = SCREEN_W;
        mApp->mHeight = SCREEN_H;
        // The requested depth is checked by the test against the screen surface's actual bit
        // count.
        mApp->mFullscreenBits = GetParam();
        mDisplay = std::make_unique<DDInterface>(mApp.get());
        ASSERT_EQ(mDisplay->InitDisplay(mWindow, false), DDInterface::RESULT_OK) << mDisplay->mErrorString;
        mApp->mDDInterface = mDisplay.get();
        // The display's screen image becomes the widget manager's draw target, so Shoot reads what
        // DrawScreen drew.
        mScreen = mDisplay->mScreenImage;
        ASSERT_NE(mScreen, nullptr);
        WidgetManager& wm = *mApp->mWidgetManager;
        wm.mScreenImage = mScreen;
        wm.mWidth = SCREEN_W;
        wm.mHeight = SCREEN_H;
        wm.mLogicalRect = Rect(0, 0, SCREEN_W, SCREEN_H);
        wm.mWindowRect = Rect(0, 0, SCREEN_W, SCREEN_H);
        // With a manual clock, each frame advances by exactly PavoClockAdvance(10), which makes
        // two runs produce identical frames.
        PavoClockSetManual(true);
        // The fade lasts 0.2 s. Menu to Game uses a page turn, Game to Menu uses fade_in, and
        // every other switch uses fade.
        std::ofstream(mScratch.Root() + "/game.ini")
            << "[Game]\nScreenFade=0.2\n[ScreenEffect]\nMenuToGame=page\nGameToMenu=fade_in\ndefault=fade\n";
        IniFile& ini = GameIni();
        // Sections are cleared before loading so that settings from earlier tests do not remain.
        ini.mSections.clear();
        ini.mCurrentSection = nullptr;
        ini.Load(mScratch.Root() + "/game.ini");
        ForgetDefaultScreenEffect();
    }
    void TearDown() override
    {
        PavoClockSetManual(false);
        GameIni().mSections.clear();
        GameIni().mCurrentSection = nullptr;
        ForgetDefaultScreenEffect();
        // Teardown runs in order: the app's display pointer is dropped, then the display, then the
        // app, then the window.
        if (mApp)
            mApp->mDDInterface = nullptr;
        mDisplay.reset();
        mApp.reset();
        DestroyWindow(mWindow);
    }

    // Switches from one board to the other, drawing every 10 ms frame; returns the frames.
    std::vector<SurfaceShot> Switch(const std::string& from, const std::string& to,
                                    BoardTransformer** made = nullptr)
    {
        WidgetManager& wm = *mApp->mWidgetManager;
        TestBoard a(from, OLD_FILL, 0xFFFFFFFFu, OLD_MARK);
        TestBoard b(to, NEW_FILL, 0xFF000000u, NEW_MARK);
        wm.AddChild(&a);
        wm.AddChild(&b);
        wm.InvalidateAll();
        // The old board is drawn once before the transformer exists, so the screen already shows
        // it.
        wm.DrawScreen();
        CountingListener listener;
        BoardTransformer* t = CreateBoardTransformer(&b, &a, &listener);
        if (made)
            *made = t;
        wm.AddChild(t);
        std::vector<SurfaceShot> frames;
        // The loop runs at most 40 frames of 10 ms (0.4 s) and stops once the listener reports the
        // end; a 0.2 s effect needs about 20 frames.
        for (int i = 0; i < 40 && !listener.mEnded; ++i) {
            PavoClockAdvance(10);
            wm.UpdateFrame();
            wm.DrawScreen();
            frames.push_back(Shoot(mScreen));
            // The snapshot's type is checked only on the first frame of a run that asked for the
            // transformer. A pager whose old board is a supplies its snapshot; any other
            // transformer is read as a fade-in.
            if (i == 0 && made)
                mSnapshotIsSurfaceImage =
                    dynamic_cast<DDImage*>(t->mOldBoard == &a && dynamic_cast<BoardTransformerPager*>(t)
                                               ? static_cast<BoardTransformerPager*>(t)->mSnapshot
                                               : static_cast<BoardTransformerFadeIn*>(t)->mSnapshot) !=
                    nullptr;
        }
        // The listener must report the end exactly once.
        EXPECT_EQ(1, listener.mEnded);
        // The transformer leaves the manager before it is deleted, so the manager holds no
        // dangling child.
        wm.RemoveChild(t);
        delete t;
        wm.RemoveChild(&a);
        wm.RemoveChild(&b);
        return frames;
    }

    AppScratch mScratch;
    HWND mWindow = nullptr;
    std::unique_ptr<PavoAppBase> mApp;
    std::unique_ptr<DDInterface> mDisplay;
    DDImage* mScreen = nullptr;
    bool mSnapshotIsSurfaceImage = false;
};

} // namespace

TEST_P(SurfaceTransitions, PageTurnAndCrossFadeRepeatExactlyAndShowTheirLevels)
{
    // This confirms the display really runs at the requested depth.
    ASSERT_EQ(uint32_t(GetParam()), Shoot(mScreen).desc.ddpfPixelFormat.dwRGBBitCount);
    // Two steps of a 5-bit channel: both sides of a 16-bit blend are quantised.
    const int tolerance = GetParam() == 16 ? 16 : 1;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"Menu", "Game"}, {"Game", "Menu"}}) {
        SCOPED_TRACE(from + "To" + to);
        BoardTransformer* made = nullptr;
        // Only the first run records the transformer; the second run is compared against it byte
        // for byte, frame by frame.
        const std::vector<SurfaceShot> first = Switch(from, to, &made);
        EXPECT_TRUE(mSnapshotIsSurfaceImage);
        const std::vector<SurfaceShot> second = Switch(from, to);
        ASSERT_EQ(first.size(), second.size());
        ASSERT_GE(first.size(), 20u);
        for (size_t i = 0; i < first.size(); ++i)
            EXPECT_EQ(first[i].bytes, second[i].bytes) << "frame " << i;

        // Frame 10 is at 0.1 s of 0.2: half way.
        const SurfaceShot& half = first[10];
        if (from == "Menu") {
            // The page's right edge has reached x = 0: the new board shows right of the fold.
            EXPECT_TRUE(Near(NEW_FILL, PixelOf(half, 900, 400), tolerance));
            // Left of the fold, the pixel is expected to show the new fill textured over the old
            // one.
            EXPECT_TRUE(Near(TexturedOver(NEW_FILL, OLD_FILL), PixelOf(half, 100, 400), tolerance));
        } else {
            // An alpha of 127 out of 255 is the halfway cross-fade between the old and new fills.
            EXPECT_TRUE(Near(BlendImage(OLD_FILL, NEW_FILL, Color(255, 255, 255, 127)),
                             PixelOf(half, 500, 400), tolerance));
        }
    }
}

// Every test in the suite runs once at 16 bits and once at 32 bits.
INSTANTIATE_TEST_SUITE_P(Depths, SurfaceTransitions, ::testing::Values(16, 32));
