// A hook a field layer may carry, called around the layer's drawing (the scene editor outlines
// selected layers with one).
#pragma once

namespace Pavo {

class Graphics;
class QstField;
class QstFieldLayer;
class QstLayer;

class QstFieldLayerExtraDraw
{
public:
    // Set when the hook is attached (QstFieldLayer::SetExtraDraw).
    QstFieldLayer* mFieldLayer = nullptr;
    QstLayer* mLayer = nullptr;
    QstField* mField = nullptr;

    virtual ~QstFieldLayerExtraDraw() = default;
    virtual void BeforeDraw(Graphics& g) = 0;
    virtual void AfterDraw(Graphics& g, Graphics& g2) = 0;
    // False skips the layer's own drawing.
    virtual bool AllowsDraw() = 0;
};

} // namespace Pavo
