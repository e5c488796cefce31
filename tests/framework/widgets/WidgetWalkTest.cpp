#include "WidgetTestSupport.h"

using namespace Pavo;
using namespace WidgetTest;

namespace {

// Five siblings a..e under a parent (the manager itself or a plain container) whose handlers change
// the tree while the update or draw walk is visiting them.
class WidgetWalk : public ManagerFixture
{
protected:
    enum Walk
    {
        UPDATE,
        DRAW
    };

    struct Case
    {
        const char* name;
        // Runs inside the handler of the sibling at index `actor`.
        int actor;
        std::function<void(WidgetWalk&, WidgetContainer*)> change;
        // Expected updates (or draws) per sibling a..e, then of an added widget when there is one.
        std::vector<int> counts;
    };

    RecordingWidget* mS[5] = {};
    RecordingWidget* mAdded = nullptr;

    void Build(WidgetContainer* parent)
    {
        const char* names[] = {"a", "b", "c", "d", "e"};
        for (int i = 0; i < 5; ++i)
            mS[i] = Make(names[i], parent, i * 10, 0, 10, 10);
    }
    // Takes a sibling out and deletes it, as a handler that owns it would.
    void Kill(WidgetContainer* parent, int index)
    {
        parent->RemoveChild(mS[index]);
        Destroy(mS[index]);
        mS[index] = nullptr;
    }

    static std::vector<Case> Cases()
    {
        return {
            {"removes itself",
             1,
             [](WidgetWalk& t, WidgetContainer* p) { p->RemoveChild(t.mS[1]); },
             {1, 1, 1, 1, 1}},
            {"removes a later sibling",
             1,
             [](WidgetWalk& t, WidgetContainer* p) { t.Kill(p, 2); },
             {1, 1, -1, 1, 1}},
            {"removes an earlier sibling",
             2,
             [](WidgetWalk& t, WidgetContainer* p) { t.Kill(p, 0); },
             {-1, 1, 1, 1, 1}},
            {"removes itself and the next",
             1,
             [](WidgetWalk& t, WidgetContainer* p) {
                 p->RemoveChild(t.mS[1]);
                 t.Kill(p, 2);
             },
             {1, 1, -1, 1, 1}},
            {"removes the last",
             3,
             [](WidgetWalk& t, WidgetContainer* p) { t.Kill(p, 4); },
             {1, 1, 1, 1, -1}},
            {"raises itself",
             1,
             [](WidgetWalk& t, WidgetContainer* p) { p->RaiseChild(t.mS[1]); },
             {1, 1, 1, 1, 1}},
            {"lowers itself",
             3,
             [](WidgetWalk& t, WidgetContainer* p) { p->LowerChild(t.mS[3]); },
             {1, 1, 1, 1, 1}},
            {"raises an earlier sibling",
             2,
             [](WidgetWalk& t, WidgetContainer* p) { p->RaiseChild(t.mS[0]); },
             {1, 1, 1, 1, 1}},
            {"puts itself behind a later one",
             1,
             [](WidgetWalk& t, WidgetContainer* p) { p->PlaceChildBehind(t.mS[1], t.mS[4]); },
             {1, 1, 1, 1, 1}},
            {"adds on top",
             1,
             [](WidgetWalk& t, WidgetContainer* p) { t.mAdded = t.Make("n", p, 0, 20, 5, 5); },
             {1, 1, 1, 1, 1, 1}},
            {"adds beneath",
             3,
             [](WidgetWalk& t, WidgetContainer* p) { t.mAdded = t.Make("n", p, 0, 20, 5, 5, 0, -1); },
             {1, 1, 1, 1, 1, 0}},
        };
    }

    void Run(Walk walk, bool nested)
    {
        for (const Case& c : Cases()) {
            SCOPED_TRACE(std::string(c.name) + (nested ? " (nested)" : " (top level)"));
            RecordingWidget* holder = nullptr;
            WidgetContainer* parent = &mManager;
            if (nested) {
                holder = Make("p", &mManager, 0, 0, 100, 80);
                parent = holder;
            }
            Build(parent);
            mAdded = nullptr;
            Settle();
            for (auto* s : mS)
                s->mDraws = 0;
            bool done = false;
            RecordingWidget* actor = mS[c.actor];
            auto hook = [&, parent] {
                if (done)
                    return;
                done = true;
                c.change(*this, parent);
            };
            if (walk == UPDATE) {
                actor->mOnUpdate = hook;
                mManager.UpdateFrame();
            } else {
                actor->mOnDraw = hook;
                (holder ? static_cast<Widget*>(holder) : actor)->Invalidate();
                for (auto* s : mS) {
                    if (s)
                        s->mDirty = true;
                }
                mManager.DrawScreen();
            }
            ASSERT_TRUE(done);
            for (int i = 0; i < 5; ++i) {
                if (c.counts[i] < 0) {
                    EXPECT_EQ(nullptr, mS[i]) << i;
                    continue;
                }
                EXPECT_EQ(c.counts[i], walk == UPDATE ? mS[i]->mUpdates : mS[i]->mDraws) << mS[i]->mName;
            }
            if (c.counts.size() > 5) {
                ASSERT_NE(nullptr, mAdded);
                EXPECT_EQ(c.counts[5], walk == UPDATE ? mAdded->mUpdates : mAdded->mDraws);
            }
            EXPECT_EQ(0u, parent->GetWalksInProgress());
            // Tear down for the next case.
            for (auto*& s : mS) {
                if (!s)
                    continue;
                if (s->mParent)
                    s->mParent->RemoveChild(s);
                Destroy(s);
                s = nullptr;
            }
            if (mAdded) {
                mAdded->mParent->RemoveChild(mAdded);
                Destroy(mAdded);
            }
            if (holder) {
                mManager.RemoveChild(holder);
                Destroy(holder);
            }
        }
    }
};

} // namespace

TEST_F(WidgetWalk, UpdateSurvivesTreeChangesAtTheRoot)
{
    Run(UPDATE, false);
}

TEST_F(WidgetWalk, UpdateSurvivesTreeChangesInAContainer)
{
    Run(UPDATE, true);
}

TEST_F(WidgetWalk, DrawSurvivesTreeChangesAtTheRoot)
{
    Run(DRAW, false);
}

TEST_F(WidgetWalk, DrawSurvivesTreeChangesInAContainer)
{
    Run(DRAW, true);
}

TEST_F(WidgetWalk, RemovedWidgetIsNotDrawnLater)
{
    Build(&mManager);
    Settle();
    mS[1]->mOnDraw = [this] { Kill(&mManager, 3); };
    for (auto* s : mS)
        s->mDirty = true;
    mManager.DrawScreen();
    EXPECT_EQ(nullptr, mS[3]);
    EXPECT_EQ((EventLog{"draw a", "draw b", "draw c", "draw e"}), mLog);
}

TEST_F(WidgetWalk, NestedWalkNeitherSkipsNorRevisitsForTheOuterWalk)
{
    // A modal loop entered from b's Update runs whole frames over the same children.
    auto* box = Make("p", &mManager, 0, 0, 100, 80);
    Build(box);
    int loops = 0;
    mS[1]->mOnUpdate = [&] {
        if (loops++ == 0) {
            mManager.UpdateFrame();
            mManager.UpdateFrame();
        }
    };
    mManager.UpdateFrame();
    // Outer walk plus two inner walks visit every sibling three times; nobody is skipped by the
    // outer walk after the inner ones ran to the end.
    for (auto* s : mS)
        EXPECT_EQ(3, s->mTreeVisits) << s->mName;
    // Update ran once per frame: c, d, e were already updated in the last inner frame.
    EXPECT_EQ(3, mS[0]->mUpdates);
    EXPECT_EQ(3, mS[1]->mUpdates);
    EXPECT_EQ(2, mS[4]->mUpdates);
    EXPECT_EQ(0u, box->GetWalksInProgress());
}

TEST_F(WidgetWalk, NestedWalkAfterAReorderNeitherSkipsNorRevisits)
{
    // b moves a sibling (or itself) on top and then runs a modal loop: the inner frame walks the
    // new order, and the outer walk still visits each sibling exactly once.
    struct Case
    {
        const char* name;
        int moved;
    };
    for (const Case& c : {Case{"raises itself", 1}, Case{"raises an earlier sibling", 0}}) {
        SCOPED_TRACE(c.name);
        auto* box = Make("p", &mManager, 0, 0, 100, 80);
        Build(box);
        bool done = false;
        mS[1]->mOnUpdate = [&, box] {
            if (done)
                return;
            done = true;
            box->RaiseChild(mS[c.moved]);
            mManager.UpdateFrame();
        };
        mManager.UpdateFrame();
        // One outer visit and one inner visit each.
        for (auto* s : mS)
            EXPECT_EQ(2, s->mTreeVisits) << s->mName;
        EXPECT_EQ(0u, box->GetWalksInProgress());
        for (auto*& s : mS) {
            box->RemoveChild(s);
            Destroy(s);
            s = nullptr;
        }
        mManager.RemoveChild(box);
        Destroy(box);
    }
}

TEST_F(WidgetWalk, UpdateFlagsMasksAndFrames)
{
    auto* a = Make("a", &mManager, 0, 0, 10, 10);
    auto* box = Make("box", &mManager, 10, 0, 10, 10);
    auto* inner = Make("i", box, 0, 0, 5, 5);
    auto* after = Make("z", &mManager, 20, 0, 10, 10);
    Settle();

    const int32_t frame = mManager.mUpdateCount;
    EXPECT_TRUE(mManager.UpdateFrame()); // the root stays dirty from the first invalidation
    EXPECT_EQ(frame + 1, mManager.mUpdateCount);
    EXPECT_EQ(frame + 1, mManager.mLastUpdateFrame);
    EXPECT_EQ((EventLog{"update a", "update box", "update i", "update z"}), mLog);
    EXPECT_FALSE(a->mDirty); // no invalidate bit by default

    // A container's remove mask reaches its subtree only; the invalidate bit dirties every frame.
    mLog.clear();
    box->mFlagsRemove = WIDGETFLAG_UPDATE;
    a->mFlagsAdd = WIDGETFLAG_INVALIDATE;
    mManager.UpdateFrame();
    EXPECT_EQ((EventLog{"update a", "update z"}), mLog);
    EXPECT_TRUE(a->mDirty);
    EXPECT_FALSE(after->mDirty);

    // Added back below: the add mask of a node wins over its parent's removal.
    mLog.clear();
    inner->mFlagsAdd = WIDGETFLAG_UPDATE;
    mManager.UpdateFrame();
    EXPECT_EQ((EventLog{"update a", "update i", "update z"}), mLog);

    // A detached subtree is never updated.
    mLog.clear();
    WidgetWalkFlags flags = mManager.InitWalkFlags();
    RecordingWidget loose("loose", &mLog);
    loose.UpdateTree(flags);
    EXPECT_TRUE(mLog.empty());
}

TEST_F(WidgetWalk, BelowModalFlagsAndTopWidget)
{
    auto* under = Make("u", &mManager, 0, 0, 10, 10);
    auto* box = Make("box", &mManager, 0, 0, 50, 50);
    auto* boxBelow = Make("bb", box, 0, 0, 5, 5);
    auto* modal = Make("m", box, 10, 10, 10, 10);
    auto* boxAbove = Make("ba", box, 20, 20, 5, 5);
    auto* over = Make("o", &mManager, 60, 0, 10, 10);
    (void)under, (void)boxBelow, (void)boxAbove, (void)over;
    mManager.SetNewLayerFlags(0, WIDGETFLAG_UPDATE);
    mManager.BeginModal(modal);
    RecordingWidget cursor("cursor", &mLog);
    mManager.mTopWidget = &cursor;
    mLog.clear();

    mManager.UpdateFrame();
    // Everything before the modal widget in drawing order is below it; once passed, the walk stays
    // above it (o comes after box, which holds the modal widget).
    EXPECT_EQ((EventLog{"update m", "update ba", "update o", "update cursor"}), mLog);
    EXPECT_EQ(&mManager, cursor.mManagerSeenInUpdate);
    EXPECT_EQ(nullptr, cursor.mManager);

    mManager.EndModal(modal);
    mLog.clear();
    mManager.UpdateFrame();
    EXPECT_EQ(7u, mLog.size()); // everyone, the cursor included

    // Smooth updates: every node with the update bit, top widget included, with no once-per-frame
    // limit.
    mManager.UpdateFrameSmooth(0.5f);
    mManager.UpdateFrameSmooth(0.75f);
    EXPECT_EQ(2, modal->mSmoothUpdates);
    EXPECT_EQ(2, cursor.mSmoothUpdates);
    box->mFlagsRemove = WIDGETFLAG_UPDATE;
    mManager.UpdateFrameSmooth(1.0f);
    EXPECT_EQ(2, modal->mSmoothUpdates);
    EXPECT_EQ(3, over->mSmoothUpdates);
    mManager.mTopWidget = nullptr;
}
