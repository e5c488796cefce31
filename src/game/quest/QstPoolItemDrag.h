// An item dragged out of the pool: drawn under the pointer at the point where it was taken hold of,
// fading in while held and out once given back.
#pragma once

#include "framework/graphics/DrawTransform.h"
#include "src/game/quest/QstPoolItemExtBase.h"

#include <cstdint>

namespace Pavo {

class QstItem;
class QstItemStateDraw;
class QstLayer;

class QstPoolItemDrag : public QstPoolItemExtBase
{
public:
    // Owned; the item in its current state.
    QstItemStateDraw* mStateDraw;
    bool mHeld = true;
    bool mReleased = false;
    float mAlpha = 0.0f;
    DrawTransform mTransform;
    // Fits the picture into 60 x 60 without enlarging it.
    float mDragScale = 1.0f;
    // Where the pointer holds the picture, from its centre, in drawn (drag-scaled) pixels.
    float mGrabX = 0.0f;
    float mGrabY = 0.0f;

    explicit QstPoolItemDrag(QstItem* item);
    ~QstPoolItemDrag() override;

    void Draw(Graphics& g) override;
    void Update(float dt) override;
    // Held off, released on: the drag fades out and finishes.
    void ClearHeldItemFlags();
    QstItem* GetItem() const;
    // Held at a point given from the picture's centre in the item's own pixels (as the pool shows it
    // unscaled); a point beyond the picture is taken at its nearest edge.
    void HoldAt(float itemX, float itemY);
    // The top-left corner of the unscaled picture box for a pointer position: the box's centre lies
    // where the grab point puts the picture's centre.
    void PicturePosition(int32_t mouseX, int32_t mouseY, float width, float height, float& x, float& y) const;
    // As in the pool, scaled by the drag scale.
    DrawTransform DragCopyTransform(QstItemStateDraw* draw, QstLayer* copy);
};

} // namespace Pavo
