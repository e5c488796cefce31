// The system cursor beside a cursor image: hidden while the image is the player's cursor, and
// during demo playback a sign of where the real mouse is: "no" over the client area (it steers
// nothing there), the arrow elsewhere.
#include "AppTestSupport.h"

#include "framework/graphics/DDInterface.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Pavo;

namespace {

class CursorApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = InitTestApp(scratch, "Brightleaf\\PlaybackCursorTest");
        ASSERT_NE(app->mHWnd, nullptr);
        ASSERT_TRUE(app->mIsWindowed); // a window smaller than the desktop, with room around it
        ShowWindow(app->mHWnd, SW_SHOW);
        std::vector<uint32_t> pixels(16 * 16, 0xFF00FF00);
        image.SetPixels(pixels.data(), 16, 16, true);
        app->mCursorImages[1] = &image;
        app->mCursorIndex = 1;
        app->mMouseInside = true;
    }
    void TearDown() override
    {
        app->mCursorImages[1] = nullptr;
        delete app;
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    POINT ClientPoint(int x, int y) const
    {
        POINT p{x, y};
        ClientToScreen(app->mHWnd, &p);
        return p;
    }

    AppScratch scratch;
    PavoAppBase* app = nullptr;
    MemoryImage image;
};

} // namespace

TEST_F(CursorApp, DuringPlaybackTheSystemCursorShowsWhereTheRealMouseIs)
{
    RECT window{};
    ASSERT_TRUE(GetWindowRect(app->mHWnd, &window));
    const POINT inside = ClientPoint(app->mWidth / 2, app->mHeight / 2);
    const POINT lastClientPixel = ClientPoint(app->mWidth - 1, app->mHeight - 1);
    const POINT onTheFrame{(window.left + window.right) / 2, window.top + 1};
    ASSERT_LT(onTheFrame.y, ClientPoint(0, 0).y) << "the window has a frame above its client area";
    const POINT offTheWindow{window.right + 5, window.bottom + 5};
    ASSERT_EQ(WindowFromPoint(offTheWindow), nullptr);

    app->mPlaying = true;
    struct Case
    {
        POINT at;
        LPCSTR want;
        const char* where;
    };
    for (Case c : {Case{inside, IDC_NO, "client area"}, Case{onTheFrame, IDC_ARROW, "frame"},
                   Case{lastClientPixel, IDC_NO, "last client pixel"}, Case{offTheWindow, IDC_ARROW, "desktop"}}) {
        SetCursorPos(c.at.x, c.at.y);
        app->ApplyCursorImage();
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.want)) << c.where;
        // The demo's cursor image is drawn by the display all the while.
        EXPECT_EQ(app->mDDInterface->mCursorImage, &image) << c.where;
    }

    // Not playing, with custom cursors on: the image is the cursor and the system one is hidden.
    app->mPlaying = false;
    app->mCustomCursorsEnabled = true;
    SetCursorPos(inside.x, inside.y);
    app->ApplyCursorImage();
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(app->mDDInterface->mCursorImage, &image);
}
