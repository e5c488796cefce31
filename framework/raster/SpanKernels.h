// The per-pixel work of the triangle kernels, one template over destination format and options.
// Internal to the rasterizer. These are the straightforward versions; any faster span must match
// them bit for bit.
#pragma once

#include "framework/raster/PointSpanAvx2.h"
#include "framework/raster/TriangleKernel.h"
#include "framework/raster/TriangleWalk.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace Pavo::Raster {

// Destination formats in table order.
enum : int
{
    kFormat8888 = 0,
    kFormat888 = 1,
    kFormat565 = 2,
    kFormat555 = 3,
};

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}
inline uint32_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void Store16(uint8_t* p, uint32_t v)
{
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

// A walked vertex-colour channel (16.16, channel byte as integer part) kept to 0 .. 255.FFFF. Rounded
// gradients can carry it a little past a vertex's value: just below 0 near a transparent vertex, where
// the channel byte would otherwise wrap to 0xFFFF, or past 255 in slivers, where it would wrap to 0.
inline uint32_t ClampChannel(int32_t value)
{
    return value < 0 ? 0u : value > 0xFFFFFF ? 0xFFFFFFu : uint32_t(value);
}

inline uint32_t FetchTexel(const RasterTexture& tex, uint32_t index)
{
    return index < tex.texelCount ? tex.texels[index] : 0u;
}

// Writes red, green, blue as an opaque pixel.
template <int F> inline void StoreOpaque(uint8_t* p, uint32_t r, uint32_t g, uint32_t b)
{
    if constexpr (F == kFormat8888 || F == kFormat888)
        Store32(p, 0xFF000000u | r << 16 | g << 8 | b);
    else if constexpr (F == kFormat565)
        Store16(p, (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    else
        Store16(p, (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

// Blends coverage a (below 240, or exactly 240 for untextured kernels) with the source terms pr,
// pg, pb, which are the source colour already scaled by a.
// Multipliers for dividing by 1 .. 256 exactly: m = ceil(2^25 / t) gives floor(n / t) as
// (n * m) >> 25 for every n below 2^17 (the Granlund-Montgomery bound, 17 + 8 bits).
struct BlendReciprocals
{
    uint32_t m[257];
};

constexpr BlendReciprocals MakeBlendReciprocals()
{
    BlendReciprocals r{};
    for (uint32_t t = 1; t <= 256; ++t)
        r.m[t] = uint32_t(((uint64_t(1) << 25) + t - 1) / t);
    return r;
}

inline constexpr BlendReciprocals kBlendReciprocals = MakeBlendReciprocals();

// floor(n / t) for 1 <= t; the reference divides, the fast path multiplies where that is exact.
template <bool Reference> inline uint32_t BlendDivide(uint32_t n, uint32_t t)
{
    if constexpr (!Reference) {
        if (n < (1u << 17) && t <= 256)
            return uint32_t((uint64_t(n) * kBlendReciprocals.m[t]) >> 25);
    }
    return n / t;
}

template <int F, bool Reference = false>
inline void StoreBlend(uint8_t* p, uint32_t a, uint32_t pr, uint32_t pg, uint32_t pb)
{
    // Coverage 0 (a colour alpha of 0, or one that rounds to it) covers nothing; the blends below
    // would still take a rounding step off the pixel.
    if (a == 0)
        return;
    if constexpr (F == kFormat8888) {
        const uint32_t d = Load32(p);
        const uint32_t da = d >> 24;
        const uint32_t ia = 256 - a;
        // At least a, so never 0 here.
        const uint32_t t = 256 - (((256 - da) * ia) >> 8);
        const uint32_t r = BlendDivide<Reference>(((((d >> 16) & 0xFF) * da) >> 8) * ia + pr * 256, t);
        const uint32_t g = BlendDivide<Reference>(((((d >> 8) & 0xFF) * da) >> 8) * ia + pg * 256, t);
        const uint32_t b = BlendDivide<Reference>((((d & 0xFF) * da) >> 8) * ia + pb * 256, t);
        Store32(p, (t - 1) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
    } else if constexpr (F == kFormat888) {
        const uint32_t d = Load32(p);
        const uint32_t ia = 255 - a;
        const uint32_t r = pr + ((((d >> 16) & 0xFF) * ia) >> 8);
        const uint32_t g = pg + ((((d >> 8) & 0xFF) * ia) >> 8);
        const uint32_t b = pb + (((d & 0xFF) * ia) >> 8);
        Store32(p, 0xFF000000u | r << 16 | g << 8 | b);
    } else if constexpr (F == kFormat565) {
        const uint32_t d = Load16(p);
        const uint32_t w = (255 - a) >> 3;
        const uint32_t scaled =
            ((((d >> 11) & 31) * w) >> 5) << 11 | ((((d >> 5) & 63) * w) >> 5) << 5 | (((d & 31) * w) >> 5);
        Store16(p, scaled + ((pr >> 3) << 11 | (pg >> 2) << 5 | (pb >> 3)));
    } else {
        const uint32_t d = Load16(p);
        const uint32_t w = (255 - a) >> 3;
        const uint32_t scaled =
            ((((d >> 10) & 31) * w) >> 5) << 10 | ((((d >> 5) & 31) * w) >> 5) << 5 | (((d & 31) * w) >> 5);
        Store16(p, scaled + ((pr >> 3) << 10 | (pg >> 3) << 5 | (pb >> 3)));
    }
}

// One kernel: format F and the options of the table. TexAlpha is ignored by untextured and smooth
// kernels (the table gives them one member each). Reference selects the straightforward 0x8888
// blend with true divisions, which the fast kernels must match bit for bit.
template <int F, bool Textured, bool TexAlpha, bool VertexColour, bool GlobalColour, bool Smooth,
          bool Reference>
struct SpanKernel
{
    static constexpr bool kFactors = VertexColour || GlobalColour;
    // Whether a row's side-by-side spans can be drawn as one run of point-sampled groups (DrawRow).
    static constexpr bool kRuns =
        (F == kFormat8888 || F == kFormat888) && Textured && !Smooth && !Reference && kFactors;
    static constexpr int kAttrs = (VertexColour ? 4 : 0) + (Textured ? 2 : 0);
    static constexpr int kU = VertexColour ? 4 : 0;
    static constexpr int kV = kU + 1;
    static constexpr int kBytes = (F == kFormat8888 || F == kFormat888) ? 4 : 2;

    RasterTexture texture;
    RasterColour colour;

    void Load(const RasterVertex& v, int32_t* k) const
    {
        if constexpr (VertexColour) {
            if constexpr (GlobalColour) {
                // The call's colour is folded into the vertex colours once, on the kernel's copies.
                k[0] = int32_t((uint32_t(v.a) * uint32_t(colour.a)) >> 8);
                k[1] = int32_t((uint32_t(v.r) * uint32_t(colour.r)) >> 8);
                k[2] = int32_t((uint32_t(v.g) * uint32_t(colour.g)) >> 8);
                k[3] = int32_t((uint32_t(v.b) * uint32_t(colour.b)) >> 8);
            } else {
                k[0] = v.a;
                k[1] = v.r;
                k[2] = v.g;
                k[3] = v.b;
            }
        }
        if constexpr (Textured) {
            k[kU] = v.u;
            k[kV] = v.v;
        }
    }

    void StartSpan(int32_t* k) const
    {
        if constexpr (Textured && Smooth) {
            // Bilinear samples are taken half a texel up and left, so a texel centre maps to itself.
            k[kU] = Sub(k[kU], 0x8000);
            k[kV] = Sub(k[kV], 0x8000);
        } else {
            (void)k;
        }
    }

    void Draw(uint8_t* p, int count, const int32_t* start, const int32_t* g) const
    {
        // Local copies: pixel stores go through a byte pointer, which could otherwise alias them
        // and force a reload of every attribute after each pixel.
        int32_t k[kAttrs], step[kAttrs];
        for (int i = 0; i < kAttrs; ++i) {
            k[i] = start[i];
            step[i] = g[i];
        }
        if constexpr (Textured && (TexAlpha || GlobalColour) && !VertexColour && !Smooth && !Reference) {
            // Plain or faded sprites: whole groups of eight pixels in vector registers where the
            // processor can.
            PointGroups(p, count, k, step, GlobalColour, colour);
        }
        if constexpr ((F == kFormat8888 || F == kFormat888) && Textured && !TexAlpha && !kFactors &&
                      !Smooth && !Reference) {
            // Opaque sprites only moved copy whole groups of texels lying side by side.
            for (; count >= 8; count -= 8) {
                const uint32_t* run = TexelRun(texture, uint32_t(k[kU]), uint32_t(k[kV]), step[kU], step[kV]);
                if (run) {
                    for (int i = 0; i < 8; ++i)
                        Store32(p + i * kBytes, 0xFF000000u | run[i]);
                    k[kU] = Add(k[kU], Mul(step[kU], 8));
                    k[kV] = Add(k[kV], Mul(step[kV], 8));
                    p += 8 * kBytes;
                    continue;
                }
                for (int i = 0; i < 8; ++i, p += kBytes) {
                    Pixel(p, k);
                    k[kU] = Add(k[kU], step[kU]);
                    k[kV] = Add(k[kV], step[kV]);
                }
            }
        }
        if constexpr (Textured && VertexColour && !Smooth && !Reference) {
            // One colour over the whole span (flat-coloured triangles, the usual opaque white): the
            // factors are taken once and only the texture position is walked.
            if ((step[0] | step[1] | step[2] | step[3]) == 0) {
                uint32_t fa, fr, fg, fb;
                Factors(k, fa, fr, fg, fb);
                // The flat colour is a constant factor set, as the call's colour is to a sprite.
                const RasterColour flat{int32_t(fa), int32_t(fr), int32_t(fg), int32_t(fb)};
                PointGroups(p, count, k, step, true, flat);
                for (; count > 0; --count, p += kBytes) {
                    PointWith(p, k, fa, fr, fg, fb);
                    k[kU] = Add(k[kU], step[kU]);
                    k[kV] = Add(k[kV], step[kV]);
                }
                return;
            }
        }
        for (; count > 0; --count, p += kBytes) {
            Pixel(p, k);
            for (int i = 0; i < kAttrs; ++i)
                k[i] = Add(k[i], step[i]);
        }
    }

    // A row's spans (RowSegment) as Draw of each in turn. Spans that lie side by side under one set of
    // factors are drawn as one run where the vector path can: each pixel lies in one span only, so the
    // order they are drawn in changes nothing, and the run needs no tail of single pixels per span.
    template <class Segment> void DrawRow(uint8_t* row, const Segment* segments, int n) const
    {
        if constexpr (kRuns) {
            if (n > 1 && DrawRuns(row, segments, n))
                return;
        }
        for (int i = 0; i < n; ++i)
            Draw(row + size_t(segments[i].s) * kBytes, segments[i].e - segments[i].s, segments[i].k,
                 segments[i].g);
    }

    // The spans in runs of point-sampled groups, when they do not overlap and share their factors;
    // false (nothing drawn) otherwise.
    template <class Segment> bool DrawRuns(uint8_t* row, const Segment* segments, int n) const
    {
        bool factors = GlobalColour;
        RasterColour c = colour;
        if constexpr (VertexColour) {
            // Flat colours, the same in every span: the factors of the flat path.
            uint32_t fa, fr, fg, fb;
            Factors(segments[0].k, fa, fr, fg, fb);
            for (int i = 0; i < n; ++i) {
                const int32_t* g = segments[i].g;
                if ((g[0] | g[1] | g[2] | g[3]) != 0)
                    return false;
                for (int j = 0; j < 4; ++j)
                    if (segments[i].k[j] != segments[0].k[j])
                        return false;
            }
            factors = true;
            c = RasterColour{int32_t(fa), int32_t(fr), int32_t(fg), int32_t(fb)};
        }
        thread_local std::vector<PointSegment> sorted;
        thread_local std::vector<int> spanOf;
        spanOf.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            spanOf[size_t(i)] = i;
        // By first column; a row's spans come nearly in order (a cell's two triangles the other way
        // round), which insertion sorts in one pass.
        for (int i = 1; i < n; ++i)
            for (int j = i; j > 0 && segments[spanOf[size_t(j)]].s < segments[spanOf[size_t(j - 1)]].s; --j)
                std::swap(spanOf[size_t(j)], spanOf[size_t(j - 1)]);
        sorted.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const Segment& seg = segments[spanOf[size_t(i)]];
            sorted[size_t(i)] = PointSegment{seg.s, seg.e, seg.k[kU], seg.k[kV], seg.g[kU], seg.g[kV]};
        }
        for (int i = 1; i < n; ++i)
            if (sorted[size_t(i - 1)].e > sorted[size_t(i)].s)
                return false;
        for (int first = 0; first < n;) {
            int last = first + 1;
            while (last < n && sorted[size_t(last - 1)].e == sorted[size_t(last)].s)
                ++last;
            const int32_t reached = F == kFormat8888
                                        ? PointSegments8888(row, &sorted[size_t(first)], last - first,
                                                            TexAlpha, factors, texture, c)
                                        : PointSegments888(row, &sorted[size_t(first)], last - first,
                                                           TexAlpha, factors, texture, c);
            // The pixels left after the last whole group, span by span from where the groups stopped.
            for (int i = first; i < last; ++i) {
                const Segment& seg = segments[spanOf[size_t(i)]];
                if (seg.e <= reached)
                    continue;
                const int32_t from = std::max(seg.s, reached);
                int32_t k[kAttrs];
                for (int a = 0; a < kAttrs; ++a)
                    k[a] = Add(seg.k[a], Mul(seg.g[a], from - seg.s));
                Draw(row + size_t(from) * kBytes, seg.e - from, k, seg.g);
            }
            first = last;
        }
        return true;
    }

    // Point-sampled pixels with constant factors (`factors` false: none), eight at a time on the
    // 32-bit screens where the processor can; moves p, count and the texture position past them.
    void PointGroups(uint8_t*& p, int& count, int32_t* k, const int32_t* step, bool factors,
                     const RasterColour& c) const
    {
        if constexpr (F == kFormat8888 || F == kFormat888) {
            const int32_t u = k[kU], v = k[kV], du = step[kU], dv = step[kV];
            int done = 0;
            if constexpr (!TexAlpha)
                done = F == kFormat8888 ? PointSpanColour8888(p, count, u, v, du, dv, texture, c)
                                        : PointSpanColour888(p, count, u, v, du, dv, texture, c);
            else if constexpr (F == kFormat8888)
                done = factors ? PointSpanAlphaColour8888(p, count, u, v, du, dv, texture, c)
                               : PointSpanAlpha8888(p, count, u, v, du, dv, texture);
            else
                done = factors ? PointSpanAlphaColour888(p, count, u, v, du, dv, texture, c)
                               : PointSpanAlpha888(p, count, u, v, du, dv, texture);
            if (done > 0) {
                p += size_t(done) * kBytes;
                count -= done;
                k[kU] = int32_t(uint32_t(k[kU]) + uint32_t(step[kU]) * uint32_t(done));
                k[kV] = int32_t(uint32_t(k[kV]) + uint32_t(step[kV]) * uint32_t(done));
            }
        } else {
            (void)p, (void)count, (void)k, (void)step, (void)factors, (void)c;
        }
    }

    // Factor set: the walked vertex colour, else the call's colour.
    void Factors(const int32_t* k, uint32_t& fa, uint32_t& fr, uint32_t& fg, uint32_t& fb) const
    {
        if constexpr (VertexColour) {
            fa = ClampChannel(k[0]) >> 16;
            fr = ClampChannel(k[1]) >> 16;
            fg = ClampChannel(k[2]) >> 16;
            fb = ClampChannel(k[3]) >> 16;
        } else {
            (void)k;
            fa = uint32_t(colour.a);
            fr = uint32_t(colour.r);
            fg = uint32_t(colour.g);
            fb = uint32_t(colour.b);
        }
    }

    void Pixel(uint8_t* p, const int32_t* k) const
    {
        if constexpr (!Textured)
            Untextured(p, k);
        else if constexpr (Smooth)
            Bilinear(p, k);
        else
            Point(p, k);
    }

    void Untextured(uint8_t* p, const int32_t* k) const
    {
        const uint32_t va = ClampChannel(k[0]);
        if (va <= 0x80000)
            return;
        const uint32_t vr = ClampChannel(k[1]), vg = ClampChannel(k[2]), vb = ClampChannel(k[3]);
        const uint32_t sr = (vr >> 16) & 0xFF, sg = (vg >> 16) & 0xFF, sb = (vb >> 16) & 0xFF;
        if (va > 0xF00000) {
            StoreOpaque<F>(p, sr, sg, sb);
            return;
        }
        const uint32_t a = va >> 16;
        if constexpr (F == kFormat8888)
            StoreBlend<F, Reference>(p, a, (vr * a) >> 24, ((vg >> 8) * a) >> 16, ((vb >> 16) * a) >> 8);
        else
            StoreBlend<F, Reference>(p, a, (sr * a) >> 8, (sg * a) >> 8, (sb * a) >> 8);
    }

    void Point(uint8_t* p, const int32_t* k) const
    {
        uint32_t fa = 0, fr = 0, fg = 0, fb = 0;
        if constexpr (kFactors)
            Factors(k, fa, fr, fg, fb);
        PointWith(p, k, fa, fr, fg, fb);
    }

    // A nearest texel with the factors given (unused without factors).
    void PointWith(uint8_t* p, const int32_t* k, [[maybe_unused]] uint32_t fa, [[maybe_unused]] uint32_t fr,
                   [[maybe_unused]] uint32_t fg, [[maybe_unused]] uint32_t fb) const
    {
        const uint32_t index = (uint32_t(k[kV]) >> 16) * texture.width + (uint32_t(k[kU]) >> 16);
        const uint32_t t = FetchTexel(texture, index);
        const uint32_t ta = t >> 24, tr = (t >> 16) & 0xFF, tg = (t >> 8) & 0xFF, tb = t & 0xFF;
        if constexpr (TexAlpha) {
            if (ta <= 8)
                return;
            uint32_t a = ta, sr = tr, sg = tg, sb = tb;
            if constexpr (kFactors) {
                a = (fa * ta) >> 8;
                sr = (fr * tr) >> 8;
                sg = (fg * tg) >> 8;
                sb = (fb * tb) >> 8;
            }
            if (a >= 240)
                StoreOpaque<F>(p, sr, sg, sb);
            else
                StoreBlend<F, Reference>(p, a, (sr * a) >> 8, (sg * a) >> 8, (sb * a) >> 8);
        } else if constexpr (kFactors) {
            const uint32_t sr = (fr * tr) >> 8, sg = (fg * tg) >> 8, sb = (fb * tb) >> 8;
            if (fa >= 241) {
                StoreOpaque<F>(p, sr, sg, sb);
            } else {
                const uint32_t a = (fa * 255) >> 8;
                StoreBlend<F, Reference>(p, a, (sr * a) >> 8, (sg * a) >> 8, (sb * a) >> 8);
            }
        } else {
            StoreOpaque<F>(p, tr, tg, tb);
        }
    }

    void Bilinear(uint8_t* p, const int32_t* k) const
    {
        const int32_t su = k[kU], sv = k[kV];
        const int32_t flu = FixedFloor(su), flv = FixedFloor(sv);
        const uint32_t fu = (uint32_t(Sub(su, flu)) & 0xFFFE) | 1;
        const uint32_t fv = (uint32_t(Sub(sv, flv)) & 0xFFFE) | 1;
        const uint32_t index = uint32_t(flv >> 16) * texture.width + uint32_t(flu >> 16);
        const uint32_t t00 = FetchTexel(texture, index);
        const uint32_t t10 = FetchTexel(texture, index + 1);
        const uint32_t t01 = FetchTexel(texture, index + texture.width);
        const uint32_t t11 = FetchTexel(texture, index + texture.width + 1);
        const uint32_t w00 = ((0x10000 - fu) * (0x10000 - fv)) >> 16;
        const uint32_t w10 = (fu * (0x10000 - fv)) >> 16;
        const uint32_t w01 = ((0x10000 - fu) * fv) >> 16;
        const uint32_t w11 = (fu * fv) >> 16;
        const uint32_t k00 = (w00 * (t00 >> 24)) >> 16;
        const uint32_t k10 = (w10 * (t10 >> 24)) >> 16;
        const uint32_t k01 = (w01 * (t01 >> 24)) >> 16;
        const uint32_t k11 = (w11 * (t11 >> 24)) >> 16;
        const uint32_t s = k00 + k10 + k01 + k11;
        if (s <= 8)
            return;
        auto channel = [&](int shift) {
            return (((t00 >> shift) & 0xFF) * k00 + ((t10 >> shift) & 0xFF) * k10 +
                    ((t01 >> shift) & 0xFF) * k01 + ((t11 >> shift) & 0xFF) * k11) >>
                   8;
        };
        uint32_t cr = channel(16), cg = channel(8), cb = channel(0);
        uint32_t a = s;
        if constexpr (kFactors) {
            uint32_t q, mr, mg, mb;
            Factors(k, q, mr, mg, mb);
            cr = (((cr * mr) >> 8) * q) >> 8;
            cg = (((cg * mg) >> 8) * q) >> 8;
            cb = (((cb * mb) >> 8) * q) >> 8;
            a = (q * s) >> 8;
        }
        if (a >= 240)
            StoreOpaque<F>(p, cr, cg, cb);
        else
            StoreBlend<F, Reference>(p, a, cr, cg, cb);
    }
};

template <int F, bool Textured, bool TexAlpha, bool VertexColour, bool GlobalColour, bool Smooth,
          bool Reference>
void TriangleKernelT(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits,
                     int pitch, const RasterTexture& texture, const RasterColour& colour,
                     const RasterBounds& bounds)
{
    if constexpr (Textured) {
        if (texture.texels == nullptr)
            return;
    }
    const SpanKernel<F, Textured, TexAlpha, VertexColour, GlobalColour, Smooth, Reference> span{texture,
                                                                                                colour};
    WalkTriangle(v0, v1, v2, bits, pitch, bounds, span);
}

template <int F, bool Textured, bool TexAlpha, bool VertexColour, bool GlobalColour, bool Smooth>
void TriangleListKernelT(const RasterVertex* records, int count, void* bits, int pitch,
                         const RasterTexture& texture, const RasterColour& colour, const RasterBounds& bounds)
{
    if constexpr (Textured) {
        if (texture.texels == nullptr)
            return;
    }
    const SpanKernel<F, Textured, TexAlpha, VertexColour, GlobalColour, Smooth, false> span{texture, colour};
    WalkTriangleRows(records, count, bits, pitch, bounds, span);
}

// The routine for a kernel: one triangle's, or with List a list's.
template <bool List, bool Reference, int F, bool Textured, bool TexAlpha, bool VertexColour,
          bool GlobalColour, bool Smooth>
constexpr auto KernelRoutine()
{
    if constexpr (List) {
        // Only kernels that draw a row's spans as runs gain from the row-by-row walk.
        if constexpr (SpanKernel<F, Textured, TexAlpha, VertexColour, GlobalColour, Smooth, false>::kRuns)
            return &TriangleListKernelT<F, Textured, TexAlpha, VertexColour, GlobalColour, Smooth>;
        else
            return TriangleListKernel(nullptr);
    } else
        return &TriangleKernelT<F, Textured, TexAlpha, VertexColour, GlobalColour, Smooth, Reference>;
}

// The kernel for one table index. Options a kernel ignores map to one member, so the 128 entries
// hold 56 distinct routines.
template <size_t I, bool Reference, bool List = false> constexpr auto KernelForIndex()
{
    constexpr int F = int(I >> 5);
    constexpr bool textured = (I & 16) != 0;
    constexpr bool textureAlpha = (I & 8) != 0;
    constexpr bool vertexColour = (I & 4) != 0;
    constexpr bool globalColour = (I & 2) != 0;
    constexpr bool smooth = (I & 1) != 0;
    using Routine = std::conditional_t<List, TriangleListKernel, TriangleKernel>;
    if constexpr (!textured) {
        if constexpr (!vertexColour) {
            if constexpr (List)
                return Routine(nullptr);
            else
                return Routine(&NullTriangleKernel);
        } else
            return Routine(KernelRoutine<List, Reference, F, false, false, true, globalColour, false>());
    } else if constexpr (smooth) {
        // Smooth always comes with texture alpha; the entries without it are never looked up.
        return Routine(KernelRoutine<List, Reference, F, true, true, vertexColour, globalColour, true>());
    } else if constexpr (!textureAlpha && !vertexColour && !globalColour && F == kFormat888) {
        // A plain copy writes alpha 0xFF in both 32-bit formats: one routine serves them.
        return Routine(KernelRoutine<List, Reference, kFormat8888, true, false, false, false, false>());
    } else {
        return Routine(
            KernelRoutine<List, Reference, F, true, textureAlpha, vertexColour, globalColour, false>());
    }
}

template <bool Reference, size_t... I>
constexpr std::array<TriangleKernel, sizeof...(I)> MakeKernelTable(std::index_sequence<I...>)
{
    return {KernelForIndex<I, Reference>()...};
}

// Entries without pixel work (untextured without vertex colours) are null.
template <size_t... I>
constexpr std::array<TriangleListKernel, sizeof...(I)> MakeListKernelTable(std::index_sequence<I...>)
{
    return {KernelForIndex<I, false, true>()...};
}

} // namespace Pavo::Raster
