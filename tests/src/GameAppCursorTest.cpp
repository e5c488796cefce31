// Cursor kinds, their freeze, and what focus and screen-mode changes re-apply; the automatic mute.
#include "src/GameApp.h"

#include "BoardTestSupport.h"
#include "framework/app/AppTestSupport.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/CursorWidget.h"

#include <gtest/gtest.h>

#include <memory>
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
