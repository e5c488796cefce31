// The base of every node of the widget tree and of the widget manager: the children kept in priority
// order, the bounds, the dirty state, and the three walks over the tree (update, smooth update, draw).
// Handlers may add, remove and reorder children while any walk is running: each walk keeps its own
// cursor on the container, and removing or moving the child a cursor stands on moves that cursor on.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/WidgetWalkFlags.h"

#include <cstdint>
#include <list>
#include <type_traits>
#include <vector>

namespace Pavo {

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer
{
public:
    using ChildList = std::list<Widget*>;

    // Drawing order: the first is drawn first (bottom), the last on top; sorted by priority.
    ChildList mChildren;
    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    // The manager frame at which Update last ran.
    int32_t mLastUpdateFrame = 0;
    // Incremented by the default Update; in the manager it is the frame counter.
    int32_t mUpdateCount = 0;
    bool mDirty = false;
    // Bounds in the parent's coordinates.
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Invalidating the node also invalidates what it overlaps beneath and above it.
    bool mInvalidatesBeneath = false;
    bool mClipsChildren = true;
    // Walk-flag bits added and removed for this node and its subtree.
    uint32_t mFlagsAdd = 0;
    uint32_t mFlagsRemove = 0;
    // Deferred overlays of a lower priority are drawn before this node.
    int32_t mOverlayLevel = 0;
    // Lower priorities lie beneath higher ones among siblings.
    int32_t mPriority = 0;
    // While above 0 the deferred deletion leaves the node queued: something further up the stack
    // (a dialog's wait for its result) still reads it. The first sweep after it drops to 0 deletes it.
    int32_t mDeleteHolds = 0;
    // Set while the node is being detached from its manager: its handlers still see it in place,
    // but nothing can attach it (or anything under it) again, and the manager never picks it.
    // Re-adding it to an attached container ends its removal.
    bool mLeaving = false;

    WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;
    // Neither deletes the children nor leaves the parent: remove the node first.
    virtual ~WidgetContainer();

    virtual Rect GetBounds() const;
    // Strict: touching edges do not overlap.
    virtual bool Overlaps(const WidgetContainer* other) const;
    virtual void AddChild(Widget* widget);
    virtual void RemoveChild(Widget* widget);
    virtual bool HasChild(const Widget* widget) const;
    virtual void ForgetWidget(Widget* widget);
    virtual void RemoveAllChildren(bool deleteThem, bool recursive);
    virtual void FocusWidget(Widget* widget);
    // a comes before b in the depth-first drawing order under this node (a node before its children).
    virtual bool IsBehind(const Widget* a, const Widget* b) const;
    virtual void InvalidateAll();
    virtual void RaiseChild(Widget* widget);
    virtual void LowerChild(Widget* widget);
    virtual void PlaceChildBehind(Widget* widget, Widget* reference);
    // With no reference, or one that is not a child, the child goes on top of its band.
    virtual void PlaceChildInFront(Widget* widget, Widget* reference);
    virtual Point GetScreenPosition() const;
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateChildFull(Widget* child);
    virtual void InvalidateFull();
    virtual void OnAttachedToManager(WidgetManager* manager);
    virtual void OnDetachedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateTree(WidgetWalkFlags& walkFlags);
    virtual void UpdateSmooth(float fraction);
    virtual void UpdateTreeSmooth(WidgetWalkFlags& walkFlags, float fraction);
    virtual void Draw(Graphics& graphics);
    virtual void DrawAfterChildren(Graphics& graphics);
    // The graphics arrives translated to the node's top-left corner.
    virtual void DrawTree(WidgetWalkFlags& walkFlags, Graphics& graphics);
    virtual void OnSystemColorsChangedTree();
    virtual void OnSystemColorsChanged();

    // Number of walks in progress over this node's children (nested walks count each).
    size_t GetWalksInProgress() const { return mWalkCursors.size(); }
    // The node or one of its ancestors is leaving its manager.
    bool IsInLeavingSubtree() const;
    // Children added here get the manager: the node has one and is not leaving it.
    bool IsAttached() const { return mManager && !IsInLeavingSubtree(); }

protected:
    // Inserts relative to start: from the end the widget lands on top of its priority band; from a
    // child it lands just before the first child of equal priority at or after start.
    void InsertByPriority(Widget* widget, ChildList::iterator start);
    // Detaches the widget's subtree from the manager, deepest first. False when a handler run by
    // the detach added the widget to a container again (it then stays there, attached).
    bool DetachSubtree(Widget* widget);
    // Takes the widget out of the list, moving on any walk cursor standing on it.
    void Unlink(ChildList::iterator position);
    // The children as they are now, for loops whose handlers may change the list.
    std::vector<Widget*> SnapshotChildren() const;
    // Visits every child once, in order, while the list may change under the walk.
    template <class Visit> void WalkChildren(Visit&& visit)
    {
        using V = std::remove_reference_t<Visit>;
        WalkChildrenWith([](void* context, Widget* child) { (*static_cast<V*>(context))(child); }, &visit);
    }
    void WalkChildrenWith(void (*visit)(void* context, Widget* child), void* context);
    // The manager whose overlays and modal widget this node's walks follow: its own, else the
    // application's.
    WidgetManager* GetWalkManager() const;

private:
    struct WalkCursor
    {
        ChildList::iterator mPosition;
        // The cursor was already moved past a removed or moved child.
        bool mAdvanced = false;
        uint64_t mStamp = 0;
    };

    ChildList::iterator Find(const Widget* widget);
    void Reorder(Widget* widget, Widget* reference, int mode);
    bool IsBehindWalk(const Widget* a, const Widget* b, bool& foundA) const;

    bool WasVisitedBy(uint64_t stamp) const;
    void MarkVisitedBy(uint64_t stamp);

    std::vector<WalkCursor*> mWalkCursors;
    // The stamps of the walks in progress that visited this node, so each walk visits it once
    // whatever nested walks do meanwhile.
    std::vector<uint64_t> mWalkStamps;
};

} // namespace Pavo
