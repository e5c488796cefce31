// An image layer that sways like the sea: it turns about the screen's centre by less than a fifth
// of a degree and bobs 7 pixels up and down, both following the process-wide wave clock.
#pragma once

#include "src/game/quest/Layer/QstImageLayer.h"

namespace Pavo {

// Seconds of wave time, 0 at start; the scene advances it while it is on screen. Main thread only.
extern float SeaWaveClock;

class QstSeaLayer : public QstImageLayer
{
public:
    explicit QstSeaLayer(QstImageLayerData* data);

    QstLayer* Clone() override;
    void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) override;

    // The transform the layer is drawn through at the given clock time on a screen of that size.
    static DrawTransform WaveTransform(const DrawTransform& transform, float clock, float screenWidth,
                                       float screenHeight);
};

} // namespace Pavo
