// A loose part of a placing game: a main image with a shadow under it and an optional hit mask.
// It glows under the mouse, loses its shadow while dragged, can fly back home on a curve and fades
// out once placed.
#pragma once

#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Pavo {

class Graphics;
struct MinigameLayer;

class SPart : public Widget
{
public:
    // Not owned (the field's layer records); x, y of each hold the image's offset inside the part.
    MinigameLayer* mMain = nullptr;
    MinigameLayer* mShadow = nullptr;
    // May be null: the main image answers the hit test then.
    MinigameLayer* mHit = nullptr;
    float mHomeX = 0;
    float mHomeY = 0;
    float mOriginX = 0;
    float mOriginY = 0;
    // 1-based.
    int32_t mNumber = 0;
    bool mFlying = false;
    // Flight progress per second.
    float mFlightRate = 1.0f;
    float mFlightProgress = 0;
    float mGlow = 0;
    bool mPlaced = false;
    float mMainAlpha = 1.0f;
    float mShadowAlpha = 1.0f;

    // Implemented by TDrag.
    virtual void SetDragEnabled(bool enabled) = 0;
    virtual bool IsDragging() = 0;

    // The part's corner is the images' top-left corner (less the origin); the images' offsets
    // become relative to it. That position is also home.
    void InitFromLayers(int32_t number, MinigameLayer* main, MinigameLayer* shadow, MinigameLayer* hit,
                        int32_t originX, int32_t originY);
    void FitToImages();
    // Fades, glow and the flight home; called by the field once per update.
    void Update(float dt);
    using Widget::Update;
    // At 500 pixels per second; dragging is off until the part arrives.
    void FlyHome();
    // hide: gone at once and no longer draggable; else it fades out and stays draggable.
    void SetPlaced(bool hide);

    void Draw(Graphics& g) override;
    // Any alpha above 0, also while the part is faded out.
    bool HitTest(int32_t x, int32_t y) override;
};

} // namespace Pavo
