// The scene editor's outline around a field layer: a black rim 3 pixels out, then the hook's
// colour 1 pixel out, drawn in additive mode before the layer itself.
#pragma once

#include "framework/graphics/Color.h"
#include "src/game/quest/QstFieldLayerExtraDraw.h"

class DrawAbres : public Pavo::QstFieldLayerExtraDraw
{
public:
    // Set while the outline draws the layer, so a layer drawn inside its own outline draws once.
    bool mBusy = false;
    Pavo::Color mColor;

    explicit DrawAbres(const Pavo::Color& color) : mColor(color) {}

    void BeforeDraw(Pavo::Graphics& g) override;
    void AfterDraw(Pavo::Graphics&, Pavo::Graphics&) override {}
    bool AllowsDraw() override { return true; }
};
