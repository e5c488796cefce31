#include "src/game/quest/QstField.h"

#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstXmlElement.h"
#include "src/game/shell/GameControllerCommon.h"
#include "src/game/shell/GuiLayout.h"
#include "src/game/shell/SLoadLayerDataCont.h"
#include "src/Lang.h"

#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"

#include <tinyxml.h>

#include <algorithm>

namespace Pavo {

namespace {

// The layer when it exists and has an image.
const GuiLayer* Usable(const GuiLayout* layout, const char* name)
{
    const GuiLayer* layer = layout ? layout->FindLayer(name) : nullptr;
    return layer && layer->mImage ? layer : nullptr;
}

} // namespace

FieldButton::FieldButton(ButtonListener* listener, int32_t id, const GuiLayer* normal, const GuiLayer* in,
                         const GuiLayer* ac, const GuiLayer* dn, const std::wstring& tooltip)
    : mListener(listener), mId(id), mTooltip(tooltip)
{
    const GuiLayer* layers[4] = {normal, in, ac, dn};
    Face* faces[4] = {&mNormal, &mIn, &mAc, &mDn};
    Rect bounds(normal->mX, normal->mY, normal->mImage->mWidth, normal->mImage->mHeight);
    for (const GuiLayer* layer : layers)
        if (layer)
            bounds = Rect::UnionWith(bounds, Rect(layer->mX, layer->mY, layer->mImage->mWidth, layer->mImage->mHeight));
    mWidth = bounds.mWidth;
    mHeight = bounds.mHeight;
    for (int i = 0; i < 4; ++i) {
        if (!layers[i])
            continue;
        faces[i]->mImage = layers[i]->mImage;
        faces[i]->mOffsetX = layers[i]->mX - bounds.mX;
        faces[i]->mOffsetY = layers[i]->mY - bounds.mY;
    }
}

QstField::QstField(QstScene* scene, SLoadLayerDataCont* layerSet) : mLayerSet(layerSet), mScene(scene)
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    ReadFrameLayout(controller->mFrameLayout, GameControllerCommon::kFrameFolder);
}

void QstField::ReadFrameLayout(const GuiLayout* layout, const char* folder)
{
    if (!layout || layout->mLayers.empty()) {
        PLOG_ERROR("Frame layout \"%s\" not loaded: fields have no frame and no buttons", folder);
        return;
    }
    const GuiLayer* up = Usable(layout, "up");
    const GuiLayer* bottom = Usable(layout, "bottom");
    const GuiLayer* frame = Usable(layout, "frame");
    const char* names[3] = {"up", "bottom", "frame"};
    const GuiLayer* found[3] = {up, bottom, frame};
    for (int i = 0; i < 3; ++i)
        if (!found[i])
            PLOG_ERROR("Frame layout \"%s\" has no layer \"%s\" with an image", folder, names[i]);
    if (frame) {
        mFrameImage = frame->mImage;
        if (up)
            mTopMargin = frame->mY - up->mY;
        if (bottom)
            mBottomMargin = (bottom->mY + bottom->mImage->mHeight) - (frame->mY + frame->mImage->mHeight);
    }
    if (bottom)
        mButtons[0] = new FieldButton(this, kCloseButtonId, bottom, Usable(layout, "close/close_in"),
                                      Usable(layout, "close/close_ac"), Usable(layout, "close/close_dn"),
                                      (*Lang::Instance())("Interface", "FieldClose"));
    if (up)
        mButtons[1] = new FieldButton(this, kSkipButtonId, up, Usable(layout, "skip/skip_in"),
                                      Usable(layout, "skip/skip_ac"), Usable(layout, "skip/skip_dn"),
                                      (*Lang::Instance())("Interface", "FieldSkip"));
}

QstField::~QstField()
{
    for (QstFieldLayer* layer : mLayers)
        delete layer;
    for (FieldButton* button : mButtons)
        delete button;
    RemoveAllChildren(true, false);
}

bool QstField::InitFromXML(QstXmlElement* element, SLoadLayerDataCont& layerSet)
{
    if (!element->ReadString("name", mName) || !element->ReadString("mask", mMask))
        return false;
    if (!mScene->LoadItems(element, layerSet, mMask))
        return false;
    for (TiXmlElement* e = element->mElement->FirstChildElement("VisibleGroup"); e;
         e = e->NextSiblingElement("VisibleGroup")) {
        QstXmlElement groupElement(e, *element);
        VisibleGroup group;
        if (!groupElement.ReadString("name", group.mName))
            return false;
        if (group.mName.empty()) {
            groupElement.ReportError("Name must not be empty");
            return false;
        }
        if (!groupElement.ReadString("mask", group.mMask))
            return false;
        mVisibleGroups.emplace(group.mName, group);
    }
    return true;
}

void QstField::BuildLayers(SLoadLayerDataCont& layerSet)
{
    for (PsdLayerRecord& record : layerSet.mLayerRecords) {
        if (record.mUsers.empty() && record.mUsed)
            continue;
        if (record.mName.compare(0, mMask.size(), mMask) != 0)
            continue;
        if (!record.mUsed) {
            QstImageLayerData* data = new QstImageLayerData(record.mDepth);
            data->SetNames(layerSet.mFolder, record.mName);
            QstImageLayer* layer = new QstImageLayer(data);
            layer->mX = record.mX;
            layer->mY = record.mY;
            mLayers.push_back(new QstFieldLayer(layer));
        }
        if (!record.mUsers.empty()) {
            mLayers.insert(mLayers.end(), record.mUsers.begin(), record.mUsers.end());
            record.mUsers.clear();
        }
    }
    std::stable_sort(mLayers.begin(), mLayers.end(),
                     [](QstFieldLayer* a, QstFieldLayer* b) { return a->GetOrder() < b->GetOrder(); });
}

void QstField::AssignGroupLayers()
{
    for (auto& [name, group] : mVisibleGroups)
        for (QstFieldLayer* layer : mLayers)
            if (layer->IsInGroup(group.mName, group.mMask))
                group.mLayers.push_back(layer);
}

void QstField::OnOpen()
{
    mOpenTarget = 1.0f;
    mClosed = false;
    if (mButtons[0])
        mButtons[0]->mShowFraction = (mButtons[0]->mVisible = mClosable) ? 1.0f : 0.0f;
    if (mButtons[1])
        mButtons[1]->mShowFraction = (mButtons[1]->mVisible = mSkipShown) ? 1.0f : 0.0f;
}

void QstField::OnClose() {}

} // namespace Pavo
