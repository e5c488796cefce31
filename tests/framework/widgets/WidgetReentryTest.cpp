// Handlers that do ordinary things while the manager is in the middle of a change: a leave handler
// that hides a tool tip (and so re-checks the hover), a focus handler that ends a modal layer, a
// removal handler that moves the widget to another container. The manager must never be left naming
// a widget that is out of the tree, and every widget must end up with one consistent state.
#include "ButtonTestSupport.h"
#include "WidgetTestSupport.h"

#include "framework/widgets/ButtonWidget.h"

#include <set>

using namespace Pavo;
using namespace WidgetTest;

namespace {

class Reentry : public ManagerFixture
{
protected:
    // Every widget reachable from the root, checking on the way that each knows its parent and
    // its manager.
    void CollectTree(WidgetContainer* node, std::set<const Widget*>& tree)
    {
        for (Widget* child : node->mChildren) {
            EXPECT_EQ(node, child->mParent) << static_cast<RecordingWidget*>(child)->mName;
            EXPECT_EQ(&mManager, child->mManager) << static_cast<RecordingWidget*>(child)->mName;
            tree.insert(child);
            CollectTree(child, tree);
        }
    }
    // The manager names no widget outside its tree, and only the focus widget believes it has
    // the focus.
    void ExpectConsistent()
    {
        std::set<const Widget*> tree;
        CollectTree(&mManager, tree);
        auto inTree = [&](const Widget* w) { return w == nullptr || tree.count(w) == 1; };
        EXPECT_TRUE(inTree(mManager.mHoverWidget)) << "hover";
        EXPECT_TRUE(inTree(mManager.mFocusWidget)) << "focus";
        EXPECT_TRUE(inTree(mManager.mCaptureWidget)) << "capture";
        EXPECT_TRUE(inTree(mManager.mModalWidget)) << "modal";
        for (const ModalLayerRecord& layer : mManager.mModalLayers) {
            EXPECT_TRUE(inTree(layer.mPreviousFocus)) << "layer focus";
            EXPECT_TRUE(inTree(layer.mPreviousModal)) << "layer modal";
        }
        for (auto* w : mOwned) {
            EXPECT_EQ(w == mManager.mFocusWidget, w->mHasFocus) << w->mName;
            EXPECT_EQ(w == mManager.mHoverWidget, w->mIsOver) << w->mName;
        }
    }
};

// Toggles a far-away tip: SetVisible makes the manager re-check the widget under the mouse.
void Toggle(Widget* tip)
{
    tip->SetVisible(!tip->mVisible);
}

} // namespace

TEST_F(Reentry, HandlersOfALeavingWidgetCannotPointTheManagerBackAtIt)
{
    struct Case
    {
        const char* name;
        std::function<void(WidgetManager&, RecordingWidget* w, RecordingWidget* dialog, RecordingWidget* tip)> arm;
    };
    const std::vector<Case> cases = {
        {"leave hides a tool tip", [](WidgetManager&, auto* w, auto*, auto* tip) { w->mOnLeave = [tip] { Toggle(tip); }; }},
        {"release hides a tool tip",
         [](WidgetManager&, auto* w, auto*, auto* tip) { w->mOnMouseUp = [tip] { Toggle(tip); }; }},
        {"focus lost hides a tool tip",
         [](WidgetManager&, auto* w, auto*, auto* tip) { w->mOnFocusLost = [tip] { Toggle(tip); }; }},
        {"detach re-checks the hover",
         [](WidgetManager& m, auto* w, auto*, auto*) { w->mOnDetached = [&m] { m.RecheckMouseOver(); }; }},
        {"focus lost ends the modal layer that saved it",
         [](WidgetManager& m, auto* w, auto* dialog, auto*) {
             m.BeginModal(dialog);
             w->mOnFocusLost = [&m, dialog] { m.EndModal(dialog); };
         }},
        {"detach takes the focus back",
         [](WidgetManager& m, auto* w, auto*, auto*) { w->mOnDetached = [&m, w] { m.FocusWidget(w); }; }},
        {"detach opens a modal layer on itself",
         [](WidgetManager& m, auto* w, auto*, auto*) { w->mOnDetached = [&m, w] { m.BeginModal(w); }; }},
    };
    for (bool removePanel : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (removePanel ? " (its panel removed)" : " (removed itself)"));
            // dialog > panel > w, the tip far away on the right.
            auto* dialog = Make("D", &mManager, 0, 0, 60, 60);
            auto* panel = Make("P", dialog, 0, 0, 50, 50);
            auto* w = Make("W", panel, 10, 10, 20, 20);
            auto* tip = Make("T", &mManager, 80, 0, 10, 10);
            mManager.FocusWidget(w);
            mManager.OnMouseMove(15, 15);
            mManager.OnMouseDown(15, 15, CLICK_LEFT);
            ASSERT_EQ(w, mManager.mHoverWidget);
            ASSERT_EQ(w, mManager.mCaptureWidget);
            c.arm(mManager, w, dialog, tip);

            if (removePanel)
                dialog->RemoveChild(panel);
            else
                panel->RemoveChild(w);
            ExpectConsistent();
            EXPECT_FALSE(w->mIsOver);
            EXPECT_FALSE(w->mHasFocus);
            EXPECT_FALSE(w->mIsDown);
            EXPECT_EQ(nullptr, w->mManager);

            // Freed like a deferred deletion would; the next events must not reach it.
            w->mOnLeave = w->mOnMouseUp = w->mOnFocusLost = w->mOnDetached = nullptr;
            if (!removePanel)
                Destroy(w);
            mManager.OnMouseUp(15, 15, CLICK_LEFT);
            mManager.OnMouseMove(85, 5);
            mManager.OnKeyDown('A');
            mManager.OnMouseMove(15, 15);
            ExpectConsistent();

            while (!mManager.mModalLayers.empty())
                mManager.EndModal(mManager.mModalLayers.back().mModalWidget);
            for (auto* x : std::vector<RecordingWidget*>(mOwned)) {
                x->mOnLeave = x->mOnMouseUp = x->mOnFocusLost = x->mOnDetached = nullptr;
                if (x->mParent)
                    x->mParent->RemoveChild(x);
            }
            for (auto* x : std::vector<RecordingWidget*>(mOwned)) {
                x->RemoveAllChildren(false, false);
                Destroy(x);
            }
        }
    }
}

TEST_F(Reentry, AWidgetMovedByAHandlerDuringItsRemovalEndsUpWhole)
{
    struct Case
    {
        const char* name;
        // Which handler of w does the move.
        std::function<void(RecordingWidget* w, std::function<void()> move)> arm;
    };
    const std::vector<Case> cases = {
        {"leave", [](auto* w, auto move) { w->mOnLeave = move; }},
        {"release", [](auto* w, auto move) { w->mOnMouseUp = move; }},
        {"focus lost", [](auto* w, auto move) { w->mOnFocusLost = move; }},
        {"detach", [](auto* w, auto move) { w->mOnDetached = move; }},
    };
    enum Target
    {
        OTHER_CONTAINER,
        SAME_CONTAINER,
    };
    for (bool removePanel : {false, true}) {
        for (Target target : {OTHER_CONTAINER, SAME_CONTAINER}) {
            if (removePanel && target == SAME_CONTAINER)
                continue; // the panel goes, so "back in place" means nothing
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (target == SAME_CONTAINER ? " puts it back" : " moves it") +
                             (removePanel ? " while its panel goes" : ""));
                auto* panel = Make("P", &mManager, 0, 0, 50, 50);
                auto* w = Make("W", panel, 10, 10, 20, 20);
                auto* inner = Make("I", w, 0, 0, 5, 5);
                auto* other = Make("O", &mManager, 50, 0, 50, 50);
                WidgetContainer* destination = target == SAME_CONTAINER ? panel : other;
                mManager.FocusWidget(w);
                mManager.OnMouseMove(15, 15);
                mManager.OnMouseDown(15, 15, CLICK_LEFT);
                ASSERT_EQ(w, mManager.mCaptureWidget);
                int moves = 0;
                c.arm(w, [&moves, w, destination] {
                    if (moves++ == 0)
                        destination->AddChild(w);
                });

                if (removePanel)
                    mManager.RemoveChild(panel);
                else
                    panel->RemoveChild(w);
                ASSERT_EQ(1, moves);
                EXPECT_EQ(destination, w->mParent);
                EXPECT_EQ(&mManager, w->mManager);
                EXPECT_EQ(&mManager, inner->mManager);
                EXPECT_EQ(w, inner->mParent);
                EXPECT_EQ(1, std::count(destination->mChildren.begin(), destination->mChildren.end(), w));
                if (destination != panel) {
                    EXPECT_FALSE(panel->HasChild(w));
                }
                ExpectConsistent();

                // In its new place it works as any widget: it takes a press, and its removal there
                // forgets it.
                mManager.OnMouseUp(15, 15, CLICK_LEFT);
                const Point at = w->GetScreenPosition();
                mManager.OnMouseMove(at.mX + 2, at.mY + 12);
                mManager.OnMouseDown(at.mX + 2, at.mY + 12, CLICK_LEFT);
                EXPECT_EQ(w, mManager.mCaptureWidget);
                static_cast<WidgetContainer*>(w->mParent)->RemoveChild(w);
                EXPECT_EQ(nullptr, w->mManager);
                EXPECT_EQ(nullptr, inner->mManager);
                ExpectConsistent();
                mManager.OnMouseDrag(20, 20);
                mManager.OnMouseUp(20, 20, CLICK_LEFT);

                for (auto* x : std::vector<RecordingWidget*>(mOwned)) {
                    x->mOnLeave = x->mOnMouseUp = x->mOnFocusLost = x->mOnDetached = nullptr;
                    if (x->mParent)
                        x->mParent->RemoveChild(x);
                }
                for (auto* x : std::vector<RecordingWidget*>(mOwned))
                    Destroy(x);
            }
        }
    }
}

TEST_F(Reentry, EachEntryGetsOneEnter)
{
    struct Case
    {
        const char* name;
        std::function<void(WidgetManager&, RecordingWidget* b, RecordingWidget* tip)> leave;
        EventLog expected;
    };
    const std::vector<Case> cases = {
        {"hides a tool tip", [](WidgetManager&, auto*, auto* tip) { Toggle(tip); },
         {"leave A", "enter B", "move B 5,5"}},
        {"re-checks the hover", [](WidgetManager& m, auto*, auto*) { m.RecheckMouseOver(); },
         {"leave A", "enter B", "move B 5,5"}},
        {"hides the widget it was heading for", [](WidgetManager&, auto* b, auto*) { b->SetVisible(false); },
         {"leave A"}},
        {"disables the widget it was heading for", [](WidgetManager&, auto* b, auto*) { b->SetDisabled(true); },
         {"leave A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = Make("A", &mManager, 0, 0, 20, 20);
        auto* b = Make("B", &mManager, 40, 0, 20, 20);
        auto* tip = Make("T", &mManager, 80, 0, 10, 10);
        tip->mMuted = {"enter", "leave", "move"};
        mManager.OnMouseMove(5, 5);
        mLog.clear();
        a->mOnLeave = [&, b, tip] { c.leave(mManager, b, tip); };

        mManager.OnMouseMove(45, 5);
        EXPECT_EQ(c.expected, mLog);
        ExpectConsistent();

        for (auto* x : std::vector<RecordingWidget*>(mOwned)) {
            x->mOnLeave = nullptr;
            mManager.RemoveChild(x);
            Destroy(x);
        }
        mLog.clear();
    }
}

TEST_F(Reentry, FocusHandlersThatMoveOrDropTheFocus)
{
    auto* a = Make("A", &mManager, 0, 0, 20, 20);
    auto* b = Make("B", &mManager, 30, 0, 20, 20);
    auto* c = Make("C", &mManager, 60, 0, 20, 20);

    // A's focus-lost handler picks another widget: that choice stands, and it is told.
    mManager.FocusWidget(a);
    a->mOnFocusLost = [&] { mManager.FocusWidget(c); };
    mLog.clear();
    mManager.FocusWidget(b);
    EXPECT_EQ((EventLog{"blur A", "focus C"}), mLog);
    EXPECT_EQ(c, mManager.mFocusWidget);
    ExpectConsistent();

    // C's handler removes and deletes the widget that was to get the focus (it is not C's own
    // event, so it may delete it at once): nothing gets the focus, nothing reads the freed widget.
    a->mOnFocusLost = nullptr;
    c->mOnFocusLost = [&] {
        mManager.RemoveChild(b);
        Destroy(b);
        b = nullptr;
    };
    mManager.FocusWidget(b);
    EXPECT_EQ(nullptr, b);
    EXPECT_EQ(nullptr, mManager.mFocusWidget);
    ExpectConsistent();

    // The new widget's gain handler passes the focus on: it loses it again, properly.
    c->mOnFocusLost = nullptr;
    a->mOnFocusGained = [&] { mManager.FocusWidget(c); };
    mLog.clear();
    mManager.FocusWidget(a);
    EXPECT_EQ((EventLog{"focus A", "blur A", "focus C"}), mLog);
    EXPECT_EQ(c, mManager.mFocusWidget);
    ExpectConsistent();
}

TEST_F(Reentry, APressWhoseFocusChangeEndsTheCaptureIsNotDelivered)
{
    ButtonTest::Log buttonLog;
    ButtonTest::RecordingListener listener(&buttonLog);
    auto* field = Make("F", &mManager, 0, 0, 20, 20);
    auto* button = new ButtonWidget(7, &listener);
    button->SetBounds(40, 0, 30, 20);
    button->mTakesFocusOnClick = true;
    mManager.AddChild(button);

    // The field's focus-lost handler ends the capture (as an application losing the mouse would).
    mManager.FocusWidget(field);
    field->mOnFocusLost = [&] { mManager.ReleaseMouseCapture(); };
    mManager.OnMouseMove(50, 10);
    mManager.OnMouseDown(50, 10, CLICK_LEFT);
    EXPECT_EQ(button, mManager.mFocusWidget); // the focus moved first, as always
    EXPECT_EQ(nullptr, mManager.mCaptureWidget);
    EXPECT_FALSE(button->mIsDown);
    buttonLog.clear();
    for (int i = 0; i < 3; ++i)
        mManager.UpdateFrame();
    EXPECT_TRUE(std::find(buttonLog.begin(), buttonLog.end(), "held 7") == buttonLog.end());

    // The focus handler removes the receiver: the press goes nowhere.
    field->mOnFocusLost = nullptr;
    mManager.OnMouseUp(50, 10, CLICK_LEFT);
    mManager.FocusWidget(field);
    field->mOnFocusLost = [&] { mManager.RemoveChild(button); };
    buttonLog.clear();
    mManager.OnMouseDown(50, 10, CLICK_LEFT);
    EXPECT_FALSE(button->mIsDown);
    EXPECT_EQ(nullptr, mManager.mCaptureWidget);
    EXPECT_EQ(nullptr, mManager.mFocusWidget);
    EXPECT_TRUE(std::find(buttonLog.begin(), buttonLog.end(), "pressed 7 0") == buttonLog.end());
    field->mOnFocusLost = nullptr;
    mManager.OnMouseUp(50, 10, CLICK_LEFT);
    delete button;
}

TEST_F(Reentry, RemoveAllChildrenLeavesAWidgetAHandlerPutBack)
{
    auto* box = Make("box", &mManager, 0, 0, 50, 50);
    // Deleted by RemoveAllChildren: not owned by the fixture.
    auto* a = new RecordingWidget("a", &mLog);
    auto* b = Make("b", box, 10, 10, 10, 10);
    auto* c = new RecordingWidget("c", &mLog);
    box->AddChild(a);
    box->RaiseChild(b);
    box->AddChild(c);
    int putBack = 0;
    b->mOnDetached = [&] {
        if (putBack++ == 0)
            box->AddChild(b);
    };

    box->RemoveAllChildren(true, true);
    // a and c are gone (ASan sees each freed once); b stays where its handler put it, whole.
    EXPECT_EQ(1, putBack);
    ASSERT_EQ(1u, box->mChildren.size());
    EXPECT_EQ(b, box->mChildren.front());
    EXPECT_EQ(box, b->mParent);
    EXPECT_EQ(&mManager, b->mManager);
    ExpectConsistent();
    b->mOnDetached = nullptr;
}
