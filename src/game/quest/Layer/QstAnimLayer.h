// A layer playing its description's frames: once, holding the last frame, or in a loop.
#pragma once

#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstLayer.h"

namespace Pavo {

class QstAnimLayer : public QstLayer
{
public:
    QstAnimLayerData* mDesc = nullptr;
    // One of mDesc's frames; null before the first update.
    const QstAnimLayerData::Frame* mCurrentFrame = nullptr;
    // Seconds since the animation (re)started.
    float mElapsed = 0;
    bool mEnded = false;

    explicit QstAnimLayer(QstAnimLayerData* data);

    QstLayer* Clone() override;
    void Update(float dt) override;
    void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) override;
    void SyncFromData() override;
    bool AcceptsPoint(int32_t x, int32_t y) override;
};

} // namespace Pavo
