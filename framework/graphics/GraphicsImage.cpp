// Image drawing of the drawing context: placement, clipping and the choice of destination operation.
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

#include <cmath>

namespace Pavo {

// Unscaled blit: the destination rectangle is cut to the clip and the source origin moves by the
// same amount, so a piece at device x -5 with the clip starting at 0 draws from source column 5,
// five columns narrower.
void Graphics::BlitVisiblePart(Image* image, int32_t x, int32_t y, const Rect& src)
{
    const int32_t px = DeviceX(x);
    const int32_t py = DeviceY(y);
    const Rect c = Rect::Intersect(Rect(px, py, src.mWidth, src.mHeight), mClipRect);
    // Nothing is visible, so nothing is blitted.
    if (c.mWidth < 1 || c.mHeight < 1)
        return;
    mDestImage->BlitImage(image, c.mX, c.mY,
                          Rect(src.mX + c.mX - px, src.mY + c.mY - py, c.mWidth, c.mHeight), GetImageColor(),
                          mDrawMode);
}

void Graphics::DrawImageAt(Image* image, int32_t x, int32_t y)
{
    // The unscaled path skips DrawImagePart's bounds test, which the whole image always passes.
    const Rect whole(0, 0, image->mWidth, image->mHeight);
    if (mScaleX != 1 || mScaleY != 1)
        DrawImagePart(image, x, y, whole);
    else
        BlitVisiblePart(image, x, y, whole);
}

void Graphics::DrawImagePart(Image* image, int32_t x, int32_t y, const Rect& src)
{
    // Sources reaching past the image's right or bottom edge are rejected whole; the sums are
    // widened to 64 bits so a large position plus width cannot wrap.
    if (int64_t(src.mX) + src.mWidth > image->mWidth || int64_t(src.mY) + src.mHeight > image->mHeight)
        return;
    if (mScaleX == 1 && mScaleY == 1) {
        BlitVisiblePart(image, x, y, src);
        return;
    }
    const int32_t px = DeviceX(x);
    const int32_t py = DeviceY(y);
    // Scaled about the scale origin in device coordinates.
    const float width = std::ceil(static_cast<float>(src.mWidth) * mScaleX);
    const float height = std::ceil(static_cast<float>(src.mHeight) * mScaleY);
    // Positions round down with the same formula IntersectBandClip uses, so band clips line up
    // with these pieces.
    const int32_t dx = static_cast<int32_t>(std::floor((static_cast<float>(px) - mScaleOrigX) * mScaleX) + mScaleOrigX);
    const int32_t dy = static_cast<int32_t>(std::floor((static_cast<float>(py) - mScaleOrigY) * mScaleY) + mScaleOrigY);
    mDestImage->BlitImageStretched(image, Rect(dx, dy, static_cast<int32_t>(width), static_cast<int32_t>(height)),
                                   src, mClipRect, GetImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageStretched(Image* image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Only the translation applies; width and height are used as given and the context's scale is
    // not used.
    mDestImage->BlitImageStretched(image, Rect(DeviceX(x), DeviceY(y), width, height),
                                   Rect(0, 0, image->mWidth, image->mHeight), mClipRect, GetImageColor(),
                                   mDrawMode, mFastStretch);
}

void Graphics::DrawImagePartStretched(Image* image, const Rect& dest, const Rect& src)
{
    // Like DrawImageStretched with a chosen source part; the destination size is not scaled.
    mDestImage->BlitImageStretched(image, Rect(DeviceX(dest.mX), DeviceY(dest.mY), dest.mWidth, dest.mHeight),
                                   src, mClipRect, GetImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImagePartStretchedMirrored(Image* image, const Rect& dest, const Rect& src, bool mirror)
{
    // Unmirrored requests take the plain stretched path.
    if (!mirror) {
        DrawImagePartStretched(image, dest, src);
        return;
    }
    mDestImage->BlitImageStretchedMirrored(image,
                                           Rect(DeviceX(dest.mX), DeviceY(dest.mY), dest.mWidth, dest.mHeight),
                                           src, mClipRect, GetImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageMirrored(Image* image, int32_t x, int32_t y)
{
    DrawImagePartMirrored(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

// Flipped horizontally and unscaled; it keeps DrawImagePart's bounds test on the source.
void Graphics::DrawImagePartMirrored(Image* image, int32_t x, int32_t y, const Rect& src)
{
    if (int64_t(src.mX) + src.mWidth > image->mWidth || int64_t(src.mY) + src.mHeight > image->mHeight)
        return;
    const int32_t px = DeviceX(x);
    const int32_t py = DeviceY(y);
    const Rect q = Rect::Intersect(Rect(px, py, src.mWidth, src.mHeight), mClipRect);
    if (q.mWidth <= 0 || q.mHeight <= 0)
        return;
    // The columns cut on the left are the source's right-hand ones.
    const Rect part(src.mX + src.mWidth - (q.mX - px) - q.mWidth, src.mY + (q.mY - py), q.mWidth, q.mHeight);
    // Example: a 20-wide source at px -5 with the clip from 0 gives q 15 wide at 0 and source
    // columns 0 to 14, dropping the source's rightmost five.
    mDestImage->BlitImageMirrored(image, q.mX, q.mY, part, GetImageColor(), mDrawMode);
}

void Graphics::DrawImageSubpixel(Image* image, float x, float y)
{
    DrawImagePartSubpixel(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImagePartSubpixel(Image* image, float x, float y, const Rect& src)
{
    // Only the translation is added; the float position reaches the destination unrounded and the
    // context's scale is not applied.
    mDestImage->BlitImageSubPixel(image, mTransX + x, mTransY + y, src, mClipRect, GetImageColor(), mDrawMode);
}

void Graphics::DrawImageRotatedAbout(Image* image, float x, float y, float centerX, float centerY, const Rect* src,
                                     double angle)
{
    // A null src means the whole image; centerX and centerY pass through without the translation.
    const Rect part = src ? *src : Rect(0, 0, image->mWidth, image->mHeight);
    mDestImage->BlitImageRotated(image, mTransX + x, mTransY + y, part, mClipRect, GetImageColor(), mDrawMode,
                                 angle, centerX, centerY);
}

void Graphics::DrawImagePartTransformed(Image* image, const DrawTransform& transform, const Rect& src, float x,
                                        float y, bool subpixel)
{
    // General transforms, and subpixel draws on a destination that DrawsIn3D, go through the full
    // matrix. A dirty transform is copied and the matrix updated on the copy because the argument
    // is const, so the caller's transform is left unchanged.
    if (transform.mGeneral || (subpixel && mDestImage->DrawsIn3D())) {
        const Matrix3x3* matrix = &transform.mMatrix;
        DrawTransform updated;
        if (transform.mDirty) {
            updated = transform;
            updated.UpdateMatrix();
            matrix = &updated.mMatrix;
        }
        mDestImage->BlitImageTransformed(image, mTransX + x, mTransY + y, *matrix, mClipRect, GetImageColor(),
                                         mDrawMode, src, mLinearBlend);
        return;
    }
    // The remaining paths centre the source on (x, y) plus the transform's translations.
    const float hw = static_cast<float>(src.mWidth) * 0.5f;
    const float hh = static_cast<float>(src.mHeight) * 0.5f;
    if (transform.mHasRotation) {
        // The rotation centre within the source: its middle, shifted by the pre-translation.
        float cx = hw - transform.mPreTransX;
        float cy = hh - transform.mPreTransY;
        // Top-left position. Without subpixel, the + 0.5 and truncation round non-negative values
        // to nearest: x 100 with a 32-wide source and no translation gives 84.5, drawn at 84.
        float px = x + transform.mPostTransX - cx + 0.5f;
        float py = y + transform.mPostTransY - cy + 0.5f;
        if (!subpixel) {
            px = std::trunc(px);
            py = std::trunc(py);
            cx = std::trunc(cx);
            cy = std::trunc(cy);
        }
        DrawImageRotatedAbout(image, px, py, cx, cy, &src, transform.mAngle);
        return;
    }
    if (!transform.mHasScale) {
        // Translation only, with the same rounding: a 21-wide source at x 50 starts at 50 - 10.5 +
        // 0.5 = 40.
        const float px = x + transform.mPreTransX + transform.mPostTransX - hw + 0.5f;
        const float py = y + transform.mPreTransY + transform.mPostTransY - hh + 0.5f;
        if (subpixel)
            DrawImagePartSubpixel(image, px, py, src);
        else
            DrawImagePart(image, static_cast<int32_t>(px), static_cast<int32_t>(py), src);
        return;
    }
    // A pure horizontal flip needs no stretching and takes the mirrored blit.
    if (transform.mScaleX == -1 && transform.mScaleY == 1) {
        DrawImagePartMirrored(image,
                              static_cast<int32_t>(x + transform.mPreTransX + transform.mPostTransX - hw + 0.5f),
                              static_cast<int32_t>(y + transform.mPreTransY + transform.mPostTransY - hh + 0.5f),
                              src);
        return;
    }
    // Other scales stretch into a rectangle centred on x plus the post-translation; the
    // pre-translation is not used here. The flip is carried by mirror, so the width uses the
    // magnitude: a 40 by 20 source at scale 2 by 1 at x 100 gives dest x 60, width 80.
    const bool mirror = transform.mScaleX == -1;
    const float sw = std::fabs(transform.mScaleX) * hw;
    const float sh = transform.mScaleY * hh;
    const Rect dest(static_cast<int32_t>(x + transform.mPostTransX - sw),
                    static_cast<int32_t>(y + transform.mPostTransY - sh), static_cast<int32_t>(2 * sw),
                    static_cast<int32_t>(2 * sh));
    DrawImagePartStretchedMirrored(image, dest, src, mirror);
}

void Graphics::DrawImageTransformed(Image* image, const DrawTransform& transform, float x, float y)
{
    // Whole image, rounded to whole pixels.
    DrawImagePartTransformed(image, transform, Rect(0, 0, image->mWidth, image->mHeight), x, y, false);
}

void Graphics::DrawImagePartMatrix(Image* image, const Matrix3x3& matrix, const Rect& src, float x, float y)
{
    // The matrix is used as given, with only the translation added.
    mDestImage->BlitImageTransformed(image, mTransX + x, mTransY + y, matrix, mClipRect, GetImageColor(), mDrawMode,
                                     src, mLinearBlend);
}

void Graphics::DrawImageTransformedSubpixel(Image* image, const DrawTransform& transform, float x, float y)
{
    // Whole image, placed without rounding.
    DrawImagePartTransformed(image, transform, Rect(0, 0, image->mWidth, image->mHeight), x, y, true);
}

void Graphics::DrawImagePartScaledSubpixel(Image* image, float x, float y, const Rect& src)
{
    // The clip change below is made between SaveState and RestoreState, which must stay paired
    // around it.
    SaveState();
    DrawTransform transform;
    // The transform path centres the source on its translation, so moving by half the size makes
    // (x, y) the top-left corner.
    transform.Translate(x + static_cast<float>(src.mWidth) * 0.5f, y + static_cast<float>(src.mHeight) * 0.5f);
    if (mScaleX != 1 || mScaleY != 1) {
        // The scale origin relative to the translation; shifting by it, scaling and shifting back
        // scales about that point.
        const float dx = mScaleOrigX - mTransX;
        const float dy = mScaleOrigY - mTransY;
        transform.Translate(-dx, -dy);
        transform.Scale(mScaleX, mScaleY);
        transform.Translate(dx, dy);
        // The clip scales about the scale origin with the picture.
        mClipRect = Rect(static_cast<int32_t>(mTransX + (static_cast<float>(mClipRect.mX) - mTransX) * mScaleX +
                                              (1 - mScaleX) * dx),
                         static_cast<int32_t>(mTransY + (static_cast<float>(mClipRect.mY) - mTransY) * mScaleY +
                                              (1 - mScaleY) * dy),
                         static_cast<int32_t>(static_cast<float>(mClipRect.mWidth) * mScaleX) + 1,
                         static_cast<int32_t>(static_cast<float>(mClipRect.mHeight) * mScaleY) + 1);
    }
    // The position lives entirely in the transform, hence 0, 0; subpixel true keeps it unrounded.
    DrawImagePartTransformed(image, transform, src, 0, 0, true);
    RestoreState();
}

void Graphics::DrawTexturedTriangle(Image* image, const TexturedVertex* vertices)
{
    // vertices must point to three vertices.
    DrawTexturedTriangles(image, vertices, 1);
}

void Graphics::DrawTexturedTriangles(Image* image, const TexturedVertex* vertices, int32_t triangleCount)
{
    // Vertex positions are in the caller's coordinates; the translation is passed separately and
    // the context's scale is not applied.
    mDestImage->BlitTexturedTriangles(image, vertices, triangleCount, mClipRect, GetImageColor(), mDrawMode,
                                      mTransX, mTransY, mLinearBlend);
}

} // namespace Pavo
