#include "framework/raster/PointSpanAvx2.h"

#include "framework/base/SpanCheck.h"

#include <immintrin.h>

#include <atomic>

namespace Pavo::Raster {

namespace {

std::atomic<bool> gAllowVectorSpans{true};

#define PAVO_AVX2 PAVO_AVX2_LOOP

// floor(n / t) per lane for 0 <= n < 2^24 and 1 <= t <= 256: the correctly rounded quotient of two
// exact floats is within a rounding step of n / t, and a fraction is at least 1 / t, so truncating
// it gives the floor.
PAVO_AVX2 inline __m256i Divide(__m256i n, __m256 t)
{
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), t));
}

// Channel c of the blend's numerator: ((d_c * da) >> 8) * (256 - a) + ((s_c * a) >> 8) * 256.
template <int Shift>
PAVO_AVX2 inline __m256i Numerator(__m256i d, __m256i t, __m256i da, __m256i a, __m256i ia)
{
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i dc = _mm256_and_si256(_mm256_srli_epi32(d, Shift), byteMask);
    const __m256i sc = _mm256_and_si256(_mm256_srli_epi32(t, Shift), byteMask);
    return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(dc, da), 8), ia),
                            _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(sc, a), 8), 8));
}

// The texels at eight indices, 0 past the texture. Scaled but unturned sprites read at most 16
// texels in a row per group of eight pixels: two loads and a permute each, far cheaper than a gather.
PAVO_AVX2 inline __m256i Fetch(const int* texels, uint32_t count, __m256i index, __m256i limit, __m256i bias)
{
    const uint32_t base = static_cast<uint32_t>(_mm256_cvtsi256_si32(index));
    const __m256i rel = _mm256_sub_epi32(index, _mm256_set1_epi32(static_cast<int>(base)));
    const __m256i fifteen = _mm256_set1_epi32(15);
    if (count >= 16 && base <= count - 16 &&
        _mm256_testc_si256(_mm256_cmpeq_epi32(_mm256_max_epu32(rel, fifteen), fifteen),
                           _mm256_set1_epi32(-1))) {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + base));
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + base + 8));
        return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, rel), _mm256_permutevar8x32_epi32(hi, rel),
                                  _mm256_cmpgt_epi32(rel, _mm256_set1_epi32(7)));
    }
    const __m256i inside = _mm256_cmpgt_epi32(limit, _mm256_xor_si256(index, bias));
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, index, inside, 4);
}

// Eight pixels of the 0x888 blend, in 16-bit lanes (every product of two bytes fits): the texel's
// channels s (with factors, (f * c) >> 8, its alpha slot giving a = (fa * ta) >> 8), then s where a
// is 240 or more, else ((s * a) >> 8) + ((d * (255 - a)) >> 8), each below 256; alpha 0xFF.
template <bool Factors> PAVO_AVX2 inline __m256i Mix888(__m256i texel, __m256i d, __m256i factors)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i threshold = _mm256_set1_epi16(239);
    __m256i half[2];
    for (int i = 0; i < 2; ++i) {
        const __m256i x = i ? _mm256_unpackhi_epi8(texel, zero) : _mm256_unpacklo_epi8(texel, zero);
        const __m256i dc = i ? _mm256_unpackhi_epi8(d, zero) : _mm256_unpacklo_epi8(d, zero);
        __m256i sc = x;
        if constexpr (Factors)
            sc = _mm256_srli_epi16(_mm256_mullo_epi16(x, factors), 8);
        const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sc, 0xFF), 0xFF);
        const __m256i mixed =
            _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sc, a), 8),
                             _mm256_srli_epi16(_mm256_mullo_epi16(dc, _mm256_sub_epi16(full, a)), 8));
        half[i] = _mm256_blendv_epi8(mixed, sc, _mm256_cmpgt_epi16(a, threshold));
    }
    return _mm256_or_si256(_mm256_packus_epi16(half[0], half[1]),
                           _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The texel's channels under the factors, (f * c) >> 8, as an opaque 0x888 pixel: what Mix888 gives
// wherever the coverage is 240 or more.
PAVO_AVX2 inline __m256i ScaledOpaque888(__m256i texel, __m256i factors)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(texel, zero), factors), 8);
    const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(texel, zero), factors), 8);
    return _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// (channel c of t * f) >> 8 per lane.
template <int Shift> PAVO_AVX2 inline __m256i Scaled(__m256i t, __m256i f)
{
    const __m256i c = _mm256_and_si256(_mm256_srli_epi32(t, Shift), _mm256_set1_epi32(0xFF));
    return _mm256_srli_epi32(_mm256_mullo_epi32(c, f), 8);
}

// What a group of eight pixels needs besides its texels: the colour in the layouts the blends use.
struct GroupConstants
{
    __m256i fa, fr, fg, fb;
    __m256i factors16;
    // Under a colour alpha below 241 no texel covers fully: (fa * ta) >> 8 stays below 240.
    bool canCover;
};

PAVO_AVX2 inline GroupConstants ConstantsOf(const RasterColour& colour)
{
    GroupConstants c;
    c.fa = _mm256_set1_epi32(colour.a);
    c.fr = _mm256_set1_epi32(colour.r);
    c.fg = _mm256_set1_epi32(colour.g);
    c.fb = _mm256_set1_epi32(colour.b);
    // The colour as 16-bit factors in each pixel's channel order: blue, green, red, alpha.
    c.factors16 = _mm256_set1_epi64x(
        static_cast<long long>(uint64_t(uint16_t(colour.a)) << 48 | uint64_t(uint16_t(colour.r)) << 32 |
                               uint64_t(uint16_t(colour.g)) << 16 | uint64_t(uint16_t(colour.b))));
    c.canCover = colour.a >= 241;
    return c;
}

// Factors: the call's colour (each channel 0..255) scales the texel as the per-pixel path does:
// alpha (fa * ta) >> 8 and each channel (f * c) >> 8, decided on by the texel's own alpha. Opaque:
// the 0x888 destination, whose alpha is neither read nor kept: (s * a) >> 8 + (d * (255 - a)) >> 8.
// Without TexAlpha the texture's alpha is not read: each texel counts as opaque, so coverage is the
// colour's alone, (fa * 255) >> 8, as in the per-pixel path. Draws the eight pixels at p from their
// texels.
template <bool Factors, bool Opaque, bool TexAlpha>
PAVO_AVX2 inline void Group(uint8_t* p, __m256i texel, const GroupConstants& c)
{
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if constexpr (!TexAlpha)
        texel = _mm256_or_si256(texel, alphaMask);
    const __m256i ta = _mm256_srli_epi32(texel, 24);
    // Texel alpha 8 or less leaves the pixel; alpha 240 or more writes it opaque; the rest blend.
    __m256i drawn = _mm256_cmpgt_epi32(ta, _mm256_set1_epi32(8));
    // The coverage: the texel's alpha, under the factors (fa * ta) >> 8, which leaves the pixel
    // when it comes to 0.
    __m256i a = ta;
    if constexpr (Factors) {
        a = _mm256_srli_epi32(_mm256_mullo_epi32(c.fa, ta), 8);
        drawn = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_setzero_si256()), drawn);
    }
    if (_mm256_testz_si256(drawn, drawn))
        return;
    if constexpr (Opaque) {
        // Eight texels that cover fully (the inside of most sprites and layers) are written without
        // reading the screen: as they are, or scaled by the factors.
        if constexpr (!Factors) {
            const __m256i solid = _mm256_cmpgt_epi32(ta, _mm256_set1_epi32(239));
            if (_mm256_testc_si256(solid, _mm256_set1_epi32(-1))) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_or_si256(texel, alphaMask));
                return;
            }
        } else if (c.canCover) {
            const __m256i solid = _mm256_cmpgt_epi32(a, _mm256_set1_epi32(239));
            if (_mm256_testc_si256(solid, _mm256_set1_epi32(-1))) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), ScaledOpaque888(texel, c.factors16));
                return;
            }
        }
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                            _mm256_blendv_epi8(d, Mix888<Factors>(texel, d, c.factors16), drawn));
        return;
    }
    __m256i t = texel;
    if constexpr (Factors) {
        t = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(Scaled<16>(texel, c.fr), 16),
                                            _mm256_slli_epi32(Scaled<8>(texel, c.fg), 8)),
                            Scaled<0>(texel, c.fb));
    }
    const __m256i opaque = _mm256_cmpgt_epi32(a, _mm256_set1_epi32(239));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i out = _mm256_or_si256(t, alphaMask);
    const __m256i blend = _mm256_andnot_si256(opaque, drawn);
    if (!_mm256_testz_si256(blend, blend)) {
        const __m256i ia = _mm256_sub_epi32(_mm256_set1_epi32(256), a);
        const __m256i da = _mm256_srli_epi32(d, 24);
        // T = 256 - ((256 - da) * (256 - a) >> 8); the stored alpha is T - 1.
        const __m256i tt = _mm256_sub_epi32(
            _mm256_set1_epi32(256),
            _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), da), ia), 8));
        // Over opaque pixels T is 256 wherever a is at least 1, as in every lane that blends.
        const bool whole = _mm256_testc_si256(d, alphaMask);
        const __m256i nr = Numerator<16>(d, t, da, a, ia), ng = Numerator<8>(d, t, da, a, ia),
                      nb = Numerator<0>(d, t, da, a, ia);
        __m256i r, g, b;
        if (whole) {
            r = _mm256_srli_epi32(nr, 8);
            g = _mm256_srli_epi32(ng, 8);
            b = _mm256_srli_epi32(nb, 8);
        } else {
            // Wherever a pixel blends T is at least a, so at least 1; elsewhere any divisor will do.
            const __m256 tf = _mm256_cvtepi32_ps(_mm256_max_epi32(tt, _mm256_set1_epi32(1)));
            r = Divide(nr, tf);
            g = Divide(ng, tf);
            b = Divide(nb, tf);
        }
        const __m256i mixed =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(tt, _mm256_set1_epi32(1)), 24),
                                            _mm256_slli_epi32(_mm256_and_si256(r, byteMask), 16)),
                            _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(g, byteMask), 8),
                                            _mm256_and_si256(b, byteMask)));
        out = _mm256_blendv_epi8(out, mixed, blend);
    }
    out = _mm256_blendv_epi8(d, out, drawn);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
}

// Texture lookups for groups of eight pixels walking from (u, v) by (du, dv) per pixel.
struct Walker
{
    __m256i width, limit, bias;
    const int* texels;
    const RasterTexture* tex;
};

PAVO_AVX2 inline Walker WalkerOf(const RasterTexture& tex)
{
    Walker w;
    w.width = _mm256_set1_epi32(static_cast<int>(tex.width));
    // Unsigned index < texelCount, as a signed comparison of both sides offset by 2^31.
    w.bias = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    w.limit = _mm256_xor_si256(_mm256_set1_epi32(static_cast<int>(tex.texelCount)), w.bias);
    w.texels = reinterpret_cast<const int*>(tex.texels);
    w.tex = &tex;
    return w;
}

// The texels of the group whose lanes stand at uu, vv; a run TexelRun vouches for is read at once.
PAVO_AVX2 inline __m256i GroupTexels(const Walker& w, __m256i uu, __m256i vv, int32_t du, int32_t dv)
{
    const uint32_t* run = TexelRun(*w.tex, static_cast<uint32_t>(_mm256_cvtsi256_si32(uu)),
                                   static_cast<uint32_t>(_mm256_cvtsi256_si32(vv)), du, dv);
    if (run)
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run));
    const __m256i index =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), w.width), _mm256_srli_epi32(uu, 16));
    return Fetch(w.texels, w.tex->texelCount, index, w.limit, w.bias);
}

// Lane positions start + lane * step.
PAVO_AVX2 inline __m256i Lanes(int32_t start, int32_t step)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(_mm256_set1_epi32(start), _mm256_mullo_epi32(lane, _mm256_set1_epi32(step)));
}

template <bool Factors, bool Opaque, bool TexAlpha = true>
PAVO_AVX2 int Span(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                   const RasterTexture& tex, const RasterColour& colour)
{
    // Texels come from runs TexelRun vouches for or from gathers clamped to the texture; the span
    // written is checked here.
    CheckSpanWrite(p, static_cast<long>(count) * 4);
    const GroupConstants c = ConstantsOf(colour);
    const Walker w = WalkerOf(tex);
    __m256i uu = Lanes(u, du), vv = Lanes(v, dv);
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(du) * 8u));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(dv) * 8u));
    int done = 0;
    for (; done + 8 <= count; done += 8, p += 32) {
        const __m256i texel = GroupTexels(w, uu, vv, du, dv);
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
        Group<Factors, Opaque, TexAlpha>(p, texel, c);
    }
    return done;
}

// Span over segments laid end to end: a group inside one segment walks as Span does; a group across
// segments takes each lane's position from its own segment.
template <bool Factors, bool Opaque, bool TexAlpha>
PAVO_AVX2 int Segments(uint8_t* row, const PointSegment* seg, int n, const RasterTexture& tex,
                       const RasterColour& colour)
{
    const int32_t x0 = seg[0].s, x1 = seg[n - 1].e;
    CheckSpanWrite(row + size_t(x0) * 4, static_cast<long>(x1 - x0) * 4);
    const GroupConstants c = ConstantsOf(colour);
    const Walker w = WalkerOf(tex);
    // The position of column x in segment i, as the segment's walk reaches it.
    auto at = [&](int i, int32_t x, int32_t& u, int32_t& v) {
        const uint32_t steps = static_cast<uint32_t>(x - seg[i].s);
        u = static_cast<int32_t>(static_cast<uint32_t>(seg[i].u) + static_cast<uint32_t>(seg[i].du) * steps);
        v = static_cast<int32_t>(static_cast<uint32_t>(seg[i].v) + static_cast<uint32_t>(seg[i].dv) * steps);
    };
    int i = 0;
    int32_t x = x0;
    // Whether uu, vv still have to be set for column x in segment i.
    bool fresh = true;
    __m256i uu = _mm256_setzero_si256(), vv = _mm256_setzero_si256();
    for (; x + 8 <= x1; x += 8) {
        uint8_t* p = row + size_t(x) * 4;
        while (x >= seg[i].e) {
            ++i;
            fresh = true;
        }
        if (fresh) {
            int32_t u, v;
            at(i, x, u, v);
            uu = Lanes(u, seg[i].du);
            vv = Lanes(v, seg[i].dv);
            fresh = false;
        }
        if (x + 8 <= seg[i].e) {
            const __m256i texel = GroupTexels(w, uu, vv, seg[i].du, seg[i].dv);
            uu = _mm256_add_epi32(uu,
                                  _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(seg[i].du) * 8u)));
            vv = _mm256_add_epi32(vv,
                                  _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(seg[i].dv) * 8u)));
            Group<Factors, Opaque, TexAlpha>(p, texel, c);
            continue;
        }
        // Across spans: each lane takes its position from the span holding its column.
        const __m256i column = Lanes(x, 1);
        __m256i pu = _mm256_setzero_si256(), pv = _mm256_setzero_si256();
        for (int j = i; j < n && seg[j].s < x + 8; ++j) {
            const __m256i in = _mm256_and_si256(_mm256_cmpgt_epi32(column, _mm256_set1_epi32(seg[j].s - 1)),
                                                _mm256_cmpgt_epi32(_mm256_set1_epi32(seg[j].e), column));
            const __m256i steps = _mm256_sub_epi32(column, _mm256_set1_epi32(seg[j].s));
            pu = _mm256_blendv_epi8(pu,
                                    _mm256_add_epi32(_mm256_set1_epi32(seg[j].u),
                                                     _mm256_mullo_epi32(steps, _mm256_set1_epi32(seg[j].du))),
                                    in);
            pv = _mm256_blendv_epi8(pv,
                                    _mm256_add_epi32(_mm256_set1_epi32(seg[j].v),
                                                     _mm256_mullo_epi32(steps, _mm256_set1_epi32(seg[j].dv))),
                                    in);
        }
        const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(pv, 16), w.width),
                                               _mm256_srli_epi32(pu, 16));
        const __m256i texel = Fetch(w.texels, tex.texelCount, index, w.limit, w.bias);
        Group<Factors, Opaque, TexAlpha>(p, texel, c);
        fresh = true;
    }
    return x;
}

#undef PAVO_AVX2

} // namespace

namespace {

// Channels past a byte keep to the per-pixel path, whose unsigned products they rely on.
bool ColourBytes(const RasterColour& colour)
{
    auto byte = [](int32_t c) { return c >= 0 && c <= 255; };
    return byte(colour.a) && byte(colour.r) && byte(colour.g) && byte(colour.b);
}

bool VectorSpans(int count)
{
    static const bool kHas = __builtin_cpu_supports("avx2") != 0;
    return kHas && count >= 8 && gAllowVectorSpans.load(std::memory_order_relaxed);
}

} // namespace

int PointSpanAlpha8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                       const RasterTexture& texture)
{
    if (!VectorSpans(count))
        return 0;
    return Span<false, false>(p, count, u, v, du, dv, texture, RasterColour{255, 255, 255, 255});
}

int PointSpanAlpha888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                      const RasterTexture& texture)
{
    if (!VectorSpans(count))
        return 0;
    return Span<false, true>(p, count, u, v, du, dv, texture, RasterColour{255, 255, 255, 255});
}

int PointSpanAlphaColour8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                             const RasterTexture& texture, const RasterColour& colour)
{
    if (!VectorSpans(count) || !ColourBytes(colour))
        return 0;
    return Span<true, false>(p, count, u, v, du, dv, texture, colour);
}

int PointSpanAlphaColour888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                            const RasterTexture& texture, const RasterColour& colour)
{
    if (!VectorSpans(count) || !ColourBytes(colour))
        return 0;
    return Span<true, true>(p, count, u, v, du, dv, texture, colour);
}

int PointSpanColour8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                        const RasterTexture& texture, const RasterColour& colour)
{
    if (!VectorSpans(count) || !ColourBytes(colour))
        return 0;
    return Span<true, false, false>(p, count, u, v, du, dv, texture, colour);
}

int PointSpanColour888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                       const RasterTexture& texture, const RasterColour& colour)
{
    if (!VectorSpans(count) || !ColourBytes(colour))
        return 0;
    return Span<true, true, false>(p, count, u, v, du, dv, texture, colour);
}

namespace {

template <bool Opaque>
int PointSegmentsOf(uint8_t* row, const PointSegment* segments, int n, bool texAlpha, bool factors,
                    const RasterTexture& texture, const RasterColour& colour)
{
    if (n <= 0 || !VectorSpans(segments[n - 1].e - segments[0].s) || !ColourBytes(colour))
        return n > 0 ? segments[0].s : 0;
    if (!texAlpha)
        return Segments<true, Opaque, false>(row, segments, n, texture, colour);
    return factors ? Segments<true, Opaque, true>(row, segments, n, texture, colour)
                   : Segments<false, Opaque, true>(row, segments, n, texture, colour);
}

} // namespace

int PointSegments8888(uint8_t* row, const PointSegment* segments, int n, bool texAlpha, bool factors,
                      const RasterTexture& texture, const RasterColour& colour)
{
    return PointSegmentsOf<false>(row, segments, n, texAlpha, factors, texture, colour);
}

int PointSegments888(uint8_t* row, const PointSegment* segments, int n, bool texAlpha, bool factors,
                     const RasterTexture& texture, const RasterColour& colour)
{
    return PointSegmentsOf<true>(row, segments, n, texAlpha, factors, texture, colour);
}

void AllowVectorSpans(bool allow)
{
    gAllowVectorSpans.store(allow, std::memory_order_relaxed);
}

} // namespace Pavo::Raster
