#include "WidgetTestSupport.h"

#include "framework/images/ImageHost.h"
#include "framework/widgets/BoardIdentity.h"

using namespace Pavo;
using namespace WidgetTest;

namespace {

constexpr uint32_t SENTINEL = 0xFF123456u;
constexpr uint32_t RED = 0xFFFF0000u;
constexpr uint32_t GREEN = 0xFF00FF00u;
constexpr uint32_t BLUE = 0xFF0000FFu;
constexpr uint32_t GREY = 0xFF808080u;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

class WidgetDraw : public ManagerFixture
{
protected:
    // Everything drawn once, then the sentinel painted over the whole screen: whatever the next
    // DrawScreen does not draw keeps it.
    void Prime()
    {
        Settle();
        FillScreen(SENTINEL);
    }
};

class OverlayWidget : public RecordingWidget
{
public:
    using RecordingWidget::RecordingWidget;
    int32_t mOverlayPriority = -1;
    void Draw(Graphics& g) override
    {
        RecordingWidget::Draw(g);
        if (mOverlayPriority >= 0)
            mManager->AddDeferredOverlay(this, mOverlayPriority);
    }
    void DrawOverlay(Graphics& g) override
    {
        Log("overlay", std::to_string(mOverlayPriority));
        g.mColor = Color(WHITE);
        g.FillRectangle(0, 0, 2, 2);
    }
};

class BoardWidget : public RecordingWidget, public BoardIdentity
{
public:
    using RecordingWidget::RecordingWidget;
    std::string GetBoardId() override { return "board"; }
};

} // namespace

TEST_F(WidgetDraw, ChildrenInPriorityOrderClippedToTheirParent)
{
    auto* box = Make("box", &mManager, 10, 10, 40, 30, RED);
    Make("high", box, 5, 5, 20, 20, GREEN, 1);
    Make("low", box, 15, 5, 20, 20, BLUE, 0);
    auto* spill = Make("spill", box, 30, 20, 30, 30, GREY, 2);
    Prime();
    box->Invalidate();
    EXPECT_TRUE(mManager.DrawScreen());

    EXPECT_EQ(RED, Pixel(11, 11));
    EXPECT_EQ(GREEN, Pixel(16, 16));    // high only
    EXPECT_EQ(GREEN, Pixel(30, 16));    // both: high is on top
    EXPECT_EQ(BLUE, Pixel(40, 16));     // low only
    EXPECT_EQ(GREY, Pixel(45, 35));     // spill, inside the box
    EXPECT_EQ(SENTINEL, Pixel(50, 35)); // spill, outside the box: clipped
    EXPECT_EQ(SENTINEL, Pixel(45, 40));
    EXPECT_EQ(SENTINEL, Pixel(9, 9));
    EXPECT_EQ((EventLog{"draw box", "draw low", "draw high", "draw spill"}), mLog);

    // Without clipping the spill reaches past the box, clipped only to the screen.
    box->mClipsChildren = false;
    box->Invalidate();
    mManager.DrawScreen();
    EXPECT_EQ(GREY, Pixel(55, 45));
    EXPECT_EQ(GREY, Pixel(69, 59));
    EXPECT_EQ(SENTINEL, Pixel(70, 60));

    // The clip bit taken away does the same.
    FillScreen(SENTINEL);
    box->mClipsChildren = true;
    box->mFlagsRemove = WIDGETFLAG_CLIP;
    box->Invalidate();
    mManager.DrawScreen();
    EXPECT_EQ(GREY, Pixel(55, 45));
    (void)spill;
}

TEST_F(WidgetDraw, DrawFlagsBelowTheModalWidget)
{
    auto* back = Make("back", &mManager, 0, 0, 30, 30, RED);
    auto* dialog = Make("dialog", &mManager, 40, 0, 30, 30, GREEN);
    auto* front = Make("front", &mManager, 0, 40, 30, 30, BLUE);
    mManager.SetNewLayerFlags(0, WIDGETFLAG_MOUSE | WIDGETFLAG_FOCUS | WIDGETFLAG_DRAW);
    mManager.BeginModal(dialog);
    Prime();
    mManager.InvalidateAll();
    mLog.clear();
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ(SENTINEL, Pixel(5, 5));
    EXPECT_EQ(GREEN, Pixel(45, 5));
    EXPECT_EQ(BLUE, Pixel(5, 45));
    EXPECT_EQ((EventLog{"draw dialog", "draw front"}), mLog);
    EXPECT_FALSE(back->mDirty); // walked, though not painted

    // A node that removes the draw bit hides its subtree; a child that adds it back is drawn.
    mManager.EndModal(dialog);
    auto* inner = Make("inner", front, 5, 5, 5, 5, WHITE);
    front->mFlagsRemove = WIDGETFLAG_DRAW;
    inner->mFlagsAdd = WIDGETFLAG_DRAW;
    FillScreen(SENTINEL);
    front->Invalidate();
    mLog.clear();
    mManager.DrawScreen();
    EXPECT_EQ((EventLog{"draw inner"}), mLog);
    EXPECT_EQ(SENTINEL, Pixel(1, 41));
    EXPECT_EQ(WHITE, Pixel(6, 46));
}

TEST_F(WidgetDraw, OnlyDirtyTopLevelWidgetsAreRedrawn)
{
    auto* a = Make("a", &mManager, 0, 0, 30, 30, RED);
    auto* b = Make("b", &mManager, 40, 0, 30, 30, GREEN);
    auto* hidden = Make("h", &mManager, 0, 40, 30, 30, BLUE);
    hidden->SetVisible(false);
    Prime();

    EXPECT_FALSE(mManager.DrawScreen()); // nothing dirty: nothing drawn
    EXPECT_EQ(SENTINEL, Pixel(5, 5));
    EXPECT_EQ(SENTINEL, Pixel(45, 5));
    EXPECT_TRUE(mLog.empty());

    b->Invalidate();
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ(SENTINEL, Pixel(5, 5));
    EXPECT_EQ(GREEN, Pixel(45, 5));
    EXPECT_FALSE(b->mDirty);
    EXPECT_EQ((EventLog{"draw b"}), mLog);

    // A dirty hidden widget is neither drawn nor counted.
    hidden->mDirty = true;
    EXPECT_FALSE(mManager.DrawScreen());
    EXPECT_EQ(SENTINEL, Pixel(5, 45));
    (void)a;
}

// A board's art that is not quite opaque lies over opaque black when the board is drawn whole, so
// the frame does not depend on what the frame before left on the screen.
TEST_F(WidgetDraw, ABoardDrawnWholeStartsFromOpaqueBlack)
{
    constexpr uint32_t NEARLY_OPAQUE = 0xF0C03020u;
    auto* board = new BoardWidget("board", &mLog, NEARLY_OPAQUE);
    board->SetBounds(0, 0, W, H);
    mOwned.push_back(board);
    mManager.AddChild(board);
    auto* button = Make("button", &mManager, 10, 10, 20, 20, GREEN);
    uint32_t expected = 0;
    {
        MemoryImage black;
        black.CreateBlank(1, 1);
        black.GetPixels()[0] = 0xFF000000u;
        Graphics g(&black);
        g.mColor = Color(NEARLY_OPAQUE);
        g.FillRectangle(0, 0, 1, 1);
        expected = black.GetPixelAt(0, 0);
    }
    for (uint32_t before : {SENTINEL, WHITE, 0u}) {
        SCOPED_TRACE(before);
        FillScreen(before);
        board->Invalidate();
        mManager.DrawScreen();
        EXPECT_EQ(expected, Pixel(50, 50));
        EXPECT_EQ(expected, Pixel(W - 1, H - 1));
    }

    // A board not drawn this frame keeps its pixels under a widget drawn over it.
    Settle();
    FillScreen(SENTINEL);
    button->Invalidate();
    EXPECT_FALSE(board->mDirty);
    mManager.DrawScreen();
    EXPECT_EQ(GREEN, Pixel(15, 15));
    EXPECT_EQ(SENTINEL, Pixel(50, 50));

    // Nor is anything laid under a lowest widget that leaves part of the screen uncovered.
    board->SetBounds(0, 0, W, H - 1);
    Settle();
    FillScreen(SENTINEL);
    board->Invalidate();
    mManager.DrawScreen();
    EXPECT_EQ(SENTINEL, Pixel(50, H - 1));
    EXPECT_NE(expected, Pixel(50, 50));
}

TEST_F(WidgetDraw, TopWidgetIsDrawnLastAndNeverCountsAsDrawn)
{
    Make("a", &mManager, 0, 0, 30, 30, RED);
    RecordingWidget cursor("cursor", &mLog, WHITE);
    cursor.SetBounds(5, 5, 4, 4);
    mManager.mTopWidget = &cursor;
    Prime();
    mLog.clear();
    cursor.mDirty = true;
    EXPECT_FALSE(mManager.DrawScreen());
    EXPECT_TRUE(cursor.mDirty);
    EXPECT_EQ(WHITE, Pixel(5, 5));
    EXPECT_EQ(SENTINEL, Pixel(10, 10));

    mManager.mTopWidget->mParent = nullptr;
    mManager.InvalidateAll();
    mLog.clear();
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ((EventLog{"draw a", "draw cursor"}), mLog); // over the tree
    EXPECT_EQ(WHITE, Pixel(5, 5));
    mManager.mTopWidget = nullptr;
}

TEST_F(WidgetDraw, FullInvalidationStopsAtAnOpaqueCover)
{
    auto* ground = Make("ground", &mManager, 0, 0, 100, 80, GREY);
    auto* cover = Make("cover", &mManager, 0, 0, 60, 60, RED);
    auto* top = Make("top", &mManager, 10, 10, 20, 20, GREEN);
    auto* far = Make("far", &mManager, 70, 0, 20, 20, BLUE);
    Prime();

    // Hiding the top widget redraws the widget covering its whole area, and nothing beneath it.
    top->SetVisible(false);
    EXPECT_TRUE(cover->mDirty);
    EXPECT_FALSE(ground->mDirty);
    EXPECT_FALSE(far->mDirty);
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ(RED, Pixel(15, 15));
    EXPECT_EQ(SENTINEL, Pixel(65, 65));

    // Showing only invalidates the widget itself.
    top->SetVisible(true);
    EXPECT_TRUE(top->mDirty);
    EXPECT_FALSE(cover->mDirty);
    mManager.DrawScreen();
    EXPECT_EQ(GREEN, Pixel(15, 15));

    // A cover that shows through does not stop the walk.
    FillScreen(SENTINEL);
    cover->mShowsThrough = true;
    top->MoveTo(12, 10);
    EXPECT_TRUE(cover->mDirty);
    EXPECT_TRUE(ground->mDirty);
    mManager.DrawScreen();
    EXPECT_EQ(GREY, Pixel(65, 65));
    EXPECT_EQ(GREEN, Pixel(12, 10));
    cover->mShowsThrough = false;

    // Neither does one that invalidates beneath it.
    Prime();
    cover->mInvalidatesBeneath = true;
    top->MoveTo(10, 10);
    EXPECT_TRUE(ground->mDirty);
    cover->mInvalidatesBeneath = false;

    // Partly covering widgets are redrawn where they overlap, and the walk goes on beneath them.
    // At its new place a moved widget only redraws itself.
    top->MoveTo(50, 50); // sticks out of the cover
    Prime();
    top->SetVisible(false);
    EXPECT_TRUE(cover->mDirty);
    EXPECT_TRUE(ground->mDirty);
    EXPECT_TRUE(far->mDirty); // drawn over the ground
    top->SetVisible(true);
    Prime();
    top->MoveTo(10, 10);
    EXPECT_TRUE(cover->mDirty);
    EXPECT_TRUE(ground->mDirty);

    // An area cut by the screen edge only needs covering where it is on screen.
    top->SetBounds(-10, -10, 30, 30);
    Prime();
    top->SetVisible(false);
    EXPECT_TRUE(cover->mDirty);
    EXPECT_FALSE(ground->mDirty);
}

TEST_F(WidgetDraw, InvalidationAtTheRootReachesWhatIsDrawnOverIt)
{
    auto* ground = Make("ground", &mManager, 0, 0, 100, 80, GREY);
    auto* middle = Make("middle", &mManager, 10, 10, 30, 30, RED);
    auto* over = Make("over", &mManager, 20, 20, 30, 30, GREEN);
    auto* apart = Make("apart", &mManager, 60, 0, 10, 10, BLUE);
    auto* touching = Make("touching", &mManager, 40, 10, 10, 10, BLUE); // shares middle's edge
    Prime();

    middle->Invalidate();
    EXPECT_TRUE(middle->mDirty);
    EXPECT_TRUE(over->mDirty);
    EXPECT_FALSE(ground->mDirty);
    EXPECT_FALSE(apart->mDirty);
    EXPECT_FALSE(touching->mDirty);
    mManager.DrawScreen();
    EXPECT_EQ(GREEN, Pixel(25, 25)); // the overlapping widget was drawn again over the middle one
    EXPECT_EQ(SENTINEL, Pixel(5, 5));

    // A widget that invalidates beneath invalidates fully.
    Prime();
    middle->mInvalidatesBeneath = true;
    middle->Invalidate();
    EXPECT_TRUE(ground->mDirty);
    EXPECT_TRUE(over->mDirty);

    // Inside a widget, invalidation only climbs to the ancestors.
    Prime();
    auto* child = Make("child", middle, 0, 0, 5, 5, WHITE);
    Prime();
    child->Invalidate();
    EXPECT_TRUE(child->mDirty);
    EXPECT_TRUE(middle->mDirty);
    EXPECT_TRUE(mManager.mDirty);
    EXPECT_TRUE(ground->mDirty); // the middle one invalidates beneath it
    middle->mInvalidatesBeneath = false;
    Prime();
    child->Invalidate();
    EXPECT_FALSE(ground->mDirty);

    // Unchanged bounds: nothing.
    Prime();
    middle->SetBounds(10, 10, 30, 30);
    EXPECT_FALSE(middle->mDirty);
}

TEST_F(WidgetDraw, EmptyAndTruncatedClips)
{
    auto* box = Make("box", &mManager, 10, 10, 30, 30, RED);
    auto* outside = Make("outside", box, -20, 5, 10, 10, GREEN); // entirely left of the box
    auto* empty = Make("empty", box, 5, 5, 0, 10, GREEN);
    Prime();
    box->Invalidate();
    mManager.DrawScreen();
    EXPECT_EQ(Rect(0, 0, 0, 0), outside->mLastClip);
    EXPECT_EQ(Rect(0, 0, 0, 0), empty->mLastClip);
    EXPECT_EQ(SENTINEL, Pixel(9, 16));
    EXPECT_EQ(RED, Pixel(10, 16));

    // The translation is truncated toward zero, not floored.
    RecordingWidget loose("loose", &mLog, BLUE);
    loose.SetBounds(0, 0, 5, 5);
    FillScreen(SENTINEL);
    Graphics graphics(&mScreen);
    graphics.mTransX = -2.5f;
    WidgetWalkFlags flags = mManager.InitWalkFlags();
    loose.DrawTree(flags, graphics);
    EXPECT_EQ(Rect(0, 0, 3, 5), loose.mLastClip);
    EXPECT_EQ(BLUE, Pixel(2, 0));
    EXPECT_EQ(SENTINEL, Pixel(3, 0));
}

TEST_F(WidgetDraw, DeferredOverlaysByPriority)
{
    auto* a = new OverlayWidget("a", &mLog, RED);
    a->SetBounds(0, 0, 10, 10);
    a->mOverlayPriority = 5;
    auto* c = new OverlayWidget("c", &mLog, RED);
    c->SetBounds(40, 0, 10, 10);
    c->mOverlayPriority = 2;
    mOwned.push_back(a);
    mOwned.push_back(c);
    mManager.AddChild(a);
    auto* b = Make("b", &mManager, 20, 0, 10, 10, GREEN);
    b->mOverlayLevel = 10;
    mManager.AddChild(c);
    auto* d = Make("d", &mManager, 60, 0, 10, 10, GREEN);
    d->mOverlayLevel = 3;
    Prime();
    mManager.InvalidateAll();
    EXPECT_TRUE(mManager.DrawScreen());
    // a's overlay waits until a node that wants overlays below 10 is drawn; c's (2) comes before d.
    EXPECT_EQ((EventLog{"draw a", "overlay a 5", "draw b", "draw c", "overlay c 2", "draw d"}), mLog);
    EXPECT_EQ(WHITE, Pixel(40, 0)); // drawn at c's position
    EXPECT_EQ(INT32_MAX, mManager.mLowestPendingOverlay);
    EXPECT_TRUE(mManager.mDeferredOverlays.empty());
    EXPECT_EQ(nullptr, mManager.mCurrentGraphics);

    // Without a node asking for them, overlays are drawn after the whole screen, lowest first.
    b->mOverlayLevel = 0;
    d->mOverlayLevel = 0;
    mManager.InvalidateAll();
    mLog.clear();
    mManager.DrawScreen();
    EXPECT_EQ((EventLog{"draw a", "draw b", "draw c", "draw d", "overlay c 2", "overlay a 5"}), mLog);

    // A widget taken out of the tree after queueing its overlay is not drawn by it.
    d->mOnDraw = [&] { mManager.RemoveChild(a); };
    mManager.InvalidateAll();
    mLog.clear();
    mManager.DrawScreen();
    EXPECT_EQ((EventLog{"draw a", "draw b", "draw c", "draw d", "overlay c 2"}), mLog);
}

TEST_F(WidgetDraw, ScreenGraphicsCarriesTheDisplayMode)
{
    DefaultImageHost host;
    host.SetDrawsIn3D(true);
    SetImageHost(&host);
    auto* a = Make("a", &mManager, 0, 0, 10, 10, RED);
    mManager.InvalidateAll();
    mManager.DrawScreen();
    EXPECT_TRUE(a->mLastIs3D);
    SetImageHost(nullptr);
    mManager.InvalidateAll();
    mManager.DrawScreen();
    EXPECT_FALSE(a->mLastIs3D);

    // No screen image: everything draws into nothing.
    mManager.mScreenImage = nullptr;
    mManager.InvalidateAll();
    EXPECT_TRUE(mManager.DrawScreen());
    EXPECT_EQ(Rect(0, 0, 0, 0), a->mLastClip);

    // A logical rectangle shifted inside the screen shifts every widget.
    mManager.mScreenImage = &mScreen;
    mManager.mLogicalRect = Rect(-10, -20, W, H);
    FillScreen(SENTINEL);
    mManager.InvalidateAll();
    mManager.DrawScreen();
    EXPECT_EQ(SENTINEL, Pixel(9, 19));
    EXPECT_EQ(RED, Pixel(10, 20));
    EXPECT_EQ(RED, Pixel(19, 29));
}
