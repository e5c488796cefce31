// The game's button, built from a normal and a hover layer of a screen layout: the hover image
// fades in over the normal one, an optional additive glow is drawn over both, it asks for interface
// sounds on enter and on a left press, and it is hit only where its image is not transparent.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/widgets/ButtonWidget.h"

namespace Pavo {

class LayoutLayer;

class TGameButton : public ButtonWidget
{
public:
    // The layer images the hit test reads; not owned.
    Image* mLayerNormalImage = nullptr;
    Image* mLayerOverImage = nullptr;
    // Opaque black means no glow.
    Color mGlowColour = Color(0, 0, 0, 255);
    bool mPlaysSounds = true;

    TGameButton(int32_t id, ButtonListener* listener);

    void Draw(Graphics& graphics) override;
    void OnMouseEnter() override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    bool HitTest(int32_t x, int32_t y) override;

    virtual bool PlaysSounds();
    // Takes the two layers' images (over may be null), hides the layers, and takes the bounds
    // covering both.
    virtual void TakeLayerImages(LayoutLayer* normal, LayoutLayer* over);
};

} // namespace Pavo
