// The minigames' own pictures drawn under their field's zoom (the open animation: g's scale about
// g's scale origin), which the rotated, sub-pixel and triangle draws of Graphics and its clip
// rectangles do not take. Without a zoom each is the plain call itself.
#pragma once

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/images/Image.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

// Graphics::DrawImageRotatedAbout, zoomed by g's scale about g's scale origin as the field's layers
// are.
inline void DrawImageRotatedInZoom(Graphics& g, Image* image, float x, float y, float centerX, float centerY,
                                   const Rect* src, double angle)
{
    if (g.mScaleX == 1 && g.mScaleY == 1) {
        g.DrawImageRotatedAbout(image, x, y, centerX, centerY, src, angle);
        return;
    }
    // Placed as the rotated draw places it (its centre of turn on (x, y) + centre), as a transform
    // about the part's own centre, then zoomed about the origin in g's translated space.
    const Rect part = src ? *src : Rect(0, 0, image->mWidth, image->mHeight);
    const float dx = g.mScaleOrigX - g.mTransX;
    const float dy = g.mScaleOrigY - g.mTransY;
    DrawTransform t;
    t.Translate(static_cast<float>(part.mWidth) / 2 - centerX,
                static_cast<float>(part.mHeight) / 2 - centerY);
    t.Rotate(static_cast<float>(angle));
    t.Translate(x + centerX - 0.5f - dx, y + centerY - 0.5f - dy);
    t.Scale(g.mScaleX, g.mScaleY);
    t.Translate(dx, dy);
    g.DrawImagePartTransformed(image, t, part, 0, 0, true);
}

// Graphics::DrawImageSubpixel, zoomed likewise.
inline void DrawImageSubpixelInZoom(Graphics& g, Image* image, float x, float y)
{
    if (g.mScaleX == 1 && g.mScaleY == 1) {
        g.DrawImageSubpixel(image, x, y);
        return;
    }
    const float dx = g.mScaleOrigX - g.mTransX;
    const float dy = g.mScaleOrigY - g.mTransY;
    DrawTransform t;
    t.Translate(x + static_cast<float>(image->mWidth) * 0.5f - dx,
                y + static_cast<float>(image->mHeight) * 0.5f - dy);
    t.Scale(g.mScaleX, g.mScaleY);
    t.Translate(dx, dy);
    g.DrawImagePartTransformed(image, t, Rect(0, 0, image->mWidth, image->mHeight), 0, 0, true);
}

// Where the zoom puts a point of g's translated space, in the same space (a triangle's corner).
inline void ZoomPoint(const Graphics& g, float& x, float& y)
{
    if (g.mScaleX == 1 && g.mScaleY == 1)
        return;
    const float dx = g.mScaleOrigX - g.mTransX;
    const float dy = g.mScaleOrigY - g.mTransY;
    x = dx + (x - dx) * g.mScaleX;
    y = dy + (y - dy) * g.mScaleY;
}

// A rectangle of g's translated space on the device, zoomed, widened to whole pixels.
inline Rect ZoomedRectOnDevice(const Graphics& g, const Rect& r)
{
    float x0 = static_cast<float>(r.mX), y0 = static_cast<float>(r.mY);
    float x1 = static_cast<float>(r.mX + r.mWidth), y1 = static_cast<float>(r.mY + r.mHeight);
    ZoomPoint(g, x0, y0);
    ZoomPoint(g, x1, y1);
    const int32_t left = static_cast<int32_t>(std::floor(g.mTransX + std::min(x0, x1)));
    const int32_t top = static_cast<int32_t>(std::floor(g.mTransY + std::min(y0, y1)));
    const int32_t right = static_cast<int32_t>(std::ceil(g.mTransX + std::max(x0, x1)));
    const int32_t bottom = static_cast<int32_t>(std::ceil(g.mTransY + std::max(y0, y1)));
    return Rect(left, top, right - left, bottom - top);
}

// Graphics::SetClip with the rectangle where the zoom puts it.
inline void SetClipInZoom(Graphics& g, const Rect& r)
{
    if (g.mScaleX == 1 && g.mScaleY == 1) {
        g.SetClip(r.mX, r.mY, r.mWidth, r.mHeight);
        return;
    }
    g.mClipRect =
        Rect::Intersect(Rect(0, 0, g.mDestImage->mWidth, g.mDestImage->mHeight), ZoomedRectOnDevice(g, r));
}

} // namespace Pavo
