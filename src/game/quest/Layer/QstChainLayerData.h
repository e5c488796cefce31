// The chain of the chain minigame, made in code: one link picture repeated from an anchor point.
#pragma once

#include "src/game/quest/Layer/QstLayerData.h"

namespace Pavo {

class LayoutLayer;

class QstChainLayerData : public QstLayerData
{
public:
    // Not owned: a layer of the minigame's layout whose image is one link.
    LayoutLayer* mLinkLayer = nullptr;
    // Where the chain hangs.
    float mAnchorX = 0;
    float mAnchorY = 0;

    explicit QstChainLayerData(int32_t depth);
    ~QstChainLayerData() override;

    void DoLoad() override;
    void DoUnload() override;
    bool DoIsInVisibleGroup(const std::string& groupName, const std::string& mask) override;
    std::string GetName() override;
    // No editor rows.
    void BuildProperties(LayerPropertySink& sink) override;
};

} // namespace Pavo
