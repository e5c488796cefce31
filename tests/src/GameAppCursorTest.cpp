// Cursor kinds, their freeze, and what focus and screen-mode changes re-apply; the automatic mute.
#include "src/GameApp.h"

#include "BoardTestSupport.h"
#include "framework/app/AppTestSupport.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/CursorWidget.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"

#include "tests/support/AppDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Pavo;
using BoardTest::HookLog;
using BoardTest::LogBoard;
using Lines = std::vector<std::string>;

namespace {

// Each cursor resource bound to an image of its own for the test.
class CursorImages
{
public:
    CursorImages()
    {
        for (Image** slot : kSlots) {
            mSaved.push_back(*slot);
            mImages.push_back(std::make_unique<MemoryImage>());
            *slot = mImages.back().get();
        }
    }
    ~CursorImages()
    {
        for (size_t i = 0; i < std::size(kSlots); ++i)
            *kSlots[i] = mSaved[i];
    }

private:
    static constexpr Image** kSlots[] = {
        &IMAGE_CURSOR_ARROW,   &IMAGE_CURSOR_ARROW_RED, &IMAGE_CURSOR_AIM,
        &IMAGE_CURSOR_AIM_HIT, &IMAGE_CURSOR_AIM_MISS,  &IMAGE_CURSOR_DOOR,
        &IMAGE_CURSOR_HAND,    &IMAGE_CURSOR_HAND2,     &IMAGE_CURSOR_MAGNIFIER};
    std::vector<Image*> mSaved;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
};

class GameAppCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mApp = std::make_unique<GameApp>();
        mApp->InstallCursorWidget();
        mCursor = mApp->mCursorWidget;
    }

    AppScratch mScratch;
    CursorImages mImages;
    // Outlives the application: its boards log their deletion.
    HookLog mLog;
    std::unique_ptr<GameApp> mApp;
    CursorWidget* mCursor = nullptr;
};

} // namespace

TEST_F(GameAppCursor, EachKindGivesItsCursorImageAndOverlay)
{
    Image* const empty = mApp->mEmptyCursorImage;
    struct Kind
    {
        int32_t kind;
        Image* image;
        Image* overlay;
        bool pulsing;
        float minimum;
    };
    const Kind kinds[] = {
        {0, empty, nullptr, false, 0.9f},
        {1, IMAGE_CURSOR_ARROW, nullptr, false, 0.9f},
        {2, IMAGE_CURSOR_ARROW_RED, nullptr, false, 0.9f},
        {3, empty, IMAGE_CURSOR_DOOR, true, 0.9f},
        {4, empty, IMAGE_CURSOR_HAND, false, 0.0f},
        {5, empty, IMAGE_CURSOR_MAGNIFIER, true, 0.9f},
        {6, IMAGE_CURSOR_AIM, nullptr, false, 0.9f},
        {7, IMAGE_CURSOR_AIM_HIT, nullptr, false, 0.9f},
        {8, IMAGE_CURSOR_AIM_MISS, nullptr, false, 0.9f},
        {9, nullptr, nullptr, false, 0.9f},
        {-1, nullptr, nullptr, false, 0.9f},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        // Leftovers of the kind before must not survive.
        mCursor->mCursorScale = 0.5f;
        mCursor->mPulsePhase = 3.0f;
        mCursor->mUseAltImage = 1;
        mApp->mCursorIndex = 3;
        const int32_t applied = mApp->mCursorApplyCount;
        mApp->SetCursorType(k.kind);
        EXPECT_EQ(mApp->GetCursorType(), k.kind);
        for (int index = 0; index < 4; ++index)
            EXPECT_EQ(mApp->mCursorImages[index], k.image) << index;
        EXPECT_EQ(mApp->mCursorImages[4], nullptr);
        // One apply after each of the four indices, then index 0 applied again.
        EXPECT_EQ(mApp->mCursorApplyCount, applied + 5);
        EXPECT_EQ(mApp->mCursorIndex, 0);
        EXPECT_EQ(mCursor->mCursorImage, k.overlay);
        EXPECT_EQ(mCursor->mPulsing, k.pulsing);
        EXPECT_EQ(mCursor->mMaxPulseScale, k.minimum);
        EXPECT_EQ(mCursor->mCursorScale, 1.0f);
        EXPECT_EQ(mCursor->mPulsePhase, 0.0f);
        EXPECT_EQ(mCursor->mUseAltImage, 0);
        if (k.kind == 4) {
            EXPECT_EQ(mCursor->mAltCursorImage, IMAGE_CURSOR_HAND2);
        }
    }
}

TEST_F(GameAppCursor, AKindSetWhileFrozenShowsAtUnfreezing)
{
    mApp->SetCursorType(4);
    mApp->FreezeCursor();
    EXPECT_EQ(mCursor->mUseAltImage, 1); // the hand shows its alternate image
    const int32_t applied = mApp->mCursorApplyCount;
    mApp->SetCursorType(5);
    EXPECT_EQ(mApp->GetCursorType(), 4);
    EXPECT_EQ(mCursor->mCursorImage, IMAGE_CURSOR_HAND);
    EXPECT_EQ(mApp->mCursorApplyCount, applied);
    mApp->UnfreezeCursor();
    EXPECT_FALSE(mApp->mCursorFrozen);
    EXPECT_EQ(mApp->GetCursorType(), 5);
    EXPECT_EQ(mCursor->mCursorImage, IMAGE_CURSOR_MAGNIFIER);
    EXPECT_EQ(mCursor->mUseAltImage, 0);
    EXPECT_TRUE(mCursor->mPulsing);
    // A second unfreeze changes nothing; freezing another kind leaves the overlay alone.
    mApp->UnfreezeCursor();
    EXPECT_EQ(mApp->GetCursorType(), 5);
    mApp->FreezeCursor();
    EXPECT_EQ(mCursor->mUseAltImage, 0);
    mApp->UnfreezeCursor();
    EXPECT_EQ(mApp->GetCursorType(), 5);
}

TEST_F(GameAppCursor, FocusAndScreenModeChangesReachTheBoardAndReapplyTheKind)
{
    HookLog& log = mLog;
    LogBoard* board = new LogBoard("A", &log);
    mApp->SwitchBoard(board);
    log.Take();

    mApp->mActive = true;
    mApp->UpdateFocus();
    mApp->mActive = false;
    mApp->UpdateFocus();
    EXPECT_FALSE(mApp->mCustomCursorsEnabled);
    mApp->mActive = true;
    mApp->UpdateFocus();
    EXPECT_TRUE(mApp->mCustomCursorsEnabled);
    EXPECT_EQ(log.Take(), (Lines{"A OnAppDeactivated", "A OnAppActivated"}));

    mApp->SetCursorType(4);
    mApp->FreezeCursor();
    mApp->SetCursorType(6);
    // The new display lost what the old one showed.
    for (Image*& image : mApp->mCursorImages)
        image = nullptr;
    mCursor->mCursorImage = nullptr;
    const int32_t applied = mApp->mCursorApplyCount;
    mApp->ChangeScreenMode(mApp->mWantWindowed, false, false);
    EXPECT_EQ(log.Take(), (Lines{std::string("A OnScreenModeChanged ") +
                                 (mApp->mIsWindowed ? "windowed" : "full screen")}));
    EXPECT_GE(mApp->mCursorApplyCount, applied + 5);
    EXPECT_EQ(mApp->mCursorImages[0], mApp->mEmptyCursorImage);
    EXPECT_EQ(mCursor->mCursorImage, IMAGE_CURSOR_HAND);
    // Still frozen on the hand, and the kind asked for meanwhile still comes at unfreezing.
    EXPECT_EQ(mCursor->mUseAltImage, 1);
    mApp->UnfreezeCursor();
    EXPECT_EQ(mApp->GetCursorType(), 6);
    EXPECT_EQ(mApp->mCursorImages[0], IMAGE_CURSOR_AIM);
}

TEST(GameAppMute, AnAutomaticUnmuteWithoutItsMuteLeavesTheAutomaticCountAtZero)
{
    AppScratch scratch;
    GameApp app;
    app.UnmuteSound(true);
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(app.mAutoMuteCount, 0);

    // The player's mute, then an automatic unmute that had no mute of its own.
    app.MuteSound(false);
    app.UnmuteSound(true);
    EXPECT_EQ(app.mMuteCount, 0);
    EXPECT_EQ(app.mAutoMuteCount, 0);
    app.SaveSettings();
    const std::string trace = scratch.Trace();
    const std::string written = "\"Muted\" = REG_DWORD ";
    const size_t last = trace.rfind(written);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(trace[last + written.size()], '0');

    // Muted twice (focus lost and minimised): one unmute leaves it silent.
    app.MuteSound(true);
    app.MuteSound(true);
    app.UnmuteSound(true);
    EXPECT_TRUE(app.IsSoundMuted());
    app.UnmuteSound(true);
    EXPECT_FALSE(app.IsSoundMuted());
    EXPECT_EQ(app.mAutoMuteCount, 0);
}

namespace {

// The game's cursor kinds shown by a real display, with the cursor pictures the build generated,
// loaded through the resource manifest as start-up loads them (on the manual clock).
class GameAppCursorDrawn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        ASSERT_TRUE(PavoTest::OpenAppDisplay(L"GameAppCursorDrawn", mWindow, mApp, mDisplay));
        mApp->mMouseInside = true;
        mApp->mCustomCursorsEnabled = true;

        // The scratch's "data" is the per-user folder: the program folder's parts go in beside it.
        const std::filesystem::path game = std::filesystem::path(PAVO_BINARY_DIR) / "game" / "data";
        for (const char* part : {"properties", "images", "fonts"})
            std::filesystem::create_directory_symlink(game / part, std::filesystem::path("data") / part);
        mManager = std::make_unique<ResourceManager>(mApp.get());
        ASSERT_TRUE(mManager->ReadManifestFile("data\\properties\\resources.xml"))
            << mManager->GetErrorText();
        ASSERT_TRUE(mManager->LoadGroup("Common")) << mManager->GetErrorText();
        ASSERT_TRUE(BindResourceIds(mManager.get())) << mManager->GetErrorText();
    }
    void TearDown() override
    {
        for (Image** slot : {&IMAGE_CURSOR_ARROW, &IMAGE_CURSOR_ARROW_RED, &IMAGE_CURSOR_AIM,
                             &IMAGE_CURSOR_AIM_HIT, &IMAGE_CURSOR_AIM_MISS, &IMAGE_CURSOR_DOOR,
                             &IMAGE_CURSOR_HAND, &IMAGE_CURSOR_HAND2, &IMAGE_CURSOR_MAGNIFIER})
            *slot = nullptr;
        if (mDisplay)
            mDisplay->ChangeCursorImage(nullptr);
        mManager.reset();
        if (mApp) {
            mApp->PurgeSharedImages();
            mApp->mDDInterface = nullptr;
        }
        mDisplay.reset();
        mApp.reset();
        if (mWindow)
            DestroyWindow(mWindow);
        PavoClockSetManual(false);
    }

    // Presents a plain frame with the cursor at (x, y) and returns the bounding box of the pixels the
    // cursor changed (empty when none), in client coordinates.
    Rect DrawnCursor(int32_t x, int32_t y)
    {
        mDisplay->mScreenImage->FillRectangle(Rect(0, 0, 320, 240), Color(255, 0, 255), 0);
        mDisplay->SetCursorPos(x, y);
        EXPECT_TRUE(mDisplay->Redraw(nullptr)) << mDisplay->mErrorString;
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        IDirectDrawSurface* primary = mDisplay->mPrimarySurface;
        if (FAILED(primary->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
            ADD_FAILURE() << "the primary does not lock";
            return Rect();
        }
        POINT origin{0, 0};
        ClientToScreen(mWindow, &origin);
        const int32_t bytes = static_cast<int32_t>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
        auto pixel = [&](int32_t px, int32_t py) {
            uint32_t v = 0;
            std::memcpy(&v,
                        static_cast<const uint8_t*>(desc.lpSurface) + (py + origin.y) * desc.lPitch +
                            (px + origin.x) * bytes,
                        static_cast<size_t>(bytes));
            return v;
        };
        const uint32_t plain = pixel(0, 0);
        int32_t x0 = 320, y0 = 240, x1 = -1, y1 = -1;
        for (int32_t py = 0; py < 240; ++py)
            for (int32_t px = 0; px < 320; ++px)
                if (pixel(px, py) != plain) {
                    x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px),
                    y1 = std::max(y1, py);
                }
        primary->Unlock(nullptr);
        return x1 < 0 ? Rect() : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    HWND mWindow = nullptr;
    AppScratch mScratch;
    std::unique_ptr<GameApp> mApp;
    std::unique_ptr<DDInterface> mDisplay;
    std::unique_ptr<ResourceManager> mManager;
};

std::string ShowRect(const Rect& r)
{
    return "(" + std::to_string(r.mX) + ", " + std::to_string(r.mY) + ", " + std::to_string(r.mWidth) +
           " x " + std::to_string(r.mHeight) + ")";
}

} // namespace

// Each kind with a picture of its own draws one frame of it, never more, centred on the pointer;
// the sights' frames are centred on it to the pixel, whichever frame their animation shows, so the
// click lands where the crosshair points.
TEST_F(GameAppCursorDrawn, EachKindDrawsOneFrameCentredOnThePointer)
{
    struct Kind
    {
        int32_t kind;
        Image* image;
        bool sight;
    };
    const Kind kinds[] = {
        {1, IMAGE_CURSOR_ARROW, false},  {2, IMAGE_CURSOR_ARROW_RED, false}, {6, IMAGE_CURSOR_AIM, true},
        {7, IMAGE_CURSOR_AIM_HIT, true}, {8, IMAGE_CURSOR_AIM_MISS, true},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        ASSERT_NE(k.image, nullptr);
        mApp->SetCursorType(k.kind);
        ASSERT_EQ(mDisplay->mCursorImage, k.image);
        const int32_t cellWidth = k.image->GetCellWidth(), cellHeight = k.image->GetCellHeight();
        if (k.sight) {
            EXPECT_EQ(k.image->mNumCols, 4) << "the sights are strips of four frames";
            EXPECT_EQ(cellWidth, 40);
        }
        // Through a second and a half of its animation, a frame every 30 ms.
        std::set<std::vector<int32_t>> frames;
        for (int step = 0; step < 50; ++step) {
            const int32_t x = 160, y = 120;
            const Rect drawn = DrawnCursor(x, y);
            const Rect cell(x - cellWidth / 2, y - cellHeight / 2, cellWidth, cellHeight);
            ASSERT_GT(drawn.mWidth, 0) << "nothing drawn at " << step * 30 << " ms";
            ASSERT_EQ(Rect::Intersect(drawn, cell), drawn)
                << "drawn " << ShowRect(drawn) << " at " << step * 30 << " ms, past the frame "
                << ShowRect(cell) << " centred on the pointer";
            if (k.sight) {
                // The reticle's middle is the hot spot.
                EXPECT_LE(std::abs(2 * drawn.mX + drawn.mWidth - 1 - 2 * x), 1) << ShowRect(drawn);
                EXPECT_LE(std::abs(2 * drawn.mY + drawn.mHeight - 1 - 2 * y), 1) << ShowRect(drawn);
            }
            frames.insert({drawn.mX, drawn.mY, drawn.mWidth, drawn.mHeight});
            Sleep(30);
        }
        // The pulse of the hit and miss marks shows as frames of different sizes.
        if (k.kind == 7 || k.kind == 8) {
            EXPECT_GE(frames.size(), 3u) << "the frames of the strip take turns";
        }
    }
}
