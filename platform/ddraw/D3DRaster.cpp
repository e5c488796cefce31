// Triangle set-up, the per-pixel reference, the rectangle form of a triangle pair, lines and the
// texture decoding of the 3-D device stand-in.  The span loops are in D3DSpans.cpp.
#include "platform/ddraw/D3DRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ddraw/D3DRasterMath.h"

namespace Pavo::DDraw {

namespace {

// Snapped to 1/256 pixel, a coordinate under 2^22 pixels stays under 2^30 units, which keeps the
// edge and area products of set-up in 64-bit range.
constexpr double kGuard = 1 << 22; // farther vertices are dropped rather than risk overflow

// std::llround without the library call (set-up runs it a few dozen times per triangle): below 2^52
// the fraction x - trunc(x) is exact, so halves round away from zero as llround does.
inline int64_t RoundToInt(double x)
{
    // Magnitudes of 2^52 or more, and NaN (the comparison fails), go to the library call.
    if (!(std::fabs(x) < 0x1p52))
        return std::llround(x);
    // The cast truncates toward zero, so the fraction carries the sign of x: for -2.5, t is -2 and
    // f is -0.5, giving -3 as llround does.
    int64_t t = int64_t(x);
    double f = x - double(t);
    return f >= 0.5 ? t + 1 : f <= -0.5 ? t - 1 : t;
}

} // namespace

namespace Raster {

bool Prepare(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* in0,
             const D3DTLVertex* in1, const D3DTLVertex* in2, Setup* s)
{
    const D3DTLVertex* v[3] = {in0, in1, in2};
    int64_t* X = s->X;
    int64_t* Y = s->Y;
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i]->x) < kGuard) || !(std::fabs(v[i]->y) < kGuard))
            return false; // also rejects NaN
        // Snapping: x = 10.3 becomes 10.3 × 256 = 2636.8, rounded to 2637 units of 1/256 pixel.
        X[i] = RoundToInt(double(v[i]->x) * kSub);
        Y[i] = RoundToInt(double(v[i]->y) * kSub);
    }
    // Twice the signed area in 1/256² pixel units; zero means the snapped vertices are collinear.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    if (area == 0)
        return false;
    // Swapping two vertices makes the area positive, so every edge function below is non-negative
    // inside whichever way the caller wound the triangle.
    if (area < 0) { // no culling: both windings fill
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
        std::swap(v[1], v[2]);
    }
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    // Pixel centres inside the snapped box, clipped: a left edge at -128 units (-0.5 pixel) gives
    // CeilDiv(-128, 256) = 0, and a right edge at 256·w - 128 gives FloorDiv = w - 1.
    s->left = int(std::max<int64_t>(target.clipLeft, CeilDiv(minX, kSub)));
    s->right = int(std::min<int64_t>(target.clipRight - 1, FloorDiv(maxX, kSub)));
    s->top = int(std::max<int64_t>(target.clipTop, CeilDiv(minY, kSub)));
    s->bottom = int(std::min<int64_t>(target.clipBottom - 1, FloorDiv(maxY, kSub)));
    if (s->left > s->right || s->top > s->bottom)
        return false;
    for (int i = 0; i < 3; ++i) {
        int j = (i + 1) % 3;
        int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
        // Edge i runs from vertex i to vertex j; with x and y in whole pixels, scaling ex and ey
        // by kSub puts ex·x + ey·y in the same 1/256 units as e0.
        s->ex[i] = -dy * kSub;
        s->ey[i] = dx * kSub;
        s->e0[i] = dy * X[i] - dx * Y[i];
        // A centre exactly on an edge evaluates to 0: a bias of 0 lets top and left edges keep it,
        // a bias of 1 makes right and bottom edges reject it.
        bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        s->bias[i] = topLeft ? 0 : 1;
    }
    // Planes are anchored at the box's top-left pixel, so At only ever steps forward from the
    // anchor inside the box.
    s->anchorX = s->left;
    s->anchorY = s->top;
    // Gradients come from the snapped corners rather than the raw floats, so shading matches the
    // coverage the edge functions decide.
    double x0 = double(X[0]) / kSub, y0 = double(Y[0]) / kSub;
    double x1 = double(X[1]) / kSub - x0, y1 = double(Y[1]) / kSub - y0;
    double x2 = double(X[2]) / kSub - x0, y2 = double(Y[2]) / kSub - y0;
    double det = x1 * y2 - x2 * y1;
    double ax = s->anchorX - x0, ay = s->anchorY - y0;
    // Cramer's rule over the two edge vectors from vertex 0; e.g. u going 0 to 64 texels across 64
    // pixels gives dadx = 1, so gx = 65536 in 16.16.
    auto plane = [&](double a0, double a1, double a2, double scale) {
        double dadx = ((a1 - a0) * y2 - (a2 - a0) * y1) / det;
        double dady = ((a2 - a0) * x1 - (a1 - a0) * x2) / det;
        return Plane{RoundToInt((a0 + dadx * ax + dady * ay) * scale), RoundToInt(dadx * scale),
                     RoundToInt(dady * scale)};
    };
    if (state.texture) {
        double w = state.texture->width, h = state.texture->height;
        // Texel coordinates are scaled to texels here, so the samplers read whole texels from the
        // top 48 bits.
        s->u = plane(v[0]->u * w, v[1]->u * w, v[2]->u * w, kOne);
        s->v = plane(v[0]->v * h, v[1]->v * h, v[2]->v * h, kOne);
    }
    // An equal diffuse at all three corners becomes an exact flat plane (channel << 16, no
    // gradient), which lets the span loops treat it as one constant colour.
    s->constantDiffuse = v[0]->diffuse == v[1]->diffuse && v[1]->diffuse == v[2]->diffuse;
    s->diffuse = v[0]->diffuse;
    for (int c = 0; c < 4; ++c) {
        if (s->constantDiffuse)
            s->ch[c] = Plane{int64_t(Channel(s->diffuse, c)) << 16, 0, 0};
        else
            s->ch[c] = plane(Channel(v[0]->diffuse, c), Channel(v[1]->diffuse, c), Channel(v[2]->diffuse, c), kOne);
    }
    return true;
}

bool PlanesAgree(const Setup& s0, const Setup& s1)
{
    // Corners snapped to 1/256 pixel make the halves of a turned quad differ by a few units: up to
    // 1/1024 of a texel (or a colour level) per pixel step and 1/128 at the anchor.
    constexpr int64_t kStepSlack = 64, kBaseSlack = 512;
    // Compares slopes directly and the bases by evaluating s0's plane at s1's anchor, because the
    // two setups have different anchors.
    auto agree = [&](const Plane& p, const Plane& q) {
        return std::abs(p.gx - q.gx) <= kStepSlack && std::abs(p.gy - q.gy) <= kStepSlack &&
               std::abs(At(p, s0, s1.anchorX, s1.anchorY) - q.base) <= kBaseSlack;
    };
    if (!agree(s0.u, s1.u) || !agree(s0.v, s1.v))
        return false;
    for (int c = 0; c < 4; ++c)
        if (!agree(s0.ch[c], s1.ch[c]))
            return false;
    // A constant diffuse must be identical in both halves, since the span code uses s0.diffuse as
    // the colour of the whole pair.
    return s0.constantDiffuse == s1.constantDiffuse && (!s0.constantDiffuse || s0.diffuse == s1.diffuse);
}

uint32_t LoadGeneric(const D3DTarget& t, int x, int y)
{
    // Only 32- and 16-bit layouts are handled; anything other than 32 is read as 16 bits and
    // widened through the format's masks.
    const uint8_t* p = t.bits + size_t(y) * size_t(t.pitch);
    uint32_t raw = t.format.bitsPerPixel == 32 ? reinterpret_cast<const uint32_t*>(p)[x]
                                               : reinterpret_cast<const uint16_t*>(p)[x];
    return ExpandToArgb(raw, t.format);
}

void StoreGeneric(const D3DTarget& t, int x, int y, uint32_t argb)
{
    uint8_t* p = t.bits + size_t(y) * size_t(t.pitch);
    uint32_t raw = PackFromArgb(argb, t.format);
    if (t.format.bitsPerPixel == 32)
        reinterpret_cast<uint32_t*>(p)[x] = raw;
    else
        reinterpret_cast<uint16_t*>(p)[x] = uint16_t(raw);
}

} // namespace Raster

using namespace Raster;

// Palettized textures read one byte per texel as an index into `palette`; the other layouts expand
// through their masks.
void DecodeTexels(const uint8_t* bits, int pitch, int width, int height, const PixelFormat& format,
                  const uint32_t* palette, D3DTexels* out)
{
    out->width = width;
    out->height = height;
    out->argb.resize(size_t(width) * size_t(height));
    uint32_t* dst = out->argb.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bits + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x) {
            uint32_t raw;
            if (format.palettized)
                raw = palette[row[x]];
            else if (format.bitsPerPixel == 32)
                raw = ExpandToArgb(reinterpret_cast<const uint32_t*>(row)[x], format);
            else
                raw = ExpandToArgb(reinterpret_cast<const uint16_t*>(row)[x], format);
            *dst++ = raw;
        }
    }
    // std::all_of is true on an empty range, so a zero-sized texture counts as opaque.
    out->opaque = std::all_of(out->argb.begin(), out->argb.end(), [](uint32_t p) { return p >> 24 == 0xFF; });
}

void RasterizeTriangle(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* a,
                       const D3DTLVertex* b, const D3DTLVertex* c)
{
    Setup s;
    if (Prepare(target, state, a, b, c, &s))
        FillTriangle(target, state, s);
}

namespace {

// True when the two set-up triangles are the halves of one axis-aligned rectangle on either side
// of a shared diagonal; gives the rectangle's pixel bounds.
bool FormRectangle(const Setup& s0, const Setup& s1, const D3DTarget& target, int* left, int* top, int* right,
                   int* bottom)
{
    // Collects the distinct x and y values over all six vertices, lower in slot 0 and upper in
    // slot 1; both slots start at the first vertex's value.
    int64_t xs[2] = {s0.X[0], s0.X[0]}, ys[2] = {s0.Y[0], s0.Y[0]};
    for (const Setup* s : {&s0, &s1})
        for (int i = 0; i < 3; ++i) {
            for (auto [value, pair] : {std::pair{s->X[i], xs}, std::pair{s->Y[i], ys}}) {
                if (value == pair[0] || value == pair[1])
                    continue;
                if (pair[0] != pair[1])
                    return false; // a third distinct coordinate
                (value < pair[0] ? pair[0] : pair[1]) = value;
            }
        }
    // A rectangle needs two distinct values on each axis.
    if (xs[0] == xs[1] || ys[0] == ys[1])
        return false;
    // Each half misses one corner; the halves are complementary when the missing ones are opposite.
    auto missing = [&](const Setup& s, int64_t* mx, int64_t* my) {
        for (int64_t cx : xs)
            for (int64_t cy : ys) {
                bool used = false;
                for (int i = 0; i < 3; ++i)
                    used = used || (s.X[i] == cx && s.Y[i] == cy);
                if (!used) {
                    *mx = cx;
                    *my = cy;
                }
            }
    };
    int64_t m0x = 0, m0y = 0, m1x = 0, m1y = 0;
    missing(s0, &m0x, &m0y);
    missing(s1, &m1x, &m1y);
    // Opposite corners differ on both axes: if s0 misses (xs[0], ys[0]), s1 must miss (xs[1],
    // ys[1]), and together they cover the whole box.
    if (m0x == m1x || m0y == m1y)
        return false;
    // A centre on the left or top side is inside, on the right or bottom side outside.
    *left = int(std::max<int64_t>(target.clipLeft, CeilDiv(xs[0], kSub)));
    *right = int(std::min<int64_t>(target.clipRight, CeilDiv(xs[1], kSub)) - 1);
    *top = int(std::max<int64_t>(target.clipTop, CeilDiv(ys[0], kSub)));
    *bottom = int(std::min<int64_t>(target.clipBottom, CeilDiv(ys[1], kSub)) - 1);
    return true;
}

} // namespace

void RasterizeTrianglePair(const D3DTarget& target, const D3DRasterState& state,
                           const D3DTLVertex* const first[3], const D3DTLVertex* const second[3])
{
    Setup s0, s1;
    bool draw0 = Prepare(target, state, first[0], first[1], first[2], &s0);
    bool draw1 = Prepare(target, state, second[0], second[1], second[2], &s1);
    // The merged paths need both halves drawable and agreeing planes; otherwise each half is drawn
    // with its own planes below.
    if (draw0 && draw1 && PlanesAgree(s0, s1)) {
        int left, top, right, bottom;
        // A rectangle clipped to nothing draws nothing rather than falling back to the triangle
        // pair.
        if (!FormRectangle(s0, s1, target, &left, &top, &right, &bottom))
            FillTrianglePair(target, state, s0, s1);
        else if (left <= right && top <= bottom)
            FillRectangle(target, state, s0, left, top, right, bottom);
        return;
    }
    if (draw0)
        FillTriangle(target, state, s0);
    if (draw1)
        FillTriangle(target, state, s1);
}

namespace {

// Every centre of `cover`'s bounding box inside its three edges, shaded with `planes`' values.
void ReferencePixels(const D3DTarget& target, const D3DRasterState& state, const Setup& cover,
                     const Setup& planes)
{
    // Coverage and bounds come from `cover` and shading from `planes`, so the pair reference can
    // shade the second half with the first half's planes.
    const Setup& s = cover;
    const Setup& p = planes;
    for (int y = s.top; y <= s.bottom; ++y) {
        for (int x = s.left; x <= s.right; ++x) {
            bool inside = true;
            for (int i = 0; i < 3; ++i)
                inside = inside && s.ex[i] * x + s.ey[i] * y + s.e0[i] >= s.bias[i];
            if (!inside)
                continue;
            int64_t ch[4];
            for (int k = 0; k < 4; ++k)
                ch[k] = At(p.ch[k], p, x, y);
            uint32_t src = Combine(state, Sample(state, At(p.u, p, x, y), At(p.v, p, x, y)), DiffuseFrom(ch));
            StoreGeneric(target, x, y, BlendArgb(state, src, LoadGeneric(target, x, y)));
        }
    }
}

} // namespace

void RasterizeTriangleReference(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* a,
                                const D3DTLVertex* b, const D3DTLVertex* c)
{
    Setup s;
    if (Prepare(target, state, a, b, c, &s))
        ReferencePixels(target, state, s, s);
}

void RasterizeTrianglePairReference(const D3DTarget& target, const D3DRasterState& state,
                                    const D3DTLVertex* const first[3], const D3DTLVertex* const second[3])
{
    Setup s0, s1;
    bool draw0 = Prepare(target, state, first[0], first[1], first[2], &s0);
    bool draw1 = Prepare(target, state, second[0], second[1], second[2], &s1);
    bool shared = draw0 && draw1 && PlanesAgree(s0, s1);
    if (draw0)
        ReferencePixels(target, state, s0, s0);
    if (draw1)
        ReferencePixels(target, state, s1, shared ? s0 : s1);
}

void RasterizeLine(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex& a,
                   const D3DTLVertex& b)
{
    // If any endpoint is outside the guard (or NaN), the whole line is skipped.
    if (!(std::fabs(a.x) < kGuard && std::fabs(a.y) < kGuard && std::fabs(b.x) < kGuard && std::fabs(b.y) < kGuard))
        return;
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // Steps equal the rounded major-axis length: from (0, 0) to (3.6, 1) that is 4 pixels at t =
    // 0, 0.25, 0.5 and 0.75, so b itself is never drawn; a line shorter than half a pixel draws
    // nothing.
    int steps = int(std::lround(std::max(std::fabs(dx), std::fabs(dy))));
    // Untextured lines use a scale of 1, since Sample then returns white whatever u and v are.
    double w = state.texture ? state.texture->width : 1, h = state.texture ? state.texture->height : 1;
    for (int i = 0; i < steps; ++i) {
        double t = double(i) / steps;
        int x = int(std::lround(a.x + dx * t)), y = int(std::lround(a.y + dy * t));
        if (x < target.clipLeft || x >= target.clipRight || y < target.clipTop || y >= target.clipBottom)
            continue;
        int64_t ch[4];
        for (int c = 0; c < 4; ++c) {
            double ca = Channel(a.diffuse, c), cb = Channel(b.diffuse, c);
            // Values are interpolated in doubles and rounded to 16.16, so ToByte, Sample and
            // Combine see the same fixed-point inputs as for triangles.
            ch[c] = std::llround((ca + (cb - ca) * t) * kOne);
        }
        int64_t u = std::llround((a.u + (b.u - a.u) * t) * w * kOne);
        int64_t v = std::llround((a.v + (b.v - a.v) * t) * h * kOne);
        uint32_t src = Combine(state, Sample(state, u, v), DiffuseFrom(ch));
        StoreGeneric(target, x, y, BlendArgb(state, src, LoadGeneric(target, x, y)));
    }
}

} // namespace Pavo::DDraw
