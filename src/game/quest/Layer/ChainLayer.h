// The chain of the chain minigame: one link picture repeated from the anchor along the link end
// points that the minigame's physics moves. A link shrinks when its ends come closer than a
// link's length.
#pragma once

#include "src/game/quest/Layer/QstLayer.h"

#include <deque>

namespace Pavo {

class QstChainLayerData;

// One end of a link; positions relative to the anchor, the previous ones for the Verlet step.
struct ChainPoint
{
    float mX = 0;
    float mY = 0;
    float mPrevX = 0;
    float mPrevY = 0;
    float mForceX = 0;
    float mForceY = 0;
    // 0 holds the point where it is (the hand end).
    float mInvMass = 1.0f;

    bool operator==(const ChainPoint&) const = default;
};

struct ChainLink
{
    float mLength = 0;
    // The length grows or shrinks toward it, a step at a time.
    float mTargetLength = 0;

    bool operator==(const ChainLink&) const = default;
};

class ChainLayer : public QstLayer
{
public:
    QstChainLayerData* mDesc = nullptr;
    // The minigame's first parameter (it passes 10).
    float mGravity = 0;
    // Link end points, point 0 next to the anchor, the last at the hand; the minigame moves them.
    std::deque<ChainPoint> mPoints;
    // Link 0 joins the anchor to point 0, link i point i - 1 to point i.
    std::deque<ChainLink> mLinks;
    float mTimeStep = 0.01f;
    float mLinkLength = 0;
    // The minigame's third parameter (it passes 20).
    float mDrawValue = 0;

    ChainLayer(QstChainLayerData* data, float gravity, float linkLength, float drawValue);

    QstLayer* Clone() override;
    // No editor rows.
    void BuildProperties(LayerPropertySink& sink, const std::wstring& title) override;
    void Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion) override;
    bool AcceptsPoint(int32_t x, int32_t y) override;
};

} // namespace Pavo
