#include "framework/raster/RasterStrip.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/raster/ClipTriangle.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

int32_t FloatToFixed(double value)
{
    const double scaled = value * 65536.0;
    // The range test is false for NaN as well.
    if (!(scaled > -2147483649.0 && scaled < 2147483648.0))
        return INT32_MIN;
    return int32_t(scaled);
}

namespace {

int32_t ClampToInt(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

RasterVertex ToRasterVertex(const TexturedVertex& f, const RasterSource* texture, bool vertexColour)
{
    RasterVertex r{};
    r.x = FloatToFixed(f.x);
    r.y = FloatToFixed(f.y);
    if (vertexColour) {
        r.a = int32_t(((f.color >> 24) & 0xFF) << 16);
        r.r = int32_t(((f.color >> 16) & 0xFF) << 16);
        r.g = int32_t(((f.color >> 8) & 0xFF) << 16);
        r.b = int32_t((f.color & 0xFF) << 16);
    }
    if (texture != nullptr) {
        r.u = FloatToFixed(double(f.u) * double(float(texture->width)));
        r.v = FloatToFixed(double(f.v) * double(float(texture->height)));
    }
    return r;
}

} // namespace

void RasterizeStrip(const TexturedVertex* strip, int count, const RasterSource* texture, const Color& colour,
                    const Rect& clip, void* bits, int pitch, int format, bool smooth, bool vertexColour)
{
    if (strip == nullptr || count < 3 || bits == nullptr)
        return;
    if (texture != nullptr && (texture->texels == nullptr || texture->width <= 0 || texture->height <= 0))
        return;

    // Pixel centres sit on integer points, so the clip rectangle's pixel edges lie half a pixel
    // before its first and after its last centre. Clipping on those edges keeps every centre inside
    // the rectangle half a pixel away from the cut, where float rounding of the new vertices cannot
    // move it across; the bounds below then pick the pixels exactly.
    const float left = float(double(clip.mX) - 0.5);
    const float top = float(double(clip.mY) - 0.5);
    const float right = float(double(int64_t(clip.mX) + clip.mWidth) - 0.5);
    const float bottom = float(double(int64_t(clip.mY) + clip.mHeight) - 0.5);
    const RasterBounds bounds{clip.mX, clip.mY, ClampToInt(int64_t(clip.mX) + clip.mWidth),
                              ClampToInt(int64_t(clip.mY) + clip.mHeight)};

    const RasterColour kernelColour{colour.mAlpha, colour.mRed, colour.mGreen, colour.mBlue};
    const bool globalColour = colour != Color(255, 255, 255, 255);
    const bool textured = texture != nullptr;
    const bool textureAlpha = textured && (texture->hasAlpha || smooth);
    RasterTexture rasterTexture{nullptr, 0, 0};
    if (textured)
        rasterTexture = RasterTexture{texture->texels, uint32_t(texture->width),
                                      uint32_t(texture->width) * uint32_t(texture->height)};

    ClipVertexPool pool;
    const TexturedVertex* clipped[CLIP_LIST_SIZE];
    RasterVertex records[CLIP_LIST_SIZE];
    for (int k = 3; k <= count; ++k) {
        const int i = k - 3;
        // Every other strip triangle is turned back to the strip's winding.
        const TexturedVertex* triangle[3] = {&strip[i], (i & 1) ? &strip[i + 2] : &strip[i + 1],
                                             (i & 1) ? &strip[i + 1] : &strip[i + 2]};
        const int n = ClipTriangle(pool, clipped, triangle, left, right, top, bottom);
        if (n < 3)
            continue;
        for (int j = 0; j < n; ++j)
            records[j] = ToRasterVertex(*clipped[j], texture, vertexColour);
        // A fan around the first vertex.
        for (int j = 2; j < n; ++j)
            SelectTriangleKernel(textured, textureAlpha, vertexColour, globalColour, records[0],
                                 records[j - 1], records[j], bits, pitch, rasterTexture, kernelColour, bounds,
                                 format, smooth);
    }
}

} // namespace Pavo
