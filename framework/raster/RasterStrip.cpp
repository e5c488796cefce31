#include "framework/raster/RasterStrip.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/raster/ClipTriangle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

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

// What the strip and list drawing share for one call: the clip rectangle's edges and bounds, and the
// kernel options and inputs. Pixel centres sit on integer points, so the clip rectangle's pixel edges
// lie half a pixel before its first and after its last centre. Clipping on those edges keeps every
// centre inside the rectangle half a pixel away from the cut, where float rounding of the new
// vertices cannot move it across; the bounds then pick the pixels exactly.
struct CallSetup
{
    float left, top, right, bottom;
    RasterBounds bounds;
    RasterColour colour;
    bool globalColour;
    bool textured;
    bool textureAlpha;
    RasterTexture texture;

    CallSetup(const Rect& clip, const RasterSource* source, const Color& c, bool smooth)
        : left(float(double(clip.mX) - 0.5)), top(float(double(clip.mY) - 0.5)),
          right(float(double(int64_t(clip.mX) + clip.mWidth) - 0.5)),
          bottom(float(double(int64_t(clip.mY) + clip.mHeight) - 0.5)),
          bounds{clip.mX, clip.mY, ClampToInt(int64_t(clip.mX) + clip.mWidth),
                 ClampToInt(int64_t(clip.mY) + clip.mHeight)},
          colour{c.mAlpha, c.mRed, c.mGreen, c.mBlue}, globalColour(c != Color(255, 255, 255, 255)),
          textured(source != nullptr), textureAlpha(textured && (source->hasAlpha || smooth)),
          texture(textured ? RasterTexture{source->texels, uint32_t(source->width),
                                           uint32_t(source->width) * uint32_t(source->height)}
                           : RasterTexture{nullptr, 0, 0})
    {
    }

    // Clips the triangle and hands the records of the pieces (a fan around the first vertex) to
    // `piece`, three at a time.
    template <class Piece>
    void Clip(const TexturedVertex* const* triangle, const RasterSource* source, bool vertexColour,
              Piece piece) const
    {
        ClipVertexPool pool;
        const TexturedVertex* clipped[CLIP_LIST_SIZE];
        RasterVertex records[CLIP_LIST_SIZE];
        const int n = ClipTriangle(pool, clipped, triangle, left, right, top, bottom);
        for (int j = 0; j < n; ++j)
            records[j] = ToRasterVertex(*clipped[j], source, vertexColour);
        for (int j = 2; j < n; ++j)
            piece(records[0], records[j - 1], records[j]);
    }
};

bool Drawable(const void* bits, const RasterSource* texture)
{
    return bits != nullptr &&
           (texture == nullptr || (texture->texels != nullptr && texture->width > 0 && texture->height > 0));
}

std::atomic<bool> gListsByRows{true};

} // namespace

void DrawTriangleListsByRows(bool byRows)
{
    gListsByRows.store(byRows, std::memory_order_relaxed);
}

bool TriangleListsByRows()
{
    return gListsByRows.load(std::memory_order_relaxed);
}

bool ListTriangle(const TexturedVertex* vertices, int t, float dx, float dy, TexturedVertex* out)
{
    bool vertexColour = false;
    for (int k = 0; k < 3; ++k) {
        out[k] = vertices[3 * t + k];
        out[k].x += dx;
        out[k].y += dy;
        vertexColour = vertexColour || out[k].color != 0;
    }
    return vertexColour;
}

void RasterizeStrip(const TexturedVertex* strip, int count, const RasterSource* texture, const Color& colour,
                    const Rect& clip, void* bits, int pitch, int format, bool smooth, bool vertexColour)
{
    if (strip == nullptr || count < 3 || !Drawable(bits, texture))
        return;
    const CallSetup call(clip, texture, colour, smooth);
    for (int k = 3; k <= count; ++k) {
        const int i = k - 3;
        // Every other strip triangle is turned back to the strip's winding.
        const TexturedVertex* triangle[3] = {&strip[i], (i & 1) ? &strip[i + 2] : &strip[i + 1],
                                             (i & 1) ? &strip[i + 1] : &strip[i + 2]};
        call.Clip(triangle, texture, vertexColour,
                  [&](const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
                      SelectTriangleKernel(call.textured, call.textureAlpha, vertexColour, call.globalColour,
                                           a, b, c, bits, pitch, call.texture, call.colour, call.bounds,
                                           format, smooth);
                  });
    }
}

void RasterizeTriangleRows(const TexturedVertex* vertices, int triangleCount, const RasterSource* texture,
                           const Color& colour, const Rect& clip, void* bits, int pitch, int format, float dx,
                           float dy, bool smooth)
{
    if (vertices == nullptr || triangleCount <= 0 || !Drawable(bits, texture))
        return;
    const CallSetup call(clip, texture, colour, smooth);
    // The clipped triangles of a run that shares one kernel, three records each; kept between calls.
    // Only a run in one colour throughout (a distorted picture's mesh) has spans to join; any other is
    // drawn one triangle after another.
    thread_local std::vector<RasterVertex> run;
    run.clear();
    int runKernel = -1;
    bool runFlat = true;
    uint32_t runColour = 0;
    auto flush = [&] {
        const TriangleListKernel list = runKernel >= 0 && runFlat ? TriangleListKernelAt(runKernel) : nullptr;
        const int count = int(run.size() / 3);
        if (list && count > 0) {
            list(run.data(), count, bits, pitch, call.texture, call.colour, call.bounds);
        } else if (runKernel >= 0) {
            const TriangleKernel each = TriangleKernelAt(runKernel);
            for (int i = 0; i < count; ++i)
                each(run[size_t(3 * i)], run[size_t(3 * i + 1)], run[size_t(3 * i + 2)], bits, pitch,
                     call.texture, call.colour, call.bounds);
        }
        run.clear();
        runFlat = true;
    };
    for (int t = 0; t < triangleCount; ++t) {
        TexturedVertex corners[3];
        const bool vertexColour = ListTriangle(vertices, t, dx, dy, corners);
        const int kernel = TriangleKernelIndex(format, call.textured, call.textureAlpha, vertexColour,
                                               call.globalColour, smooth);
        if (kernel != runKernel) {
            flush();
            runKernel = kernel;
            runColour = corners[0].color;
        }
        runFlat = runFlat && corners[0].color == runColour && corners[1].color == runColour &&
                  corners[2].color == runColour;
        const TexturedVertex* triangle[3] = {&corners[0], &corners[1], &corners[2]};
        call.Clip(triangle, texture, vertexColour,
                  [&](const RasterVertex& a, const RasterVertex& b, const RasterVertex& c) {
                      run.push_back(a);
                      run.push_back(b);
                      run.push_back(c);
                  });
    }
    flush();
}

} // namespace Pavo
