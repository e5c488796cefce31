#include "src/game/quest/QstPoolItemDrag.h"

#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"

#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>

namespace Pavo {

namespace {
// The dragged picture fits this square.
constexpr float kDragBox = 60.0f;
// The picture hangs this far below and right of the pointer.
constexpr int32_t kDragOffset = 70;
} // namespace

QstPoolItemDrag::QstPoolItemDrag(QstItem* item) : mStateDraw(new QstItemStateDraw(item, ""))
{
    if (mStateDraw->mWidth != 0.0f && mStateDraw->mHeight != 0.0f)
        mDragScale = std::min({kDragBox / mStateDraw->mHeight, kDragBox / mStateDraw->mWidth, 1.0f});
}

QstPoolItemDrag::~QstPoolItemDrag()
{
    delete mStateDraw;
}

QstItem* QstPoolItemDrag::GetItem() const
{
    return mStateDraw->mItem;
}

void QstPoolItemDrag::ClearHeldItemFlags()
{
    mHeld = false;
    mReleased = true;
}

void QstPoolItemDrag::Update(float dt)
{
    const float target = (mHeld && !mReleased) ? 1.0f : 0.0f;
    StepTowards(mAlpha, 3.0f * dt, target);
    if (mReleased && mAlpha <= 0.0f)
        mDone = true;
}

void QstPoolItemDrag::PicturePosition(int32_t mouseX, int32_t mouseY, float width, float height, float& x,
                                      float& y)
{
    x = static_cast<float>(static_cast<int32_t>(mouseX + kDragOffset - width * 0.5f));
    y = static_cast<float>(static_cast<int32_t>(mouseY + kDragOffset - height * 0.5f));
}

DrawTransform QstPoolItemDrag::DragCopyTransform(QstItemStateDraw* draw, QstLayer* copy)
{
    return QstPoolData::CopyTransform(draw, copy, mDragScale);
}

void QstPoolItemDrag::Draw(Graphics& g)
{
    if (mAlpha <= 0.0f)
        return;
    WidgetManager* manager = GetWidgetHost()->GetWidgetManager();
    const int32_t mouseX = manager ? manager->mMouseX : 0;
    const int32_t mouseY = manager ? manager->mMouseY : 0;
    PicturePosition(mouseX, mouseY, mStateDraw->mWidth, mStateDraw->mHeight, mStateDraw->mX, mStateDraw->mY);
    g.SaveState();
    g.mColor = Color::WithAlpha(Color::White, mAlpha);
    g.mColorizeImages = true;
    mStateDraw->DrawWith(&g, QstItemStateDrawTransform(this, &QstPoolItemDrag::DragCopyTransform));
    if (IMAGE_CURSOR_ITEM)
        g.DrawImageAt(IMAGE_CURSOR_ITEM, mouseX - 1, mouseY - 3);
    g.RestoreState();
}

} // namespace Pavo
