/*
 * Forwards a field's layer calls to the wrapped QstLayer and its data: load and unload, visibility
 * by alpha, update, bounds from the layer position and data size, order from the data's depth, and
 * group membership. The field layer deletes the wrapped layer on destruction, and the base class
 * counts every layer for bounds.
 */
#include "src/game/quest/QstFieldLayer.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"

namespace Pavo {

QstFieldLayer::QstFieldLayer(QstLayer* layer) : mLayer(layer) {}

QstFieldLayer::~QstFieldLayer()
{
    delete mLayer;
}

void QstFieldLayer::Load()
{
    QstLayerData* data = mLayer->mData;
    // Loading now is skipped for a layer that neither shows nor heads to full target, but
    // mLoadOnShow is still set so it loads when shown.
    if (mLayer->GetTarget() == 1.0f || mLayer->mAlpha != 0 || data->mForceLoad)
        data->EnsureLoaded();
    data->mLoadOnShow = true;
}

void QstFieldLayer::Unload()
{
    mLayer->mData->EnsureUnloaded();
}

bool QstFieldLayer::IsVisible()
{
    return mLayer->mAlpha != 0;
}

void QstFieldLayer::Update(float dt)
{
    mLayer->Update(dt);
}

void QstFieldLayer::GetBounds(RectF& bounds)
{
    bounds = RectF(mLayer->mX, mLayer->mY, mLayer->mData->mWidth, mLayer->mData->mHeight);
}

int32_t QstFieldLayer::GetOrder()
{
    return mLayer->mData->mDepth;
}

bool QstFieldLayer::IsInGroup(const std::string& groupName, const std::string& groupMask)
{
    return mLayer->mData->DoIsInVisibleGroup(groupName, groupMask);
}

bool QstFieldLayer::IgnoredForBounds()
{
    return false;
}

} // namespace Pavo
