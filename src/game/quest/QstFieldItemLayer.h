// The field layer of an item state: one of the state's layers, shown while the state is current.
#pragma once

#include "src/game/quest/QstFieldLayer.h"

namespace Pavo {

class QstItemState;

class QstFieldItemLayer : public QstFieldLayer
{
public:
    // Not owned.
    QstItemState* mState = nullptr;
    bool mItemLayer = true;

    // The wrapped layer is made active at once.
    QstFieldItemLayer(QstLayer* layer, QstItemState* state);

    bool MatchesFilter(bool items, bool plain, bool anyActive, bool anyGroup, bool anyVisible) override;
    // Ignored while the description is disabled or the layer is still fading.
    void OnClick(int32_t x, int32_t y) override;
    bool GetUseTarget(std::string& itemName, std::string& stateName) override;
    bool TryUseHeldItem(QstItem* heldItem) override;
    bool FilterHover(int32_t x, int32_t y, int32_t& cursorKind) override;
    int32_t GetCursorType(std::string& text) override;
    QstItemState* GetExitState(std::string& textKey) override;
    void CollectHintCandidates(const std::vector<HintPoolEntry>& poolItems, std::vector<HintCandidate>& clicks,
                               std::vector<HintCandidate>& uses) override;
    // The state's "is_ignore_brect".
    bool IgnoredForBounds() override;
};

} // namespace Pavo
