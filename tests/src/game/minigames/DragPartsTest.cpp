// The drag machinery of the placing games, driven through a real widget manager: presses capture
// the part under the mouse, drags arrive in the part's own coordinates, releases end the drag.

#include "src/game/minigames/ImgPart.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/minigames/SPart.h"
#include "src/game/minigames/TDrag.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// An image of one colour; alpha 0 outside the given rectangle when one is given.
std::unique_ptr<MemoryImage> MakeImage(int32_t w, int32_t h, uint32_t argb)
{
    auto image = std::make_unique<MemoryImage>();
    image->CreateBlank(w, h);
    uint32_t* pixels = image->GetPixels();
    for (int32_t i = 0; i < w * h; ++i)
        pixels[i] = argb;
    return image;
}

// True when each of the four 8-bit channels differs by at most 1, e.g. 0xFF0000FF against
// 0xFE0001FE.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// Logs each drag callback as text so tests can compare the exact order and positions; the flags
// steer the drop answer and a move during the start.
template <class T> class RecordingListener : public TDragListener<T>
{
public:
    // mMoveOnStart shifts the part 7 px right inside the start callback, letting a test show the
    // grab offset is read afterwards.
    void OnDragStart(Point grab, T* part) override
    {
        mLog.push_back("start " + std::to_string(grab.mX) + "," + std::to_string(grab.mY));
        if (mMoveOnStart)
            part->mX += 7;
    }
    void OnDragMove(Point position, T* part) override
    {
        mLog.push_back("move " + std::to_string(position.mX) + "," + std::to_string(position.mY));
        // The base handler still runs, so the part ends at the reported position, which the move
        // tests check.
        TDragListener<T>::OnDragMove(position, part);
    }
    bool OnDrop(T* part) override
    {
        // Logs the part's position at drop time; the return value decides acceptance, and a
        // refused moved drop snaps back to the start.
        mLog.push_back("drop " + std::to_string(part->mX) + "," + std::to_string(part->mY));
        return mAccept;
    }
    std::vector<std::string> mLog;
    bool mAccept = true;
    bool mMoveOnStart = false;
};

// Counts the clicks the part passes on as a plain widget.
class ClickCountingPart : public SPart
{
public:
    // Counts presses that reach the part as a plain widget after a drag that did not move.
    void OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t) override { ++mClicks; }
    int mClicks = 0;
};

class DragFixture : public ::testing::Test
{
protected:
    static constexpr int32_t W = 400;
    static constexpr int32_t H = 300;

    // mHost is declared before mManager, so it is already built when the manager gets its address;
    // the board spans the whole 400 x 300 screen and hosts every part.
    DragFixture() : mManager(&mHost)
    {
        mScreen.CreateBlank(W, H);
        mManager.mScreenImage = &mScreen;
        mManager.mWidth = W;
        mManager.mHeight = H;
        mManager.mLogicalRect = Rect(0, 0, W, H);
        mManager.mWindowRect = Rect(0, 0, W, H);
        mHost.SetWidgetManager(&mManager);
        SetWidgetHost(&mHost);
        mBoard.SetBounds(0, 0, W, H);
        mManager.AddChild(&mBoard);
    }
    ~DragFixture() override
    {
        // Parts are raw pointers owned by the fixture; some tests detach them early, hence the
        // parent check before deleting.
        for (Widget* part : mParts) {
            if (part->mParent)
                part->mParent->RemoveChild(part);
            delete part;
        }
        mManager.RemoveChild(&mBoard);
        // Runs after all removals so deferred deletions happen while the host is still registered.
        mHost.SweepDeferredDeletes();
        SetWidgetHost(nullptr);
    }

    // A layer record with an opaque image of that size at (x, y).
    MinigameLayer* Layer(float x, float y, int32_t w, int32_t h, uint32_t argb = 0xFF808080u)
    {
        // Images and layers are held by unique_ptr, so the raw pointers handed out stay valid
        // while the vectors grow.
        mImages.push_back(MakeImage(w, h, argb));
        mLayers.push_back(std::make_unique<MinigameLayer>());
        MinigameLayer* layer = mLayers.back().get();
        layer->mX = x;
        layer->mY = y;
        layer->mImage = mImages.back().get();
        return layer;
    }

    template <class P = SPart> TDrag<P>* MakePart(TDragListener<P>* listener, int32_t x, int32_t y, int32_t w = 40,
                                                  int32_t h = 40)
    {
        // Main and shadow layers share one position, and the origin is (0, 0), so the part lands
        // at (x, y) with size w x h after fitting.
        auto* part = new TDrag<P>(listener);
        MinigameLayer* main = Layer(float(x), float(y), w, h);
        MinigameLayer* shadow = Layer(float(x), float(y), w, h, 0x40000000u);
        part->InitFromLayers(1, main, shadow, nullptr, 0, 0);
        part->FitToImages();
        mBoard.AddChild(part);
        mParts.push_back(part);
        return part;
    }

    void Press(int32_t x, int32_t y, int32_t code = CLICK_LEFT)
    {
        // The mouse is moved before the press, so the manager has already seen the press position.
        mManager.OnMouseMove(x, y);
        mManager.OnMouseDown(x, y, code);
    }

    DefaultWidgetHost mHost;
    WidgetManager mManager;
    MemoryImage mScreen;
    Widget mBoard;
    std::vector<Widget*> mParts;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
    std::vector<std::unique_ptr<MinigameLayer>> mLayers;
};

using Drag = DragFixture;

TEST_F(Drag, PressAndReleaseWithoutMovingDropsInPlaceAndClicks)
{
    RecordingListener<ClickCountingPart> listener;
    listener.mAccept = false; // ignored for a drop that did not move
    auto* part = MakePart<ClickCountingPart>(&listener, 50, 60);
    // The part sits at (50, 60), so the press at (60, 70) grabs local point (10, 10).
    Press(60, 70);
    EXPECT_TRUE(part->IsDragging());
    mManager.OnMouseUp(60, 70, CLICK_LEFT);
    // No move happened, so the drop sees the start position and the refusal has no effect.
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"start 10,10", "drop 50,60"}));
    EXPECT_FALSE(part->IsDragging());
    EXPECT_EQ(Point(part->mX, part->mY), Point(50, 60));
    EXPECT_EQ(part->mClicks, 1);
}

TEST_F(Drag, MovesFollowTheMouseAndAnAcceptedDropStays)
{
    RecordingListener<SPart> listener;
    auto* part = MakePart(&listener, 50, 60);
    Press(60, 70);
    mManager.OnMouseMove(90, 75);
    mManager.OnMouseMove(100, 95);
    mManager.OnMouseUp(100, 95, CLICK_LEFT);
    // Each position is the mouse minus the grab: (90, 75) - (10, 10) = (80, 65), and (100, 95)
    // gives (90, 85).
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"start 10,10", "move 80,65", "move 90,85", "drop 90,85"}));
    EXPECT_EQ(Point(part->mX, part->mY), Point(90, 85));
}

TEST_F(Drag, BackExactlyToTheStartSendsNoMoveForIt)
{
    RecordingListener<SPart> listener;
    auto* part = MakePart(&listener, 50, 60);
    Press(60, 70);
    mManager.OnMouseMove(61, 70);
    // (60, 70) would put the part back at (50, 60); no move is sent, and the part is not moved
    // back.
    mManager.OnMouseMove(60, 70);
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"start 10,10", "move 51,60"}));
    // The part stays at the last position reported; the drop sees a moved part.
    EXPECT_EQ(Point(part->mX, part->mY), Point(51, 60));
    mManager.OnMouseUp(60, 70, CLICK_LEFT);
    EXPECT_EQ(listener.mLog.back(), "drop 51,60");
}

TEST_F(Drag, RefusedDropGoesBackToTheStartAtOnce)
{
    RecordingListener<SPart> listener;
    listener.mAccept = false;
    auto* part = MakePart(&listener, 50, 60);
    Press(60, 70);
    mManager.OnMouseMove(120, 130);
    // Mouse (120, 130) minus grab (10, 10).
    EXPECT_EQ(Point(part->mX, part->mY), Point(110, 120));
    mManager.OnMouseUp(120, 130, CLICK_LEFT);
    EXPECT_EQ(Point(part->mX, part->mY), Point(50, 60));
}

TEST_F(Drag, DragsAreHeldWithinTheBounds)
{
    struct Case
    {
        Rect bounds; // width 0: the parent's size at the first drag
        Point to;    // the mouse, grabbing the part's corner
        Point expected;
    };
    // A 40 x 40 part: 12 px may leave on the low side, 28 px must stay inside on the high side.
    const Case cases[] = {
        {Rect(), Point(-100, -100), Point(-12, -12)},
        {Rect(), Point(1000, 1000), Point(W - 28, H - 28)},
        {Rect(100, 100, 100, 50), Point(0, 0), Point(88, 88)},
        {Rect(100, 100, 100, 50), Point(500, 500), Point(172, 122)},
        // Narrower than 40 % of the part: the upper limit wins over the lower one.
        {Rect(100, 100, 10, 10), Point(0, 0), Point(82, 82)},
        {Rect(100, 100, 10, 10), Point(500, 500), Point(82, 82)},
    };
    // For bounds (100, 100, 100, 50): low limit 100 - 12 = 88, high x 100 + 100 - 28 = 172, high y
    // 100 + 50 - 28 = 122; for a 10 x 10 box the high limit 82 is below 88 and wins.
    for (const Case& c : cases) {
        RecordingListener<SPart> listener;
        auto* part = MakePart(&listener, 150, 110);
        // A zero width leaves the default bounds in place.
        if (c.bounds.mWidth)
            part->SetDragBounds(c.bounds);
        // Pressing on the part's corner gives grab (0, 0), so the corner follows the mouse
        // exactly.
        Press(150, 110);
        mManager.OnMouseMove(c.to.mX, c.to.mY);
        EXPECT_EQ(Point(part->mX, part->mY), c.expected) << c.to.mX << "," << c.to.mY;
        mManager.OnMouseUp(c.to.mX, c.to.mY, CLICK_LEFT);
        // Detached each round so the next part at the same spot is the one pressed; the fixture
        // still deletes it.
        mBoard.RemoveChild(part);
    }
}

TEST_F(Drag, OnlyALeftPressStartsADrag)
{
    for (int32_t code : {CLICK_LEFT_DOUBLE, CLICK_RIGHT, CLICK_MIDDLE}) {
        RecordingListener<SPart> listener;
        auto* part = MakePart(&listener, 50, 60);
        Press(60, 70, code);
        mManager.OnMouseMove(90, 90);
        mManager.OnMouseUp(90, 90, code);
        // Not even OnDrop runs for these buttons.
        EXPECT_TRUE(listener.mLog.empty()) << code;
        EXPECT_EQ(Point(part->mX, part->mY), Point(50, 60)) << code;
        mBoard.RemoveChild(part);
    }
}

TEST_F(Drag, DisabledPartNeitherStartsNorEnds)
{
    RecordingListener<SPart> listener;
    auto* part = MakePart(&listener, 50, 60);
    part->SetDragEnabled(false);
    Press(60, 70);
    mManager.OnMouseMove(90, 90);
    mManager.OnMouseUp(90, 90, CLICK_LEFT);
    EXPECT_TRUE(listener.mLog.empty());
    EXPECT_EQ(Point(part->mX, part->mY), Point(50, 60));
}

TEST_F(Drag, GrabIsReadAfterTheStartAndThePartComesToTheFront)
{
    RecordingListener<SPart> listener;
    listener.mMoveOnStart = true;
    auto* part = MakePart(&listener, 50, 60);
    auto* other = MakePart(&listener, 300, 200);
    // The last child is the front-most one.
    EXPECT_EQ(mBoard.mChildren.back(), other);
    Press(60, 70);
    EXPECT_EQ(mBoard.mChildren.back(), part);
    // The listener moved the part 7 px right: the grabbed point stays under the mouse.
    EXPECT_EQ(part->mGrab, Point(3, 10));
    mManager.OnMouseMove(70, 70);
    // Mouse x 70 minus grab 3.
    EXPECT_EQ(Point(part->mX, part->mY), Point(67, 60));
    mManager.OnMouseUp(70, 70, CLICK_LEFT);
}

TEST_F(Drag, ReleaseWithoutAPressedDragStillEndsThroughTheDrop)
{
    RecordingListener<SPart> listener;
    auto* part = MakePart(&listener, 50, 60);
    // Called directly with no drag started: OnDrop still runs, with the part where it is, and no
    // start is logged.
    part->OnMouseUp(5, 5, CLICK_LEFT);
    EXPECT_EQ(listener.mLog, (std::vector<std::string>{"drop 50,60"}));
}

// ---- ImgPart ----

TEST_F(Drag, ImgPartKeepsTheFractionAndFitsOnlyWhenEmpty)
{
    TDrag<ImgPart> part(nullptr);
    MinigameLayer* layer = Layer(30.75f, 20.5f, 16, 12);
    part.InitFromLayer(layer, nullptr, "parts/01");
    // The part takes the integer corner (30, 20) and the layer keeps only the fraction as its
    // offset.
    EXPECT_EQ(Point(part.mX, part.mY), Point(30, 20));
    EXPECT_FLOAT_EQ(layer->mX, 0.75f);
    EXPECT_FLOAT_EQ(layer->mY, 0.5f);
    ASSERT_EQ(part.mPieces.size(), 1u);
    EXPECT_FLOAT_EQ(part.mPieces[0].mStartX, 30.75f);
    EXPECT_EQ(part.mPieces[0].mName, "parts/01");

    MinigameLayer* second = Layer(10, 5, 8, 30);
    part.mPieces.push_back(PartPiece{second, "parts/02", 0, 0});
    part.FitToPieces();
    // Bounding box of the pieces: the first reaches (0.75 + 16, 0.5 + 12), the second (10 + 8, 5 +
    // 30), so 18 x 35.
    EXPECT_EQ(Rect(0, 0, part.mWidth, part.mHeight), Rect(0, 0, 18, 35));
    part.mPieces.pop_back();
    part.FitToPieces();
    EXPECT_EQ(part.mWidth, 18) << "a part with a size keeps it";
}

TEST_F(Drag, ImgPartHitNeedsAlphaAboveFive)
{
    for (const auto& [alpha, hit] : {std::pair{5u, false}, std::pair{6u, true}}) {
        TDrag<ImgPart> part(nullptr);
        part.InitFromLayer(Layer(0.5f, 0, 10, 10, alpha << 24), nullptr, "parts/01");
        // Local (3, 3) minus the 0.5 offset reads column 2 of the piece.
        EXPECT_EQ(part.HitTest(3, 3), hit) << alpha;
        // Outside every piece reads as transparent; -0.5 truncates to column 0.
        EXPECT_EQ(part.HitTest(0, 0), hit) << alpha;
        // 11 - 0.5 truncates to column 10, past the 10-pixel width.
        EXPECT_FALSE(part.HitTest(11, 3));
    }
    TDrag<ImgPart> empty(nullptr);
    MinigameLayer* unloaded = Layer(0, 0, 4, 4);
    unloaded->mImage = nullptr;
    empty.InitFromLayer(unloaded, nullptr, "parts/01");
    EXPECT_FALSE(empty.HitTest(1, 1)) << "a piece without pixels is missed";
}

// ---- SPart ----

TEST_F(Drag, SPartTakesTheImagesCornerAndItsHitImage)
{
    TDrag<SPart> part(nullptr);
    MinigameLayer* main = Layer(105.5f, 52, 20, 20, 0x01000000u);
    MinigameLayer* shadow = Layer(101, 58.25f, 20, 20, 0);
    MinigameLayer* hit = Layer(103, 49, 6, 6, 0);
    part.InitFromLayers(3, main, shadow, hit, 100, 40);
    // The corner is the smallest layer position minus the origin (100, 40): x from the hit layer's
    // 101, y from the hit layer's 49.
    EXPECT_EQ(Point(part.mX, part.mY), Point(1, 9));
    EXPECT_EQ(part.mHomeX, 1.0f);
    EXPECT_EQ(part.mHomeY, 9.0f);
    EXPECT_EQ(part.mNumber, 3);
    // Layers become offsets from the corner: 105.5 - 101 = 4.5, 52 - 49 = 3; the shadow's y is
    // 58.25 - 49 = 9.25.
    EXPECT_FLOAT_EQ(main->mX, 4.5f);
    EXPECT_FLOAT_EQ(main->mY, 3);
    EXPECT_FLOAT_EQ(shadow->mY, 9.25f);
    EXPECT_FLOAT_EQ(hit->mX, 2);
    part.FitToImages();
    // Rightmost edge 4.5 + 20 = 24.5 and lowest edge 9.25 + 20 = 29.25, truncated.
    EXPECT_EQ(Rect(0, 0, part.mWidth, part.mHeight), Rect(0, 0, 24, 29));
    // The transparent hit image answers, not the main image with alpha 1.
    EXPECT_FALSE(part.HitTest(10, 10));
    part.mHit = nullptr;
    EXPECT_TRUE(part.HitTest(10, 10)) << "alpha 1 is enough";
    main->mImage = nullptr;
    EXPECT_FALSE(part.HitTest(10, 10)) << "no pixels, no hit";
}

TEST_F(Drag, SPartFadedOutDrawsNothingButStillHits)
{
    TDrag<SPart> part(nullptr);
    part.InitFromLayers(1, Layer(0, 0, 8, 8, 0xFFFF0000u), Layer(2, 2, 8, 8, 0xFF0000FFu), nullptr, 0, 0);
    part.FitToImages();
    MemoryImage target;
    target.CreateBlank(12, 12);
    {
        Graphics g(&target);
        part.Draw(g);
    }
    // Colourised with white the blend may lose one step.
    EXPECT_TRUE(Near(target.GetPixelAt(9, 9), 0xFF0000FFu)) << "shadow only shows below the main image";
    EXPECT_TRUE(Near(target.GetPixelAt(1, 1), 0xFFFF0000u));
    // Placing the part hides it at once, without an Update, and turns dragging off.
    part.SetPlaced(true);
    target.ClearPixels();
    {
        Graphics g(&target);
        part.Draw(g);
        // The draw leaves colourising switched off behind it.
        EXPECT_FALSE(g.mColorizeImages);
    }
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            ASSERT_EQ(target.GetPixelAt(x, y), 0u) << x << "," << y;
    EXPECT_TRUE(part.HitTest(1, 1));
    EXPECT_FALSE(part.mDragEnabled);
}

TEST_F(Drag, SPartGlowAddsTheMainImageAgain)
{
    TDrag<SPart> part(nullptr);
    part.InitFromLayers(1, Layer(0, 0, 4, 4, 0xFF404040u), Layer(0, 0, 4, 4, 0), nullptr, 0, 0);
    part.mGlow = 1;
    MemoryImage target;
    target.CreateBlank(4, 4);
    Graphics g(&target);
    part.Draw(g);
    // 0x40 plus 0x40 at 40 % alpha.
    const uint32_t pixel = target.GetPixelAt(1, 1);
    // About 0x40 + 0.4 * 0x40 = 0x59 in the blue channel.
    EXPECT_GT(pixel & 0xFF, 0x40u);
    EXPECT_LT(pixel & 0xFF, 0x80u);
    // The additive pass restores the normal draw mode.
    EXPECT_EQ(g.mDrawMode, DRAWMODE_NORMAL);
}

TEST_F(Drag, SPartUpdateFadesGlowsAndDropsItsShadowWhileDragged)
{
    RecordingListener<SPart> listener;
    auto* part = MakePart(&listener, 50, 60);
    part->mIsOver = true;
    part->Update(0.1f);
    // 0.1 s moves the glow to 0.5 from its start, and while dragged the shadow from 1 to 0.5: 5
    // per second for both.
    EXPECT_FLOAT_EQ(part->mGlow, 0.5f);
    EXPECT_EQ(part->mShadowAlpha, 1.0f);
    part->mDragging = true;
    part->Update(0.1f);
    EXPECT_FLOAT_EQ(part->mShadowAlpha, 0.5f);
    part->mDragging = false;
    part->SetPlaced(false);
    EXPECT_TRUE(part->mDragEnabled) << "placed without hiding stays draggable";
    part->Update(0.25f);
    // After SetPlaced(false) the main image fades at 1 per second: 1 - 0.25.
    EXPECT_FLOAT_EQ(part->mMainAlpha, 0.75f);
    EXPECT_EQ(part->mShadowAlpha, 0.0f);
}

TEST_F(Drag, SPartFliesHomeOnTheCurveAt500PixelsASecond)
{
    RecordingListener<SPart> listener;
    auto* part = MakePart(&listener, 50, 60);
    part->mX = 350;
    part->mY = 460; // 500 px from home
    part->mIsOver = true;
    part->FlyHome();
    EXPECT_FALSE(part->mIsOver);
    EXPECT_FALSE(part->mDragEnabled);
    // 500 px/s over the 500 px distance (300 across, 400 down) gives progress rate 1 per second.
    EXPECT_FLOAT_EQ(part->mFlightRate, 1.0f);
    for (float progress : {0.25f, 0.5f, 0.75f}) {
        part->Update(0.25f);
        ASSERT_FLOAT_EQ(part->mFlightProgress, progress);
        // y follows the eased curve a, and x follows b = sin(a * pi / 2), which runs ahead of a;
        // at 0.75, a is about 0.854 and b about 0.974.
        const float a = (1 - std::cos(3.1415927f * progress)) / 2;
        const float b = std::sin(a * 3.1415927f / 2);
        // At 0.75 this is 350 - 300 * 0.974, truncated to 57, against y = 460 - 400 * 0.854,
        // giving 118.
        EXPECT_EQ(part->mX, int32_t(350.0f + b * (50.0f - 350.0f))) << progress;
        EXPECT_EQ(part->mY, int32_t(460.0f + a * (60.0f - 460.0f))) << progress;
    }
    // x leads y: most of the way across while a quarter of the way down remains.
    EXPECT_LT(part->mX, 60);
    EXPECT_GT(part->mY, 110);
    // The last step reaches progress 1 (home on the curve); the arrival is the update after.
    part->Update(0.25f);
    EXPECT_EQ(Point(part->mX, part->mY), Point(50, 60));
    // Reaching progress 1 puts the part home but it is still flying; the next update ends the
    // flight, resets progress and re-enables dragging.
    EXPECT_TRUE(part->mFlying);
    part->Update(0.25f);
    EXPECT_EQ(Point(part->mX, part->mY), Point(50, 60));
    EXPECT_FALSE(part->mFlying);
    EXPECT_EQ(part->mFlightProgress, 0.0f);
    EXPECT_TRUE(part->mDragEnabled);
}

TEST_F(Drag, SPartAlreadyHomeArrivesAtTheNextUpdate)
{
    RecordingListener<SPart> listener;
    auto* part = MakePart(&listener, 50, 60);
    part->FlyHome();
    // At zero distance the rate must stay finite.
    EXPECT_TRUE(std::isfinite(part->mFlightRate));
    part->Update(0.001f);
    EXPECT_FALSE(part->mFlying);
    EXPECT_TRUE(part->mDragEnabled);
    EXPECT_EQ(Point(part->mX, part->mY), Point(50, 60));
}

} // namespace
