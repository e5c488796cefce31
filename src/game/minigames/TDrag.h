// Mouse dragging for a part widget: a left press picks the part up, drags move it within bounds
// (at most 30 % of it may leave them on any side), and the release drops it. The listener decides
// what a move and a drop mean; a refused drop puts the part back where the drag began.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/Widget.h"
#include "src/game/minigames/TDragListener.h"

#include <algorithm>
#include <cstdint>

namespace Pavo {

template <class T> class TDrag : public T
{
public:
    bool mDragging = false;
    // Not owned: the game field's listener part.
    TDragListener<T>* mListener = nullptr;
    Point mGrab;
    // The part's position when the current or last drag began.
    Point mDragStart;
    Rect mDragBounds;
    bool mDragBoundsSet = false;
    bool mDragEnabled = true;

    explicit TDrag(TDragListener<T>* listener) : mListener(listener) {}

    // Declared abstract by the part classes that need them; defined here for both kinds.
    virtual void SetDragEnabled(bool enabled) { mDragEnabled = enabled; }
    virtual void SetDragBounds(const Rect& bounds)
    {
        mDragBounds = bounds;
        mDragBoundsSet = true;
    }
    virtual bool IsDragging() { return mDragging; }

    // x, y: the mouse in the part's coordinates.
    virtual void StartDrag(int32_t x, int32_t y)
    {
        mDragging = true;
        mDragStart = Point(this->mX, this->mY);
        mListener->OnDragStart(Point(x, y), this);
        // Read after the listener: one that moved the part keeps the grabbed point under the mouse.
        mGrab = Point(x + mDragStart.mX - this->mX, y + mDragStart.mY - this->mY);
        if (this->mParent)
            this->mParent->PlaceChildInFront(this, nullptr);
    }

    virtual void EndDrag(int32_t x, int32_t y, int32_t clickCode)
    {
        mDragging = false;
        if (this->mX == mDragStart.mX && this->mY == mDragStart.mY) {
            // Not moved: a click. The drop is still announced; its answer changes nothing.
            mListener->OnDrop(this);
            T::OnMouseDown(x, y, clickCode);
            return;
        }
        if (!mListener->OnDrop(this)) {
            this->mX = mDragStart.mX;
            this->mY = mDragStart.mY;
        }
    }

    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override
    {
        if (mDragEnabled && clickCode == CLICK_LEFT)
            StartDrag(x, y);
        else
            T::OnMouseDown(x, y, clickCode);
    }

    // Every left release ends through EndDrag, also one whose press started no drag.
    void OnMouseUp(int32_t x, int32_t y, int32_t clickCode) override
    {
        if (mDragEnabled && clickCode == CLICK_LEFT)
            EndDrag(x, y, CLICK_LEFT);
        else
            T::OnMouseUp(x, y, clickCode);
    }

    void OnMouseDrag(int32_t x, int32_t y) override
    {
        if (!mDragging || !mDragEnabled)
            return;
        Point n(this->mX + x - mGrab.mX, this->mY + y - mGrab.mY);
        if (!mDragBoundsSet) {
            const WidgetContainer* parent = this->mParent;
            mDragBounds = parent ? Rect(0, 0, parent->mWidth, parent->mHeight) : Rect();
            mDragBoundsSet = true;
        }
        const float w = static_cast<float>(this->mWidth);
        const float h = static_cast<float>(this->mHeight);
        n.mX = std::max(n.mX, mDragBounds.mX - static_cast<int32_t>(0.3f * w));
        n.mY = std::max(n.mY, mDragBounds.mY - static_cast<int32_t>(0.3f * h));
        // Applied last, so bounds narrower than 40 % of the part hold it at the upper limit.
        n.mX = std::min(n.mX, mDragBounds.mX + mDragBounds.mWidth - static_cast<int32_t>(0.7f * w));
        n.mY = std::min(n.mY, mDragBounds.mY + mDragBounds.mHeight - static_cast<int32_t>(0.7f * h));
        if (n != mDragStart)
            mListener->OnDragMove(n, this);
    }
};

} // namespace Pavo
