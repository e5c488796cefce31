// The spy-glass field: a round lens follows the mouse over the view and shows a closer picture of
// it, under a frame, a glare and scale ticks. Nothing to solve: the game is won once it has been
// on screen for the set time.
#pragma once

#include "src/game/minigames/QstFieldMinigame.h"

#include <cstdint>
#include <string>

namespace Pavo {

class QstFieldSpyGlass : public QstFieldMinigame
{
public:
    // More triangles than this add nothing a player could see.
    static constexpr int32_t kMaxSegments = 360;

    MinigameLayer* mBack = nullptr;
    MinigameLayer* mFrame = nullptr;
    MinigameLayer* mGlare = nullptr;
    MinigameLayer* mTicks = nullptr;
    // Triangles of the lens circle.
    int32_t mSegments = 10;
    int32_t mRadius = 160;
    // Seconds of on-screen updates still to go.
    float mTimeLeft = 120.0f;

    QstFieldSpyGlass(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    bool IsHintExcluded() override;
    void Update(float dt) override;
    using QstField::Update;
    void Draw(Graphics& g) override;

    // The lens centre: the manager's last mouse position in the field's coordinates.
    void GetLensCentre(float& cx, float& cy) const;
    // The glare's rotation for a lens centre.
    float GlareAngle(float cx, float cy) const;
};

} // namespace Pavo
