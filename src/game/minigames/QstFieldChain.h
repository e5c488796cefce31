// The chain: clicking the coil picks up a chain that hangs from the first hook to the hand and
// swings under a little gravity. While it is held only the current hook can be hovered; clicking
// it carries the chain on to the next hook, and past the last one the chain is gone. A click on
// empty space while holding it drops it and runs the field's win actions at once, the first time
// only. The items' own click actions run as usual.
#pragma once

#include "framework/widgets/LayoutLayer.h"
#include "src/game/minigames/QstFieldMinigame.h"
#include "src/game/quest/Layer/ChainLayer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

struct ChainTarget
{
    std::string mItemName;
    // Owned through the field's layer list.
    ChainLayer* mChain = nullptr;
};

// Pulls two points toward the rest length apart, each by its inverse mass; points at one place
// have no direction to pull along and stay.
void SatisfyLink(ChainPoint& a, float wa, ChainPoint& b, float wb, float rest);
// One fixed simulation step (whatever the frame time) with the hand at (handX, handY) relative
// to the anchor: links grow toward their lengths, the points fall and keep their links, and the
// chain gains or loses points at the anchor end so that it always reaches the hand, whose point
// is pinned.
void StepChain(ChainLayer& chain, float handX, float handY);
// The most points one step may lay: the screen's diagonal over the link length, plus two.
int32_t MaxChainPoints(float linkLength);

class QstFieldChain : public QstFieldMinigame
{
public:
    static constexpr float kGravity = 10.0f;
    static constexpr float kLinkLength = 55.0f;
    static constexpr float kChainDrawValue = 20.0f;
    // Pixels per second.
    static constexpr float kHandSpeed = 10000.0f;
    static constexpr const char* kLinkLayerName = "inventory_items/cep_zveno";

    std::string mChainItemName;
    std::string mChainItemState;
    std::vector<ChainTarget> mTargets;
    // "cur_target".
    int32_t mCurrentTarget = 0;
    // The chain's free end, in the anchors' (scene) coordinates.
    float mHandX = 0;
    float mHandY = 0;
    // The next update puts the hand on the mouse at once.
    bool mSnapHand = true;
    // "is_chain_active".
    bool mActive = false;
    MinigameLayer* mLink = nullptr;
    // How the chain layers see the link image; follows the link record's image.
    LayoutLayer mLinkLayout;

    QstFieldChain(QstScene* scene, SLoadLayerDataCont* layerSet, const std::string& typeName);

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet) override;
    void OnShow() override;
    void OnHide() override;
    void OnOpen() override;
    void Update(float dt) override;
    using QstField::Update;
    bool FilterItemHover(int32_t x, int32_t y, QstFieldLayer* layer, int32_t& cursorKind) override;
    bool OnFieldClick(int32_t x, int32_t y, QstFieldLayer* layer) override;
    bool IsClickAllowed(int32_t x, int32_t y) override;
    bool IsHintExcluded() override;
    bool SaveMinigame(QstXmlElement* element) override;
    bool LoadMinigame(QstXmlElement* element, bool& inProgress) override;

    // The widget manager's last mouse position in the anchors' coordinates.
    void GetMousePoint(float& x, float& y) const;

private:
    // Reads "chain_pos<n>" into x, y; false (with the report's answer in result) when it is unusable.
    bool ReadAnchor(QstXmlElement* element, int32_t n, float& x, float& y, bool& result);
    // The greatest depth of the field's layers, those still to be built from its painted layers included.
    int32_t TopDepth(SLoadLayerDataCont& layerSet);
};

} // namespace Pavo
