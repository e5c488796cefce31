// A layer writing its description's language text, word-wrapped into the painted layer's
// rectangle; the painted picture itself is not drawn, it only gives the rectangle and hit shape.
#pragma once

#include "src/game/quest/Layer/QstLayer.h"

namespace Pavo {

class QstTextLayerData;

class QstTextLayer : public QstLayer
{
public:
    QstTextLayerData* mDesc = nullptr;

    explicit QstTextLayer(QstTextLayerData* data);

    QstLayer* Clone() override;
    void BuildProperties(LayerPropertySink& sink, const std::wstring& title) override;
    // Neither the transform's zoom or turn nor the distortion apply to text.
    void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) override;
    bool AcceptsPoint(int32_t x, int32_t y) override;
};

} // namespace Pavo
