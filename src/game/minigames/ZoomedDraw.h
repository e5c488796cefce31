// The minigames' own turned pictures drawn under their field's zoom (the open animation: g's scale
// about g's scale origin), which the rotated draw of Graphics does not take.
#pragma once

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

namespace Pavo {

// Graphics::DrawImageRotatedAbout, zoomed by g's scale about g's scale origin as the field's layers
// are; without a zoom it is that call itself.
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
    t.Translate(static_cast<float>(part.mWidth) / 2 - centerX, static_cast<float>(part.mHeight) / 2 - centerY);
    t.Rotate(static_cast<float>(angle));
    t.Translate(x + centerX - 0.5f - dx, y + centerY - 0.5f - dy);
    t.Scale(g.mScaleX, g.mScaleY);
    t.Translate(dx, dy);
    g.DrawImagePartTransformed(image, t, part, 0, 0, true);
}

} // namespace Pavo
