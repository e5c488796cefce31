// The 3-D device's span loops.  A primitive picks, once, a fetch (texels for a run of pixels), a
// combine (the stage-0 operation) and a blend (into the target's layout); each row then runs in
// chunks through those three.  Every stage reproduces the arithmetic of D3DRasterMath.h exactly, so
// the result equals the per-pixel reference bit for bit; SSE2 (part of x86-64) does four or eight
// pixels at a time.
#include <emmintrin.h>

#include <cstring>

#include "platform/ddraw/D3DRasterMath.h"
#include "platform/ddraw/D3DSpans.h"

namespace Pavo::DDraw::Raster {

namespace {

constexpr int kChunk = 256;

using F = D3DBlendFactor;

enum class Layout
{
    Argb32,
    Rgb565,
    Other
};

Layout LayoutOf(const PixelFormat& f)
{
    if (f.bitsPerPixel == 32 && f.red == 0xFF0000 && f.green == 0xFF00 && f.blue == 0xFF &&
        (f.alpha == 0 || f.alpha == 0xFF000000))
        return Layout::Argb32;
    if (f.bitsPerPixel == 16 && f.red == 0xF800 && f.green == 0x07E0 && f.blue == 0x001F && f.alpha == 0)
        return Layout::Rgb565;
    return Layout::Other;
}

struct Span;
// Texels (or the constant source) for n pixels from (u, v); may point into the texture itself.
using FetchFn = const uint32_t* (*)(const Span&, uint32_t* buf, int n, int64_t u, int64_t v);
// The stage-0 result for n pixels; `ch` is the diffuse at the first pixel and is stepped past them.
using CombineFn = void (*)(const Span&, const uint32_t* in, uint32_t* out, int n, int64_t* ch);
// Blends n source pixels into the row from column x.
using BlendFn = void (*)(const Span&, uint8_t* row, int x, int y, const uint32_t* src, int n);

struct Span
{
    const D3DTarget* target;
    const D3DRasterState* state;
    const Setup* s;
    FetchFn fetch;
    CombineFn combine; // null: the fetched texels are the source as they are
    BlendFn blend;
    uint32_t constant = 0;      // the source when it does not vary over the primitive
    uint32_t mul = 0, add = 0;  // constant diffuse: each channel × mul / 255, then | add
    uint32_t keep = 0xFFFFFFFF; // 32-bit targets: the bits the layout stores
    uint32_t fade = 0, srcFactor = 0, destFactor = 0; // an opaque texture under a constant alpha
    bool avx2 = false;
};

// --- SSE2 helpers: channels widened to 16-bit lanes ---

// Mul255 in each lane: (t + (t >> 8)) >> 8 equals (t × 257) >> 16 for every 16-bit t.
inline __m128i Mul255x(__m128i a, __m128i b)
{
    __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128));
    return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

template <F Factor> inline __m128i Scaled(__m128i c, __m128i a, __m128i ia)
{
    if constexpr (Factor == F::One)
        return c; // Mul255(c, 255) == c
    else if constexpr (Factor == F::SrcAlpha)
        return Mul255x(c, a);
    else
        return Mul255x(c, ia);
}

// src × SF + dst × DF per lane, not yet clamped (at most 510).
template <F SF, F DF> inline __m128i BlendLanes(__m128i s, __m128i d, __m128i a)
{
    __m128i ia = _mm_xor_si128(a, _mm_set1_epi16(0xFF));
    return _mm_add_epi16(Scaled<SF>(s, a, ia), Scaled<DF>(d, a, ia));
}

// --- fetch ---

const uint32_t* FetchConstant(const Span& sp, uint32_t* buf, int n, int64_t, int64_t)
{
    std::fill(buf, buf + n, sp.constant);
    return buf;
}

// Texels stepping one per pixel along a row with the start inside the texture: the row itself.
inline const uint32_t* UnitRow(const D3DTexels& t, int n, int64_t u, int64_t v)
{
    int64_t tx = u >> 16, ty = v >> 16;
    if (tx < 0 || ty < 0 || ty >= t.height || tx + n > t.width)
        return nullptr;
    return &t.argb[size_t(ty * t.width + tx)];
}

const uint32_t* FetchPoint(const Span& sp, uint32_t* buf, int n, int64_t u, int64_t v)
{
    const D3DTexels& t = *sp.state->texture;
    const int64_t du = sp.s->u.gx, dv = sp.s->v.gx;
    if (du == kOne && dv == 0)
        if (const uint32_t* row = UnitRow(t, n, u, v))
            return row;
    for (int i = 0; i < n; ++i, u += du, v += dv)
        buf[i] = SamplePoint(t, u, v);
    return buf;
}

// The two texels a bilinear tap reads from one row, in the low 64 bits.
inline __m128i TexelPair(const uint32_t* row, int64_t xa, int64_t xb)
{
    if (xb == xa + 1)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xa));
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(row[xa])), _mm_cvtsi32_si128(int(row[xb])));
}

struct Tap
{
    __m128i top, bottom; // the upper and lower texel pairs
    uint32_t fx, fy;
};

// Where SampleLinear reads for (u, v), with its weights; `Inside` skips the clamps.
template <bool Inside> inline Tap TapAt(const D3DTexels& t, int64_t u, int64_t v)
{
    u -= kOne / 2;
    v -= kOne / 2;
    Tap tap;
    tap.fx = uint32_t(u >> 8) & 0xFF;
    tap.fy = uint32_t(v >> 8) & 0xFF;
    int64_t x0 = u >> 16, y0 = v >> 16;
    if constexpr (Inside) {
        const uint32_t* r0 = &t.argb[size_t(y0 * t.width + x0)];
        tap.top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0));
        tap.bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0 + t.width));
    } else {
        int64_t xa = std::clamp<int64_t>(x0, 0, t.width - 1),
                xb = std::clamp<int64_t>(x0 + 1, 0, t.width - 1);
        int64_t ya = std::clamp<int64_t>(y0, 0, t.height - 1),
                yb = std::clamp<int64_t>(y0 + 1, 0, t.height - 1);
        tap.top = TexelPair(&t.argb[size_t(ya * t.width)], xa, xb);
        tap.bottom = TexelPair(&t.argb[size_t(yb * t.width)], xa, xb);
    }
    return tap;
}

inline __m128i Repeat4(uint32_t w)
{
    return _mm_set1_epi64x(int64_t(w * 0x0001000100010001ull));
}

// Two bilinear samples with SampleLinear's arithmetic in 16-bit lanes: the horizontal sums stay
// below 2^16; each vertical product is taken as its high and low halves, and the low halves' sum
// with the rounding half carried into the high ones exactly.
inline uint64_t LerpTwo(const Tap& a, const Tap& b)
{
    const __m128i z = _mm_setzero_si128();
    auto across = [&](__m128i pairA, __m128i pairB) {
        __m128i pa = _mm_mullo_epi16(_mm_unpacklo_epi8(pairA, z),
                                     _mm_unpacklo_epi64(Repeat4(256 - a.fx), Repeat4(a.fx)));
        __m128i pb = _mm_mullo_epi16(_mm_unpacklo_epi8(pairB, z),
                                     _mm_unpacklo_epi64(Repeat4(256 - b.fx), Repeat4(b.fx)));
        return _mm_add_epi16(_mm_unpacklo_epi64(pa, pb), _mm_unpackhi_epi64(pa, pb));
    };
    __m128i top = across(a.top, b.top), bottom = across(a.bottom, b.bottom);
    __m128i w1 = _mm_unpacklo_epi64(Repeat4(a.fy), Repeat4(b.fy));
    __m128i w0 = _mm_sub_epi16(_mm_set1_epi16(256), w1);
    __m128i l0 = _mm_mullo_epi16(top, w0), l1 = _mm_mullo_epi16(bottom, w1);
    __m128i high = _mm_add_epi16(_mm_mulhi_epu16(top, w0), _mm_mulhi_epu16(bottom, w1));
    __m128i low = _mm_add_epi16(l0, l1);
    __m128i carry =
        _mm_srli_epi16(_mm_or_si128(_mm_and_si128(l0, l1), _mm_andnot_si128(low, _mm_or_si128(l0, l1))), 15);
    __m128i out = _mm_add_epi16(_mm_add_epi16(high, carry), _mm_srli_epi16(low, 15));
    return uint64_t(_mm_cvtsi128_si64(_mm_packus_epi16(out, out)));
}

template <bool Inside>
void LinearRun(const D3DTexels& t, uint32_t* buf, int n, int64_t u, int64_t v, int64_t du, int64_t dv)
{
    int i = 0;
    for (; i + 2 <= n; i += 2, u += 2 * du, v += 2 * dv) {
        uint64_t two = LerpTwo(TapAt<Inside>(t, u, v), TapAt<Inside>(t, u + du, v + dv));
        std::memcpy(buf + i, &two, 8);
    }
    if (i < n)
        buf[i] = SampleLinear(t, u, v);
}

// True when every tap of the n samples from (u, v) reads inside the texture (the samples lie on a
// line, so its two ends decide).
bool TapsInside(const D3DTexels& t, int n, int64_t u, int64_t v, int64_t du, int64_t dv)
{
    auto inside = [&](int64_t uu, int64_t vv) {
        int64_t x0 = (uu - kOne / 2) >> 16, y0 = (vv - kOne / 2) >> 16;
        return x0 >= 0 && x0 + 1 < t.width && y0 >= 0 && y0 + 1 < t.height;
    };
    return inside(u, v) && inside(u + du * (n - 1), v + dv * (n - 1));
}

const uint32_t* FetchLinear(const Span& sp, uint32_t* buf, int n, int64_t u, int64_t v)
{
    const D3DTexels& t = *sp.state->texture;
    const int64_t du = sp.s->u.gx, dv = sp.s->v.gx;
    // Sampling exactly between texel centres' halves weighs one texel fully: point sampling.
    if (du == kOne && dv == 0 && ((u - kOne / 2) & 0xFFFF) == 0 && ((v - kOne / 2) & 0xFFFF) == 0)
        if (const uint32_t* row = UnitRow(t, n, u, v))
            return row;
    if (TapsInside(t, n, u, v, du, dv))
        LinearRun<true>(t, buf, n, u, v, du, dv);
    else
        LinearRun<false>(t, buf, n, u, v, du, dv);
    return buf;
}

// --- combine ---

inline uint32_t MulChannels(uint32_t p, uint32_t m)
{
    return Mul255(p >> 24, m >> 24) << 24 | Mul255(p >> 16 & 0xFF, m >> 16 & 0xFF) << 16 |
           Mul255(p >> 8 & 0xFF, m >> 8 & 0xFF) << 8 | Mul255(p & 0xFF, m & 0xFF);
}

void CombineConstant(const Span& sp, const uint32_t* in, uint32_t* out, int n, int64_t*)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_unpacklo_epi8(_mm_set1_epi32(int(sp.mul)), zero);
    const __m128i k = _mm_set1_epi32(int(sp.add));
    int i = sp.avx2 ? Avx2CombineConstant(in, out, n, sp.mul, sp.add) : 0;
    for (; i + 4 <= n; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i lo = Mul255x(_mm_unpacklo_epi8(p, zero), m), hi = Mul255x(_mm_unpackhi_epi8(p, zero), m);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_packus_epi16(lo, hi), k));
    }
    for (; i < n; ++i)
        out[i] = MulChannels(in[i], sp.mul) | sp.add;
}

// Only the alpha scaled (an image faded under a white diffuse): alpha × the factor's top byte.
void CombineAlpha(const Span& sp, const uint32_t* in, uint32_t* out, int n, int64_t*)
{
    const __m128i m = _mm_set1_epi32(int(sp.mul >> 24)), rgb = _mm_set1_epi32(0xFFFFFF);
    int i = sp.avx2 ? Avx2CombineAlpha(in, out, n, sp.mul >> 24) : 0;
    for (; i + 4 <= n; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        __m128i a = Mul255x(_mm_srli_epi32(p, 24), m); // the upper lanes stay 0 × 0
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_or_si128(_mm_and_si128(p, rgb), _mm_slli_epi32(a, 24)));
    }
    for (; i < n; ++i)
        out[i] = MulChannels(in[i], sp.mul);
}

void CombineVarying(const Span& sp, const uint32_t* in, uint32_t* out, int n, int64_t* ch)
{
    const Setup& s = *sp.s;
    for (int i = 0; i < n; ++i) {
        out[i] = Combine(*sp.state, in[i], DiffuseFrom(ch));
        for (int c = 0; c < 4; ++c)
            ch[c] += s.ch[c].gx;
    }
}

// --- blend, 32-bit ARGB or XRGB ---

void Store32(const Span& sp, uint8_t* rowBytes, int x, int, const uint32_t* src, int n)
{
    uint32_t* dst = reinterpret_cast<uint32_t*>(rowBytes) + x;
    if (sp.keep == 0xFFFFFFFF) {
        std::memcpy(dst, src, size_t(n) * 4);
        return;
    }
    for (int i = 0; i < n; ++i)
        dst[i] = src[i] & sp.keep;
}

template <F SF, F DF> void Blend32(const Span& sp, uint8_t* rowBytes, int x, int, const uint32_t* src, int n)
{
    uint32_t* dst = reinterpret_cast<uint32_t*>(rowBytes) + x;
    const uint32_t fillAlpha = ~sp.keep; // an XRGB target reads as opaque
    const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi32(int(sp.keep)),
                  fill = _mm_set1_epi32(int(fillAlpha));
    int i = sp.avx2 ? Avx2Blend32(SF, DF, dst, src, n, sp.keep) : 0;
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i a = _mm_srli_epi32(s, 24);
        if constexpr (kSkipsClear<SF, DF>)
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF)
                continue;
        if constexpr (kCopiesOpaque<SF, DF>)
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(255))) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(s, keep));
                continue;
            }
        __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), fill);
        __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF);
        __m128i ah = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF);
        __m128i lo = BlendLanes<SF, DF>(sl, _mm_unpacklo_epi8(d, zero), al);
        __m128i hi = BlendLanes<SF, DF>(sh, _mm_unpackhi_epi8(d, zero), ah);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    for (; i < n; ++i) {
        if (kSkipsClear<SF, DF> && src[i] >> 24 == 0)
            continue;
        dst[i] = BlendArgb(*sp.state, src[i], dst[i] | fillAlpha) & sp.keep;
    }
}

// A texture under a constant tint (the combine's per-channel factor and added colour) combined and
// blended in one pass.
template <F SF, F DF>
void BlendTinted32(const Span& sp, uint8_t* rowBytes, int x, int, const uint32_t* src, int n)
{
    uint32_t* dst = reinterpret_cast<uint32_t*>(rowBytes) + x;
    const uint32_t fillAlpha = ~sp.keep;
    int i = sp.avx2 ? Avx2BlendTinted32(SF, DF, dst, src, n, sp.keep, sp.mul, sp.add) : 0;
    const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi32(int(sp.keep)),
                  fill = _mm_set1_epi32(int(fillAlpha)),
                  m = _mm_unpacklo_epi8(_mm_set1_epi32(int(sp.mul)), zero),
                  k = _mm_unpacklo_epi8(_mm_set1_epi32(int(sp.add)), zero);
    for (; i + 4 <= n; i += 4) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if constexpr (kSkipsClear<SF, DF>) // a clear texel stays clear under any tint
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(p, 24), zero)) == 0xFFFF)
                continue;
        __m128i sl = _mm_or_si128(Mul255x(_mm_unpacklo_epi8(p, zero), m), k);
        __m128i sh = _mm_or_si128(Mul255x(_mm_unpackhi_epi8(p, zero), m), k);
        __m128i al = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sl, 0xFF), 0xFF);
        __m128i ah = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sh, 0xFF), 0xFF);
        __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), fill);
        __m128i lo = BlendLanes<SF, DF>(sl, _mm_unpacklo_epi8(d, zero), al);
        __m128i hi = BlendLanes<SF, DF>(sh, _mm_unpackhi_epi8(d, zero), ah);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    for (; i < n; ++i) {
        uint32_t c = MulChannels(src[i], sp.mul) | sp.add;
        if (kSkipsClear<SF, DF> && c >> 24 == 0)
            continue;
        dst[i] = BlendArgb(*sp.state, c, dst[i] | fillAlpha) & sp.keep;
    }
}

// An opaque texture under a constant diffuse alpha: every source alpha is sp.fade, so the blend
// factors are constants and the stage's combine folds into the blend.
void BlendFaded32(const Span& sp, uint8_t* rowBytes, int x, int, const uint32_t* src, int n)
{
    uint32_t* dst = reinterpret_cast<uint32_t*>(rowBytes) + x;
    const uint32_t fillAlpha = ~sp.keep, alpha = sp.fade << 24;
    int i = sp.avx2 ? Avx2BlendFaded32(dst, src, n, sp.keep, alpha, sp.srcFactor, sp.destFactor) : 0;
    const __m128i zero = _mm_setzero_si128(), keep = _mm_set1_epi32(int(sp.keep)),
                  fill = _mm_set1_epi32(int(fillAlpha)), rgb = _mm_set1_epi32(0xFFFFFF),
                  a = _mm_set1_epi32(int(alpha)), fs = _mm_set1_epi16(short(sp.srcFactor)),
                  fd = _mm_set1_epi16(short(sp.destFactor));
    for (; i + 4 <= n; i += 4) {
        __m128i s =
            _mm_or_si128(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), rgb), a);
        __m128i d = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i)), fill);
        __m128i lo =
            _mm_add_epi16(Mul255x(_mm_unpacklo_epi8(s, zero), fs), Mul255x(_mm_unpacklo_epi8(d, zero), fd));
        __m128i hi =
            _mm_add_epi16(Mul255x(_mm_unpackhi_epi8(s, zero), fs), Mul255x(_mm_unpackhi_epi8(d, zero), fd));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_and_si128(_mm_packus_epi16(lo, hi), keep));
    }
    for (; i < n; ++i)
        dst[i] = BlendArgb(*sp.state, (src[i] & 0xFFFFFF) | alpha, dst[i] | fillAlpha) & sp.keep;
}

// --- blend, 5-6-5 ---

inline uint32_t Load565(uint16_t raw)
{
    uint32_t r = raw >> 11, g = raw >> 5 & 0x3F, b = raw & 0x1F;
    return 0xFF000000 | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

inline uint16_t Store565(uint32_t argb)
{
    return uint16_t((argb >> 8 & 0xF800) | (argb >> 5 & 0x07E0) | (argb >> 3 & 0x001F));
}

// Eight ARGB pixels (two registers) to eight 5-6-5 values.
inline __m128i Pack565(__m128i s0, __m128i s1)
{
    auto one = [](__m128i s) {
        __m128i v = _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(s, 8), _mm_set1_epi32(0xF800)),
                                              _mm_and_si128(_mm_srli_epi32(s, 5), _mm_set1_epi32(0x07E0))),
                                 _mm_and_si128(_mm_srli_epi32(s, 3), _mm_set1_epi32(0x001F)));
        return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); // sign-extended so the pack keeps all 16 bits
    };
    return _mm_packs_epi32(one(s0), one(s1));
}

// One 8-bit channel of eight ARGB pixels (two registers) in 16-bit lanes.
inline __m128i Plane8(__m128i s0, __m128i s1, int shift)
{
    const __m128i ff = _mm_set1_epi32(0xFF);
    return _mm_packs_epi32(_mm_and_si128(_mm_srl_epi32(s0, _mm_cvtsi32_si128(shift)), ff),
                           _mm_and_si128(_mm_srl_epi32(s1, _mm_cvtsi32_si128(shift)), ff));
}

void Store565Row(const Span& sp, uint8_t* rowBytes, int x, int, const uint32_t* src, int n)
{
    uint16_t* dst = reinterpret_cast<uint16_t*>(rowBytes) + x;
    int i = sp.avx2 ? Avx2Store565(dst, src, n) : 0;
    for (; i + 8 <= n; i += 8) {
        __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Pack565(s0, s1));
    }
    for (; i < n; ++i)
        dst[i] = Store565(src[i]);
}

template <F SF, F DF> void Blend565(const Span& sp, uint8_t* rowBytes, int x, int, const uint32_t* src, int n)
{
    uint16_t* dst = reinterpret_cast<uint16_t*>(rowBytes) + x;
    const __m128i zero = _mm_setzero_si128(), max = _mm_set1_epi16(255);
    int i = sp.avx2 ? Avx2Blend565(SF, DF, dst, src, n) : 0;
    for (; i + 8 <= n; i += 8) {
        __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        __m128i a = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
        if constexpr (kSkipsClear<SF, DF>)
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, zero)) == 0xFFFF)
                continue;
        if constexpr (kCopiesOpaque<SF, DF>)
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, max)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Pack565(s0, s1));
                continue;
            }
        __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i r5 = _mm_srli_epi16(d, 11);
        __m128i g6 = _mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(0x3F));
        __m128i b5 = _mm_and_si128(d, _mm_set1_epi16(0x1F));
        __m128i dr = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
        __m128i dg = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        __m128i db = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        __m128i r = _mm_min_epi16(BlendLanes<SF, DF>(Plane8(s0, s1, 16), dr, a), max);
        __m128i g = _mm_min_epi16(BlendLanes<SF, DF>(Plane8(s0, s1, 8), dg, a), max);
        __m128i b = _mm_min_epi16(BlendLanes<SF, DF>(Plane8(s0, s1, 0), db, a), max);
        __m128i out = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(r, _mm_set1_epi16(0xF8)), 8),
                                                _mm_slli_epi16(_mm_and_si128(g, _mm_set1_epi16(0xFC)), 3)),
                                   _mm_srli_epi16(b, 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
    }
    for (; i < n; ++i) {
        if (kSkipsClear<SF, DF> && src[i] >> 24 == 0)
            continue;
        dst[i] = Store565(BlendArgb(*sp.state, src[i], Load565(dst[i])));
    }
}

// --- blend, any other layout: through the masks, every pixel ---

void BlendOther(const Span& sp, uint8_t*, int x, int y, const uint32_t* src, int n)
{
    for (int i = 0; i < n; ++i)
        StoreGeneric(*sp.target, x + i, y, BlendArgb(*sp.state, src[i], LoadGeneric(*sp.target, x + i, y)));
}

template <template <F, F> class Pick> BlendFn ByFactors(F src, F dest)
{
    auto pick = [&]<F S>() -> BlendFn {
        switch (dest) {
        case F::One:
            return Pick<S, F::One>::fn;
        case F::SrcAlpha:
            return Pick<S, F::SrcAlpha>::fn;
        case F::InvSrcAlpha:
            return Pick<S, F::InvSrcAlpha>::fn;
        }
        return nullptr;
    };
    switch (src) {
    case F::One:
        return pick.template operator()<F::One>();
    case F::SrcAlpha:
        return pick.template operator()<F::SrcAlpha>();
    case F::InvSrcAlpha:
        return pick.template operator()<F::InvSrcAlpha>();
    }
    return nullptr;
}

template <F S, F D> struct Pick32
{
    static constexpr BlendFn fn = &Blend32<S, D>;
};
template <F S, F D> struct PickTinted32
{
    static constexpr BlendFn fn = &BlendTinted32<S, D>;
};
template <F S, F D> struct Pick565
{
    static constexpr BlendFn fn = &Blend565<S, D>;
};

Span MakeSpan(const D3DTarget& target, const D3DRasterState& state, const Setup& s)
{
    Span sp{&target, &state, &s, nullptr, nullptr, nullptr};
    sp.avx2 = UseSpanAvx2();
    // Source: the texture sampled, or the constant white an untextured stage sees.
    const bool textured = state.texture != nullptr;
    if (textured) {
        sp.fetch = state.linear ? FetchLinear : FetchPoint;
    } else {
        sp.fetch = FetchConstant;
        sp.constant = 0xFFFFFFFF;
    }
    if (!s.constantDiffuse) {
        sp.combine = CombineVarying;
    } else if (!textured) {
        sp.constant = Combine(state, 0xFFFFFFFF, s.diffuse);
    } else {
        // A constant diffuse is a per-channel factor (255 where the stage takes the texel as it is),
        // plus the colour itself when the stage selects the diffuse rather than the texture.
        uint32_t d = s.diffuse;
        uint32_t alpha = state.alphaModulate ? d >> 24 : 255;
        if (state.colorArg1 == D3DColorSource::Texture) {
            sp.mul = alpha << 24 | (state.colorModulate ? d & 0xFFFFFF : 0xFFFFFF);
        } else {
            sp.mul = alpha << 24;
            sp.add = Combine(state, 0, d) & 0xFFFFFF;
        }
        if ((sp.mul & 0xFFFFFF) == 0xFFFFFF && sp.add == 0)
            sp.combine = sp.mul == 0xFFFFFFFF ? nullptr : CombineAlpha;
        else
            sp.combine = CombineConstant;
    }
    switch (LayoutOf(target.format)) {
    case Layout::Argb32:
        sp.keep = target.format.alpha ? 0xFFFFFFFF : 0x00FFFFFF;
        sp.blend = state.blend ? ByFactors<Pick32>(state.srcBlend, state.destBlend) : Store32;
        if (state.blend && sp.combine == CombineConstant) {
            sp.combine = nullptr;
            sp.blend = ByFactors<PickTinted32>(state.srcBlend, state.destBlend);
        }
        if (state.blend && sp.combine == CombineAlpha && state.texture->opaque) {
            sp.combine = nullptr;
            sp.fade = Mul255(255, sp.mul >> 24);
            sp.srcFactor = Factor(state.srcBlend, sp.fade);
            sp.destFactor = Factor(state.destBlend, sp.fade);
            sp.blend = BlendFaded32;
        }
        break;
    case Layout::Rgb565:
        sp.blend = state.blend ? ByFactors<Pick565>(state.srcBlend, state.destBlend) : Store565Row;
        break;
    case Layout::Other:
        sp.blend = BlendOther;
        break;
    }
    return sp;
}

void FillRow(const Span& sp, int y, int x0, int x1)
{
    const Setup& s = *sp.s;
    uint8_t* row = sp.target->bits + size_t(y) * size_t(sp.target->pitch);
    int64_t dx = x0 - s.anchorX, dy = y - s.anchorY;
    int64_t u = s.u.base + s.u.gx * dx + s.u.gy * dy;
    int64_t v = s.v.base + s.v.gx * dx + s.v.gy * dy;
    int64_t ch[4];
    if (sp.combine == CombineVarying)
        for (int c = 0; c < 4; ++c)
            ch[c] = s.ch[c].base + s.ch[c].gx * dx + s.ch[c].gy * dy;
    alignas(16) uint32_t buf[kChunk];
    for (int x = x0; x <= x1;) {
        int n = std::min(kChunk, x1 - x + 1);
        const uint32_t* src = sp.fetch(sp, buf, n, u, v);
        if (sp.combine) {
            sp.combine(sp, src, buf, n, ch);
            src = buf;
        }
        sp.blend(sp, row, x, y, src, n);
        u += s.u.gx * n;
        v += s.v.gx * n;
        x += n;
    }
}

// Where each row's coverage begins and ends; false when the row is empty.
bool RowSpan(const Setup& s, int y, int* x0, int* x1)
{
    int64_t lo = s.left, hi = s.right;
    for (int i = 0; i < 3; ++i) {
        int64_t r = s.ey[i] * y + s.e0[i];
        if (s.ex[i] > 0)
            lo = std::max(lo, CeilDiv(s.bias[i] - r, s.ex[i]));
        else if (s.ex[i] < 0)
            hi = std::min(hi, FloorDiv(r - s.bias[i], -s.ex[i]));
        else if (r < s.bias[i])
            return false;
    }
    if (lo > hi)
        return false;
    *x0 = int(lo);
    *x1 = int(hi);
    return true;
}

} // namespace

void FillTriangle(const D3DTarget& target, const D3DRasterState& state, const Setup& s)
{
    const Span sp = MakeSpan(target, state, s);
    for (int y = s.top; y <= s.bottom; ++y) {
        int x0, x1;
        if (RowSpan(s, y, &x0, &x1))
            FillRow(sp, y, x0, x1);
    }
}

void FillTrianglePair(const D3DTarget& target, const D3DRasterState& state, const Setup& s0, const Setup& s1)
{
    const Span sp = MakeSpan(target, state, s0);
    for (int y = std::min(s0.top, s1.top); y <= std::max(s0.bottom, s1.bottom); ++y) {
        int a0, a1, b0, b1;
        bool a = y >= s0.top && y <= s0.bottom && RowSpan(s0, y, &a0, &a1);
        bool b = y >= s1.top && y <= s1.bottom && RowSpan(s1, y, &b0, &b1);
        if (a && b && (a1 + 1 == b0 || b1 + 1 == a0)) {
            FillRow(sp, y, std::min(a0, b0), std::max(a1, b1));
            continue;
        }
        if (a)
            FillRow(sp, y, a0, a1);
        if (b)
            FillRow(sp, y, b0, b1);
    }
}

void FillRectangle(const D3DTarget& target, const D3DRasterState& state, const Setup& s, int left, int top,
                   int right, int bottom)
{
    const Span sp = MakeSpan(target, state, s);
    for (int y = top; y <= bottom; ++y)
        FillRow(sp, y, left, right);
}

} // namespace Pavo::DDraw::Raster
