// The chain of the chain minigame: one link picture repeated from the anchor along the link end
// points that the minigame's physics moves. A link shrinks when its ends come closer than a
// link's length.
#pragma once

#include "src/game/quest/Layer/QstLayer.h"

#include "framework/graphics/Vector2F.h"

#include <deque>

namespace Pavo {

class QstChainLayerData;

class ChainLayer : public QstLayer
{
public:
    QstChainLayerData* mDesc = nullptr;
    // The minigame's first parameter (it passes 10).
    float mGravity = 0;
    // Link end points relative to the anchor, first link first.
    std::deque<Vector2F> mPoints;
    // Per-link values of the minigame's own physics; stored and copied here, never read.
    std::deque<Vector2F> mLinks;
    float mTimeStep = 0.01f;
    float mLinkLength = 0;
    // The minigame's third parameter (it passes 20).
    float mDrawValue = 0;

    ChainLayer(QstChainLayerData* data, float gravity, float linkLength, float drawValue);

    QstLayer* Clone() override;
    // No editor rows.
    void BuildProperties(PropertyBase* panel, const std::wstring& title) override;
    void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) override;
    bool AcceptsPoint(int32_t x, int32_t y) override;
};

} // namespace Pavo
