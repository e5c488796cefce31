#include "src/game/quest/Layer/DrawDistorted.h"

#include "src/game/quest/SceneDistortion.h"

#include "framework/graphics/Graphics.h"

namespace Pavo {

void DrawDistorted(const SceneDistortion* distortion, Graphics* g, Image* image, uint32_t color, int32_t x0,
                   int32_t y0, int32_t width, int32_t height)
{
    constexpr int32_t n = kDistortionCells;
    TexturedVertex vertices[n * n * 6];
    // The wave is a function of the screen position, so the corners are displaced in device
    // terms and handed back in the caller's.
    auto corner = [&](int32_t column, int32_t row) {
        TexturedVertex v;
        v.x = static_cast<float>(x0) + static_cast<float>(column) * static_cast<float>(width) / n;
        v.y = static_cast<float>(y0) + static_cast<float>(row) * static_cast<float>(height) / n;
        if (distortion) {
            const Vector2F moved = distortion->Displace(v.x + g->mTransX, v.y + g->mTransY, 1.0f, 0.0f);
            v.x = moved.mX - g->mTransX;
            v.y = moved.mY - g->mTransY;
        }
        v.u = static_cast<float>(column) / n;
        v.v = static_cast<float>(row) / n;
        v.color = color;
        return v;
    };
    TexturedVertex* out = vertices;
    for (int32_t row = 0; row < n; ++row) {
        for (int32_t column = 0; column < n; ++column) {
            const TexturedVertex topLeft = corner(column, row);
            const TexturedVertex topRight = corner(column + 1, row);
            const TexturedVertex bottomRight = corner(column + 1, row + 1);
            const TexturedVertex bottomLeft = corner(column, row + 1);
            *out++ = topLeft;
            *out++ = topRight;
            *out++ = bottomRight;
            *out++ = bottomLeft;
            *out++ = topLeft;
            *out++ = bottomRight;
        }
    }
    // The colour is the vertices': with the call's too, software and 3-D would both apply it twice.
    const bool colorize = g->mColorizeImages;
    g->mColorizeImages = false;
    g->DrawTexturedTriangles(image, vertices, n * n * 2);
    g->mColorizeImages = colorize;
}

} // namespace Pavo
