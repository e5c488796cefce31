// An item dragged out of the pool: drawn 70 pixels below and right of the pointer with the item
// cursor, fading in while held and out once given back.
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

    explicit QstPoolItemDrag(QstItem* item);
    ~QstPoolItemDrag() override;

    void Draw(Graphics& g) override;
    void Update(float dt) override;
    // Held off, released on: the drag fades out and finishes.
    void ClearHeldItemFlags();
    QstItem* GetItem() const;
    // The top-left corner of the picture for a pointer position.
    static void PicturePosition(int32_t mouseX, int32_t mouseY, float width, float height, float& x,
                                float& y);
    // As in the pool, scaled by the drag scale.
    DrawTransform DragCopyTransform(QstItemStateDraw* draw, QstLayer* copy);
};

} // namespace Pavo
