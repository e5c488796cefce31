// One named state of an item: its look (layers, owned by the fields or the scene), what a click
// does (its OnClick group), which items can be used on it (its OnUse entries) and its hint data.
#pragma once

#include "framework/graphics/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class QstActionData;
class QstFieldItemLayer;
class QstItem;
class QstXmlElement;
class SLoadLayerDataCont;

class QstItemState
{
public:
    struct OnUseRecord
    {
        std::string mActionName;
        // Full name: scene, ":", item.
        std::string mTargetItem;
        std::string mTargetState;
        bool mNoHint = false;
    };
    struct IncomingUse
    {
        std::string mFullItemName;
        std::string mStateName;
    };
    // What CollectUseTargets reports.
    struct UseTarget
    {
        std::string mTargetItem;
        std::string mTargetState;
        std::string mText;
        bool mNoHint = false;
    };

    QstItem* mItem = nullptr;
    std::string mName;
    // Not owned: "image" layers, the "exit" layer, then the layer children.
    std::vector<QstFieldItemLayer*> mLayers;
    std::string mOnClickAction;
    std::vector<OnUseRecord> mOnUse;
    std::vector<IncomingUse> mIncomingUses;
    QstFieldItemLayer* mExitLayer = nullptr;
    bool mNoHint = false;
    bool mHasHintPos = false;
    int32_t mHintX = 0;
    int32_t mHintY = 0;
    std::string mHintId;
    bool mHintIdDone = false;
    bool mIgnoreBounds = false;

    QstItemState(QstItem* item, const std::string& name);
    QstItemState(const QstItemState&) = delete;
    QstItemState& operator=(const QstItemState&) = delete;

    bool InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet, const std::string& mask);

    // After a failed read: the state's layers leave the layer set's records and are deleted, so no
    // field takes a layer whose state is gone.
    void DiscardLayers(SLoadLayerDataCont& layerSet);

    void Activate(bool immediately);
    void Deactivate(bool immediately);
    // The union of the layers' bounds in scene pixels; empty when the state ignores its bounds.
    RectF GetBounds();

    void OnClick();
    void GenerateHintId();
    bool UseItem(const std::string& fullItemName, const std::string& stateName);
    void CollectUseTargets(std::vector<UseTarget>& targets);

private:
    // The state's OnClick description in the scene, or null.
    QstActionData* FindOnClickData();
    // Whether the state's own text answers a click: no action, a kind-0 action, or one that
    // defers to the state text.
    bool ShowsOwnText(QstActionData* data);
    // "image" and "exit" records claimed into item layers.
    void ClaimImage(SLoadLayerDataCont& layerSet, const std::string& name);
    void ClaimExit(SLoadLayerDataCont& layerSet, const std::string& name);
    bool ReadLayerChild(QstXmlElement* element, SLoadLayerDataCont& layerSet, const std::string& mask);
    bool ReadOnUse(QstXmlElement* element, int index);
};

} // namespace Pavo
