// What a game field decides about the drags of its parts: the start, each move and the drop.
#pragma once

#include "framework/graphics/Rect.h"

namespace Pavo {

template <class T> class TDragListener
{
public:
    virtual ~TDragListener() = default;

    // grab: the point inside the part where the mouse took it.
    virtual void OnDragStart(Point grab, T* part)
    {
        (void)grab;
        (void)part;
    }
    // The part follows the mouse.
    virtual void OnDragMove(Point position, T* part) { part->SetBounds(position.mX, position.mY, part->mWidth, part->mHeight); }
    // False sends the part back to where the drag began.
    virtual bool OnDrop(T* part)
    {
        (void)part;
        return true;
    }
};

} // namespace Pavo
