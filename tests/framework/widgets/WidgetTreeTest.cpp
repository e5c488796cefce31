/*
 * Tests of the manager's child tree, built on the recording fixture. They cover sorting by
 * priority band and every raise, lower and place call; adding, removing and the attach and detach
 * propagation that follows; forgetting hover, focus, capture, modal and popup pointers on removal;
 * geometry and depth-order queries; the colour table; click-code decoding; digit counting; tab
 * navigation; the link cursor through the host; system-colour broadcast; and widgets that outlive
 * their manager. Each test builds widgets with Make and acts through the manager. It then checks
 * both the resulting tree state and the shared event log, where a "reorder" entry marks a reorder
 * notification.
 */
#include "WidgetTestSupport.h"

#include <climits>

using namespace Pavo;
using namespace WidgetTest;

namespace {

class WidgetTree : public ManagerFixture
{
protected:
    // Concatenates the one-letter names from the bottom of the drawing order to the top, for
    // example "baced". The static_cast assumes every child is a RecordingWidget.
    std::string Order(WidgetContainer* parent)
    {
        std::string order;
        for (Widget* child : parent->mChildren)
            order += static_cast<RecordingWidget*>(child)->mName;
        return order;
    }
};

} // namespace

// Priorities a1 b0 c1 d2 e1 give band 0 holding b, band 1 holding a, c and e in insertion order,
// and band 2 holding d, which gives "baced".
TEST_F(WidgetTree, ChildrenStaySortedByPriorityAndBands)
{
    // Lower priorities beneath; equal priority: the later one on top of its band.
    auto* a = Make("a", &mManager, 0, 0, 1, 1, 0, 1);
    auto* b = Make("b", &mManager, 0, 0, 1, 1, 0, 0);
    auto* c = Make("c", &mManager, 0, 0, 1, 1, 0, 1);
    auto* d = Make("d", &mManager, 0, 0, 1, 1, 0, 2);
    auto* e = Make("e", &mManager, 0, 0, 1, 1, 0, 1);
    EXPECT_EQ("baced", Order(&mManager));
    mLog.clear();

    // Each step expects exactly one log entry, even when the order does not change, as when
    // raising b, which is alone in its band. For example, PlaceChildInFront(a, d) on "baecd" can
    // only lift a to the top of band 1, giving "becad".
    struct
    {
        std::function<void()> op;
        const char* order;
        bool reordered;
    } steps[] = {
        {[&] { mManager.LowerChild(e); }, "beacd", true},           // beneath all of its band, not below b
        {[&] { mManager.RaiseChild(e); }, "baced", true},           // top of its band, still below d
        {[&] { mManager.RaiseChild(b); }, "baced", true},           // alone in its band
        {[&] { mManager.PlaceChildBehind(e, a); }, "beacd", true},  // just beneath the reference
        {[&] { mManager.PlaceChildInFront(e, a); }, "baecd", true}, // just above it
        {[&] { mManager.PlaceChildInFront(a, d); }, "becad", true}, // as far as priorities allow
        {[&] { mManager.PlaceChildBehind(d, b); }, "becad", true},  // a higher band never goes below
        {[&] { mManager.PlaceChildInFront(b, nullptr); }, "becad", true},
        {[&] { mManager.PlaceChildInFront(e, nullptr); }, "bcaed", true}, // none: raise
        {[&] { mManager.PlaceChildBehind(c, d); }, "baecd", true},        // reference in a higher band
        {[&] { mManager.PlaceChildBehind(c, c); }, "baecd", true},        // self as reference: raise
    };
    for (const auto& step : steps) {
        mLog.clear();
        step.op();
        EXPECT_EQ(step.order, Order(&mManager));
        EXPECT_EQ(step.reordered ? 1u : 0u, mLog.size());
    }

    // A reference that is not a child: like RaiseChild.
    RecordingWidget stranger("x", &mLog);
    // Going from "baecd" to "bcaed" puts c at the bottom of band 1, so the following raise back to
    // "baecd" is visible.
    mManager.LowerChild(c);
    EXPECT_EQ("bcaed", Order(&mManager));
    mManager.PlaceChildBehind(c, &stranger);
    EXPECT_EQ("baecd", Order(&mManager));
    mManager.LowerChild(c);
    mManager.PlaceChildInFront(c, &stranger);
    EXPECT_EQ("baecd", Order(&mManager));

    // Moving a widget that is not a child does nothing, and says nothing.
    mLog.clear();
    // None of these four calls changes the order or produces a "reorder" entry.
    mManager.RaiseChild(&stranger);
    mManager.LowerChild(&stranger);
    mManager.PlaceChildBehind(&stranger, a);
    mManager.PlaceChildInFront(&stranger, a);
    EXPECT_EQ("baecd", Order(&mManager));
    EXPECT_TRUE(mLog.empty());
}

TEST_F(WidgetTree, AddRemoveAndRemoveAll)
{
    auto* a = Make("a", &mManager, 0, 0, 10, 10);
    // Adding the same child a second time leaves one entry in mChildren.
    mManager.AddChild(a); // twice: ignored
    EXPECT_EQ(1u, mManager.mChildren.size());
    EXPECT_TRUE(mManager.HasChild(a));
    EXPECT_EQ(&mManager, a->mManager);
    EXPECT_EQ(&mManager, a->mParent);

    // The manager pointer reaches the grandchild through two levels of containers.
    auto* inner = Make("i", a, 1, 1, 2, 2);
    auto* deepest = Make("j", inner, 0, 0, 1, 1);
    EXPECT_EQ(&mManager, deepest->mManager);

    RecordingWidget stranger("x", &mLog);
    mManager.RemoveChild(&stranger); // not a child: ignored
    EXPECT_EQ(1u, mManager.mChildren.size());

    // Removal clears the manager pointer across the whole subtree but keeps the parent links
    // inside it.
    mManager.RemoveChild(a);
    EXPECT_FALSE(mManager.HasChild(a));
    EXPECT_EQ(nullptr, a->mParent);
    EXPECT_EQ(nullptr, a->mManager);
    EXPECT_EQ(nullptr, inner->mManager);
    EXPECT_EQ(nullptr, deepest->mManager);
    EXPECT_EQ(a, inner->mParent); // the subtree stays together

    // Re-attaching reaches the whole subtree again.
    mManager.AddChild(a);
    EXPECT_EQ(&mManager, deepest->mManager);

    // RemoveAllChildren deleting recursively: ASan sees every widget freed exactly once.
    auto* box = new RecordingWidget("box", &mLog);
    auto* child = new RecordingWidget("c", &mLog);
    auto* grandchild = new RecordingWidget("g", &mLog);
    child->AddChild(grandchild);
    box->AddChild(child);
    box->AddChild(new RecordingWidget("d", &mLog));
    mManager.AddChild(box);
    box->RemoveAllChildren(true, true);
    EXPECT_TRUE(box->mChildren.empty());
    // The call does not free box itself, so the test detaches and deletes it by hand.
    mManager.RemoveChild(box);
    delete box;

    // Without deleting, the children are only removed.
    a->RemoveAllChildren(false, false);
    EXPECT_TRUE(a->mChildren.empty());
    EXPECT_EQ(nullptr, inner->mParent);
    EXPECT_EQ(inner, deepest->mParent);
}

namespace {

// Logs before calling up, so the order of the entries shows the order in which notifications reach
// the nodes.
class NotifiedWidget : public RecordingWidget
{
public:
    using RecordingWidget::RecordingWidget;
    void OnAttachedToManager(WidgetManager* manager) override
    {
        Log("attach");
        RecordingWidget::OnAttachedToManager(manager);
    }
    void OnDetachedFromManager(WidgetManager* manager) override
    {
        Log("detach");
        RecordingWidget::OnDetachedFromManager(manager);
    }
};

} // namespace

TEST_F(WidgetTree, AttachAndDetachNotifyEveryNodeOnce)
{
    NotifiedWidget outer("o", &mLog), middle("m", &mLog), leaf("l", &mLog);
    middle.AddChild(&leaf);
    outer.AddChild(&middle);
    EXPECT_TRUE(mLog.empty()); // nothing is attached yet

    // Attachment notifies top-down, with each parent before its children.
    mManager.AddChild(&outer);
    EXPECT_EQ((EventLog{"attach o", "attach m", "attach l"}), mLog);
    mLog.clear();

    mManager.RemoveChild(&outer);
    // Deepest first, one notification each.
    EXPECT_EQ((EventLog{"detach l", "detach m", "detach o"}), mLog);
}

// The mouse position (16,16) lands on button: dialog starts at (10,10) and button is offset by
// (5,5), giving screen pixels 15 to 24. This makes button the hover, capture and focus widget
// before the modal layer begins.
TEST_F(WidgetTree, DetachForgetsHoverFocusCaptureModalLayersAndPopup)
{
    auto* dialog = Make("d", &mManager, 10, 10, 50, 50);
    auto* button = Make("b", dialog, 5, 5, 10, 10);
    auto* other = Make("o", &mManager, 70, 0, 10, 10);
    mManager.FocusWidget(button);
    mManager.OnMouseMove(16, 16);
    mManager.OnMouseDown(16, 16, CLICK_LEFT);
    mManager.BeginModal(other); // remembers button as focus (lost: it lies behind)
    mManager.SetCtrlTabWidget(button);
    mManager.SetPopupWidget(dialog);
    ASSERT_EQ(button, mManager.mModalLayers.back().mPreviousFocus);
    mLog.clear();

    // Removing dialog must clear every manager pointer into its subtree, including the previous
    // focus held inside the modal layer.
    mManager.RemoveChild(dialog);
    EXPECT_EQ(nullptr, mManager.mHoverWidget);
    EXPECT_EQ(nullptr, mManager.mCaptureWidget);
    EXPECT_EQ(nullptr, mManager.mFocusWidget);
    EXPECT_EQ(nullptr, mManager.mModalLayers.back().mPreviousFocus);
    EXPECT_EQ(nullptr, mManager.mCtrlTabWidget);
    EXPECT_EQ(nullptr, mManager.mPopupWidget);
    // The capture was ended by the modal layer already; the hover ended there too.
    EXPECT_TRUE(mLog.empty()) << mLog.front();
}

TEST_F(WidgetTree, GeometryQueries)
{
    auto* a = Make("a", &mManager, 10, 20, 30, 40);
    auto* b = Make("b", a, 3, 4, 5, 6);
    auto* c = Make("c", b, 1, 1, 1, 1);
    auto* d = Make("d", &mManager, 40, 20, 5, 5); // touches a's right edge
    // Screen position adds up the offsets: (10,20) + (3,4) + (1,1) = (14,25).
    EXPECT_EQ(Point(14, 25), c->GetScreenPosition());
    EXPECT_EQ(Point(0, 0), mManager.GetScreenPosition());
    // a covers x 10 to 39, so d starting at x 40 only touches it. Moving d to (39,59) makes it
    // share a's bottom-right pixel.
    EXPECT_FALSE(a->Overlaps(d));
    d->MoveTo(39, 59);
    EXPECT_TRUE(a->Overlaps(d));

    // Depth first, a node before its children.
    EXPECT_TRUE(mManager.IsBehind(a, b));
    // c comes before d in depth-first order because c lies in a's subtree and a precedes d.
    EXPECT_TRUE(mManager.IsBehind(c, d));
    EXPECT_FALSE(mManager.IsBehind(d, c));
    EXPECT_FALSE(mManager.IsBehind(b, a));
    RecordingWidget stranger("x", &mLog);
    // A widget outside the tree is never found, so a counts as behind it but it never counts as
    // behind a.
    EXPECT_FALSE(mManager.IsBehind(&stranger, a));
    EXPECT_TRUE(mManager.IsBehind(a, &stranger));
    EXPECT_FALSE(a->IsBehind(d, b)); // d is not under a

    // The bounds are half-open: x runs from 10 up to but not including 40, and y from 20 up to but
    // not including 60.
    EXPECT_TRUE(a->ContainsPoint(10, 20));
    EXPECT_TRUE(a->ContainsPoint(39, 59));
    EXPECT_FALSE(a->ContainsPoint(40, 59));
    EXPECT_FALSE(a->ContainsPoint(39, 60));
    a->mInsetLeft = 1;
    a->mInsetTop = 2;
    a->mInsetRight = 3;
    a->mInsetBottom = 4;
    // The insets shrink the rect: (10+1, 20+2, 30-1-3, 40-2-4) = (11, 22, 26, 34).
    EXPECT_EQ(Rect(11, 22, 26, 34), a->GetInnerRect());
}

TEST_F(WidgetTree, ColorTable)
{
    auto* w = Make("w", &mManager, 0, 0, 10, 10);
    // Settle clears mDirty, so the dirty flag checked after SetColorAt comes from that call alone.
    Settle();
    EXPECT_EQ(Color(0, 0, 0, 255), w->GetColorAt(0));
    EXPECT_EQ(Color(1, 2, 3, 4), w->GetColorOr(5, Color(1, 2, 3, 4)));

    // Writing index 2 into an empty table grows it to three entries padded with the default opaque
    // black.
    w->SetColorAt(2, Color(9, 8, 7, 6));
    EXPECT_TRUE(w->mDirty);
    ASSERT_EQ(3u, w->mColorTable.size());
    EXPECT_EQ(Color(0, 0, 0, 255), w->mColorTable[0]); // grown with opaque black
    EXPECT_EQ(Color(9, 8, 7, 6), w->GetColorAt(2));
    EXPECT_EQ(Color(0, 0, 0, 255), w->GetColorAt(3));
    EXPECT_EQ(Color(0, 0, 0, 255), w->GetColorAt(-1));

    const int32_t rgba[][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // The RGBA and RGB setters replace the table rather than appending, and RGB entries get alpha
    // 255.
    w->SetColorTableRGBA(rgba, 2);
    ASSERT_EQ(2u, w->mColorTable.size()); // emptied first
    EXPECT_EQ(Color(5, 6, 7, 8), w->GetColorAt(1));
    const int32_t rgb[][3] = {{10, 20, 30}};
    w->SetColorTableRGB(rgb, 1);
    ASSERT_EQ(1u, w->mColorTable.size());
    EXPECT_EQ(Color(10, 20, 30, 255), w->GetColorAt(0));
}

// The table expects button 0 for left, 1 for right and 2 for middle. Double clicks count 2, and
// right clicks carry a negative count.
TEST_F(WidgetTree, ClickCodesMapToButtonAndCount)
{
    // The widget is created without a parent and its handlers are called directly, without the
    // manager.
    auto* w = Make("w", nullptr, 0, 0, 10, 10);
    struct
    {
        int32_t code;
        const char* down;
        const char* up;
    } cases[] = {
        {CLICK_LEFT, "down w 1,2 b0 n1", "up w 1,2 b0 n1"},
        {CLICK_LEFT_DOUBLE, "down w 1,2 b0 n2", "up w 1,2 b0 n2"},
        {CLICK_RIGHT, "down w 1,2 b1 n-1", "up w 1,2 b1 n-1"},
        {CLICK_RIGHT_DOUBLE, "down w 1,2 b1 n-2", "up w 1,2 b1 n-2"},
        {CLICK_MIDDLE, "down w 1,2 b2 n1", "up w 1,2 b2 n1"},
    };
    for (const auto& c : cases) {
        mLog.clear();
        w->OnMouseDown(1, 2, c.code);
        w->OnMouseUp(1, 2, c.code);
        EXPECT_EQ((EventLog{c.down, c.up}), mLog) << c.code;
    }
}

// The table expects every negative value, INT_MIN included, to count as one digit, and 10-digit
// values up to INT_MAX to count ten.
TEST_F(WidgetTree, CountDigitsGivesTheTrueCountForEveryValue)
{
    Widget w;
    struct
    {
        int32_t value;
        int32_t digits;
    } cases[] = {
        {0, 1},           {9, 1},           {10, 2},          {99, 2},        {100, 3},
        {-1, 1},          {-500, 1},        {INT_MIN, 1},     {999999999, 9}, {1000000000, 10},
        {1410065407, 10}, {1410065408, 10}, {2000000000, 10}, {INT_MAX, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.digits, w.CountDigits(c.value)) << c.value;
}

TEST_F(WidgetTree, TabMovesFocusToTheNeighbours)
{
    auto* a = Make("a", &mManager, 0, 0, 10, 10);
    auto* b = Make("b", &mManager, 20, 0, 10, 10);
    auto* c = Make("c", &mManager, 40, 0, 10, 10);
    a->mTabNext = b;
    a->mTabPrevious = c;
    mManager.FocusWidget(a);
    // b has no tab neighbours, so the second Tab leaves focus on b.
    mManager.OnKeyDown(KEY_TAB);
    EXPECT_EQ(b, mManager.mFocusWidget); // b has no neighbours set
    mManager.OnKeyDown(KEY_TAB);
    EXPECT_EQ(b, mManager.mFocusWidget);

    mManager.FocusWidget(a);
    // Shift is held and never released, so this Tab follows mTabPrevious to c.
    mManager.OnKeyDown(KEY_SHIFT);
    mManager.OnKeyDown(KEY_TAB);
    EXPECT_EQ(c, mManager.mFocusWidget);
    EXPECT_FALSE(a->mHasFocus);
    EXPECT_TRUE(c->mHasFocus);
}

TEST_F(WidgetTree, LinkCursorGoesThroughTheHost)
{
    auto* w = Make("w", nullptr, 0, 0, 10, 10);
    // Detached, the widget has no path to the host, so no cursor kind is recorded.
    w->SetLinkCursor(true); // detached: nothing
    EXPECT_TRUE(mHost.GetAppliedKinds().empty());

    mManager.AddChild(w);
    w->SetLinkCursor(true);
    w->SetLinkCursor(false);
    EXPECT_EQ((std::vector<int32_t>{CURSOR_LINK, CURSOR_DEFAULT}), mHost.GetAppliedKinds());

    // Hovering a link widget shows the link cursor, leaving it the default one.
    mHost.ClearAppliedKinds();
    w->mLinkCursorOnHover = true;
    // Moving into w applies the link cursor. Moving out to (50,50) restores the default.
    mManager.OnMouseMove(5, 5);
    mManager.OnMouseMove(50, 50);
    EXPECT_EQ((std::vector<int32_t>{CURSOR_LINK, CURSOR_DEFAULT}), mHost.GetAppliedKinds());

    // A manager made without a host uses the installed one.
    WidgetManager orphan(nullptr);
    EXPECT_EQ(&mHost, orphan.GetHost());
}

namespace {

class ColorsWidget : public RecordingWidget
{
public:
    using RecordingWidget::RecordingWidget;
    void OnSystemColorsChanged() override { Log("colors"); }
};

} // namespace

// The broadcast follows tree order: a, then b, then b's child c.
TEST_F(WidgetTree, SystemColourChangesReachEveryNode)
{
    ColorsWidget a("a", &mLog), b("b", &mLog), c("c", &mLog);
    b.AddChild(&c);
    mManager.AddChild(&a);
    mManager.AddChild(&b);
    mManager.OnSystemColorsChangedTree();
    EXPECT_EQ((EventLog{"colors a", "colors b", "colors c"}), mLog);
    // The stack widgets are unlinked here, before they go out of scope.
    mManager.RemoveChild(&a);
    mManager.RemoveChild(&b);
    b.RemoveChild(&c);
}

// Destroying the manager while board is attached clears board's parent and the manager pointer of
// every node. Links inside the subtree stay.
TEST_F(WidgetTree, WidgetsOutlivingTheManagerAreCutLoose)
{
    RecordingWidget board("board", &mLog), button("button", &mLog);
    board.AddChild(&button);
    {
        WidgetManager manager(&mHost);
        manager.AddChild(&board);
        EXPECT_EQ(&manager, button.mManager);
    }
    EXPECT_EQ(nullptr, board.mParent);
    EXPECT_EQ(nullptr, board.mManager);
    EXPECT_EQ(nullptr, button.mManager);
    EXPECT_EQ(&board, button.mParent);
    // Unlinks button before the local widgets are destroyed.
    board.RemoveChild(&button);
}
