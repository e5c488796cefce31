#include "WidgetTestSupport.h"

using namespace Pavo;
using namespace WidgetTest;

namespace {

class ManagerInput : public ManagerFixture
{
protected:
    void Expect(const EventLog& expected)
    {
        EXPECT_EQ(expected, mLog);
        mLog.clear();
    }
};

// Accepts the mouse on the left half only.
class HalfWidget : public RecordingWidget
{
public:
    using RecordingWidget::RecordingWidget;
    bool HitTest(int32_t x, int32_t) override { return x < mWidth / 2; }
};

} // namespace

TEST_F(ManagerInput, PressDragOffAndReleaseElsewhere)
{
    Make("A", &mManager, 10, 10, 20, 20);
    Make("B", &mManager, 50, 10, 20, 20);
    mManager.OnMouseMove(15, 15);
    mManager.OnMouseDown(15, 15, CLICK_LEFT);
    mManager.OnMouseMove(55, 15);
    EXPECT_EQ(1u, mManager.mCaptureButtons);
    mManager.OnMouseUp(55, 15, CLICK_LEFT);
    Expect({"enter A", "move A 5,5", "down A 5,5 b0 n1", "drag A 45,5", "leave A", "up A 45,5 b0 n1",
            "enter B", "move B 5,5"});
    EXPECT_EQ(0u, mManager.mCaptureButtons);
    EXPECT_EQ(nullptr, mManager.mCaptureWidget);
    EXPECT_FALSE(mOwned[0]->mIsDown);
    EXPECT_EQ(mOwned[1], mManager.mHoverWidget);
}

TEST_F(ManagerInput, HeldButtonHoversOnlyTheCaptureWidget)
{
    auto* a = Make("A", &mManager, 10, 10, 20, 20);
    Make("B", &mManager, 50, 10, 20, 20);
    mManager.OnMouseMove(15, 15);
    mManager.OnMouseDown(15, 15, CLICK_LEFT);
    EXPECT_TRUE(a->mIsDown);
    mLog.clear();
    mManager.OnMouseMove(55, 15);
    mManager.OnMouseMove(56, 15);
    mManager.OnMouseMove(20, 15);
    Expect({"drag A 45,5", "leave A", "drag A 46,5", "drag A 10,5", "enter A"});
    EXPECT_TRUE(a->mIsOver);
    EXPECT_TRUE(mManager.IsLeftButtonDown());
}

TEST_F(ManagerInput, SecondButtonGoesToTheCaptureWidget)
{
    Make("A", &mManager, 10, 10, 20, 20);
    Make("B", &mManager, 50, 10, 20, 20);
    mManager.OnMouseMove(15, 15);
    mManager.OnMouseDown(15, 15, CLICK_LEFT);
    mManager.OnMouseMove(55, 15);
    mLog.clear();

    // Over B: the press reaches A, with the point in the coordinates of the widget under the mouse.
    mManager.OnMouseDown(55, 15, CLICK_RIGHT);
    EXPECT_EQ(3u, mManager.mCaptureButtons);
    mManager.OnMouseUp(55, 15, CLICK_RIGHT);
    EXPECT_EQ(mOwned[0], mManager.mCaptureWidget); // the left button still holds it
    // Over nothing: the point in A's own coordinates, as a drag.
    mManager.OnMouseDown(90, 70, CLICK_MIDDLE);
    mManager.OnMouseUp(90, 70, CLICK_MIDDLE);
    mManager.OnMouseUp(90, 70, CLICK_LEFT);
    Expect({"enter B", "move B 5,5", "down A 5,5 b1 n-1", "up A 45,5 b1 n-1", "leave B", "down A 80,60 b2 n1",
            "up A 80,60 b2 n1", "up A 80,60 b0 n1"});
    EXPECT_EQ(nullptr, mManager.mCaptureWidget);
    EXPECT_EQ(0u, mManager.mButtonsDown);
}

TEST_F(ManagerInput, ReleasesArriveInTheWidgetsOwnCoordinates)
{
    auto* dialog = Make("D", &mManager, 30, 20, 50, 50);
    Make("btn", dialog, 5, 5, 20, 10);
    mManager.OnMouseMove(40, 30);
    mManager.OnMouseDown(40, 30, CLICK_LEFT);
    mManager.OnMouseMove(41, 32);
    mManager.OnMouseUp(41, 32, CLICK_LEFT);
    Expect({"enter btn", "move btn 5,5", "down btn 5,5 b0 n1", "drag btn 6,7", "up btn 6,7 b0 n1"});

    // The same for releases the manager sends itself.
    mManager.OnMouseDown(41, 32, CLICK_LEFT);
    mManager.OnMouseDown(41, 32, CLICK_MIDDLE);
    mLog.clear();
    mManager.ReleaseMouseCapture();
    Expect({"up btn 6,7 b0 n1", "up btn 6,7 b2 n1"});
    EXPECT_EQ(nullptr, mManager.mCaptureWidget);
    EXPECT_EQ(0u, mManager.mCaptureButtons);
    mManager.ReleaseMouseCapture(); // nothing held: nothing sent
    Expect({});
}

TEST_F(ManagerInput, HiddenDisabledOrRemovedWidgetsLeaveAtOnce)
{
    auto* under = Make("U", &mManager, 0, 0, 100, 80);
    auto* a = Make("A", &mManager, 10, 10, 20, 20);
    mManager.OnMouseMove(15, 15);
    mLog.clear();

    a->SetVisible(false);
    Expect({"leave A", "enter U", "move U 15,15"});
    a->SetVisible(true);
    Expect({"leave U", "enter A", "move A 5,5"});

    a->SetDisabled(true);
    Expect({"leave A", "enter U", "move U 15,15"});
    a->SetDisabled(true); // unchanged: nothing
    Expect({});
    a->SetDisabled(false);
    Expect({"leave U", "enter A", "move A 5,5"});

    // Moving under the mouse and adding under it hover too.
    a->MoveTo(60, 60);
    Expect({"leave A", "enter U", "move U 15,15"});
    auto* b = Make("B", &mManager, 10, 10, 10, 10);
    Expect({"leave U", "enter B", "move B 5,5"});

    // Removed while holding the capture: a release for each held button, then nothing more.
    mManager.OnMouseDown(15, 15, CLICK_LEFT);
    mManager.OnMouseDown(15, 15, CLICK_MIDDLE);
    mLog.clear();
    mManager.RemoveChild(b);
    Expect({"leave B", "up B 5,5 b0 n1", "up B 5,5 b2 n1"});
    EXPECT_FALSE(b->mIsDown);
    mManager.OnMouseUp(15, 15, CLICK_LEFT);
    Expect({"enter U", "move U 15,15"}); // the rest of the release only moves the hover
    (void)under;
}

TEST_F(ManagerInput, FindWidgetAtRules)
{
    Make("bottom", &mManager, 0, 0, 50, 50);
    auto* top = Make("top", &mManager, 0, 0, 50, 50);
    auto* child = Make("child", top, 10, 10, 10, 10);
    auto* half = new HalfWidget("half", &mLog);
    half->SetBounds(30, 30, 20, 10);
    mOwned.push_back(half);
    mManager.AddChild(half);

    int32_t x = 0, y = 0;
    auto at = [&](int32_t px, int32_t py) {
        Widget* w = mManager.FindWidgetAt(&mManager, px, py, mManager.GetEffectiveFlags(), &x, &y);
        return w ? static_cast<RecordingWidget*>(w)->mName : std::string("-");
    };
    EXPECT_EQ("child", at(12, 13)); // children before their parent
    EXPECT_EQ(2, x);
    EXPECT_EQ(3, y);
    EXPECT_EQ("top", at(5, 5)); // the topmost sibling
    EXPECT_EQ("half", at(32, 31));
    EXPECT_EQ(2, x);
    EXPECT_EQ("top", at(45, 31)); // HitTest refuses: the search goes on beneath
    EXPECT_EQ("-", at(60, 60));

    top->mMouseVisible = false; // the widget itself is skipped, never its children
    EXPECT_EQ("bottom", at(5, 5));
    EXPECT_EQ("child", at(12, 13));
    top->mMouseVisible = true;

    top->mDisabled = true; // a disabled subtree is skipped whole
    EXPECT_EQ("bottom", at(12, 13));
    top->mDisabled = false;
    child->mVisible = false;
    EXPECT_EQ("top", at(12, 13));
    child->mVisible = true;

    top->mInsetLeft = 5; // insets shrink the accepting rectangle (left and top inclusive)
    top->mInsetTop = 5;
    top->mInsetRight = 5;
    EXPECT_EQ("bottom", at(4, 20));
    EXPECT_EQ("top", at(5, 5));
    EXPECT_EQ("bottom", at(45, 20));

    top->mFlagsRemove = WIDGETFLAG_MOUSE; // the mouse bit taken away hides the subtree
    EXPECT_EQ("bottom", at(12, 13));
    child->mFlagsAdd = WIDGETFLAG_MOUSE; // the subtree is not searched at all, whatever it adds
    EXPECT_EQ("bottom", at(12, 13));
    top->mFlagsRemove = 0;
    child->mFlagsAdd = 0;

    // Below the modal widget the new layer's masks apply.
    mManager.BeginModal(half);
    EXPECT_EQ("-", at(12, 13));
    EXPECT_EQ("half", at(32, 31));
    mManager.EndModal(half);
    EXPECT_EQ("child", at(12, 13));
}

TEST_F(ManagerInput, ModalLayerMutesHoverAndPressesBeneath)
{
    auto* a = Make("A", &mManager, 0, 0, 40, 40);
    auto* dialog = Make("D", &mManager, 50, 0, 40, 40);
    mManager.OnMouseMove(10, 10);
    mManager.OnMouseDown(10, 10, CLICK_LEFT);
    mLog.clear();

    mManager.BeginModal(dialog);
    Expect({"leave A", "up A 10,10 b0 n1"}); // hover and capture behind the modal widget end
    mManager.OnMouseUp(10, 10, CLICK_LEFT);
    mManager.OnMouseMove(12, 12);
    mManager.OnMouseDown(12, 12, CLICK_LEFT);
    mManager.OnMouseUp(12, 12, CLICK_LEFT);
    Expect({});
    mManager.OnMouseMove(60, 10);
    Expect({"enter D", "move D 10,10"});
    EXPECT_EQ(dialog, mManager.mModalWidget);
    EXPECT_EQ(0u, mManager.mBelowModalFlagsAdd);
    EXPECT_EQ(48u, mManager.mBelowModalFlagsRemove);

    mManager.EndModal(dialog);
    EXPECT_EQ(nullptr, mManager.mModalWidget);
    EXPECT_EQ(0u, mManager.mBelowModalFlagsRemove);
    mManager.OnMouseMove(10, 10);
    Expect({"leave D", "enter A", "move A 10,10"});
    (void)a;
}

TEST_F(ManagerInput, FocusComesBackWhenTheLayerCloses)
{
    auto* field = Make("F", &mManager, 0, 0, 40, 40);
    auto* dialog = Make("D", &mManager, 50, 0, 40, 40);
    mManager.FocusWidget(field);
    mManager.BeginModal(dialog);
    Expect({"focus F", "blur F"});

    // The dialog removed before its layer closes: the focus goes back.
    mManager.RemoveChild(dialog);
    mManager.EndModal(dialog);
    Expect({"focus F"});
    EXPECT_EQ(field, mManager.mFocusWidget);
    EXPECT_TRUE(mManager.mModalLayers.empty());

    // Something focused meanwhile keeps the focus.
    mManager.AddChild(dialog);
    mManager.BeginModal(dialog);
    mManager.FocusWidget(dialog);
    mManager.EndModal(dialog);
    Expect({"blur F", "focus D"});
    EXPECT_EQ(dialog, mManager.mFocusWidget);

    // Focusing a detached widget leaves nothing focused.
    RecordingWidget loose("L", &mLog);
    mManager.FocusWidget(&loose);
    Expect({"blur D"});
    EXPECT_EQ(nullptr, mManager.mFocusWidget);
}

TEST_F(ManagerInput, StaleLayersCloseWithTheLayerAboveThem)
{
    auto* base = Make("base", &mManager, 0, 0, 10, 10);
    auto* first = Make("one", &mManager, 20, 0, 10, 10);
    auto* second = Make("two", &mManager, 40, 0, 10, 10);
    auto* third = Make("three", &mManager, 60, 0, 10, 10);
    mManager.FocusWidget(base);
    mManager.BeginModal(first);
    mManager.SetNewLayerFlags(0, WIDGETFLAG_MOUSE);
    mManager.BeginModal(second);
    mManager.BeginModal(third);
    ASSERT_EQ(3u, mManager.mModalLayers.size());

    mManager.EndModal(second); // not the top layer: nothing
    EXPECT_EQ(3u, mManager.mModalLayers.size());
    EXPECT_EQ(third, mManager.mModalWidget);

    // The second dialog goes away without closing its layer; the third closes normally.
    mManager.RemoveChild(second);
    mManager.EndModal(third);
    // The third layer restores no modal widget: the stale second layer goes too, the first holds.
    ASSERT_EQ(1u, mManager.mModalLayers.size());
    EXPECT_EQ(first, mManager.mModalWidget);
    EXPECT_EQ(48u, mManager.mBelowModalFlagsRemove);

    mManager.RemoveChild(first);
    EXPECT_EQ(nullptr, mManager.mModalWidget); // forgotten on removal
    mManager.EndModal(first);
    EXPECT_TRUE(mManager.mModalLayers.empty());
    EXPECT_EQ(0u, mManager.mBelowModalFlagsRemove);
    EXPECT_EQ(base, mManager.mFocusWidget);
    mManager.EndModal(first); // no layers: nothing
}

TEST_F(ManagerInput, KeysCharactersAndCtrlTab)
{
    auto* field = Make("F", &mManager, 0, 0, 40, 40);
    auto* tabber = Make("T", &mManager, 50, 0, 40, 40);
    mManager.FocusWidget(field);
    mLog.clear();

    mManager.OnKeyChar(u'a');
    mManager.OnKeyDown(KEY_CONTROL);
    mManager.OnKeyDown(KEY_TAB);
    mManager.OnKeyChar(u'\t'); // no receiver: dropped
    mManager.SetCtrlTabWidget(tabber);
    mManager.OnKeyChar(u'\t');
    mManager.OnKeyUp(KEY_TAB);
    mManager.OnKeyUp(KEY_CONTROL);
    mManager.OnKeyChar(u'\t');
    mManager.OnKeyUp(KEY_TAB);
    Expect({"char F 97", "keydown F 17", "keydown F 9", "char T 9", "keyup F 17", "char F 9", "keyup F 9"});

    // Out-of-range keys are delivered but never recorded.
    mManager.OnKeyDown(-5);
    mManager.OnKeyDown(255);
    mManager.OnKeyDown(4096);
    mManager.OnKeyUp(-5);
    Expect({"keydown F -5", "keydown F 255", "keydown F 4096", "keyup F -5"});
    for (bool held : mManager.mKeysDown)
        EXPECT_FALSE(held);

    // A disabled focus widget gets no key-downs but still its key-ups; the wheel goes to the focus.
    field->mDisabled = true;
    mManager.OnKeyDown(65);
    mManager.OnKeyUp(65);
    mManager.OnMouseWheel(-2);
    Expect({"keyup F 65", "wheel F -2"});
    EXPECT_EQ(mManager.mUpdateCount, mManager.mLastInputFrame);
}

TEST_F(ManagerInput, DeactivationReleasesHeldKeysInOrder)
{
    auto* field = Make("F", &mManager, 0, 0, 40, 40);
    mManager.FocusWidget(field);
    mManager.OnKeyDown(65);
    mManager.OnKeyDown(KEY_SHIFT);
    mManager.OnKeyDown(254);
    mManager.OnMouseMove(5, 5);
    mManager.OnMouseDown(5, 5, CLICK_LEFT);
    mLog.clear();

    mManager.OnAppDeactivated();
    Expect({"keyup F 16", "keyup F 65", "keyup F 254", "blur F"});
    EXPECT_EQ(0u, mManager.mButtonsDown);
    EXPECT_FALSE(mManager.mAppActive);
    for (bool held : mManager.mKeysDown)
        EXPECT_FALSE(held);
    mManager.OnAppDeactivated(); // already inactive
    Expect({});
    mManager.FocusWidget(nullptr);
    mManager.FocusWidget(field); // no focus event while inactive
    Expect({"blur F"});
    mManager.OnAppActivated();
    mManager.OnAppActivated();
    Expect({"focus F"});
}

TEST_F(ManagerInput, InactiveFlagsChangeTheRootWalk)
{
    Make("A", &mManager, 0, 0, 40, 40);
    mManager.SetInactiveFlags(WIDGETFLAG_INVALIDATE, WIDGETFLAG_MOUSE);
    EXPECT_EQ(61u, mManager.GetEffectiveFlags());
    mManager.OnAppDeactivated();
    EXPECT_EQ(0x2Fu, mManager.GetEffectiveFlags());
    mManager.OnMouseMove(5, 5);
    Expect({});
    mManager.OnAppActivated();
    mManager.OnMouseMove(6, 6);
    Expect({"enter A", "move A 6,6"});
}

TEST_F(ManagerInput, PopupClosesBeforeThePressOutsideIsDelivered)
{
    Make("A", &mManager, 0, 0, 100, 80);
    auto* popup = Make("P", &mManager, 20, 20, 30, 30);
    mManager.SetPopupWidget(popup);
    mManager.FocusWidget(popup);
    mManager.OnMouseMove(25, 25);
    mManager.OnMouseDown(25, 25, CLICK_LEFT); // inside: stays
    mManager.OnMouseUp(25, 25, CLICK_LEFT);
    EXPECT_TRUE(mManager.HasChild(popup));
    mLog.clear();

    mManager.OnMouseDown(5, 5, CLICK_LEFT);
    Expect({"leave P", "enter A", "move A 5,5", "blur P", "down A 5,5 b0 n1"});
    EXPECT_FALSE(mManager.HasChild(popup));
    EXPECT_EQ(nullptr, mManager.mPopupWidget);
    mManager.ClosePopup(); // none: nothing
}

TEST_F(ManagerInput, ClickFocusExitAndLastInputFrame)
{
    auto* a = Make("A", &mManager, 0, 0, 40, 40);
    a->mTakesFocusOnClick = true;
    mManager.UpdateFrame();
    mManager.UpdateFrame();
    mLog.clear();
    mManager.OnMouseMove(5, 5);
    EXPECT_EQ(mManager.mUpdateCount, mManager.mLastInputFrame);
    EXPECT_TRUE(mManager.mMouseInside);
    mManager.OnMouseDown(5, 5, CLICK_LEFT_DOUBLE);
    mManager.OnMouseUp(5, 5, CLICK_LEFT);
    mManager.OnMouseExit();
    Expect({"enter A", "move A 5,5", "focus A", "down A 5,5 b0 n2", "up A 5,5 b0 n1", "leave A"});
    EXPECT_FALSE(mManager.mMouseInside);
    EXPECT_EQ(a, mManager.mFocusWidget);
}

TEST_F(ManagerInput, MapWindowPoint)
{
    struct
    {
        Rect window;
        Rect logical;
        int32_t x, y, ex, ey;
    } cases[] = {
        {Rect(0, 0, 2048, 1536), Rect(0, 0, 1024, 768), 100, 51, 50, 25},
        {Rect(10, 20, 2048, 1536), Rect(0, 0, 1024, 768), 5, 17, -2, -1}, // truncated toward zero
        {Rect(128, 0, 768, 576), Rect(0, 0, 1024, 768), 128 + 384, 288, 512, 384},
        {Rect(0, 0, 1024, 768), Rect(32, 16, 1024, 768), 0, 0, 32, 16},
        {Rect(0, 0, 0, 0), Rect(0, 0, 1024, 768), 7, 9, 7, 9},   // no window size yet: unchanged
        {Rect(0, 0, 800, 0), Rect(0, 0, 1024, 768), 7, 9, 7, 9}, // minimised
    };
    for (const auto& c : cases) {
        mManager.mWindowRect = c.window;
        mManager.mLogicalRect = c.logical;
        EXPECT_EQ(Point(c.ex, c.ey), mManager.MapWindowPoint(c.x, c.y)) << c.x << "," << c.y;
    }
}

TEST_F(ManagerInput, TreeChangesUnderAHeldButtonOnlyEndTheHover)
{
    auto* a = Make("A", &mManager, 10, 10, 20, 20);
    mManager.OnMouseMove(15, 15);
    mManager.OnMouseDown(15, 15, CLICK_LEFT);
    mLog.clear();
    // The capture widget moves from under the mouse: it stops being hovered but keeps the capture.
    a->MoveTo(50, 50);
    Expect({"leave A"});
    EXPECT_EQ(a, mManager.mCaptureWidget);
    a->MoveTo(10, 10); // back under the mouse: the next drag hovers it again
    mManager.OnMouseMove(15, 15);
    Expect({"drag A 5,5", "enter A"});
    mManager.OnMouseUp(15, 15, CLICK_LEFT);
    Expect({"up A 5,5 b0 n1"});
}
