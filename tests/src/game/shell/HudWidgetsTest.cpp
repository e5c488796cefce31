// The HUD widgets over the generated interface layout: the compass's dial and presses, the
// avatar's faces on the clock, the progress bar's pixels and the layer helpers.
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/HintCharge.h"
#include "src/game/ground/HintWidget.h"
#include "src/game/ground/HudLayers.h"
#include "src/game/shell/Avatar.h"
#include "src/game/shell/GameProgress.h"

#include "HudTestSupport.h"

#include "framework/widgets/MessageBubble.h"
#include "src/Lang.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

using namespace Pavo;
using namespace ShellTest;

namespace {

// One 10 ms tick: with hinttime 10, about 1000 ticks fill the charge.
constexpr float kHudStep = 0.01f;
// RGB only, because DrawnWidget::At masks off alpha.
constexpr uint32_t kRed = 0xFF0000u;
constexpr uint32_t kGreen = 0x00FF00u;
constexpr uint32_t kBlue = 0x0000FFu;

// UTF-16LE with a byte-order mark: each character's low byte, then its high byte, keeping only 16
// bits, which is enough for the ASCII text written here.
std::string Utf16(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

// Records the compass's calls: Answer counts each hint request and returns mShows, and Tip stores
// each tooltip text with its duration.
class Hints
{
public:
    bool Answer()
    {
        ++mAsked;
        return mShows;
    }
    void Tip(const std::wstring& text, float seconds)
    {
        mTips.push_back(text);
        mSeconds.push_back(seconds);
    }
    bool mShows = true;
    int mAsked = 0;
    std::vector<std::wstring> mTips;
    std::vector<float> mSeconds;
};

class HudTest : public ShellFixture
{
protected:
    // The base SetUp runs first because mRoot comes from it. The working directory moves to mRoot
    // so that the relative res/lang.ini written here is what Lang reloads, and hinttime is set
    // before any HintCharge reads it.
    void SetUp() override
    {
        ShellFixture::SetUp();
        mOldCwd = std::filesystem::current_path();
        std::filesystem::current_path(mRoot);
        std::filesystem::create_directories("res");
        std::ofstream("res/lang.ini", std::ios::binary)
            << Utf16(L"[Interface]\r\nHintToolTip=Ask the compass\r\n");
        Lang::Instance()->Reload();
        ResetGameIni();
        SetGameValue("hinttime", "10");
        mLayout = std::make_unique<GuiLayout>(LayerSet("gb_interface"), true);
    }
    // Runs in reverse: the working directory is restored before Lang reloads, so the reload reads
    // the normal files again.
    void TearDown() override
    {
        mLayout.reset();
        ResetGameIni();
        std::filesystem::current_path(mOldCwd);
        Lang::Instance()->Reload();
        ShellFixture::TearDown();
    }
    std::unique_ptr<HintWidget> MakeCompass(HintCharge& charge, Hints& hints)
    {
        return std::make_unique<HintWidget>(&charge, Delegate<bool()>(&hints, &Hints::Answer),
                                            Delegate<void(const std::wstring&, float)>(&hints, &Hints::Tip),
                                            mLayout.get(), "clock_big");
    }

    RecordingApp mApp;
    std::filesystem::path mOldCwd;
    std::unique_ptr<GuiLayout> mLayout;
};

} // namespace

// The compass's bounds come from its layers, and dot and glass are kept relative to the widget.
TEST_F(HudTest, CompassTakesItsLayersAndSitsOnTheBack)
{
    HintCharge charge;
    Hints hints;
    auto compass = MakeCompass(charge, hints);
    EXPECT_EQ(compass->GetBounds(), Rect(800, 600, 100, 100));
    EXPECT_EQ(compass->mDotPos, Point(49, 49));
    EXPECT_EQ(compass->mGlassPos, Point(90, 90));
    // The moving parts and back2 are drawn by the compass; back, dot and glass stay in the layout.
    for (const char* name : {"compass/back2", "compass/innercircle", "compass/outercircle", "compass/arrow"})
        EXPECT_FALSE(mLayout->FindLayer(name)->mVisible) << name;
    for (const char* name : {"compass/back", "compass/dot", "compass/_glass"})
        EXPECT_TRUE(mLayout->FindLayer(name)->mVisible) << name;
    // The charge calls the compass when full; a compass that goes unbinds it.
    EXPECT_TRUE(charge.mChargedCallback.IsBound());
    // Destroying the compass unbinds the charge's callback.
    compass.reset();
    EXPECT_FALSE(charge.mChargedCallback.IsBound());
}

TEST_F(HudTest, AGoneCompassLeavesANewerCompassBound)
{
    HintCharge charge;
    Hints hints;
    auto older = MakeCompass(charge, hints);
    auto newer = MakeCompass(charge, hints);
    // Destroying the older compass leaves the newer one's binding in place, so the unbind only
    // happens while the callback still points at the compass being destroyed.
    older.reset();
    ASSERT_TRUE(charge.mChargedCallback.IsBound());
    EXPECT_TRUE(charge.mChargedCallback == Delegate<void()>(newer.get(), &HintWidget::StartReadyEffect));
}

TEST_F(HudTest, DialFillsClockwiseFromTwelve)
{
    // Sample points well inside each quadrant, away from the parts in the middle.
    struct Case
    {
        float charged;
        uint32_t topRight, bottomRight, bottomLeft, topLeft;
    };
    const Case cases[] = {
        {0.0f, kRed, kRed, kRed, kRed},
        {2.5f, kGreen, kRed, kRed, kRed},
        {5.0f, kGreen, kGreen, kRed, kRed},
        {10.0f, kGreen, kGreen, kGreen, kGreen},
    };
    for (const Case& c : cases) {
        HintCharge charge;
        Hints hints;
        auto compass = MakeCompass(charge, hints);
        // Of 10 s: 2.5 fills a quarter (top right only) and 5 fills half, going clockwise from
        // twelve.
        charge.mChargeTime = c.charged;
        DrawnWidget drawn(*compass, 100, 100);
        EXPECT_TRUE(ColourNear(drawn.At(80, 20), c.topRight)) << c.charged;
        EXPECT_TRUE(ColourNear(drawn.At(80, 80), c.bottomRight)) << c.charged;
        EXPECT_TRUE(ColourNear(drawn.At(20, 80), c.bottomLeft)) << c.charged;
        EXPECT_TRUE(ColourNear(drawn.At(20, 20), c.topLeft)) << c.charged;
        // The glass and dot lie over everything.
        EXPECT_EQ(drawn.At(91, 91), 0xFFFFFFu) << c.charged;
    }
}

TEST_F(HudTest, PressOnlyWhenFullAndAHintThatShowsNothingKeepsItFull)
{
    HintCharge charge;
    Hints hints;
    auto compass = MakeCompass(charge, hints);
    // Below full, a press asks for no hint and leaves the charge alone.
    charge.mChargeTime = 9.0f;
    compass->OnMouseButtonDown(50, 50, 1, 1);
    EXPECT_EQ(hints.mAsked, 0);
    EXPECT_EQ(charge.mChargeTime, 9.0f);

    charge.mChargeTime = 10.0f;
    // A full press whose hint shows nothing keeps the charge full and starts no flash; only a
    // shown hint empties it.
    hints.mShows = false;
    compass->OnMouseButtonDown(50, 50, 1, 1);
    EXPECT_EQ(hints.mAsked, 1);
    EXPECT_TRUE(charge.IsFull());
    EXPECT_EQ(charge.mFlash, 0.0f);

    hints.mShows = true;
    compass->OnMouseButtonDown(50, 50, 1, 1);
    EXPECT_EQ(hints.mAsked, 2);
    EXPECT_EQ(charge.mChargeTime, 0.0f);
    // The flash lights back2 over the empty dial: red and green added.
    DrawnWidget flashed(*compass, 100, 100);
    EXPECT_TRUE(ColourNear(flashed.At(20, 20), 0xFFFF00u));
    // 100 ticks is 1 s, by which time the flash, falling at 1 per second, is gone.
    for (int i = 0; i < 100; ++i)
        compass->Tick(kHudStep);
    DrawnWidget after(*compass, 100, 100);
    EXPECT_TRUE(ColourNear(after.At(20, 20), kRed));
}

TEST_F(HudTest, PausedTimeDoesNotChargeTheCompass)
{
    // The board stops calling Tick while paused; only ticks count.
    HintCharge charge;
    Hints hints;
    auto compass = MakeCompass(charge, hints);
    // Float sums of 0.01 stay below 10 after 999 ticks, and 1001 ticks reach it.
    for (int i = 0; i < 999; ++i)
        compass->Tick(kHudStep);
    EXPECT_FALSE(charge.IsFull());
    compass->Tick(kHudStep);
    compass->Tick(kHudStep);
    EXPECT_TRUE(charge.IsFull());
}

TEST_F(HudTest, ToolTipOnEnterAndEmptyOnLeave)
{
    HintCharge charge;
    Hints hints;
    auto compass = MakeCompass(charge, hints);
    compass->OnMouseEnter();
    compass->OnMouseLeave();
    ASSERT_EQ(hints.mTips.size(), 2u);
    EXPECT_EQ(hints.mTips[0], L"Ask the compass");
    // The tooltip is shown with −1 seconds, and leaving sends the empty text.
    EXPECT_EQ(hints.mSeconds[0], -1.0f);
    EXPECT_EQ(hints.mTips[1], L"");
}

TEST_F(HudTest, CompassIsHitWhereTheBackIsMoreThanAlmostTransparent)
{
    HintCharge charge;
    Hints hints;
    auto compass = MakeCompass(charge, hints);
    MemoryImage back;
    Fill(back, 4, 1, 0);
    uint32_t* bits = back.GetPixels();
    // Alpha 0x0A does not count as a hit and 0x0B does, as does any higher alpha; points outside
    // the image never hit.
    bits[0] = 0x0AFFFFFFu;
    bits[1] = 0x0BFFFFFFu;
    bits[2] = 0xFF000000u;
    bits[3] = 0x00000000u;
    back.MarkPixelsChanged();
    compass->mBack = &back;
    EXPECT_FALSE(compass->HitTest(0, 0));
    EXPECT_TRUE(compass->HitTest(1, 0));
    EXPECT_TRUE(compass->HitTest(2, 0));
    EXPECT_FALSE(compass->HitTest(3, 0));
    EXPECT_FALSE(compass->HitTest(4, 0));
    EXPECT_FALSE(compass->HitTest(-1, 0));
    // Cleared before the local image goes out of scope.
    compass->mBack = nullptr;
}

TEST_F(HudTest, CompassWithoutItsLayersDrawsWhatItHas)
{
    // A folder without layers: the compass logs its missing layers, draws nothing, ticks normally
    // and is never hit.
    GuiLayout empty(LayerSet("gb_interface") + "missing/", true);
    HintCharge charge;
    Hints hints;
    HintWidget compass(&charge, Delegate<bool()>(&hints, &Hints::Answer),
                       Delegate<void(const std::wstring&, float)>(&hints, &Hints::Tip), &empty, "clock_big");
    EXPECT_GT(LogCount("compass/back"), 0);
    DrawnWidget drawn(compass, 10, 10);
    EXPECT_EQ(drawn.At(5, 5), 0u);
    compass.Tick(kHudStep);
    EXPECT_FALSE(compass.HitTest(0, 0));
}

TEST_F(HudTest, AvatarFacesTheClusterAndTheBoatForMovies)
{
    Avatar avatar;
    avatar.Init(mLayout.get(), "hall");
    // Backs, faces and glass: from (5, 585) to (85, 660).
    EXPECT_EQ(avatar.GetBounds(), Rect(5, 585, 80, 75));
    EXPECT_EQ(avatar.mFacePos[Avatar::kHappy], Point(15, 15));
    EXPECT_EQ(avatar.mGlassPos, Point(0, 0));
    DrawnWidget neutral(avatar, 80, 75);
    EXPECT_EQ(neutral.At(30, 30), 0x808080u);

    GuiLayout layout(LayerSet("gb_interface"), true);
    Avatar boat;
    // "movie" takes the boat's faces from animated_faces/boat.
    boat.Init(&layout, "movie");
    EXPECT_EQ(boat.mFaces[Avatar::kNeutral], layout.FindLayer("animated_faces/boat/face_neutral")->mImage);
    EXPECT_NE(boat.mFaces[Avatar::kNeutral], nullptr);
}

TEST_F(HudTest, AvatarFadesInAThirdOfASecondHoldsThreeSecondsAndReturns)
{
    Avatar avatar;
    avatar.Init(mLayout.get(), "hall");
    avatar.RequestFace(AvatarFaceRequest::kClickedAction);
    int steps = 0;
    while (avatar.mCurrentFace != Avatar::kHappy && steps < 1000) {
        avatar.Tick(kHudStep);
        ++steps;
        if (steps == 20) {
            // Part way the happy face is added over the neutral one: 0x80 + 0.6 × 0xC0 green.
            EXPECT_NEAR(avatar.mFade, 0.6f, 1e-4f);
            DrawnWidget fading(avatar, 80, 75);
            EXPECT_TRUE(ColourNear(fading.At(30, 30), 0x80F380u));
        }
    }
    // 3 per second: a third of a second.
    EXPECT_EQ(steps, 34);
    EXPECT_EQ(avatar.mFade, 0.0f);
    DrawnWidget happy(avatar, 80, 75);
    EXPECT_EQ(happy.At(30, 30), 0x00C000u);

    // Asking again while held changes nothing: the hold is not restarted.
    int held = 0;
    while (avatar.mRequestedFace == Avatar::kHappy && held < 1000) {
        // A repeated request at tick 150 does not extend the hold, which still ends after about
        // 300 ticks (3 s).
        if (held == 150)
            avatar.RequestFace(AvatarFaceRequest::kClickedAction);
        avatar.Tick(kHudStep);
        ++held;
    }
    EXPECT_NEAR(held, 300, 2);
    // 40 ticks is enough for the 34-tick fade back to neutral.
    for (int i = 0; i < 40; ++i)
        avatar.Tick(kHudStep);
    EXPECT_EQ(avatar.mCurrentFace, Avatar::kNeutral);
}

TEST_F(HudTest, AvatarRequestDuringAFadeWaitsForIt)
{
    Avatar avatar;
    avatar.Init(mLayout.get(), "hall");
    avatar.RequestFace(AvatarFaceRequest::kClickedAction);
    for (int i = 0; i < 10; ++i)
        avatar.Tick(kHudStep);
    // A request made while a fade is in progress waits: the target stays happy until that fade
    // ends, and the mad face then follows.
    avatar.RequestFace(AvatarFaceRequest::kClickedNothing);
    for (int i = 0; i < 10; ++i)
        avatar.Tick(kHudStep);
    // Still fading to happy.
    EXPECT_EQ(avatar.mTargetFace, Avatar::kHappy);
    int steps = 0;
    while (avatar.mCurrentFace != Avatar::kMad && steps < 1000) {
        avatar.Tick(kHudStep);
        ++steps;
    }
    EXPECT_EQ(avatar.mCurrentFace, Avatar::kMad);
    EXPECT_LT(steps, 100);
    // The mad face is held 3 s.
    int held = 0;
    while (avatar.mRequestedFace == Avatar::kMad && held < 1000) {
        avatar.Tick(kHudStep);
        ++held;
    }
    EXPECT_NEAR(held, 300, 2);
}

TEST_F(HudTest, ProgressColumnsClampBeforeTruncating)
{
    struct Case
    {
        float progress;
        int32_t shown;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The progress is clamped to [0, 1] before being multiplied by 200 and truncated: 0.004 gives
    // 0.8 and shows 0, 0.999 gives 199.8 and shows 199, NaN shows 0, and infinity or 3e9 shows
    // 200.
    const Case cases[] = {{0.0f, 0},     {0.004f, 0},  {0.005f, 1}, {0.5f, 100},        {0.999f, 199},
                          {1.0f, 200},   {1.5f, 200},  {-0.5f, 0},  {inf, 200},         {-inf, 0},
                          {std::nanf(""), 0}, {3.0e9f, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(GameProgress::ShownColumns(200, c.progress), c.shown) << c.progress;
}

TEST_F(HudTest, ProgressBarShowsTheRightColumnsOfTheFullImageAtItsLeftEdge)
{
    PlayerInfo* player = GameControllerCommon::Instance()->GetPlayerInfo();
    // The player info is shared, so its progress is saved and put back at the end.
    const float saved = player->mProgress;
    GameProgress bar(mLayout->FindLayer("progress/progress_empty"), mLayout->FindLayer("progress/progress_full"));
    EXPECT_EQ(bar.GetBounds(), Rect(300, 20, 200, 10));
    struct Case
    {
        float progress;
        // Columns 0, 99, 100, 199.
        uint32_t c0, c99, c100, c199;
    };
    // The full image is red on its left half and blue on its right half.
    const Case cases[] = {{0.0f, 0x101010u, 0x101010u, 0x101010u, 0x101010u},
                          {0.5f, kBlue, kBlue, 0x101010u, 0x101010u},
                          {0.75f, kRed, kBlue, kBlue, 0x101010u},
                          {1.0f, kRed, kRed, kBlue, kBlue},
                          {std::nanf(""), 0x101010u, 0x101010u, 0x101010u, 0x101010u},
                          {7.0f, kRed, kRed, kBlue, kBlue}};
    for (const Case& c : cases) {
        player->mProgress = c.progress;
        DrawnWidget drawn(bar, 200, 10);
        EXPECT_EQ(drawn.At(0, 5), c.c0) << c.progress;
        EXPECT_EQ(drawn.At(99, 5), c.c99) << c.progress;
        EXPECT_EQ(drawn.At(100, 5), c.c100) << c.progress;
        EXPECT_EQ(drawn.At(199, 5), c.c199) << c.progress;
    }
    player->mProgress = saved;
}

TEST_F(HudTest, LayerHelpersHideTheLayerAndPlaceTheBubble)
{
    GuiLayer* bubbleLayer = mLayout->FindLayer("bubble");
    MessageBubble bubble;
    // The bubble takes the layer's image and is anchored at the layer's position with zero size,
    // and the layer is hidden.
    PlaceMessageBubble(&bubble, mLayout.get());
    EXPECT_FALSE(bubbleLayer->mVisible);
    EXPECT_EQ(bubble.mBackgroundImage, bubbleLayer->mImage);
    EXPECT_EQ(bubble.mAnchorX, 400);
    EXPECT_EQ(bubble.mAnchorY, 360);
    EXPECT_EQ(bubble.GetBounds(), Rect(400, 360, 0, 0));

    // TakeLayerImage returns a layer's image and hides that layer; for a missing name it returns
    // null and logs one line.
    EXPECT_EQ(TakeLayerImage(mLayout.get(), "no/such/layer"), nullptr);
    EXPECT_EQ(LogCount("no/such/layer"), 1);
    GuiLayer* menu = mLayout->FindLayer("menu/menu_in");
    EXPECT_EQ(TakeLayerImage(mLayout.get(), "menu/menu_in"), menu->mImage);
    EXPECT_FALSE(menu->mVisible);
}
