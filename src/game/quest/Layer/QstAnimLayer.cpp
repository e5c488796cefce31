/*
 * Plays a frame animation as a scene layer. Update turns elapsed time into mCurrentFrame, a
 * pointer into the description's frames that Draw and AcceptsPoint both read, and SyncFromData
 * restarts at frame 0. Draw places the frame through the scene distortion, through a zooming,
 * turning or scaling transform, or at a plain sub-pixel offset. Because mCurrentFrame points into
 * the description's frame vector, that vector must keep its storage while layers play it.
 */
#include "src/game/quest/Layer/QstAnimLayer.h"

#include "src/game/quest/Layer/DrawDistorted.h"
#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/Layer/QstImageLayer.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

#include <cmath>

namespace Pavo {

QstAnimLayer::QstAnimLayer(QstAnimLayerData* data) : QstLayer(data), mDesc(data) {}

QstLayer* QstAnimLayer::Clone()
{
    // A clone shares the description but starts fresh: no current frame, no elapsed time, not
    // ended.
    QstAnimLayer* copy = new QstAnimLayer(mDesc);
    copy->MarkAsClone();
    return copy;
}

void QstAnimLayer::Update(float dt)
{
    QstLayer::Update(dt);
    const std::vector<QstAnimLayerData::Frame>& frames = mDesc->mFrames;
    // Once ended, later time is ignored and the last frame stays on screen.
    if (mEnded || frames.empty())
        return;
    mElapsed += dt;
    const float frameTime = mDesc->mFrameTime;
    const size_t count = frames.size();
    // With 0.05 s frames and 4 frames, 0.12 s gives position 2.4 and so frame 2; at 0.2 s position
    // 4 is past the end.
    const double position = static_cast<double>(mElapsed) / frameTime;
    // A frame time that is not a positive finite number, or a time far past the end, counts as
    // past every frame; only an in-range quotient becomes an index.
    size_t index;
    if (frameTime > 0 && std::isfinite(frameTime) && position >= 0 && position < static_cast<double>(count)) {
        index = static_cast<size_t>(position);
    } else if (mDesc->mLoop) {
        // Time past the end is dropped, not carried into the next cycle.
        mElapsed = 0;
        index = 0;
    } else {
        mEnded = true;
        index = count - 1;
    }
    mCurrentFrame = &frames[index];
}

void QstAnimLayer::SyncFromData()
{
    QstLayer::SyncFromData();
    mCurrentFrame = mDesc->mFrames.empty() ? nullptr : &mDesc->mFrames.front();
    mElapsed = 0;
}

void QstAnimLayer::Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion)
{
    if (!mCurrentFrame || !mCurrentFrame->mImage)
        return;
    Image* image = mCurrentFrame->mImage;
    const float frameWidth = static_cast<float>(image->mWidth);
    const float frameHeight = static_cast<float>(image->mHeight);
    g->SaveState();
    g->mColor = Color::Modulate(g->mColor, mDesc->mColor);
    g->mColorizeImages = true;
    if (distortion) {
        int32_t x, y, width, height;
        // Here the grid is sized to the frame and centred on the transform's translation, then
        // shifted by the frame's offset.
        GetDistortedPlacement(transform, frameWidth / 2, frameHeight / 2, x, y, width, height);
        // A general transform (a field's zoom) scales the frame's offset with the frame.
        const float offsetX =
            transform.mGeneral ? mCurrentFrame->mX * transform.mMatrix.m[0][0] : mCurrentFrame->mX;
        const float offsetY =
            transform.mGeneral ? mCurrentFrame->mY * transform.mMatrix.m[1][1] : mCurrentFrame->mY;
        x = WholePart(static_cast<double>(x) + WholePart(offsetX));
        y = WholePart(static_cast<double>(y) + WholePart(offsetY));
        DrawDistorted(distortion, g, image, g->mColor.ToARGB(), x, y, width, height);
    } else if (transform.mGeneral || transform.mHasRotation || transform.mHasScale) {
        DrawTransform frame = transform;
        // The shift is the frame's centre relative to the bounds' centre: with bounds 100 wide and
        // a 40-wide frame at 30, 30 - 50 + 20 = 0.
        frame.Translate(mCurrentFrame->mX - mDesc->mWidth / 2 + frameWidth / 2,
                        mCurrentFrame->mY - mDesc->mHeight / 2 + frameHeight / 2);
        g->DrawImageTransformedSubpixel(image, frame, 0, 0);
    } else {
        g->DrawImageSubpixel(image, transform.mPreTransX - mDesc->mWidth / 2 + mCurrentFrame->mX,
                             transform.mPreTransY - mDesc->mHeight / 2 + mCurrentFrame->mY);
    }
    g->RestoreState();
}

bool QstAnimLayer::AcceptsPoint(int32_t x, int32_t y)
{
    if (!InBounds(x, y) || !mCurrentFrame || !mCurrentFrame->mImage)
        return false;
    // The point is shifted by the frame's offset to index the frame's own pixels, in 64 bits so a
    // clamped offset cannot overflow.
    const int64_t px = static_cast<int64_t>(x) - WholePart(mCurrentFrame->mX);
    const int64_t py = static_cast<int64_t>(y) - WholePart(mCurrentFrame->mY);
    if (px < 0 || py < 0 || px >= mCurrentFrame->mImage->mWidth || py >= mCurrentFrame->mImage->mHeight)
        return false;
    // Only alpha above 32 counts, so faint edges miss.
    return PixelAlpha(mCurrentFrame->mImage, static_cast<int32_t>(px), static_cast<int32_t>(py)) > 32;
}

} // namespace Pavo
