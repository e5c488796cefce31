// A layer drawing its description's painted image: through the scene's distortion, through the
// field's transform when it zooms or turns, else at a sub-pixel position.
#pragma once

#include "src/game/quest/Layer/QstLayer.h"

namespace Pavo {

class QstImageLayerData;

class QstImageLayer : public QstLayer
{
public:
    // The same object as mData.
    QstImageLayerData* mDesc = nullptr;

    explicit QstImageLayer(QstImageLayerData* data);

    QstLayer* Clone() override;
    void BuildProperties(LayerPropertySink& sink, const std::wstring& title) override;
    void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) override;
    bool AcceptsPoint(int32_t x, int32_t y) override;
};

// The corner and size of a picture of the given half-size centred on the transform's translation,
// as the distorted draws place it.
void GetDistortedPlacement(const DrawTransform& transform, float halfWidth, float halfHeight, int32_t& x,
                           int32_t& y, int32_t& width, int32_t& height);

} // namespace Pavo
