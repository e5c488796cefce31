// Helpers shared by the rasterizer tests: fixed-point vertices and single-kernel draws.
#pragma once

#include "framework/raster/TriangleKernel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace RasterTest {

inline int32_t Fx(double v)
{
    return int32_t(v * 65536.0);
}

// A vertex at (x, y) pixels with colour argb and texel position (u, v) in 16.16.
inline Pavo::RasterVertex V(double x, double y, uint32_t argb = 0, int32_t u = 0, int32_t v = 0)
{
    return Pavo::RasterVertex{Fx(x),
                              Fx(y),
                              int32_t(((argb >> 24) & 0xFF) << 16),
                              int32_t(((argb >> 16) & 0xFF) << 16),
                              int32_t(((argb >> 8) & 0xFF) << 16),
                              int32_t((argb & 0xFF) << 16),
                              u,
                              v};
}

struct Options
{
    bool textured = false;
    bool textureAlpha = false;
    bool vertexColour = false;
    bool globalColour = false;
    bool smooth = false;
};

// A destination of w x h pixels of the format's size, every pixel set to fill.
struct Target
{
    int format;
    int width;
    int height;
    std::vector<uint32_t> pixels32;
    std::vector<uint16_t> pixels16;

    Target(int format_, int w, int h, uint32_t fill) : format(format_), width(w), height(h)
    {
        if (Is16())
            pixels16.assign(size_t(w) * h, uint16_t(fill));
        else
            pixels32.assign(size_t(w) * h, fill);
    }
    bool Is16() const { return format == 0x565 || format == 0x555; }
    void* Bits()
    {
        return Is16() ? static_cast<void*>(pixels16.data()) : static_cast<void*>(pixels32.data());
    }
    int Pitch() const { return width * (Is16() ? 2 : 4); }
    uint32_t At(int x, int y) const
    {
        return Is16() ? pixels16[size_t(y) * width + x] : pixels32[size_t(y) * width + x];
    }
    Pavo::RasterBounds Bounds() const { return Pavo::RasterBounds{0, 0, width, height}; }
};

inline void Draw(Target& target, const Options& o, const Pavo::RasterVertex& a, const Pavo::RasterVertex& b,
                 const Pavo::RasterVertex& c, const Pavo::RasterTexture& tex = {nullptr, 0, 0},
                 const Pavo::RasterColour& colour = {255, 255, 255, 255})
{
    Pavo::SelectTriangleKernel(o.textured, o.textureAlpha, o.vertexColour, o.globalColour, a, b, c,
                               target.Bits(), target.Pitch(), tex, colour, target.Bounds(), target.format,
                               o.smooth);
}

// Draws a triangle covering exactly pixel (0, 0) (and nothing else) with constant attributes, so the
// kernel's per-pixel work is seen alone: u, v and the colour are the same at every vertex.
inline uint32_t DrawOnePixel(int format, const Options& o, uint32_t dest, uint32_t argb, int32_t u, int32_t v,
                             const Pavo::RasterTexture& tex = {nullptr, 0, 0},
                             const Pavo::RasterColour& colour = {255, 255, 255, 255})
{
    Target t(format, 2, 2, dest);
    Draw(t, o, V(-0.5, -0.5, argb, u, v), V(1.5, -0.5, argb, u, v), V(-0.5, 1.5, argb, u, v), tex, colour);
    return t.At(0, 0);
}

// A triangle in exact arithmetic, the model the walk's coverage is checked against: a pixel is
// drawn when its centre lies in [left, right) of its row and the row in [top, bottom).
struct Exact
{
    double x[3], y[3];

    // The span [left, right) of the triangle on row y, from its long edge and the short edge
    // that row crosses; false when the row is outside [top, bottom).
    bool Span(double row, double& left, double& right) const
    {
        int order[3] = {0, 1, 2};
        std::stable_sort(order, order + 3, [&](int a, int b) { return y[a] < y[b]; });
        const int t = order[0], m = order[1], b = order[2];
        if (!(y[t] <= row && row < y[b]))
            return false;
        auto at = [&](int p, int q) { return x[p] + (x[q] - x[p]) * (row - y[p]) / (y[q] - y[p]); };
        const double xl = at(t, b);
        const double xs = row < y[m] ? at(t, m) : at(m, b);
        left = std::min(xl, xs);
        right = std::max(xl, xs);
        return true;
    }
};

} // namespace RasterTest
