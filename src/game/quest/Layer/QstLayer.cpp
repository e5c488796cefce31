/*
 * Fades a layer's alpha towards a target of 0 or 1, which is 1 only while the description's
 * visible and group-visible flags and the layer's own active flag all hold. Update moves the alpha
 * by fade speed times elapsed time and clamps it to 0..1. The description's snap flag is shared by
 * every layer over that description, and each layer jumps to its target once when it sees the flag
 * turn on. The setters change a flag, may load the description's images, and either jump the alpha
 * or leave the fade to Update. Hit tests default to the description's size.
 */
#include "src/game/quest/Layer/QstLayer.h"

#include "src/game/quest/Layer/LayerPropertySink.h"
#include "src/game/quest/Layer/QstLayerData.h"

#include "framework/images/MemoryImage.h"

#include <cmath>

namespace Pavo {

QstLayer::QstLayer(QstLayerData* data) : mData(data)
{
    // The qualified call runs the base version; from a constructor a derived override is not
    // reached anyway, and its members are not built yet.
    QstLayer::SyncFromData();
}

QstLayer::~QstLayer()
{
    // Clones share their source's description, so only the layer that owns it deletes it.
    if (mOwnsData)
        delete mData;
}

float QstLayer::GetTarget() const
{
    return mData->mVisible && mData->mGroupVisible && mActive ? 1.0f : 0.0f;
}

void QstLayer::Update(float dt)
{
    const float target = GetTarget();
    // Only a change of the flag counts, so a snap that stays on does not keep cancelling later
    // fades on this layer.
    if (mData->mSnap != mSnapSeen) {
        mSnapSeen = mData->mSnap;
        if (mSnapSeen)
            mAlpha = target;
    }
    if (mAlpha == target)
        return;
    const float speed = mData->mFadeSpeed;
    // A speed that is not a positive finite number fades in no time.
    if (!(speed > 0) || std::isinf(speed)) {
        mAlpha = target;
        return;
    }
    const float step = speed * dt;
    if (!(step > 0)) // no time passed, or a time that is not a number
        return;
    const float remaining = std::fabs(target - mAlpha);
    // Stops on the target instead of overshooting: speed 2 and dt 0.1 give a step of 0.2; alpha
    // 0.9 towards 1 has 0.1 remaining, so it becomes exactly 1.
    if (step > remaining)
        mAlpha = target;
    else
        mAlpha += target > mAlpha ? step : -step;
    // Also turns a NaN alpha into 0, since a NaN fails the comparison with 0.
    if (!(mAlpha > 0))
        mAlpha = 0;
    else if (mAlpha > 1)
        mAlpha = 1;
}

void QstLayer::BuildProperties(LayerPropertySink& sink, const std::wstring& title)
{
    sink.AddNumber(L"X", &mX);
    sink.AddNumber(L"Y", &mY);
    sink.AddHeading(title);
    sink.BeginBlock(L"Layer data");
    mData->BuildProperties(sink);
    sink.EndBlock();
}

void QstLayer::Restart() {}

void QstLayer::SyncFromData()
{
    mSnapSeen = mData->mSnap;
    // Settles with no fade and takes the current snap flag as already seen, so Update does not
    // jump on it again.
    mAlpha = GetTarget();
}

bool QstLayer::InBounds(int32_t x, int32_t y)
{
    // Both edges are inclusive: a width of 100 accepts x from 0 to 100, which is 101 columns.
    return x >= 0 && static_cast<float>(x) <= mData->mWidth && y >= 0 && static_cast<float>(y) <= mData->mHeight;
}

bool QstLayer::AcceptsPoint(int32_t x, int32_t y)
{
    return InBounds(x, y);
}

void QstLayer::SetActive(bool active, bool immediately)
{
    mActive = active;
    // Loads the images only if the field has been shown and the layer would now fade in.
    if (GetTarget() == 1.0f && mData->mLoadOnShow)
        mData->EnsureLoaded();
    if (immediately)
        mAlpha = GetTarget();
}

void QstLayer::SetVisible(bool visible, bool immediately)
{
    ChangeVisibility(mData->mVisible, mData->mGroupVisible, visible, immediately);
}

void QstLayer::SetGroupVisible(bool visible, bool immediately)
{
    ChangeVisibility(mData->mGroupVisible, mData->mVisible, visible, immediately);
}

void QstLayer::ChangeVisibility(bool& flag, bool otherFlag, bool visible, bool immediately)
{
    // The layer may need its images when it still shows or when only this flag keeps it hidden.
    const bool mayShow = IsShowing() || (otherFlag && mActive);
    flag = visible;
    // Every layer over this description sees this flag, so `immediately` reaches all of them, not
    // only this one.
    mData->mSnap = immediately;
    // `mayShow` is taken before the flag changes, so a layer that is showing still gets its images
    // when it starts to fade out.
    mData->LoadIfShown(mayShow);
    if (immediately)
        mAlpha = GetTarget();
}

uint32_t QstLayer::PixelAlpha(Image* image, int32_t x, int32_t y)
{
    MemoryImage* pixels = dynamic_cast<MemoryImage*>(image);
    // The top 8 bits of the pixel give the alpha; any image that is not a memory image answers 0.
    return pixels ? pixels->GetPixelAt(x, y) >> 24 : 0;
}

} // namespace Pavo
