// A layer showing a looping particle effect at its position.
#pragma once

#include "src/game/quest/Layer/QstLayer.h"

namespace Pavo {

class ParticlesCommon;
class QstParticlesLayerData;

class QstParticlesLayer : public QstLayer
{
public:
    QstParticlesLayerData* mDesc = nullptr;
    // Owned; made by Restart.
    ParticlesCommon* mEffect = nullptr;

    explicit QstParticlesLayer(QstParticlesLayerData* data);
    ~QstParticlesLayer() override;

    // A new layer with an effect of its own.
    QstLayer* Clone() override;
    void Update(float dt) override;
    // Makes the effect anew, started at the layer's position, looping, run forward by the
    // description's start time.
    void Restart() override;
    // No editor rows.
    void BuildProperties(LayerPropertySink& sink, const std::wstring& title) override;
    void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) override;
    // Effects take no clicks.
    bool AcceptsPoint(int32_t x, int32_t y) override;
};

} // namespace Pavo
