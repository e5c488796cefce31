// The Flash widget over our movie control: construction and destruction in their order, movies
// whose commands reach the listener at their times, holds around an inactive application, the
// dirty-rectangle clip, mouse forwarding, the adopted cursor, and a widget without any control.
#include "FlashTestSupport.h"

#include "framework/images/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ControlSite.h"
#include "framework/widgets/FlashSink.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinTime.h"
#include "framework/base/StrUtil.h"
#include "tests/support/ScopedEnv.h"

#include <algorithm>
#include <filesystem>

using namespace FlashWidgetTest;

namespace {

// True when the exact call line appears anywhere in the log.
bool Has(const std::vector<std::string>& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

size_t Count(const std::vector<std::string>& calls, const std::string& call)
{
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

// Reads a row-major 32-bit pixel and masks off the top byte, so colours compare as 0xRRGGBB
// whatever the alpha.
uint32_t PixelAt(DDImage* image, int x, int y)
{
    return image->GetPixels()[size_t(y) * image->mWidth + x] & 0xFFFFFFu;
}

} // namespace

TEST_F(FlashFixture, ConstructionAndDestructionTalkToTheControlInOrder)
{
    FlashWidget* widget = Make(10, 20, 100, 50);
    EXPECT_NE(widget->mControlLibrary, nullptr) << "data\\flash.ocx is the first choice";
    EXPECT_EQ(widget->mPlayState, 0);
    EXPECT_EQ(widget->mPauseCount, 0);
    EXPECT_FALSE(widget->mPausedWhileInactive);
    EXPECT_TRUE(widget->mRedrawPending);
    EXPECT_TRUE(widget->mPauseWhenInactive);
    EXPECT_EQ(widget->mBackdropColor, Color(0, 0, 0, 0));
    const std::vector<std::string> made = Calls();
    // SetObjectRects gets left, top, right, bottom: bounds (10, 20, 100, 50) give right 110 and
    // bottom 70.
    const std::vector<std::string> expected = {"SetClientSite", "put_WMode Transparent", "DoVerb -5", "Advise",
                                               "SetObjectRects 10 20 110 70"};
    EXPECT_EQ(made, expected);
    EXPECT_EQ(widget->mDirtyRect, Rect(10, 20, 100, 50));
    ASSERT_NE(widget->mOffscreen, nullptr);
    EXPECT_EQ(widget->mOffscreen->mWidth, 100);
    EXPECT_FALSE(widget->mOffscreen->mHasAlpha);
    EXPECT_EQ(widget->mSite->mRefCount, 3u) << "the widget's, and the control's client and in-place sites";

    // The widget leaves the manager before clearing mWidgets destroys it, and the destructor must
    // unadvise before it closes the control.
    mManager->RemoveChild(widget);
    mWidgets.clear();
    const std::vector<std::string> gone = Calls();
    const std::vector<std::string> order = {"Unadvise", "Close 1"};
    EXPECT_EQ(gone, order);
    EXPECT_EQ(Flash::GetLiveFlashControls(), 0);
}

TEST_F(FlashFixture, TheRegisteredControlServesWhenTheFileIsMissing)
{
    // The variable makes the file-based control count as absent, so no library is loaded, yet
    // mFlash is still created from the registered control.
    PavoTest::ScopedEnv absent("PAVO_ABSENT_MODULES", "flash.ocx");
    FlashWidget* widget = Make(0, 0, 64, 48);
    EXPECT_EQ(widget->mControlLibrary, nullptr);
    ASSERT_NE(widget->mFlash, nullptr);
    EXPECT_TRUE(widget->LoadMovie(Movie("a.dat", "lanternmoor-movie 1\nfscommand end\n")));
    Step();
    ASSERT_EQ(mListener.heard.size(), 2u);
    EXPECT_EQ(mListener.heard[0].what, "end");
    EXPECT_EQ(mListener.heard[1].what, "ended") << "the movie stopped by itself, nothing held";
}

TEST_F(FlashFixture, WithoutAnyControlTheWidgetStaysInertAndStillSaysEnd)
{
    PavoTest::ScopedEnv absent("PAVO_ABSENT_MODULES", "flash.ocx");
    // Unregistered only while the widget is made, so the widget gets no control at all; the
    // environment variable is restored when its scope ends.
    Flash::SetFlashControlRegistered(false);
    FlashWidget* widget = Make(0, 0, 64, 48);
    Flash::SetFlashControlRegistered(true);
    EXPECT_EQ(widget->mFlash, nullptr);
    EXPECT_EQ(widget->mOleObject, nullptr);
    EXPECT_FALSE(widget->LoadMovie(Movie("b.dat", "lanternmoor-movie 1\nwait 1\n")));
    EXPECT_EQ(widget->mPlayState, 2);
    // Every playback, mouse and drawing call below must be harmless without a control and log no
    // control call.
    widget->SetFlashVariable("myPlay", "1");
    widget->HoldPlayback();
    widget->ReleasePlayback();
    mManager->OnMouseMove(10, 10);
    mManager->OnMouseDown(10, 10, CLICK_LEFT);
    Steps(5);
    mManager->InvalidateAll();
    mManager->DrawScreen();
    // The failed load reports "end" once with empty arguments, and never "ended".
    ASSERT_EQ(mListener.heard.size(), 1u) << "told once";
    EXPECT_EQ(mListener.heard[0].what, "end");
    EXPECT_EQ(mListener.heard[0].arguments, "");
    EXPECT_EQ(mListener.heard[0].id, 7);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(FlashFixture, TimelineCommandsReachTheListenerAtTheirTimes)
{
    FlashWidget* widget = Make(0, 0, 100, 60);
    // Drains the construction calls, so only the two load calls remain.
    Calls();
    const uint32_t start = timeGetTime();
    ASSERT_TRUE(widget->LoadMovie(Movie("intro.dat", "lanternmoor-movie 1\n"
                                                     "wait 0.3\n"
                                                     "fscommand next 1\n"
                                                     "set myPlay 0\n"
                                                     "until myPlay 1\n"
                                                     "wait 0.5\n"
                                                     "fscommand sound bell\n"
                                                     "wait 2\n"
                                                     "fscommand end\n")));
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "put_Movie " + ResolveFullPath("res\\movies\\intro.dat")) << "the path is made absolute";
    EXPECT_EQ(calls[0].rfind("put_Movie \\tmp\\", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "Play");
    EXPECT_EQ(widget->mPlayState, 1);
    // 100 steps are 1000 ms; the first command follows "wait 0.3", so it is heard 300 ms after
    // start, and then the movie blocks on "until myPlay 1".
    Steps(100);
    ASSERT_EQ(mListener.heard.size(), 1u);
    EXPECT_EQ(mListener.heard[0].what, "next");
    EXPECT_EQ(mListener.heard[0].arguments, "1");
    EXPECT_EQ(mListener.heard[0].at - start, 300u);
    // The board resumes the movie once its subtitle has been shown.
    const uint32_t resumed = timeGetTime();
    widget->SetFlashVariable("myPlay", "1");
    // Held down: the rest runs four times as fast.
    widget->SetFlashVariable("_root.speed", "fast");
    // 300 steps are 3000 ms, ample for the rest even at normal speed.
    Steps(300);
    ASSERT_EQ(mListener.heard.size(), 4u);
    EXPECT_EQ(mListener.heard[1].what, "sound");
    EXPECT_EQ(mListener.heard[1].at - resumed, 130u) << "0.5 s at 4x, seen at the next 10 ms step";
    EXPECT_EQ(mListener.heard[2].what, "end");
    // Then "wait 2" at 4x is 500 ms more: 125 + 500 = 625 ms, which the next step reports at 630.
    EXPECT_EQ(mListener.heard[2].at - resumed, 630u);
    EXPECT_EQ(mListener.heard[3].what, "ended");
    EXPECT_EQ(widget->mPlayState, 2);
}

TEST_F(FlashFixture, HoldsCountAndAHeldMovieIsNeitherCheckedNorReported)
{
    FlashWidget* widget = Make(0, 0, 50, 50);
    ASSERT_TRUE(widget->LoadMovie(Movie("h.dat", "lanternmoor-movie 1\nwait 0.2\nend\n")));
    Calls();
    // Holds nest: two holds and one release leave the pause count at 1, and StopPlay is issued
    // only once.
    widget->HoldPlayback();
    widget->HoldPlayback();
    widget->ReleasePlayback();
    EXPECT_EQ(widget->mPlayState, 0);
    EXPECT_EQ(widget->mPauseCount, 1);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(Count(calls, "StopPlay"), 1u);
    EXPECT_EQ(Count(calls, "Play"), 0u) << "two holds and one release leave it stopped";
    // 500 ms pass, well beyond the 0.2 s wait, but a held movie neither advances nor is reported.
    Steps(50);
    EXPECT_TRUE(mListener.heard.empty());
    EXPECT_EQ(widget->mPlayState, 0);
    widget->ReleasePlayback();
    EXPECT_EQ(widget->mPlayState, 1);
    EXPECT_TRUE(Has(Calls(), "Play"));
    // 300 ms after the release cover the 0.2 s wait, so the end line is reached.
    Steps(30);
    // The timeline stops at its end line: the movie says "end", then the widget sees it stopped.
    ASSERT_EQ(mListener.heard.size(), 2u);
    EXPECT_EQ(mListener.heard[0].what, "end");
    EXPECT_EQ(mListener.heard[1].what, "ended");
    // Ended: holds and releases do not restart it.
    widget->HoldPlayback();
    widget->ReleasePlayback();
    EXPECT_EQ(widget->mPlayState, 2);
    EXPECT_FALSE(Has(Calls(), "Play"));
}

TEST_F(FlashFixture, AMovieLoadedWhileHeldIsNotStartedAndItsEndIsNotTold)
{
    FlashWidget* widget = Make(0, 0, 50, 50);
    widget->HoldPlayback();
    Calls();
    // Loaded while held, the movie is not started with Play, although the play state reads 1.
    ASSERT_TRUE(widget->LoadMovie(Movie("held.dat", "lanternmoor-movie 1\nwait 1\n")));
    EXPECT_FALSE(Has(Calls(), "Play"));
    EXPECT_EQ(widget->mPlayState, 1);
    // The first update sees the control stopped and sets state 2, but a non-zero pause count keeps
    // the end from the listener.
    Step();
    EXPECT_EQ(widget->mPlayState, 2);
    EXPECT_TRUE(mListener.heard.empty()) << "the pause counter is not 0";
}

TEST_F(FlashFixture, AnInactiveApplicationPausesTheMovieOnce)
{
    FlashWidget* widget = Make(0, 0, 50, 50);
    const uint32_t start = timeGetTime();
    ASSERT_TRUE(widget->LoadMovie(Movie("i.dat", "lanternmoor-movie 1\nwait 1\nfscommand end\n")));
    // 50 steps play 500 ms of the 1 s wait.
    Steps(50);
    Calls();
    mManager->mAppActive = false;
    // 200 inactive updates (2000 ms) add only one hold, so one StopPlay is issued and
    // mPausedWhileInactive marks it.
    Steps(200);
    EXPECT_EQ(widget->mPauseCount, 1);
    EXPECT_TRUE(widget->mPausedWhileInactive);
    EXPECT_EQ(widget->mPlayState, 0);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(Count(calls, "StopPlay"), 1u);
    EXPECT_TRUE(mListener.heard.empty());
    mManager->mAppActive = true;
    // The first active update releases that single hold and issues Play once.
    Step();
    EXPECT_EQ(widget->mPauseCount, 0);
    EXPECT_FALSE(widget->mPausedWhileInactive);
    EXPECT_EQ(Count(Calls(), "Play"), 1u);
    Steps(100);
    ASSERT_FALSE(mListener.heard.empty());
    EXPECT_EQ(mListener.heard[0].what, "end");
    // 0.5 s played, 2 s away, then the remaining 0.5 s.
    EXPECT_EQ(mListener.heard[0].at - start, 500u + 2000u + 10u + 500u - 10u);
}

TEST_F(FlashFixture, AWidgetMadeWhileInactiveIsHeldByItsFirstUpdate)
{
    mManager->mAppActive = false;
    FlashWidget* widget = Make(0, 0, 50, 50);
    EXPECT_FALSE(widget->mPausedWhileInactive) << "starts clear";
    ASSERT_TRUE(widget->LoadMovie(Movie("w.dat", "lanternmoor-movie 1\nwait 1\n")));
    // Only an update, not construction, notices the inactive application and holds the movie.
    Step();
    EXPECT_TRUE(widget->mPausedWhileInactive);
    EXPECT_EQ(widget->mPauseCount, 1);
    mManager->mAppActive = true;
    // The matching release brings the count back to 0 and leaves the movie playing.
    Step();
    EXPECT_EQ(widget->mPauseCount, 0) << "never below 0";
    EXPECT_EQ(widget->mPlayState, 1);
}

TEST_F(FlashFixture, TheControlRepaintsOnlyInsideTheDirtyRectangle)
{
    // A 32 x 24 picture on a 64 x 48 widget: every picture pixel is 2 x 2.
    FlashWidget* widget = Make(20, 10, 64, 48);
    ASSERT_TRUE(widget->LoadMovie(
        Movie("p.dat", "lanternmoor-movie 1\nsize 32 24\npaint 0000ff\nwait 0.1\npaint ff0000 8 4 8 8\nwait 9\n")));
    Step();
    mManager->DrawScreen();
    EXPECT_FALSE(widget->mRedrawPending);
    DDImage* offscreen = widget->mOffscreen;
    EXPECT_EQ(PixelAt(offscreen, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelAt(offscreen, 63, 47), 0x0000FFu);

    // Mark the off-screen picture so that a repaint outside the clip would show.
    IDirectDrawSurface* surface = offscreen->GetOrCreateSurface();
    HDC dc = nullptr;
    ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    const RECT all{0, 0, 64, 48};
    FillRect(dc, &all, green);
    DeleteObject(green);
    surface->ReleaseDC(dc);
    offscreen->DiscardMemoryCopies();

    // 100 ms reach the end of "wait 0.1", so the red paint is issued and the dirty rectangle
    // covers only the square.
    Steps(10);
    ASSERT_TRUE(widget->mRedrawPending);
    // The widget offset (20, 10) plus (16, 8) gives (36, 18), and the size is 8 x 2 = 16 each way.
    EXPECT_EQ(widget->mDirtyRect, Rect(20 + 16, 10 + 8, 16, 16)) << "the rectangle in the bounds' coordinates";
    mManager->DrawScreen();
    // Red inside the square and the green marking elsewhere show that the repaint stayed inside
    // the clip.
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 16 && x < 32 && y >= 8 && y < 24;
            ASSERT_EQ(PixelAt(offscreen, x, y), inside ? 0xFF0000u : 0x00FF00u) << x << "," << y;
        }
    }
    // The screen shows the off-screen image at the widget's place.
    DDImage* screen = static_cast<DDImage*>(mManager->mScreenImage);
    EXPECT_EQ(PixelAt(screen, 20 + 16, 10 + 8), 0xFF0000u);
    EXPECT_EQ(PixelAt(screen, 20, 10), 0x00FF00u);
}

TEST_F(FlashFixture, TheBackdropIsDrawnBeneathATransparentMovie)
{
    FlashWidget* widget = Make(0, 0, 40, 30);
    widget->mBackdropColor = Color(0, 255, 0);
    // A 4 x 3 picture on a 40 x 30 widget is scale 10, so the grey picture pixel covers widget
    // pixels 0 to 9 both ways, and (20, 20) is unpainted.
    ASSERT_TRUE(widget->LoadMovie(Movie("t.dat", "lanternmoor-movie 1\nsize 4 3\npaint 808080 0 0 1 1\nwait 5\n")));
    Step();
    mManager->DrawScreen();
    EXPECT_EQ(PixelAt(widget->mOffscreen, 5, 5), 0x808080u);
    // The fill of the image routines may round a level by one.
    const uint32_t backdrop = PixelAt(widget->mOffscreen, 20, 20);
    EXPECT_LE(backdrop >> 16, 1u);
    EXPECT_GE((backdrop >> 8) & 0xFF, 0xFEu) << "nothing painted there: the backdrop shows";
    EXPECT_LE(backdrop & 0xFF, 1u);
}

TEST_F(FlashFixture, WithoutASurfaceNothingIsDrawnAndTheRedrawStaysPending)
{
    FlashWidget* widget = Make(0, 0, 40, 30);
    // With no display, the rebuilt off-screen image gets no surface, so Draw has nothing to paint
    // into.
    mApp->mDDInterface = nullptr; // images made now have no display
    widget->RebuildOffscreen();
    mApp->mDDInterface = mDisplay.get();
    widget->DirtyWhole();
    Graphics graphics(mManager->mScreenImage);
    widget->Draw(graphics);
    EXPECT_TRUE(widget->mRedrawPending);
}

TEST_F(FlashFixture, OnlyTheLeftButtonIsForwardedWithScreenPositions)
{
    FlashWidget* widget = Make(30, 40, 100, 80);
    Calls();
    mManager->OnMouseMove(35, 45);
    mManager->OnMouseDown(35, 45, CLICK_RIGHT);
    mManager->OnMouseUp(35, 45, CLICK_RIGHT);
    mManager->OnMouseDown(35, 45, CLICK_MIDDLE);
    mManager->OnMouseUp(35, 45, CLICK_MIDDLE);
    std::vector<std::string> calls;
    for (const std::string& c : Calls())
        if (c.rfind("OnWindowMessage", 0) == 0)
            calls.push_back(c);
    ASSERT_EQ(calls.size(), 1u) << "right and middle clicks stay with the widget";
    // 0x200 is WM_MOUSEMOVE, and lParam packs y in the high word and x in the low word: 0x2d0023
    // is (35, 45), the manager's position and not a widget-local one.
    EXPECT_EQ(calls[0], "OnWindowMessage 0x200 0 0x2d0023");
    mManager->OnMouseDown(50, 60, CLICK_LEFT);
    mManager->OnMouseDrag(52, 61);
    mManager->OnMouseUp(52, 61, CLICK_LEFT);
    calls.clear();
    for (const std::string& c : Calls())
        if (c.rfind("OnWindowMessage", 0) == 0)
            calls.push_back(c);
    // The manager moves the mouse to the press first.
    const std::vector<std::string> expected = {"OnWindowMessage 0x200 0 0x3c0032", "OnWindowMessage 0x201 1 0x3c0032",
                                               "OnWindowMessage 0x200 1 0x3d0034",
                                               "OnWindowMessage 0x202 0 0x3d0034"};
    EXPECT_EQ(calls, expected);
    (void)widget;
}

TEST_F(FlashFixture, TheControlsCursorIsAdoptedAndGivenBack)
{
    FlashWidget* widget = Make(0, 0, 100, 100);
    mApp->mMouseInside = true;
    const uint8_t andPlane[2 * 16] = {};
    const uint8_t xorPlane[2 * 16] = {};
    // Zeroed planes make a valid 16 x 16 cursor whose handle differs from the system arrow.
    HCURSOR hand = CreateCursor(nullptr, 0, 0, 16, 16, andPlane, xorPlane);
    ASSERT_NE(hand, nullptr);
    SetCursor(hand); // what the control shows over something it reacts to
    // The move finds the control's cursor set, adopts it as the application's custom cursor and
    // records kind 1.
    mManager->OnMouseMove(10, 10);
    EXPECT_EQ(widget->mCustomCursor, 1);
    EXPECT_EQ(mApp->GetCustomCursorHandle(), hand);
    EXPECT_EQ(mApp->GetCursorKind(), 1);
    EXPECT_EQ(GetCursor(), hand) << "the application shows the adopted cursor";

    // Once the control shows the arrow again, the next move gives the custom cursor back.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    mManager->OnMouseMove(11, 10);
    EXPECT_EQ(widget->mCustomCursor, 0);
    EXPECT_EQ(mApp->GetCustomCursorHandle(), nullptr);
    EXPECT_EQ(mApp->GetCursorKind(), 0);

    SetCursor(hand);
    mManager->OnMouseMove(12, 10);
    EXPECT_EQ(mApp->GetCustomCursorHandle(), hand);
    Calls();
    mManager->OnMouseMove(200, 200); // leaves the widget
    // Leaving the widget sends the control a move with lParam 0xffffffff, and the adopted cursor
    // is released.
    EXPECT_TRUE(Has(Calls(), "OnWindowMessage 0x200 0 0xffffffff"));
    EXPECT_EQ(mApp->GetCustomCursorHandle(), nullptr);
    EXPECT_EQ(mApp->GetCursorKind(), 0);
    EXPECT_NE(GetCursor(), hand);
    DestroyCursor(hand);
}

TEST_F(FlashFixture, LoadingUnderTheMouseSendsThePositionAgain)
{
    FlashWidget* widget = Make(10, 10, 100, 100);
    mManager->OnMouseMove(40, 30);
    ASSERT_TRUE(widget->mIsOver);
    Calls();
    ASSERT_TRUE(widget->LoadMovie(Movie("m.dat", "lanternmoor-movie 1\nwait 1\n")));
    const std::vector<std::string> calls = Calls();
    // The three calls are put_Movie, Play, and then a repeat of the last mouse position, 0x1e0028
    // = (40, 30), so the new movie knows where the pointer is.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], "OnWindowMessage 0x200 0 0x1e0028");
}

TEST_F(FlashFixture, ABrokenMovieStillEndsTheBoard)
{
    FlashWidget* widget = Make(0, 0, 100, 100);
    // LoadMovie still returns true for a missing file; the control then reports "end" and "ended"
    // on the next step, and the trace notes the failure.
    EXPECT_TRUE(widget->LoadMovie("res\\movies\\nothing.dat"));
    Step();
    ASSERT_EQ(mListener.heard.size(), 2u);
    EXPECT_EQ(mListener.heard[0].what, "end");
    EXPECT_EQ(mListener.heard[1].what, "ended");
    EXPECT_NE(mScratch.Trace().find("movie: cannot play "), std::string::npos);
}
