#include "src/game/quest/QstFieldLayer.h"

#include "src/game/quest/HintCandidate.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayerExtraDraw.h"
#include "src/game/quest/QstScene.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

QstFieldLayer::QstFieldLayer(QstLayer* layer) : mLayer(layer) {}

QstFieldLayer::~QstFieldLayer()
{
    if (mOwnsExtraDraw)
        delete mExtraDraw;
    delete mLayer;
}

void QstFieldLayer::Load()
{
    QstLayerData* data = mLayer->mData;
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

void QstFieldLayer::Draw(Graphics& g)
{
    const QstLayerData* data = mLayer->mData;
    DrawTransform transform;
    transform.Translate(mLayer->mX + data->mWidth / 2, mLayer->mY + data->mHeight / 2);
    if (g.mScaleX != 1.0f || g.mScaleY != 1.0f) {
        // The scale origin is in device pixels; the transform is in g's translated space.
        const float dx = g.mScaleOrigX - g.mTransX;
        const float dy = g.mScaleOrigY - g.mTransY;
        transform.Translate(-dx, -dy);
        transform.Scale(g.mScaleX, g.mScaleY);
        transform.Translate(dx, dy);
    }
    const float layerAlpha = std::clamp(mLayer->mAlpha * 255.0f, 0.0f, 255.0f);
    const int32_t alpha = static_cast<int32_t>(layerAlpha) * g.mColor.mAlpha / 255;
    g.mColor = Color(std::clamp<int32_t>(g.mColor.mRed, 0, 255), std::clamp<int32_t>(g.mColor.mGreen, 0, 255),
                     std::clamp<int32_t>(g.mColor.mBlue, 0, 255), std::clamp<int32_t>(alpha, 0, 255));
    QstScene* scene = mField ? mField->mScene : nullptr;
    mLayer->Draw(&g, transform, scene ? scene->mDistortion : nullptr);
}

bool QstFieldLayer::MatchesFilter(bool, bool plain, bool, bool anyGroup, bool anyVisible)
{
    const QstLayerData* data = mLayer->mData;
    return plain && (data->mGroupVisible || anyGroup) && (data->mVisible || anyVisible);
}

void QstFieldLayer::Update(float dt)
{
    mLayer->Update(dt);
}

void QstFieldLayer::OnMouseEnter(int32_t, int32_t) {}

void QstFieldLayer::OnMouseLeave() {}

void QstFieldLayer::OnMouseMove(int32_t, int32_t) {}

void QstFieldLayer::OnClick(int32_t x, int32_t y)
{
    if (mField)
        mField->OnFieldClick(x, y, nullptr);
}

void QstFieldLayer::OnMouseUp(int32_t, int32_t) {}

bool QstFieldLayer::GetUseTarget(std::string&, std::string&)
{
    return false;
}

bool QstFieldLayer::TryUseHeldItem(QstItem*)
{
    return false;
}

bool QstFieldLayer::FilterHover(int32_t, int32_t, int32_t&)
{
    return false;
}

bool QstFieldLayer::HitTest(int32_t x, int32_t y)
{
    const QstLayerData* data = mLayer->mData;
    if (!data->mVisible || !data->mGroupVisible || !data->mMouseVisible || !mLayer->mActive)
        return false;
    return mLayer->AcceptsPoint(x - static_cast<int32_t>(mLayer->mX), y - static_cast<int32_t>(mLayer->mY));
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

int32_t QstFieldLayer::GetCursorType(std::string&)
{
    return CursorNone;
}

QstItemState* QstFieldLayer::GetExitState(std::string&)
{
    return nullptr;
}

bool QstFieldLayer::IsInteractive()
{
    const QstLayerData* data = mLayer->mData;
    return data->mVisible && data->mGroupVisible && mLayer->mActive;
}

void QstFieldLayer::CollectHintCandidates(const std::vector<HintPoolEntry>&, std::vector<HintCandidate>&,
                                          std::vector<HintCandidate>&)
{
}

bool QstFieldLayer::IgnoredForBounds()
{
    return false;
}

void QstFieldLayer::SetExtraDraw(QstFieldLayerExtraDraw* hook, bool owns)
{
    if (mOwnsExtraDraw && mExtraDraw != hook)
        delete mExtraDraw;
    mExtraDraw = hook;
    mOwnsExtraDraw = owns;
    if (hook) {
        hook->mFieldLayer = this;
        hook->mLayer = mLayer;
        hook->mField = mField;
    }
}

void QstFieldLayer::DrawWithHook(Graphics& g)
{
    QstFieldLayerExtraDraw* hook = mExtraDraw;
    if (!hook) {
        Draw(g);
        return;
    }
    hook->BeforeDraw(g);
    if (hook->AllowsDraw())
        Draw(g);
    hook->AfterDraw(g, g);
}

} // namespace Pavo
