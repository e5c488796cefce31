/*
 * Draws a pool item under the pointer while it is dragged. The constructor builds an owned state
 * draw of the item and a scale that fits it into a 60-pixel square. HoldAt records where the
 * pointer holds it, in scaled pixels. Update moves the alpha toward 1 while the item is held and
 * toward 0 after ClearHeldItemFlags, and sets mDone once it has faded out. Draw places the picture
 * from the current mouse position and paints it with that alpha, with a cursor image on top.
 */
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
#include <cmath>

namespace Pavo {

namespace {
// The dragged picture fits this square.
constexpr float kDragBox = 60.0f;
} // namespace

QstPoolItemDrag::QstPoolItemDrag(QstItem* item) : mStateDraw(new QstItemStateDraw(item, ""))
{
    // A zero side would divide by zero, so such a picture keeps scale 1. Example: a 120 x 40
    // picture gives min(60/40, 60/120, 1) = 0.5, while a 30 x 20 picture gives 1 and is never
    // enlarged.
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
    // The target is 1 only while held and not released. After ClearHeldItemFlags it stays 0 for
    // good.
    const float target = (mHeld && !mReleased) ? 1.0f : 0.0f;
    StepTowards(mAlpha, 3.0f * dt, target);
    // mDone is set only after release and a full fade-out, so the board deletes the drag once it
    // is invisible. A drag released while its alpha is still 0 finishes on that same update.
    if (mReleased && mAlpha <= 0.0f)
        mDone = true;
}

void QstPoolItemDrag::HoldAt(float itemX, float itemY)
{
    const float halfWidth = mStateDraw->mWidth * 0.5f;
    const float halfHeight = mStateDraw->mHeight * 0.5f;
    // The point is clamped in item pixels first and scaled afterwards. Example: with width 120 and
    // scale 0.5, itemX 80 clamps to 60, giving mGrabX 30.
    mGrabX = std::clamp(itemX, -halfWidth, halfWidth) * mDragScale;
    mGrabY = std::clamp(itemY, -halfHeight, halfHeight) * mDragScale;
}

void QstPoolItemDrag::PicturePosition(int32_t mouseX, int32_t mouseY, float width, float height, float& x,
                                      float& y) const
{
    // Whole pixels, so a still pointer keeps the picture on the same pixels.
    x = std::floor(mouseX - mGrabX - width * 0.5f);
    // Example: mouse (200, 100), grab (30, 0) and a 120 x 40 box give x = floor(200 - 30 - 60) =
    // 110 and y = floor(100 - 0 - 20) = 80.
    y = std::floor(mouseY - mGrabY - height * 0.5f);
}

DrawTransform QstPoolItemDrag::DragCopyTransform(QstItemStateDraw* draw, QstLayer* copy)
{
    return QstPoolData::CopyTransform(draw, copy, mDragScale);
}

void QstPoolItemDrag::Draw(Graphics& g)
{
    // Nothing is drawn while fully transparent, which also skips the mouse lookup.
    if (mAlpha <= 0.0f)
        return;
    WidgetManager* manager = GetWidgetHost()->GetWidgetManager();
    // Without a widget manager the picture is placed as if the pointer were at (0, 0).
    const int32_t mouseX = manager ? manager->mMouseX : 0;
    const int32_t mouseY = manager ? manager->mMouseY : 0;
    // The position is written straight into the state draw, so the picture follows the mouse at
    // every draw, not just at every update.
    PicturePosition(mouseX, mouseY, mStateDraw->mWidth, mStateDraw->mHeight, mStateDraw->mX, mStateDraw->mY);
    g.SaveState();
    g.mColor = Color::WithAlpha(Color::White, mAlpha);
    g.mColorizeImages = true;
    // Each layer copy goes through DragCopyTransform, so the pool's transform is reused, scaled by
    // mDragScale.
    mStateDraw->DrawWith(&g, QstItemStateDrawTransform(this, &QstPoolItemDrag::DragCopyTransform));
    // The cursor is drawn only when its image exists. It is drawn inside the saved state, so it
    // shares the faded colour of the picture.
    if (IMAGE_CURSOR_ITEM)
        g.DrawImageAt(IMAGE_CURSOR_ITEM, mouseX - 1, mouseY - 3);
    g.RestoreState();
}

} // namespace Pavo
