#include "framework/widgets/WidgetContainer.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

// Stamps tell one walk from another; main thread only, like the whole tree.
uint64_t gNextWalkStamp = 0;
// The stamps of the walks in progress anywhere. Walks nest, so this is a stack in ascending order.
std::vector<uint64_t> gActiveWalkStamps;

enum ReorderMode
{
    REORDER_RAISE,
    REORDER_LOWER,
    REORDER_BEHIND,
    REORDER_IN_FRONT,
};

} // namespace

WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetBounds() const
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Overlaps(const WidgetContainer* other) const
{
    return Rect::Overlaps(GetBounds(), other->GetBounds());
}

WidgetContainer::ChildList::iterator WidgetContainer::Find(const Widget* widget)
{
    return std::find(mChildren.begin(), mChildren.end(), widget);
}

std::vector<Widget*> WidgetContainer::SnapshotChildren() const
{
    return std::vector<Widget*>(mChildren.begin(), mChildren.end());
}

bool WidgetContainer::HasChild(const Widget* widget) const
{
    return std::find(mChildren.begin(), mChildren.end(), widget) != mChildren.end();
}

void WidgetContainer::InsertByPriority(Widget* widget, ChildList::iterator position)
{
    const int32_t priority = widget->mPriority;
    if (position != mChildren.end()) {
        while (position != mChildren.end() && (*position)->mPriority < priority)
            ++position;
        if (position != mChildren.end() && (*position)->mPriority == priority) {
            mChildren.insert(position, widget);
            return;
        }
    }
    while (position != mChildren.begin() && (*std::prev(position))->mPriority > priority)
        --position;
    mChildren.insert(position, widget);
}

void WidgetContainer::Unlink(ChildList::iterator position)
{
    for (WalkCursor* cursor : mWalkCursors) {
        if (cursor->mPosition == position) {
            cursor->mPosition = std::next(position);
            cursor->mAdvanced = true;
        }
    }
    mChildren.erase(position);
}

bool WidgetContainer::WasVisitedBy(uint64_t stamp) const
{
    return std::find(mWalkStamps.begin(), mWalkStamps.end(), stamp) != mWalkStamps.end();
}

void WidgetContainer::MarkVisitedBy(uint64_t stamp)
{
    // Stamps of walks that have ended mean nothing any more.
    std::erase_if(mWalkStamps, [](uint64_t old) {
        return !std::binary_search(gActiveWalkStamps.begin(), gActiveWalkStamps.end(), old);
    });
    mWalkStamps.push_back(stamp);
}

void WidgetContainer::WalkChildrenWith(void (*visit)(void* context, Widget* child), void* context)
{
    WalkCursor cursor;
    cursor.mPosition = mChildren.begin();
    cursor.mStamp = ++gNextWalkStamp;
    mWalkCursors.push_back(&cursor);
    gActiveWalkStamps.push_back(cursor.mStamp);
    while (cursor.mPosition != mChildren.end()) {
        Widget* child = *cursor.mPosition;
        cursor.mAdvanced = false;
        // A child moved ahead of the cursor after this walk visited it is not visited again; one
        // still listed here while a handler re-adds it elsewhere belongs to its new parent.
        if (child->mParent == this && !child->WasVisitedBy(cursor.mStamp)) {
            child->MarkVisitedBy(cursor.mStamp);
            visit(context, child);
        }
        if (!cursor.mAdvanced)
            ++cursor.mPosition;
    }
    // Nested walks end before the walk they were started from.
    gActiveWalkStamps.pop_back();
    mWalkCursors.erase(std::find(mWalkCursors.begin(), mWalkCursors.end(), &cursor));
}

WidgetManager* WidgetContainer::GetWalkManager() const
{
    return mManager ? mManager : GetWidgetHost()->GetWidgetManager();
}

bool WidgetContainer::IsInLeavingSubtree() const
{
    for (const WidgetContainer* node = this; node; node = node->mParent) {
        if (node->mLeaving)
            return true;
    }
    return false;
}

void WidgetContainer::AddChild(Widget* widget)
{
    if (!widget)
        return;
    // A widget held by another container, or one whose removal from here is under way (a removal
    // handler putting it back), leaves its old place first: a widget is listed once.
    if (widget->mParent && (widget->mParent != this || widget->mLeaving))
        widget->mParent->RemoveChild(widget);
    // Already a child, or a handler of that removal placed it somewhere itself.
    if (widget->mParent || HasChild(widget))
        return;
    InsertByPriority(widget, mChildren.end());
    widget->mParent = this;
    if (IsAttached()) {
        // The attach handlers may take this node out of the tree again.
        WidgetManager* manager = mManager;
        widget->mLeaving = false;
        widget->mManager = manager;
        widget->OnAttachedToManager(manager);
        widget->InvalidateFull();
        manager->RecheckMouseOver();
    } else if (!widget->mLeaving) {
        // A subtree on its way out of the manager takes nothing in with it.
        widget->mManager = nullptr;
    }
    // (A widget whose detach is under way keeps its manager until that detach ends.)
    Invalidate();
}

bool WidgetContainer::DetachSubtree(Widget* widget)
{
    WidgetManager* manager = widget->mManager;
    if (!manager)
        return true;
    widget->mLeaving = true;
    // After each handler: re-added to an attached container means its removal is over.
    for (Widget* child : widget->SnapshotChildren()) {
        if (!widget->mLeaving)
            return false;
        if (child->mParent == widget && widget->HasChild(child))
            widget->DetachSubtree(child);
    }
    if (!widget->mLeaving)
        return false;
    manager->ForgetWidget(widget);
    if (!widget->mLeaving)
        return false;
    manager->OnWidgetDetached(widget);
    widget->OnDetachedFromManager(manager);
    if (!widget->mLeaving)
        return false;
    InvalidateChildFull(widget);
    widget->mManager = nullptr;
    widget->mLeaving = false;
    // Whatever a handler pointed at it after it was forgotten is let go of too.
    manager->OnWidgetDetached(widget);
    return true;
}

void WidgetContainer::RemoveChild(Widget* widget)
{
    if (!widget || !HasChild(widget))
        return;
    // A removal already under way (a handler removing or re-adding the widget again) only takes it
    // off the list; the detach in progress does the rest. A handler that added it to a container
    // again has taken it off this list already.
    if (!widget->mLeaving && !DetachSubtree(widget))
        return;
    if (widget->mParent == this)
        widget->mParent = nullptr;
    auto position = Find(widget);
    if (position != mChildren.end())
        Unlink(position);
}

void WidgetContainer::ForgetWidget(Widget*) {}

void WidgetContainer::RemoveAllChildren(bool deleteThem, bool recursive)
{
    // Children that a removal handler put back here stay, and are neither emptied nor deleted.
    std::vector<Widget*> kept;
    for (;;) {
        auto next = std::find_if(mChildren.begin(), mChildren.end(), [&](Widget* child) {
            return std::find(kept.begin(), kept.end(), child) == kept.end();
        });
        if (next == mChildren.end())
            return;
        Widget* child = *next;
        RemoveChild(child);
        if (child->mParent) {
            // A handler placed it (here or elsewhere); it lives on there.
            if (child->mParent == this)
                kept.push_back(child);
            continue;
        }
        if (recursive)
            child->RemoveAllChildren(deleteThem, recursive);
        if (deleteThem)
            delete child;
    }
}

void WidgetContainer::FocusWidget(Widget*) {}

bool WidgetContainer::IsBehindWalk(const Widget* a, const Widget* b, bool& foundA) const
{
    for (const Widget* child : mChildren) {
        if (child == b)
            return true;
        if (child == a) {
            foundA = true;
            return true;
        }
        if (child->IsBehindWalk(a, b, foundA))
            return true;
    }
    return false;
}

bool WidgetContainer::IsBehind(const Widget* a, const Widget* b) const
{
    bool foundA = false;
    IsBehindWalk(a, b, foundA);
    return foundA;
}

void WidgetContainer::InvalidateAll()
{
    Invalidate();
    for (Widget* child : mChildren) {
        child->mDirty = true;
        child->InvalidateAll();
    }
}

void WidgetContainer::Reorder(Widget* widget, Widget* reference, int mode)
{
    auto position = Find(widget);
    if (position == mChildren.end())
        return;
    Unlink(position);
    ChildList::iterator start = mChildren.end();
    if (mode == REORDER_LOWER) {
        start = mChildren.begin();
    } else if (mode == REORDER_BEHIND || mode == REORDER_IN_FRONT) {
        auto at = reference ? Find(reference) : mChildren.end();
        if (at != mChildren.end())
            start = mode == REORDER_BEHIND ? at : std::next(at);
    }
    InsertByPriority(widget, start);
    widget->OnOrderChanged();
}

void WidgetContainer::RaiseChild(Widget* widget)
{
    Reorder(widget, nullptr, REORDER_RAISE);
}

void WidgetContainer::LowerChild(Widget* widget)
{
    Reorder(widget, nullptr, REORDER_LOWER);
}

void WidgetContainer::PlaceChildBehind(Widget* widget, Widget* reference)
{
    Reorder(widget, reference, REORDER_BEHIND);
}

void WidgetContainer::PlaceChildInFront(Widget* widget, Widget* reference)
{
    Reorder(widget, reference, REORDER_IN_FRONT);
}

Point WidgetContainer::GetScreenPosition() const
{
    if (!mParent)
        return Point(mX, mY);
    Point parent = mParent->GetScreenPosition();
    return Point(parent.mX + mX, parent.mY + mY);
}

void WidgetContainer::InvalidateChild(Widget* child)
{
    if (child->mDirty)
        return;
    Invalidate();
    child->mDirty = true;
    if (mParent)
        return;
    // At the root, top-level widgets are redrawn one by one, so whatever is drawn over the child
    // must be redrawn too.
    if (child->mInvalidatesBeneath) {
        InvalidateChildFull(child);
        return;
    }
    auto position = Find(child);
    if (position == mChildren.end())
        return;
    for (auto it = std::next(position); it != mChildren.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Overlaps(child))
            InvalidateChild(above);
    }
}

void WidgetContainer::Invalidate()
{
    if (mParent)
        mParent->InvalidateChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::InvalidateChildFull(Widget* child)
{
    InvalidateFull();
    child->mDirty = true;
    if (mParent)
        return;
    auto position = Find(child);
    if (position == mChildren.end())
        return;
    // What the child uncovers is redrawn from the first opaque widget that covers its whole area.
    const Rect area = Rect::Intersect(child->GetBounds(), Rect(0, 0, mWidth, mHeight));
    const bool hasArea = area.mWidth > 0 && area.mHeight > 0;
    for (auto it = position; it != mChildren.begin();) {
        Widget* beneath = *--it;
        if (!beneath->mVisible)
            continue;
        if (hasArea && !beneath->mShowsThrough && !beneath->mInvalidatesBeneath &&
            beneath->ContainsPoint(area.mX, area.mY) &&
            beneath->ContainsPoint(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            InvalidateChild(beneath);
            break;
        }
        if (beneath->Overlaps(child))
            InvalidateChild(beneath);
    }
    for (auto it = position; it != mChildren.end(); ++it) {
        Widget* above = *it;
        if (above->mVisible && above->Overlaps(child))
            InvalidateChild(above);
    }
}

void WidgetContainer::InvalidateFull()
{
    if (mParent)
        mParent->InvalidateChildFull(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::OnAttachedToManager(WidgetManager* manager)
{
    for (Widget* child : SnapshotChildren()) {
        if (!HasChild(child))
            continue;
        // A child whose detach was under way (a handler re-added this node) is back for good.
        child->mLeaving = false;
        child->mManager = manager;
        child->OnAttachedToManager(manager);
    }
    Invalidate();
}

void WidgetContainer::OnDetachedFromManager(WidgetManager* manager)
{
    // A subtree detached by RemoveChild has its children detached (and notified) already.
    for (Widget* child : SnapshotChildren()) {
        if (!HasChild(child) || !child->mManager)
            continue;
        manager->ForgetWidget(child);
        child->OnDetachedFromManager(manager);
        child->mManager = nullptr;
    }
    if (manager->mPopupWidget == this)
        manager->mPopupWidget = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

void WidgetContainer::UpdateTree(WidgetWalkFlags& walkFlags)
{
    const WidgetWalkFlags saved = walkFlags;
    walkFlags.Apply(mFlagsAdd, mFlagsRemove);
    if (walkFlags.Has(WIDGETFLAG_INVALIDATE))
        Invalidate();
    if (!mManager) {
        walkFlags.mFlags = saved.mFlags;
        walkFlags.mBelowModalFlags = saved.mBelowModalFlags;
        return;
    }
    if (walkFlags.Has(WIDGETFLAG_UPDATE) && mManager->mUpdateCount != mLastUpdateFrame) {
        mLastUpdateFrame = mManager->mUpdateCount;
        Update();
    }
    WalkChildren([&](Widget* child) {
        if (mManager && child == mManager->mModalWidget)
            walkFlags.mAboveModal = true;
        child->UpdateTree(walkFlags);
    });
    walkFlags.mFlags = saved.mFlags;
    walkFlags.mBelowModalFlags = saved.mBelowModalFlags;
}

void WidgetContainer::UpdateSmooth(float) {}

void WidgetContainer::UpdateTreeSmooth(WidgetWalkFlags& walkFlags, float fraction)
{
    const WidgetWalkFlags saved = walkFlags;
    walkFlags.Apply(mFlagsAdd, mFlagsRemove);
    if (walkFlags.Has(WIDGETFLAG_UPDATE))
        UpdateSmooth(fraction);
    WidgetManager* manager = GetWalkManager();
    WalkChildren([&](Widget* child) {
        if (manager && child == manager->mModalWidget)
            walkFlags.mAboveModal = true;
        child->UpdateTreeSmooth(walkFlags, fraction);
    });
    walkFlags.mFlags = saved.mFlags;
    walkFlags.mBelowModalFlags = saved.mBelowModalFlags;
}

void WidgetContainer::Draw(Graphics&) {}

void WidgetContainer::DrawAfterChildren(Graphics&) {}

void WidgetContainer::DrawTree(WidgetWalkFlags& walkFlags, Graphics& graphics)
{
    WidgetManager* manager = GetWalkManager();
    if (manager && manager->mLowestPendingOverlay < mOverlayLevel)
        manager->DrawDeferredOverlays(mOverlayLevel);

    const WidgetWalkFlags saved = walkFlags;
    walkFlags.Apply(mFlagsAdd, mFlagsRemove);
    if (mClipsChildren && walkFlags.Has(WIDGETFLAG_CLIP)) {
        const Rect own(static_cast<int32_t>(std::trunc(graphics.mTransX)),
                       static_cast<int32_t>(std::trunc(graphics.mTransY)), mWidth, mHeight);
        Rect clip = Rect::Intersect(graphics.mClipRect, own);
        if (clip.mWidth <= 0 || clip.mHeight <= 0)
            clip = Rect(0, 0, 0, 0);
        graphics.mClipRect = clip;
    }
    const bool draw = walkFlags.Has(WIDGETFLAG_DRAW);
    if (mChildren.empty()) {
        if (draw) {
            Draw(graphics);
            DrawAfterChildren(graphics);
        }
    } else {
        if (draw) {
            graphics.SaveState();
            Draw(graphics);
            graphics.RestoreState();
        }
        WalkChildren([&](Widget* child) {
            if (!child->mVisible)
                return;
            if (manager && child == manager->mModalWidget)
                walkFlags.mAboveModal = true;
            Graphics childGraphics(graphics);
            childGraphics.mTransX += static_cast<float>(child->mX);
            childGraphics.mTransY += static_cast<float>(child->mY);
            child->DrawTree(walkFlags, childGraphics);
            child->mDirty = false;
        });
        if (draw) {
            graphics.SaveState();
            DrawAfterChildren(graphics);
            graphics.RestoreState();
        }
    }
    walkFlags.mFlags = saved.mFlags;
    walkFlags.mBelowModalFlags = saved.mBelowModalFlags;
}

void WidgetContainer::OnSystemColorsChangedTree()
{
    OnSystemColorsChanged();
    for (Widget* child : SnapshotChildren()) {
        if (HasChild(child))
            child->OnSystemColorsChangedTree();
    }
}

void WidgetContainer::OnSystemColorsChanged() {}

} // namespace Pavo
