// A game button drawn scaled about its centre (zoomed menus): the position follows the scale
// about a pivot with the fraction kept for sub-pixel drawing, and the hit test unscales the point.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/TGameButton.h"

namespace Pavo {

class ScaleButton : public TGameButton
{
public:
    float mScale = 1.0f;
    Color mScaleColour = Color(255, 255, 255, 255);
    // The unscaled centre in the parent's coordinates.
    int32_t mCentreX = 0;
    int32_t mCentreY = 0;
    // The fraction of the scaled position, in [0, 1).
    float mRemainderX = 0;
    float mRemainderY = 0;

    ScaleButton(int32_t id, ButtonListener* listener);

    void Draw(Graphics& graphics) override;
    bool HitTest(int32_t x, int32_t y) override;
    // The whole image at its sub-pixel place, scaled with the graphics; the cell is not used.
    void DrawStateImage(Graphics& graphics, Image* image, const Rect& cell, int32_t x, int32_t y) override;
    void TakeLayerImages(LayoutLayer* normal, LayoutLayer* over) override;

    // With move, the button is placed so that its centre is scaled about the pivot; written
    // directly, without invalidation.
    void SetZoom(float scale, bool move, int32_t pivotX, int32_t pivotY);
};

} // namespace Pavo
