/*
 * Keeps clones of one item state's layers so the state can be drawn anywhere, away from its scene.
 * SetState rebuilds the clones with their offsets measured from the top-left of the state's
 * bounds, and records the bounds' size. Draw places them at mX and mY, while DrawWith lets the
 * caller supply each copy's transform.
 */
#include "src/game/quest/QstItemStateDraw.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Rect.h"
#include "framework/log/ProcessLog.h"

namespace Pavo {

QstItemStateDraw::QstItemStateDraw(QstItem* item, const std::string& stateName) : mItem(item)
{
    SetState(stateName);
}

QstItemStateDraw::~QstItemStateDraw()
{
    DeleteCopies();
}

void QstItemStateDraw::DeleteCopies()
{
    for (QstLayer* copy : mCopies)
        delete copy;
    mCopies.clear();
}

void QstItemStateDraw::SetState(const std::string& stateName)
{
    // The old copies go first. An unknown state leaves no copies and a null mState, and both draw
    // methods then do nothing.
    DeleteCopies();
    mState = mItem->FindState(stateName);
    if (!mState) {
        PLOG_ERROR("Try to set state \"%s\" for QstItemStateDraw, that doesn't exists (item=\"%s\")",
                   stateName.c_str(), mItem->mName.c_str());
        return;
    }
    // Loaded before measuring: a description that never loaded has no size yet.
    for (QstFieldItemLayer* layer : mState->mLayers)
        layer->mLayer->mData->EnsureLoaded();
    const RectF bounds = mState->GetBounds();
    for (QstFieldItemLayer* layer : mState->mLayers) {
        QstLayer* copy = layer->mLayer->Clone();
        const float fieldX = layer->mField ? static_cast<float>(layer->mField->mX) : 0.0f;
        const float fieldY = layer->mField ? static_cast<float>(layer->mField->mY) : 0.0f;
        // Example: a layer at x 50 in a field at x 100 sits at scene x 150. With bounds starting
        // at x 120, the copy is placed at x 30.
        copy->mX = layer->mLayer->mX + fieldX - bounds.mX;
        copy->mY = layer->mLayer->mY + fieldY - bounds.mY;
        mCopies.push_back(copy);
    }
    SetSize(bounds);
}

void QstItemStateDraw::SetSize(const RectF& bounds)
{
    if (!mState)
        return;
    mWidth = bounds.mWidth;
    mHeight = bounds.mHeight;
}

void QstItemStateDraw::Draw(Graphics* g)
{
    if (!mState)
        return;
    for (QstLayer* copy : mCopies) {
        DrawTransform transform;
        // The translation points at the copy's centre, which is its top-left plus half its data
        // size.
        transform.Translate(copy->mX + mX + copy->mData->mWidth * 0.5f, copy->mY + mY + copy->mData->mHeight * 0.5f);
        copy->Draw(g, transform, nullptr);
    }
}

void QstItemStateDraw::DrawWith(Graphics* g, const QstItemStateDrawTransform& transform)
{
    if (!mState)
        return;
    for (QstLayer* copy : mCopies)
        copy->Draw(g, transform(this, copy), nullptr);
}

} // namespace Pavo
