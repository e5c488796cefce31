/*
 * Draws and hit-tests a single painted image layer. Draw picks one of three paths: the distortion
 * grid, placed by GetDistortedPlacement; a full transformed draw when the transform is general,
 * turns or scales; or a direct sub-pixel blit into the destination image. GetDistortedPlacement is
 * shared with the animation layer, which sizes it to a frame instead.
 */
#include "src/game/quest/Layer/QstImageLayer.h"

#include "src/game/quest/Layer/DrawDistorted.h"
#include "src/game/quest/Layer/LayerMath.h"
#include "src/game/quest/Layer/QstImageLayerData.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

namespace Pavo {

QstImageLayer::QstImageLayer(QstImageLayerData* data) : QstLayer(data), mDesc(data) {}

QstLayer* QstImageLayer::Clone()
{
    QstImageLayer* copy = new QstImageLayer(mDesc);
    copy->MarkAsClone();
    return copy;
}

// Rows ("Image layer") come with the scene editor.
void QstImageLayer::BuildProperties(LayerPropertySink& sink, const std::wstring&)
{
    QstLayer::BuildProperties(sink, L"Image layer");
}

void GetDistortedPlacement(const DrawTransform& transform, float halfWidth, float halfHeight, int32_t& x,
                           int32_t& y, int32_t& width, int32_t& height)
{
    if (transform.mGeneral) {
        // Only the matrix holds a general transform (a field's zoom about its centre makes one); its
        // components keep what was set before it went general. The grid is placed upright, so the
        // diagonal is the scale and the last column the centre.
        const Matrix3x3& m = transform.mMatrix;
        halfWidth *= m.m[0][0];
        halfHeight *= m.m[1][1];
        // A scale of 2 with the centre at (400, 300) and a 50 x 30 half-size gives corner (300,
        // 240) and size 200 x 120.
        x = WholePart(m.m[0][2] - halfWidth);
        y = WholePart(m.m[1][2] - halfHeight);
    } else if (transform.mHasScale) {
        halfWidth *= transform.mScaleX;
        halfHeight *= transform.mScaleY;
        // With a scale only, the post-translation alone is taken as the centre.
        x = WholePart(transform.mPostTransX - halfWidth);
        y = WholePart(transform.mPostTransY - halfHeight);
    } else {
        // Unscaled, both translations add up to the centre, and the 0.5 rounds the corner: 100.6 -
        // 50 + 0.5 = 51.1 gives 51, though WholePart truncates toward zero for negatives.
        x = WholePart(transform.mPreTransX + transform.mPostTransX - halfWidth + 0.5f);
        y = WholePart(transform.mPreTransY + transform.mPostTransY - halfHeight + 0.5f);
    }
    width = WholePart(2 * halfWidth);
    height = WholePart(2 * halfHeight);
}

void QstImageLayer::Draw(Graphics* g, const DrawTransform& transform, SceneDistortion* distortion)
{
    Image* image = mDesc->mImage;
    if (!image)
        return;
    g->SaveState();
    g->mColor = Color::Modulate(g->mColor, mDesc->mColor);
    g->mColorizeImages = true;
    // The description's size centres the image on the transform's translation.
    const float halfWidth = mDesc->mWidth / 2;
    const float halfHeight = mDesc->mHeight / 2;
    const Rect whole(0, 0, image->mWidth, image->mHeight);
    if (distortion) {
        int32_t x, y, width, height;
        GetDistortedPlacement(transform, halfWidth, halfHeight, x, y, width, height);
        DrawDistorted(distortion, g, image, g->mColor.ToARGB(), x, y, width, height);
    } else if (transform.mGeneral || transform.mHasRotation || transform.mHasScale) {
        g->DrawImagePartTransformed(image, transform, whole, 0, 0, true);
    } else {
        // The blit bypasses the context's draw calls, so its translation, clip rectangle, colour
        // and draw mode are passed explicitly.
        g->mDestImage->BlitImageSubPixel(image, transform.mPreTransX - halfWidth + g->mTransX,
                                         transform.mPreTransY - halfHeight + g->mTransY, whole, g->mClipRect,
                                         g->mColor, g->mDrawMode);
    }
    g->RestoreState();
}

bool QstImageLayer::AcceptsPoint(int32_t x, int32_t y)
{
    Image* image = mDesc->mImage;
    // Any nonzero alpha inside the image counts as a hit, unlike the animation layer's threshold.
    return image && x >= 0 && x < image->mWidth && y >= 0 && y < image->mHeight && PixelAlpha(image, x, y) != 0;
}

} // namespace Pavo
