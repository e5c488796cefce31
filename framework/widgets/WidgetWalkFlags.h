// The record handed down every walk of the widget tree: the flag bits in force above (or without) the
// manager's modal widget, the bits in force beneath it, and whether the walk has reached it.
#pragma once

#include <cstdint>

namespace Pavo {

enum WidgetWalkFlag : uint32_t
{
    WIDGETFLAG_UPDATE = 0x01,     // Update and UpdateSmooth run
    WIDGETFLAG_INVALIDATE = 0x02, // the update walk invalidates the node every frame
    WIDGETFLAG_DRAW = 0x04,       // Draw and DrawAfterChildren run
    WIDGETFLAG_CLIP = 0x08,       // drawing is clipped to the node (when it clips its children)
    WIDGETFLAG_MOUSE = 0x10,      // the subtree is searched for the widget under the mouse
    WIDGETFLAG_FOCUS = 0x20,      // the subtree may keep the keyboard focus
};

// All but invalidate.
constexpr uint32_t WIDGETFLAGS_DEFAULT = 61;

struct WidgetWalkFlags
{
    uint32_t mFlags = WIDGETFLAGS_DEFAULT;
    uint32_t mBelowModalFlags = WIDGETFLAGS_DEFAULT;
    // Once set it stays set: everything after the modal widget in drawing order lies above it.
    bool mAboveModal = true;

    uint32_t InForce() const { return mAboveModal ? mFlags : mBelowModalFlags; }
    bool Has(uint32_t bit) const { return (InForce() & bit) != 0; }

    // Applies a node's add and remove masks to both words.
    void Apply(uint32_t add, uint32_t remove)
    {
        mFlags = (mFlags | add) & ~remove;
        mBelowModalFlags = (mBelowModalFlags | add) & ~remove;
    }
};

} // namespace Pavo
