/*
 * Reads one item state from XML and then serves it at play time. The read order is: name and hint
 * settings, the "image" and "exit" records claimed from the layer set, the layer children, the
 * first "OnClick" group, then each "OnUse" entry. Claimed and built layers are registered as users
 * of their records so that DiscardLayers can take them back after a failed read. At runtime,
 * Activate and Deactivate toggle every layer, and GetBounds unions them in scene coordinates.
 * OnClick runs the state's action and may show a hint, with the hint id computed lazily by
 * GenerateHintId under mHintIdDone. UseItem and CollectUseTargets match the OnUse records against
 * the listener's hit test.
 */
#include "src/game/quest/QstItemState.h"

#include "src/Lang.h"
#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/Layer/QstAnimLayer.h"
#include "src/game/quest/Layer/QstAnimLayerData.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/Layer/QstParticlesLayer.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/Layer/QstTextLayer.h"
#include "src/game/quest/Layer/QstTextLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemListener.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/quest/actions/QstActionsGroupData.h"

#include "framework/base/AnsiText.h"
#include "framework/base/FileNumber.h"
#include "framework/log/ProcessLog.h"

#include <tinyxml.h>

#include <cstdio>

namespace Pavo {

QstItemState::QstItemState(QstItem* item, const std::string& name) : mItem(item), mName(name) {}

bool QstItemState::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet, const std::string& mask)
{
    // A missing name fails the read, and an empty one is reported as an error.
    const char* name = element->GetAttributeText("name", true);
    if (!name)
        return false;
    mName = name;
    if (mName.empty()) {
        element->ReportError("Empty state name not allowed");
        return false;
    }
    // An absent attribute defaults to "unchecked", which gives false; any other value, such as
    // "checked", sets mNoHint.
    mNoHint = element->GetString("no_hint", "unchecked") != "unchecked";
    mIgnoreBounds = element->GetBool("is_ignore_brect", false);
    if (element->HasAttribute("hint_pos")) {
        mHasHintPos = true;
        std::vector<int32_t> numbers;
        ParseIntList(element->GetString("hint_pos", ""), numbers);
        // A shorter list leaves the missing coordinates 0. The cue is placed in floats.
        mHintX = numbers.size() > 0 ? static_cast<int32_t>(BoundFileNumber(numbers[0])) : 0;
        mHintY = numbers.size() > 1 ? static_cast<int32_t>(BoundFileNumber(numbers[1])) : 0;
    }
    const std::string image = element->GetString("image", "");
    // Every record with this name is claimed. If none matches, an error is reported but the read
    // goes on, because mLayers is still empty only in that case.
    if (!image.empty()) {
        ClaimImage(layerSet, image);
        if (mLayers.empty())
            element->ReportError("Image \"" + image + "\" not found");
    }
    const std::string exit = element->GetString("exit", "");
    // Only one record is claimed for the exit. A miss is reported without failing the read.
    if (!exit.empty()) {
        ClaimExit(layerSet, exit);
        if (!mExitLayer)
            element->ReportError("Image for \"exit\" not found: \"" + exit + "\"");
    }
    // Every child element is tried. Tags that are not layer kinds, such as "OnClick" and "OnUse",
    // pass through as success. A failing layer stops the read with the earlier layers still in
    // mLayers.
    for (TiXmlElement* e = element->mElement->FirstChildElement(); e; e = e->NextSiblingElement()) {
        QstXmlElement child(e, *element);
        if (!ReadLayerChild(&child, layerSet, mask))
            return false;
    }
    // Only the first "OnClick" child is read. Its group is named from the item and state names,
    // for example "door.open_OnClick", and mOnClickAction keeps the group's own name.
    if (TiXmlElement* e = element->mElement->FirstChildElement("OnClick")) {
        QstXmlElement child(e, *element);
        QstActionsGroupData* group =
            QstActionsGroupData::CreateFromXML(&child, mItem->mName + "." + mName + "_OnClick");
        mOnClickAction = group->mName;
        RegisterActionTree(group, mItem);
    }
    // Entries are numbered in document order, starting at 0, to give each group a distinct name
    // suffix.
    int index = 0;
    for (TiXmlElement* e = element->mElement->FirstChildElement("OnUse"); e; e = e->NextSiblingElement("OnUse")) {
        QstXmlElement child(e, *element);
        if (!ReadOnUse(&child, index++))
            return false;
    }
    return true;
}

namespace {

// A new item layer over a painted record, stacked above the record's earlier users.
QstFieldItemLayer* ClaimRecord(PsdLayerRecord& record, const std::string& folder, QstItemState* state)
{
    // The offset is the number of earlier users, so a record claimed twice gets its second layer
    // at OffsetDepth(depth, 1). The layer takes the record's position and is added to the record's
    // users, which is where DiscardLayers later finds it.
    record.mUsed = true;
    QstImageLayerData* data = new QstImageLayerData(OffsetDepth(record.mDepth, int64_t(record.mUsers.size())));
    data->SetNames(folder, record.mName);
    QstImageLayer* layer = new QstImageLayer(data);
    layer->mX = record.mX;
    layer->mY = record.mY;
    QstFieldItemLayer* itemLayer = new QstFieldItemLayer(layer, state);
    record.mUsers.push_back(itemLayer);
    return itemLayer;
}

} // namespace

void QstItemState::ClaimImage(SLoadLayerDataCont& layerSet, const std::string& name)
{
    // Records are scanned in order, and each match gets its own item layer.
    for (PsdLayerRecord& record : layerSet.mLayerRecords)
        if (record.mName == name)
            mLayers.push_back(ClaimRecord(record, layerSet.mFolder, this));
}

void QstItemState::ClaimExit(SLoadLayerDataCont& layerSet, const std::string& name)
{
    PsdLayerRecord* record = layerSet.FindLayer(name);
    if (!record)
        return;
    // The exit layer goes into mLayers as well, so activation, bounds and discarding all include
    // it.
    QstFieldItemLayer* itemLayer = ClaimRecord(*record, layerSet.mFolder, this);
    itemLayer->mLayer->mData->mForceLoad = true;
    // The field draws the exit label itself.
    itemLayer->mLayer->SetVisible(false, true);
    mExitLayer = itemLayer;
    mLayers.push_back(itemLayer);
}

bool QstItemState::ReadLayerChild(QstXmlElement* element, SLoadLayerDataCont& layerSet, const std::string& mask)
{
    // "SeaBack" builds a sea layer over image-layer data. Every other listed tag gets its own data
    // kind, and unlisted tags are skipped as success.
    const std::string& tag = element->mElement->ValueStr();
    QstLayer* layer = nullptr;
    if (tag == "Image")
        layer = new QstImageLayer(new QstImageLayerData(0));
    else if (tag == "SeaBack")
        layer = new QstSeaLayer(new QstImageLayerData(0));
    else if (tag == "Anim")
        layer = new QstAnimLayer(new QstAnimLayerData(0));
    else if (tag == "Particles")
        layer = new QstParticlesLayer(new QstParticlesLayerData(0));
    else if (tag == "Text")
        layer = new QstTextLayer(new QstTextLayerData(0));
    else
        return true;
    // The descriptions that bind to a record add this item layer to its users.
    QstFieldItemLayer* itemLayer = new QstFieldItemLayer(layer, this);
    TPoint<float> position;
    if (!layer->mData->DoInitFromXML(element, layerSet, mask, position, itemLayer)) {
        delete itemLayer;
        return false;
    }
    // The position comes from the description's own read, and the layer restarts only after it has
    // been placed.
    layer->mX = position.mX;
    layer->mY = position.mY;
    layer->Restart();
    mLayers.push_back(itemLayer);
    return true;
}

bool QstItemState::ReadOnUse(QstXmlElement* element, int index)
{
    char suffix[16];
    // Example: index 3 gives "_OnUse03", and index 100 gives "_OnUse100".
    std::snprintf(suffix, sizeof suffix, "_OnUse%02d", index);
    QstActionsGroupData* group = QstActionsGroupData::CreateFromXML(element, mItem->mName + "." + mName + suffix);
    OnUseRecord record;
    record.mActionName = group->mName;
    const char* target = element->GetAttributeText("target_item", true);
    // The group already exists at this point, so each failure path deletes its tree. The tree is
    // registered only after every check has passed.
    if (!target) {
        DeleteActionTree(group);
        return false;
    }
    record.mTargetItem = target;
    // A bare name is taken to be in this item's scene: "key" in scene "hall" becomes "hall:key".
    if (record.mTargetItem.find(':') == std::string::npos)
        record.mTargetItem = mItem->mListener->GetSceneName() + ":" + record.mTargetItem;
    // The attribute's presence alone sets the flag, whatever its value.
    record.mNoHint = element->HasAttribute("no_hint");
    const char* targetState = element->GetAttributeText("target_item_state", true);
    if (!targetState) {
        DeleteActionTree(group);
        return false;
    }
    record.mTargetState = targetState;
    // Two entries with the same target item and target state are rejected, so each pair appears at
    // most once per state.
    for (const OnUseRecord& earlier : mOnUse) {
        if (earlier.mTargetItem == record.mTargetItem && earlier.mTargetState == record.mTargetState) {
            DeleteActionTree(group);
            element->ReportError("Found 2 equal OnUse actions\n(target_item=\"" + record.mTargetItem +
                                 "\", target_item_state=\"" + record.mTargetState + "\"");
            return false;
        }
    }
    RegisterActionTree(group, mItem);
    mOnUse.push_back(record);
    return true;
}

void QstItemState::DiscardLayers(SLoadLayerDataCont& layerSet)
{
    // Each layer is removed from every record's users before it is deleted, so no record keeps a
    // pointer to a freed layer.
    for (QstFieldItemLayer* layer : mLayers) {
        for (PsdLayerRecord& record : layerSet.mLayerRecords)
            std::erase(record.mUsers, static_cast<QstFieldLayer*>(layer));
        delete layer;
    }
    mLayers.clear();
    // mExitLayer also pointed into the deleted set, so it is cleared with the list.
    mExitLayer = nullptr;
}

void QstItemState::Activate(bool immediately)
{
    for (QstFieldItemLayer* layer : mLayers)
        layer->mLayer->SetActive(true, immediately);
}

void QstItemState::Deactivate(bool immediately)
{
    for (QstFieldItemLayer* layer : mLayers)
        layer->mLayer->SetActive(false, immediately);
}

RectF QstItemState::GetBounds()
{
    // Layers are shifted by their field's position into scene coordinates. The first counted layer
    // is taken as it is and the rest are unioned in. If no layer counts, the default RectF is
    // returned. Example: a layer at (10, 20) in a field at (100, 0) contributes a rectangle
    // starting at (110, 20).
    RectF bounds;
    bool any = false;
    for (QstFieldItemLayer* layer : mLayers) {
        if (layer->IgnoredForBounds())
            continue;
        RectF part;
        layer->GetBounds(part);
        if (layer->mField) {
            part.mX += static_cast<float>(layer->mField->mX);
            part.mY += static_cast<float>(layer->mField->mY);
        }
        bounds = any ? RectF::UnionWith(bounds, part) : part;
        any = true;
    }
    return bounds;
}

QstActionData* QstItemState::FindOnClickData()
{
    QstScene* scene = mItem->mListener->GetScene();
    // A null scene gives null.
    return scene ? scene->FindActionData(mOnClickAction) : nullptr;
}

bool QstItemState::ShowsOwnText(QstActionData* data)
{
    // The scene is dereferenced without a check, so this needs a scene. The cursor text written
    // into scratch is discarded.
    QstActor* actor = mItem->mListener->GetScene()->mActor;
    std::string scratch;
    return data->GetCursorType(actor, &scratch, nullptr, nullptr) == CursorNone ||
           data->UsesStateText(actor, mItem, this);
}

void QstItemState::OnClick()
{
    bool showText = false;
    // A state with no OnClick action always answers with its own text.
    if (mOnClickAction.empty()) {
        showText = true;
    } else {
        // If the named data is missing, the error is logged and no text is shown, but the action
        // is still created and started.
        if (QstActionData* data = FindOnClickData())
            showText = ShowsOwnText(data);
        else
            PLOG_ERROR("Action data not found: \"%s\"", mOnClickAction.c_str());
        mItem->CreateAction(mItem, mOnClickAction, true, true);
    }
    if (!showText)
        return;
    // Computed at most once until RegenerateHintIds clears the flag.
    if (!mHintIdDone)
        GenerateHintId();
    if (mHintId.empty())
        return;
    std::wstring text = (*Lang::Instance())("Hint", mHintId);
    if (text == L"???")
        text = AnsiToWideText(mHintId);
    // The text is the tip of what was clicked: it goes with the close-up showing it.
    if (QstScene* scene = mItem->mListener->GetScene())
        scene->ShowFieldMessage(scene->FieldShowing(this), text, -1);
}

void QstItemState::GenerateHintId()
{
    // The flag is set first, so every early return below still counts as done.
    mHintIdDone = true;
    if (mNoHint)
        return;
    // A state qualifies for a hint when it has no action, or when its action is conditional or
    // uses the state text. An unregistered action name does not qualify by itself.
    bool qualifies = mOnClickAction.empty();
    if (!qualifies) {
        // A name that is not registered counts as an action without a condition or text.
        if (QstActionData* data = FindOnClickData()) {
            QstActor* actor = mItem->mListener->GetScene()->mActor;
            std::string scratch;
            bool conditional = false;
            data->GetCursorType(actor, &scratch, &conditional, nullptr);
            qualifies = conditional || data->UsesStateText(actor, mItem, this);
        }
    }
    // Incoming uses make the state qualify even when its own action does not.
    if (!qualifies && mIncomingUses.empty())
        return;
    // Only the first enabled, mouse-visible layer is used, and the method returns after it.
    // Example: scene "hall" and layer "door_open" give "hall.door_open", which is cleared if no
    // hint text exists for it.
    for (QstFieldItemLayer* layer : mLayers) {
        QstLayerData* data = layer->mLayer->mData;
        if (data->mDisabled || !data->mMouseVisible)
            continue;
        mHintId = mItem->mListener->GetSceneName() + "." + data->GetName();
        if ((*Lang::Instance())("Hint", mHintId).empty())
            mHintId.clear();
        return;
    }
}

bool QstItemState::UseItem(const std::string& fullItemName, const std::string& stateName)
{
    // Records are tried in the order they were read, and the first match whose action does not
    // hit-test to CursorNone is run. An empty target item or target state matches anything. If no
    // record runs, false is returned.
    for (const OnUseRecord& use : mOnUse) {
        if (use.mActionName.empty())
            continue;
        if (!use.mTargetItem.empty() && use.mTargetItem != fullItemName)
            continue;
        if (!use.mTargetState.empty() && use.mTargetState != stateName)
            continue;
        std::string text;
        if (mItem->ItemActionHitTest(mItem, use.mActionName, text, nullptr) == CursorNone)
            continue;
        mItem->CreateAction(mItem, use.mActionName, true, true);
        return true;
    }
    return false;
}

void QstItemState::CollectUseTargets(std::vector<UseTarget>& targets)
{
    // Entries are appended to what is already in targets. Records without an action or target
    // item, and those hit-testing to CursorNone or CursorHint, are left out.
    for (const OnUseRecord& use : mOnUse) {
        if (use.mActionName.empty() || use.mTargetItem.empty())
            continue;
        std::string text;
        const EQstCursorType kind = mItem->ItemActionHitTest(mItem, use.mActionName, text, nullptr);
        if (kind == CursorNone || kind == CursorHint)
            continue;
        targets.push_back({use.mTargetItem, use.mTargetState, text, use.mNoHint});
    }
}

} // namespace Pavo
