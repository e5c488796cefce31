// Fast surface kernels: the same integer results as SurfaceKernels.cpp with SSE2, four 32-bit or
// eight 16-bit pixels at a time.
//
// Every formula there works channel by channel: the 32-bit kernels multiply the 0x00FF00FF and
// 0x0000FF00 parts of a pixel and the packed 16-bit ones spread 5-6-5 / 5-5-5 over 32 bits, and
// in both the products of one channel never reach the next one for the values a premultiplied
// source can hold. So here each channel gets its own 16-bit lane and the result is the same. The
// saturation tables are the display's, entry i = min(i, top), which the lanes compute directly.
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "framework/base/SpanCheck.h"
#include "framework/images/SurfaceKernels.h"
#include "framework/images/SurfaceKernelsDetail.h"
#include "framework/images/SurfacePixels.h"
#include "framework/images/SurfaceRotateDetail.h"

namespace Pavo::Surface {

using Detail::Block;

namespace {

inline __m128i Load(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void Store(void* p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

const __m128i kRB = _mm_set1_epi32(0x00FF00FF);
const __m128i kG = _mm_set1_epi32(0x0000FF00);
const __m128i kColour = _mm_set1_epi32(0x00FFFFFF);

// x / 255 in 16-bit lanes, exact for x <= 65025.
inline __m128i Div255(__m128i x)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// The weight of each 32-bit lane copied into both of its 16-bit halves.
inline __m128i Both(__m128i w)
{
    return _mm_or_si128(w, _mm_slli_epi32(w, 16));
}

// The colour's per-call terms, in lane form.
struct Lanes
{
    ColourTerms t;
    __m128i a16;       // colour alpha in every 16-bit lane
    __m128i krb, kg;   // 32-bit: red/blue terms in their lanes, green in the low lane
    __m128i kField[3]; // 16-bit: the term of the top, middle and low field
    __m128i k5;        // packed grey: k >> 3
    Lanes(const Format& f, const Rgba& c) : t(c)
    {
        a16 = _mm_set1_epi16(static_cast<short>(c.a));
        // 32-bit: the channel in bits 16-23 takes the high lane.
        const bool redHigh = f.mask[0] == 0xFF0000;
        krb = _mm_set1_epi32(static_cast<int>(t.k[redHigh ? 0 : 2] << 16 | t.k[redHigh ? 2 : 0]));
        kg = _mm_set1_epi32(static_cast<int>(t.k[1]));
        const bool redTop = f.mask[0] > f.mask[2];
        kField[0] = _mm_set1_epi16(static_cast<short>(t.k[redTop ? 0 : 2]));
        kField[1] = _mm_set1_epi16(static_cast<short>(t.k[1]));
        kField[2] = _mm_set1_epi16(static_cast<short>(t.k[redTop ? 2 : 0]));
        k5 = _mm_set1_epi16(static_cast<short>(t.k[0] >> 3));
    }
};

// ---- 32-bit, four pixels ----

inline __m128i Over4(__m128i d, __m128i p)
{
    const __m128i w = Both(_mm_sub_epi32(_mm_set1_epi32(256), _mm_srli_epi32(p, 24)));
    const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(d, kRB), w), 8);
    const __m128i g = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(d, 8), w), kG);
    return _mm_add_epi32(_mm_or_si128(rb, g), p);
}

// W = 256 - a * A / 255 per pixel; 0 for an opaque pixel under an opaque colour (that form has
// no destination term).
inline __m128i TintWeight4(__m128i p, const Lanes& l)
{
    const __m128i a = _mm_srli_epi32(p, 24);
    __m128i w = _mm_sub_epi16(_mm_set1_epi32(256), Div255(_mm_mullo_epi16(a, l.a16)));
    w = _mm_and_si128(w, _mm_set1_epi32(0xFFFF));
    if (l.t.a == 255)
        w = _mm_andnot_si128(_mm_cmpeq_epi32(a, _mm_set1_epi32(255)), w);
    return Both(w);
}

// Tint, and grey (the same per-channel sums with equal terms).
inline __m128i Tint4(__m128i d, __m128i p, const Lanes& l)
{
    const __m128i w = TintWeight4(p, l);
    const __m128i rb = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(d, kRB), w), _mm_mullo_epi16(_mm_and_si128(p, kRB), l.krb)), 8);
    const __m128i g = _mm_and_si128(
        _mm_add_epi16(_mm_mullo_epi16(_mm_srli_epi16(d, 8), w), _mm_mullo_epi16(_mm_srli_epi16(p, 8), l.kg)), kG);
    return _mm_or_si128(rb, g);
}

inline __m128i Add4(__m128i d, __m128i p)
{
    return _mm_adds_epu8(_mm_and_si128(d, kColour), _mm_and_si128(p, kColour));
}

inline __m128i AddTint4(__m128i d, __m128i p, const Lanes& l)
{
    const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(p, kRB), l.krb), 8);
    const __m128i g = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(p, 8), l.kg), kG);
    return _mm_adds_epu8(_mm_and_si128(d, kColour), _mm_or_si128(rb, g));
}

// ---- 16-bit packed layouts, eight pixels: fields top (11 or 10), middle (5), low (0) ----

template <Layout L> struct Fields
{
    static constexpr int kTop = L == Layout::Packed565 ? 11 : 10;
    static constexpr short kMidMax = L == Layout::Packed565 ? 63 : 31;
    __m128i f[3];
    explicit Fields(__m128i v)
    {
        f[0] = _mm_and_si128(_mm_srli_epi16(v, kTop), _mm_set1_epi16(31));
        f[1] = _mm_and_si128(_mm_srli_epi16(v, 5), _mm_set1_epi16(kMidMax));
        f[2] = _mm_and_si128(v, _mm_set1_epi16(31));
    }
    static __m128i Max(int i) { return _mm_set1_epi16(i == 1 ? kMidMax : 31); }
    static __m128i Join(__m128i top, __m128i mid, __m128i low)
    {
        return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(top, Max(0)), kTop),
                                         _mm_slli_epi16(_mm_and_si128(mid, Max(1)), 5)),
                            _mm_and_si128(low, Max(2)));
    }
};

// Eight source values: their alphas and their low halves (the ready 16-bit pixels), in 16-bit lanes.
struct Source8
{
    __m128i a, p;
    explicit Source8(const uint32_t* s)
    {
        const __m128i p0 = Load(s), p1 = Load(s + 4);
        a = _mm_packs_epi32(_mm_srli_epi32(p0, 24), _mm_srli_epi32(p1, 24));
        p = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(p0, 16), 16), _mm_srai_epi32(_mm_slli_epi32(p1, 16), 16));
    }
};

template <Layout L> inline __m128i Over8(__m128i d, const Source8& s)
{
    const __m128i w = _mm_srli_epi16(_mm_sub_epi16(_mm_set1_epi16(256), s.a), 3);
    const Fields<L> df(d);
    __m128i r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = _mm_srli_epi16(_mm_mullo_epi16(df.f[i], w), 5);
    return _mm_add_epi16(Fields<L>::Join(r[0], r[1], r[2]), s.p);
}

inline __m128i TintWeight8(const Source8& s, const Lanes& l)
{
    __m128i w = _mm_sub_epi16(_mm_set1_epi16(256), Div255(_mm_mullo_epi16(s.a, l.a16)));
    if (l.t.a == 255)
        w = _mm_andnot_si128(_mm_cmpeq_epi16(s.a, _mm_set1_epi16(255)), w);
    return w;
}

template <Layout L> inline __m128i Grey8(__m128i d, const Source8& s, const Lanes& l)
{
    // An opaque pixel under an opaque colour has W = 1, whose 5-bit weight is 0: no special case.
    const __m128i w5 = _mm_srli_epi16(_mm_sub_epi16(_mm_set1_epi16(256), Div255(_mm_mullo_epi16(s.a, l.a16))), 3);
    const Fields<L> df(d), pf(s.p);
    __m128i r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pf.f[i], l.k5), _mm_mullo_epi16(df.f[i], w5)), 5);
    return Fields<L>::Join(r[0], r[1], r[2]);
}

template <Layout L> inline __m128i Tint8(__m128i d, const Source8& s, const Lanes& l)
{
    const __m128i w = TintWeight8(s, l);
    const Fields<L> df(d), pf(s.p);
    __m128i r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(df.f[i], w), _mm_mullo_epi16(pf.f[i], l.kField[i])), 8);
    return Fields<L>::Join(r[0], r[1], r[2]);
}

template <Layout L> inline __m128i AddFields8(__m128i d, const __m128i add[3])
{
    const Fields<L> df(d);
    __m128i r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = _mm_min_epi16(_mm_add_epi16(df.f[i], add[i]), Fields<L>::Max(i));
    return Fields<L>::Join(r[0], r[1], r[2]);
}

template <Layout L> inline __m128i Add8(__m128i d, const Source8& s)
{
    const Fields<L> pf(s.p);
    return AddFields8<L>(d, pf.f);
}

template <Layout L> inline __m128i AddTint8(__m128i d, const Source8& s, const Lanes& l)
{
    const Fields<L> pf(s.p);
    __m128i t[3];
    for (int i = 0; i < 3; ++i)
        t[i] = _mm_srli_epi16(_mm_mullo_epi16(pf.f[i], l.kField[i]), 8);
    return AddFields8<L>(d, t);
}

// ---- spans: n pixels of one run, the vector form over whole groups and the pixel form after ----

template <class Vec, class One> inline void Span32(uint32_t* d, const uint32_t* p, int n, Vec vec, One one)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        Store(d + i, vec(Load(d + i), Load(p + i)));
    for (; i < n; ++i)
        d[i] = one(d[i], p[i]);
}

template <class Vec, class One> inline void Span16(uint16_t* d, const uint32_t* p, int n, Vec vec, One one)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store(d + i, vec(Load(d + i), Source8(p + i)));
    for (; i < n; ++i)
        d[i] = static_cast<uint16_t>(one(d[i], p[i]));
}

inline void Copy16(uint16_t* d, const uint32_t* p, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store(d + i, Source8(p + i).p);
    for (; i < n; ++i)
        d[i] = static_cast<uint16_t>(p[i]);
}

// The rows of a block in runs: skip(first value) leaves a run alone, copyRun(run) says whether
// it is copied, span(d, p, n) draws the others.
template <class T, class Skip, class CopyRun, class SpanFn>
void Rows(const Target& dst, const Block& b, const NativeSource& src, Skip skip, CopyRun copyRun, SpanFn span)
{
    for (int j = 0; j < b.height; ++j) {
        const uint8_t* runs = src.RunRow(j);
        const uint32_t* p = src.native + static_cast<intptr_t>(j) * src.pitch;
        T* d = dst.Row<T>(b.y + j) + b.x;
        for (int i = 0; i < b.width;) {
            const int n = std::min<int>(std::max<int>(runs[i], 1), b.width - i);
            if (!skip(p[i])) {
                if (copyRun(p[i])) {
                    if constexpr (sizeof(T) == 4)
                        std::memcpy(d + i, p + i, static_cast<size_t>(n) * 4);
                    else
                        Copy16(d + i, p + i, n);
                } else {
                    span(d + i, p + i, n);
                }
            }
            i += n;
        }
    }
}

const auto kSkipClear = [](uint32_t p) { return (p >> 24) == 0; };
const auto kSkipBlack = [](uint32_t p) { return (p & 0xFFFFFF) == 0; };
const auto kNeverCopy = [](uint32_t) { return false; };

// A short row of n pixels whole, eight at a time, blend(d, source) choosing per lane (the run
// walk would spend itself on runs of a pixel or two). The last eight are blended first, from the
// untouched destination, and stored last: where they overlap whole groups they give the same
// values. Fewer than eight go through a padded copy.
template <class Blend> inline void DenseRow(uint16_t* d, const uint32_t* p, int n, Blend blend)
{
    if (n < 8) {
        alignas(16) uint32_t sp[8] = {};
        alignas(16) uint16_t dp[8] = {};
        for (int i = 0; i < n; ++i) {
            sp[i] = p[i];
            dp[i] = d[i];
        }
        Store(dp, blend(Load(dp), Source8(sp)));
        for (int i = 0; i < n; ++i)
            d[i] = dp[i];
        return;
    }
    const __m128i last = blend(Load(d + n - 8), Source8(p + n - 8));
    for (int i = 0; i + 8 <= n; i += 8)
        Store(d + i, blend(Load(d + i), Source8(p + i)));
    Store(d + n - 8, last);
}

// Blocks this narrow (glyphs) are drawn row by row whole rather than run by run.
constexpr int kDenseWidth = 32;

template <Layout L, class Blend> void DenseRows16(const Target& dst, const Block& b, const NativeSource& s, Blend blend)
{
    const auto keep = [&](__m128i d, const Source8& src) {
        const __m128i clear = _mm_cmpeq_epi16(src.a, _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blend(d, src)));
    };
    for (int j = 0; j < b.height; ++j)
        DenseRow(dst.Row<uint16_t>(b.y + j) + b.x, s.native + static_cast<intptr_t>(j) * s.pitch, b.width, keep);
}

template <Layout L>
void Runs16(const Target& dst, const Format& f, const Block& b, const NativeSource& s, const Lanes& l)
{
    const ColourTerms& t = l.t;
    if (b.width <= kDenseWidth && !s.indices) {
        // Alpha-0 pixels stay; the opaque copy of the white form is its over-blend with weight 0.
        if (t.white)
            DenseRows16<L>(dst, b, s, [](__m128i d, const Source8& src) { return Over8<L>(d, src); });
        else if (t.grey)
            DenseRows16<L>(dst, b, s, [&](__m128i d, const Source8& src) { return Grey8<L>(d, src, l); });
        else
            DenseRows16<L>(dst, b, s, [&](__m128i d, const Source8& src) { return Tint8<L>(d, src, l); });
        return;
    }
    if (t.white) {
        Rows<uint16_t>(
            dst, b, s, kSkipClear, [](uint32_t p) { return (p >> 24) == 255; },
            [&](uint16_t* d, const uint32_t* p, int n) {
                Span16(d, p, n, Over8<L>, [&](uint32_t dd, uint32_t pp) { return Px::OverPacked(f, dd, pp); });
            });
    } else if (t.grey) {
        Rows<uint16_t>(dst, b, s, kSkipClear, kNeverCopy, [&](uint16_t* d, const uint32_t* p, int n) {
            Span16(
                d, p, n, [&](__m128i dd, const Source8& ss) { return Grey8<L>(dd, ss, l); },
                [&](uint32_t dd, uint32_t pp) { return Px::GreyPacked(f, dd, pp, t); });
        });
    } else {
        Rows<uint16_t>(dst, b, s, kSkipClear, kNeverCopy, [&](uint16_t* d, const uint32_t* p, int n) {
            Span16(
                d, p, n, [&](__m128i dd, const Source8& ss) { return Tint8<L>(dd, ss, l); },
                [&](uint32_t dd, uint32_t pp) { return Px::Tint(f, dd, pp, t); });
        });
    }
}

// ---- 32-bit, eight pixels at a time with AVX2 where the processor has it (the same lane
// arithmetic in 256-bit registers; every step stays within a pixel) ----

#define PAVO_AVX2 PAVO_AVX2_LOOP

PAVO_AVX2 inline __m256i LoadSurface8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
PAVO_AVX2 inline void Store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
PAVO_AVX2 inline __m256i Both8(__m256i w)
{
    return _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
}
// The lanes below count (0..8) set.
PAVO_AVX2 inline __m256i TailLanes(int count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}
PAVO_AVX2 inline __m256i MaskLoad8(const uint32_t* p, __m256i mask)
{
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
}

// The white over-blend of eight pixels: d * (256 - a) >> 8 per channel plus the premultiplied p.
PAVO_AVX2 inline __m256i Over8(__m256i dv, __m256i pv)
{
    const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF), gMask = _mm256_set1_epi32(0xFF00);
    const __m256i w = Both8(_mm256_sub_epi32(_mm256_set1_epi32(256), _mm256_srli_epi32(pv, 24)));
    const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(dv, rbMask), w), 8);
    const __m256i g = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(dv, 8), w), gMask);
    return _mm256_add_epi32(_mm256_or_si256(rb, g), pv);
}

// Pixels of every class blended whole, eight at a time: an opaque pixel's weight 1 leaves nothing
// of the destination (the blend gives the pixel itself, as its copy would), and a clear pixel
// keeps the destination, alpha byte and all, as a skipped run would.
PAVO_AVX2 void MixedSpanAvx2(uint32_t* d, const uint32_t* p, int n)
{
    CheckSpanWrite(d, n);
    CheckSpanRead(p, n);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i pv = LoadSurface8(p + i);
        if (_mm256_testz_si256(pv, alphaMask))
            continue;
        const __m256i dv = LoadSurface8(d + i);
        Store8(d + i, _mm256_blendv_epi8(Over8(dv, pv), dv,
                                         _mm256_cmpeq_epi32(_mm256_and_si256(pv, alphaMask), zero)));
    }
    if (i < n) {
        const __m256i mask = TailLanes(n - i);
        const __m256i pv = MaskLoad8(p + i, mask), dv = MaskLoad8(d + i, mask);
        const __m256i out =
            _mm256_blendv_epi8(Over8(dv, pv), dv, _mm256_cmpeq_epi32(_mm256_and_si256(pv, alphaMask), zero));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, out);
    }
}

// An opaque run copied eight pixels at a time (a string move measured slower on runs this short).
PAVO_AVX2 void CopySpanAvx2(uint32_t* d, const uint32_t* p, int n)
{
    CheckSpanWrite(d, n);
    CheckSpanRead(p, n);
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store8(d + i, LoadSurface8(p + i));
    if (i < n) {
        const __m256i mask = TailLanes(n - i);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, MaskLoad8(p + i, mask));
    }
}

// The destination's weight 256 - a * A / 255 of the tint (a the pixel's alpha, A the colour's in
// a16), in both halves of each lane; 0 for an opaque pixel under an opaque colour.
PAVO_AVX2 inline __m256i TintWeight8(__m256i pv, __m256i a16, bool opaqueColour)
{
    const __m256i a = _mm256_srli_epi32(pv, 24);
    const __m256i x = _mm256_mullo_epi16(a, a16);
    const __m256i q = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
    __m256i w = _mm256_and_si256(_mm256_sub_epi16(_mm256_set1_epi32(256), q), _mm256_set1_epi32(0xFFFF));
    if (opaqueColour)
        w = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)), w);
    return Both8(w);
}

// OpaqueRun: every pixel of the span is opaque (a run of opaque pixels), so each has the weight of
// alpha 255.
template <bool OpaqueRun>
PAVO_AVX2 void TintSpanAvx2(uint32_t* d, const uint32_t* p, int n, const Format& f, const Lanes& l)
{
    CheckSpanWrite(d, n);
    CheckSpanRead(p, n);
    const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF), gMask = _mm256_set1_epi32(0xFF00);
    const __m256i a16 = _mm256_broadcastsi128_si256(l.a16), krb = _mm256_broadcastsi128_si256(l.krb),
                  kg = _mm256_broadcastsi128_si256(l.kg);
    const bool opaqueColour = l.t.a == 255;
    int i = 0;
    const __m256i opaqueWeight =
        TintWeight8(_mm256_set1_epi32(static_cast<int>(0xFF000000u)), a16, opaqueColour);
    for (; i + 8 <= n; i += 8) {
        const __m256i dv = LoadSurface8(d + i), pv = LoadSurface8(p + i);
        const __m256i w = OpaqueRun ? opaqueWeight : TintWeight8(pv, a16, opaqueColour);
        const __m256i rb = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dv, rbMask), w),
                                                              _mm256_mullo_epi16(_mm256_and_si256(pv, rbMask), krb)),
                                             8);
        const __m256i g = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dv, 8), w),
                                                            _mm256_mullo_epi16(_mm256_srli_epi16(pv, 8), kg)),
                                           gMask);
        Store8(d + i, _mm256_or_si256(rb, g));
    }
    for (; i < n; ++i)
        d[i] = l.t.grey ? Px::Grey32(d[i], p[i], l.t) : Px::Tint(f, d[i], p[i], l.t);
}

// A whole row: a pixel whose colour bits are zero is exactly a pixel of a skipped additive run
// (the classes of the additive runs are per pixel), so the row needs no run table; eight such
// pixels in a row are not written at all.
template <bool Tinted>
PAVO_AVX2 void AddRowAvx2(uint32_t* d, const uint32_t* p, int n, const Format& f, const Lanes& l)
{
    CheckSpanWrite(d, n);
    CheckSpanRead(p, n);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF), rbMask = _mm256_set1_epi32(0x00FF00FF),
                  gMask = _mm256_set1_epi32(0xFF00), zero = _mm256_setzero_si256();
    const __m256i krb = _mm256_broadcastsi128_si256(l.krb), kg = _mm256_broadcastsi128_si256(l.kg);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i pv = LoadSurface8(p + i);
        if (_mm256_testz_si256(pv, colour))
            continue;
        const __m256i dv = LoadSurface8(d + i);
        __m256i out;
        if constexpr (Tinted) {
            const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(pv, rbMask), krb), 8);
            const __m256i g = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(pv, 8), kg), gMask);
            out = _mm256_adds_epu8(_mm256_and_si256(dv, colour), _mm256_or_si256(rb, g));
        } else {
            // The alpha bytes saturate too and are then cut: the colour bytes are the same.
            out = _mm256_and_si256(_mm256_adds_epu8(dv, pv), colour);
        }
        const __m256i keep = _mm256_cmpeq_epi32(_mm256_and_si256(pv, colour), zero);
        Store8(d + i, _mm256_blendv_epi8(out, dv, keep));
    }
    for (; i < n; ++i)
        if (p[i] & 0xFFFFFF)
            d[i] = Tinted ? Px::AddTint(f, d[i], p[i], l.t) : Px::Add(f, d[i], p[i]);
}

#undef PAVO_AVX2

std::atomic<bool> gAllowAvx2{true};

bool UseAvx2()
{
    static const bool kHas = __builtin_cpu_supports("avx2") != 0;
    return kHas && gAllowAvx2.load(std::memory_order_relaxed);
}

// The white blit onto 32 bits with AVX2: clear and opaque runs this long are skipped or copied on
// their own; shorter ones and the soft runs between them are blended as one stretch, which spares
// a choice per run where runs are short (a soft edge is a few pixels).
constexpr int kOwnRun = 16;

void OverRows32(const Target& dst, const Block& b, const NativeSource& src)
{
    const auto ownRun = [](uint32_t p, int n) {
        return n >= kOwnRun && ((p >> 24) == 0 || (p >> 24) == 255);
    };
    for (int j = 0; j < b.height; ++j) {
        const uint8_t* runs = src.RunRow(j);
        const uint32_t* p = src.native + static_cast<intptr_t>(j) * src.pitch;
        uint32_t* d = dst.Row<uint32_t>(b.y + j) + b.x;
        const auto runAt = [&](int i) { return std::min<int>(std::max<int>(runs[i], 1), b.width - i); };
        for (int i = 0; i < b.width;) {
            const int n = runAt(i);
            if (ownRun(p[i], n)) {
                if ((p[i] >> 24) == 255)
                    CopySpanAvx2(d + i, p + i, n);
                i += n;
                continue;
            }
            int e = i + n;
            while (e < b.width && !ownRun(p[e], runAt(e)))
                e += runAt(e);
            MixedSpanAvx2(d + i, p + i, e - i);
            i = e;
        }
    }
}

void Runs32(const Target& dst, const Format& f, const Block& b, const NativeSource& s, const Lanes& l)
{
    if (UseAvx2()) {
        if (l.t.white)
            OverRows32(dst, b, s);
        else
            // A run is all of one class: an opaque first pixel makes the whole span opaque.
            Rows<uint32_t>(dst, b, s, kSkipClear, kNeverCopy, [&](uint32_t* d, const uint32_t* p, int n) {
                if ((p[0] >> 24) == 255)
                    TintSpanAvx2<true>(d, p, n, f, l);
                else
                    TintSpanAvx2<false>(d, p, n, f, l);
            });
        return;
    }
    if (l.t.white) {
        Rows<uint32_t>(
            dst, b, s, kSkipClear, [](uint32_t p) { return (p >> 24) == 255; },
            [](uint32_t* d, const uint32_t* p, int n) { Span32(d, p, n, Over4, Px::Over32); });
    } else {
        // Grey on 32 bits is the tint with three equal terms.
        Rows<uint32_t>(dst, b, s, kSkipClear, kNeverCopy, [&](uint32_t* d, const uint32_t* p, int n) {
            Span32(
                d, p, n, [&](__m128i dd, __m128i pp) { return Tint4(dd, pp, l); },
                [&](uint32_t dd, uint32_t pp) { return l.t.grey ? Px::Grey32(dd, pp, l.t) : Px::Tint(f, dd, pp, l.t); });
        });
    }
}

template <Layout L>
void Additive16(const Target& dst, const Format& f, const Block& b, const NativeSource& s, const Lanes& l)
{
    Rows<uint16_t>(dst, b, s, kSkipBlack, kNeverCopy, [&](uint16_t* d, const uint32_t* p, int n) {
        if (l.t.white)
            Span16(d, p, n, Add8<L>, [&](uint32_t dd, uint32_t pp) { return Px::Add(f, dd, pp); });
        else
            Span16(
                d, p, n, [&](__m128i dd, const Source8& ss) { return AddTint8<L>(dd, ss, l); },
                [&](uint32_t dd, uint32_t pp) { return Px::AddTint(f, dd, pp, l.t); });
    });
}

void Additive32(const Target& dst, const Format& f, const Block& b, const NativeSource& s, const Lanes& l)
{
    if (UseAvx2()) {
        for (int j = 0; j < b.height; ++j) {
            uint32_t* d = dst.Row<uint32_t>(b.y + j) + b.x;
            const uint32_t* p = s.native + static_cast<intptr_t>(j) * s.pitch;
            if (l.t.white)
                AddRowAvx2<false>(d, p, b.width, f, l);
            else
                AddRowAvx2<true>(d, p, b.width, f, l);
        }
        return;
    }
    Rows<uint32_t>(dst, b, s, kSkipBlack, kNeverCopy, [&](uint32_t* d, const uint32_t* p, int n) {
        if (l.t.white)
            Span32(d, p, n, Add4, [&](uint32_t dd, uint32_t pp) { return Px::Add(f, dd, pp); });
        else
            Span32(
                d, p, n, [&](__m128i dd, __m128i pp) { return AddTint4(dd, pp, l); },
                [&](uint32_t dd, uint32_t pp) { return Px::AddTint(f, dd, pp, l.t); });
    });
}

// The fast forms take 32-bit surfaces with 8-bit channels at 0/8/16 and the packed 16-bit
// layouts, read from an unpalettised source left to right; anything else draws by the reference.
bool FastBlock(const Format& f, const NativeSource& src, bool mirrored)
{
    if (mirrored || src.indices)
        return false;
    if (f.layout == Layout::Bits32)
        return f.mask[1] == 0xFF00 && (f.mask[0] | f.mask[2]) == 0xFF00FF;
    return f.layout == Layout::Packed565 || f.layout == Layout::Packed555;
}

} // namespace

void Detail::AllowAvx2(bool allow)
{
    gAllowAvx2.store(allow, std::memory_order_relaxed);
}

void BlitRuns(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
              const Rgba& c, bool mirrored)
{
    if (!FastBlock(f, src, mirrored))
        return BlitRunsRef(dst, f, x, y, src, width, height, c, mirrored);
    Block b{x, y, width, height, 0, 0, false};
    if (!Detail::CutBlock(dst, b))
        return;
    const NativeSource s = Detail::Offset(src, b.sx, b.sy);
    const Lanes l(f, c);
    if (f.layout == Layout::Bits32)
        Runs32(dst, f, b, s, l);
    else if (f.layout == Layout::Packed565)
        Runs16<Layout::Packed565>(dst, f, b, s, l);
    else
        Runs16<Layout::Packed555>(dst, f, b, s, l);
}

void BlitAdditive(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
                  const Rgba& c, bool mirrored)
{
    if (!FastBlock(f, src, mirrored))
        return BlitAdditiveRef(dst, f, x, y, src, width, height, c, mirrored);
    Block b{x, y, width, height, 0, 0, false};
    if (!Detail::CutBlock(dst, b))
        return;
    const NativeSource s = Detail::Offset(src, b.sx, b.sy);
    const Lanes l(f, c);
    if (f.layout == Layout::Bits32)
        Additive32(dst, f, b, s, l);
    else if (f.layout == Layout::Packed565)
        Additive16<Layout::Packed565>(dst, f, b, s, l);
    else
        Additive16<Layout::Packed555>(dst, f, b, s, l);
}

// ---------------------------------------------------------------------------------------------
// Fills

namespace {

template <class T, class Vec, class One> void FillRows(const Target& dst, const Rect& r, Vec vec, One one)
{
    constexpr int kStep = 16 / sizeof(T);
    const Rect cut = Rect::Intersect(r, Rect(0, 0, dst.width, dst.height));
    for (int y = cut.mY; y < cut.mY + cut.mHeight; ++y) {
        T* d = dst.Row<T>(y) + cut.mX;
        int i = 0;
        for (; i + kStep <= cut.mWidth; i += kStep)
            Store(d + i, vec(Load(d + i)));
        for (; i < cut.mWidth; ++i)
            d[i] = static_cast<T>(one(d[i]));
    }
}

template <Layout L> void Fill16(const Target& dst, const Format& f, const Rect& r, const Detail::FillTerms& t)
{
    const __m128i keep = _mm_set1_epi16(static_cast<short>(t.keep)), k = _mm_set1_epi16(static_cast<short>(t.solid));
    FillRows<uint16_t>(
        dst, r,
        [&](__m128i d) {
            const Fields<L> df(d);
            __m128i o[3];
            for (int i = 0; i < 3; ++i)
                o[i] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(df.f[i], keep), Fields<L>::Max(i)), 8);
            return _mm_add_epi16(Fields<L>::Join(o[0], o[1], o[2]), k);
        },
        [&](uint32_t d) {
            uint32_t p = t.solid;
            for (int ch = 0; ch < 3; ++ch)
                p += (((d & f.mask[ch]) * t.keep + t.round[ch]) >> 8) & f.mask[ch];
            return p;
        });
}

template <Layout L> void FillAdd16(const Target& dst, const Format& f, const Rect& r, const Detail::FillTerms& t)
{
    const bool redTop = f.mask[0] > f.mask[2];
    const __m128i add[3] = {_mm_set1_epi16(static_cast<short>(t.add[redTop ? 0 : 2])),
                            _mm_set1_epi16(static_cast<short>(t.add[1])),
                            _mm_set1_epi16(static_cast<short>(t.add[redTop ? 2 : 0]))};
    FillRows<uint16_t>(
        dst, r, [&](__m128i d) { return AddFields8<L>(d, add); },
        [&](uint32_t d) {
            uint32_t p = 0;
            for (int ch = 0; ch < 3; ++ch)
                p |= static_cast<uint32_t>(f.sat[ch][t.add[ch] + ((d & f.mask[ch]) >> f.shift[ch])]) << f.shift[ch];
            return p;
        });
}

} // namespace

void FillRect(const Target& dst, const Format& f, const Rect& r, const Rgba& c)
{
    const Detail::FillTerms t(f, c);
    if (t.opaque && (f.bpp == 16 || f.bpp == 32)) {
        const Rect cut = Rect::Intersect(r, Rect(0, 0, dst.width, dst.height));
        for (int y = cut.mY; y < cut.mY + cut.mHeight; ++y) {
            if (f.bpp == 32)
                std::fill_n(dst.Row<uint32_t>(y) + cut.mX, cut.mWidth, t.solid);
            else
                std::fill_n(dst.Row<uint16_t>(y) + cut.mX, cut.mWidth, static_cast<uint16_t>(t.solid));
        }
        return;
    }
    if (!FastBlock(f, NativeSource{}, false))
        return FillRectRef(dst, f, r, c);
    if (f.layout == Layout::Bits32) {
        const __m128i keep = Both(_mm_set1_epi32(static_cast<int>(t.keep))),
                      k = _mm_set1_epi32(static_cast<int>(t.solid));
        FillRows<uint32_t>(
            dst, r,
            [&](__m128i d) {
                const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(d, kRB), keep), 8);
                const __m128i g = _mm_and_si128(_mm_mullo_epi16(_mm_srli_epi16(d, 8), keep), kG);
                return _mm_add_epi32(_mm_or_si128(rb, g), k);
            },
            [&](uint32_t d) {
                return t.solid + ((((d & 0xFF00FF) * t.keep) >> 8) & 0xFF00FF) + ((((d & 0xFF00) * t.keep) >> 8) & 0xFF00);
            });
    } else if (f.layout == Layout::Packed565) {
        Fill16<Layout::Packed565>(dst, f, r, t);
    } else {
        Fill16<Layout::Packed555>(dst, f, r, t);
    }
}

void FillRectAdditive(const Target& dst, const Format& f, const Rect& r, const Rgba& c)
{
    if (!FastBlock(f, NativeSource{}, false))
        return FillRectAdditiveRef(dst, f, r, c);
    const Detail::FillTerms t(f, c);
    if (f.layout == Layout::Bits32) {
        const __m128i add =
            _mm_set1_epi32(static_cast<int>(t.add[0] << f.shift[0] | t.add[1] << 8 | t.add[2] << f.shift[2]));
        FillRows<uint32_t>(
            dst, r, [&](__m128i d) { return _mm_adds_epu8(_mm_and_si128(d, kColour), add); },
            [&](uint32_t d) {
                uint32_t p = 0;
                for (int ch = 0; ch < 3; ++ch)
                    p |= static_cast<uint32_t>(std::min(t.add[ch] + ((d & f.mask[ch]) >> f.shift[ch]), 255u))
                         << f.shift[ch];
                return p;
            });
    } else if (f.layout == Layout::Packed565) {
        FillAdd16<Layout::Packed565>(dst, f, r, t);
    } else {
        FillAdd16<Layout::Packed555>(dst, f, r, t);
    }
}

// ---------------------------------------------------------------------------------------------
// Rotation: the reference walk with the four texels' weighted channel sums taken two at a time.

namespace {

#define PAVO_AVX2 PAVO_AVX2_LOOP

// Detail::RotatePixel eight pixels at a time from a translated row's sums: the same 32-bit products
// and shifts lane by lane (they wrap alike), pixels of weight 0 left as they are. Whole groups of
// eight; returns how many pixels it wrote.
template <class T>
PAVO_AVX2 int ShiftedPixelsAvx2(T* d, int n, const Format& f, const Detail::RotateSetup& s, const uint32_t* a,
                                const uint32_t* rb, const uint32_t* ga)
{
    // The sums are ShiftedRow's own buffers, checked whole as ShiftSumsAvx2 filled them.
    CheckSpanWrite(d, n);
    const __m256i zero = _mm256_setzero_si256(), low16 = _mm256_set1_epi32(0xFFFF), k256 = _mm256_set1_epi32(256);
    const auto count = [](int c) { return _mm_cvtsi32_si128(c); };
    __m256i mask[3], add[3];
    __m128i shift[3], down[3];
    for (int ch = 0; ch < 3; ++ch) {
        mask[ch] = _mm256_set1_epi32(static_cast<int>(f.mask[ch]));
        add[ch] = _mm256_set1_epi32(static_cast<int>(s.kAdd[ch]));
        shift[ch] = count(f.shift[ch]);
        down[ch] = count(8 - f.bits[ch]);
    }
    const __m256i r1 = _mm256_set1_epi32(static_cast<int>(s.colour.r + 1)),
                  g1 = _mm256_set1_epi32(static_cast<int>(s.colour.g + 1)),
                  b1 = _mm256_set1_epi32(static_cast<int>(s.colour.b + 1));
    const __m256i spreadMask = _mm256_set1_epi32(static_cast<int>(f.spreadMask));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sumA = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i rbv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rb + i));
        const __m256i sum[3] = {_mm256_srli_epi32(rbv, 16),
                                _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(ga + i)), low16),
                                _mm256_and_si256(rbv, low16)};
        __m256i dv;
        if constexpr (sizeof(T) == 4)
            dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        else
            dv = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)));
        __m256i p = zero;
        if (s.normal) {
            __m256i sc[3];
            if (s.white) {
                for (int ch = 0; ch < 3; ++ch)
                    sc[ch] = _mm256_srli_epi32(sum[ch], 8);
            } else {
                sc[0] = _mm256_srli_epi32(_mm256_mullo_epi32(sum[0], r1), 16);
                sc[1] = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sum[1], 8), g1), 8);
                sc[2] = _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(sum[2], 8), b1), 8);
            }
            const __m256i keep = _mm256_sub_epi32(k256, sumA);
            if (s.packed) {
                __m256i e = _mm256_and_si256(_mm256_mullo_epi32(dv, _mm256_set1_epi32(0x10001)), spreadMask);
                e = _mm256_and_si256(_mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(keep, 3), e), 5),
                                     spreadMask);
                e = _mm256_add_epi32(e, _mm256_sll_epi32(_mm256_srl_epi32(sc[0], down[0]), shift[0]));
                e = _mm256_add_epi32(e, _mm256_sll_epi32(_mm256_srl_epi32(sc[1], down[1]), count(16 + f.shift[1])));
                e = _mm256_add_epi32(e, _mm256_sll_epi32(_mm256_srl_epi32(sc[2], down[2]), shift[2]));
                p = _mm256_and_si256(_mm256_or_si256(e, _mm256_srli_epi32(e, 16)), low16);
            } else {
                for (int ch = 0; ch < 3; ++ch) {
                    const __m256i kept = _mm256_and_si256(
                        _mm256_srli_epi32(_mm256_mullo_epi32(keep, _mm256_and_si256(dv, mask[ch])), 8), mask[ch]);
                    p = _mm256_or_si256(
                        p, _mm256_add_epi32(kept, _mm256_sll_epi32(_mm256_srl_epi32(sc[ch], down[ch]), shift[ch])));
                }
            }
        } else {
            const __m256i t[3] = {
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_srl_epi32(sum[0], count(16 - f.bits[0])), add[0]), 8),
                _mm256_srl_epi32(_mm256_mullo_epi32(sum[1], add[1]), count(24 - f.bits[1])),
                _mm256_srl_epi32(_mm256_mullo_epi32(sum[2], add[2]), count(24 - f.bits[2]))};
            for (int ch = 0; ch < 3; ++ch) {
                const __m256i at =
                    _mm256_add_epi32(_mm256_srl_epi32(_mm256_and_si256(dv, mask[ch]), shift[ch]), t[ch]);
                const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(f.sat[ch]), at, 4);
                p = _mm256_or_si256(p, _mm256_sll_epi32(v, shift[ch]));
            }
        }
        p = _mm256_blendv_epi8(p, dv, _mm256_cmpeq_epi32(sumA, zero));
        if constexpr (sizeof(T) == 4) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), p);
        } else {
            // The low halves of the eight lanes (a 16-bit pixel keeps what a cast keeps).
            p = _mm256_and_si256(p, low16);
            p = _mm256_permute4x64_epi64(_mm256_packus_epi32(p, p), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm256_castsi256_si128(p));
        }
    }
    return i;
}

#undef PAVO_AVX2

std::atomic<bool> gOnePassShift{true};

// Whether translated rows onto this surface go in one pass: 32 bits with byte channels.
bool OnePassShift(const Format& f)
{
    return f.bpp == 32 && f.mask[1] == 0xFF00 && (f.mask[0] | f.mask[2]) == 0xFF00FF &&
           gOnePassShift.load(std::memory_order_relaxed);
}

// A translated row of n pixels from d, the first sampled at (u, v). Onto 32 bits with byte channels
// (onePass) the row is drawn in one pass; other layouts take its sums eight at a time from
// neighbouring taps, then write the pixels eight at a time in the surface's layout and the rest one
// by one. Kept out of line so that the rotation's own loop stays as tight as it was.
template <class T>
__attribute__((noinline)) void ShiftedRow(T* d, int n, const Format& f, const Detail::RotateSetup& s,
                                          const Blit::Source& src, uint32_t u, uint32_t v,
                                          Blit::Detail::ShiftRow& shift, bool onePass)
{
    shift.SampleAt(u, v);
    const uint32_t* s0 = src.Row(static_cast<int>(v >> 16)) + (u >> 16);
    if constexpr (sizeof(T) == 4) {
        if (onePass) {
            Blit::Detail::ShiftSurfaceRowAvx2(s0, src.pitch, d, n, shift, f.mask[0] == 0xFF);
            return;
        }
    }
    thread_local std::vector<uint32_t> sums;
    const size_t room = (static_cast<size_t>(n) + 7) & ~size_t(7);
    sums.resize(3 * room);
    uint32_t *a = sums.data(), *rb = a + room, *ga = rb + room;
    Blit::Detail::ShiftSumsAvx2(s0, src.pitch, n, shift, a, rb, ga);
    for (int i = ShiftedPixelsAvx2(d, n, f, s, a, rb, ga); i < n; ++i)
        if (a[i] != 0)
            d[i] = static_cast<T>(Detail::RotatePixel(f, s, d[i], a[i], rb[i] >> 16, ga[i] & 0xFFFF, rb[i] & 0xFFFF));
}

// The whole groups of eight of a rotated row of n pixels from d, the first sampled at (u, v): their
// sums gathered eight at a time, the pixels written as the translated row's are. Returns how many
// pixels it drew; out of line for the same reason as ShiftedRow.
template <class T>
__attribute__((noinline)) int RotatedGroups(T* d, int n, const Format& f, const Detail::RotateSetup& s,
                                            const Blit::Source& src, uint32_t u, uint32_t v, uint32_t du,
                                            uint32_t dv, uint32_t alpha)
{
    thread_local std::vector<uint32_t> sums;
    const size_t room = static_cast<size_t>(n) & ~size_t(7);
    sums.resize(3 * room);
    uint32_t *a = sums.data(), *rb = a + room, *g = rb + room;
    const int groups =
        Blit::Detail::RotateSumsAvx2(src.bits, src.pitch, n, u, v, static_cast<int32_t>(du),
                                     static_cast<int32_t>(dv), s.scaleWeights, alpha, a, rb, g);
    return ShiftedPixelsAvx2(d, groups, f, s, a, rb, g);
}

template <class T>
bool Rotated(const Target& dst, const Format& f, const Blit::Source& src, const Rect& srcRect, float x, float y,
             const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy)
{
    const Detail::RotateSetup s(f, c, mode);
    const __m128i zero = _mm_setzero_si128();
    // A translation samples every pixel of a row at the same fractions.
    const bool avx2 = UseAvx2();
    Blit::Detail::ShiftRow shift;
    shift.normal = s.normal;
    shift.tint = Blit::Detail::RotateTint{s.white, c.a, c.r + 1u, c.g + 1u, c.b + 1u};
    shift.kr = s.kAdd[0];
    shift.kg = s.kAdd[1];
    shift.kb = s.kAdd[2];
    const bool onePass = OnePassShift(f);
    return Detail::RotateRows(
        srcRect, x, y, clip, angle, cx, cy, dst,
        [&](int rowY, int col, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
            T* d = dst.Row<T>(rowY) + col;
            if (avx2 && du == 0x10000 && dv == 0) {
                ShiftedRow(d, n, f, s, src, u, v, shift, onePass);
                return;
            }
            int i = 0;
            if (avx2 && n >= 8) {
                i = RotatedGroups(d, n, f, s, src, u, v, du, dv, c.a);
                u += static_cast<uint32_t>(i) * du;
                v += static_cast<uint32_t>(i) * dv;
            }
            for (; i < n; ++i, u += du, v += dv) {
                const uint32_t* s0 = src.Row(static_cast<int>(v >> 16)) + (u >> 16);
                const uint32_t* s1 = s0 + src.pitch;
                const uint32_t fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
                uint32_t a00 = ((((0x10000 - fx) * (0x10000 - fy)) >> 16) * (s0[0] >> 24)) >> 16;
                uint32_t a01 = (((fx * (0x10000 - fy)) >> 16) * (s0[1] >> 24)) >> 16;
                uint32_t a10 = ((((0x10000 - fx) * fy) >> 16) * (s1[0] >> 24)) >> 16;
                uint32_t a11 = (((fx * fy) >> 16) * (s1[1] >> 24)) >> 16;
                if (s.scaleWeights) {
                    a00 = (a00 * c.a) >> 8;
                    a01 = (a01 * c.a) >> 8;
                    a10 = (a10 * c.a) >> 8;
                    a11 = (a11 * c.a) >> 8;
                }
                const uint32_t sumA = a00 + a01 + a10 + a11;
                if (sumA == 0)
                    continue;
                // Channels of a row's two texels interleaved (b0 b1 g0 g1 r0 r1 a0 a1), times
                // their weights and summed in pairs.
                const __m128i t0 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0)), zero);
                const __m128i t1 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1)), zero);
                const __m128i x0 = _mm_unpacklo_epi16(t0, _mm_srli_si128(t0, 8));
                const __m128i x1 = _mm_unpacklo_epi16(t1, _mm_srli_si128(t1, 8));
                const __m128i w0 = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(a00 | a01 << 16)), 0);
                const __m128i w1 = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(a10 | a11 << 16)), 0);
                alignas(16) uint32_t sum[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(sum),
                                _mm_add_epi32(_mm_madd_epi16(x0, w0), _mm_madd_epi16(x1, w1)));
                d[i] = static_cast<T>(Detail::RotatePixel(f, s, d[i], sumA, sum[2], sum[1], sum[0]));
            }
        });
}

} // namespace

namespace {

// Eight 5-6-5 pixels of the nearest stretch in normal mode. Each field in its own 16-bit lane
// gives the walk's 32-bit sums: ((P & 0xF800) * k + (d & 0xF800) * w) >> 8 & 0xF800 is the top
// field of (R * k + Rd * w) >> 8, and likewise for the others; no lane passes 16 bits.
inline __m128i Nearest565(__m128i dv, const Source8& s, const Lanes& l)
{
    using F = Fields<Layout::Packed565>;
    const F df(dv);
    __m128i r[3];
    if (l.t.white) {
        // P plus the kept destination, where P has any alpha.
        const __m128i w = _mm_sub_epi16(_mm_set1_epi16(256), s.a);
        for (int i = 0; i < 3; ++i)
            r[i] = _mm_srli_epi16(_mm_mullo_epi16(df.f[i], w), 8);
        const __m128i keep = _mm_cmpeq_epi16(s.a, _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, _mm_add_epi16(F::Join(r[0], r[1], r[2]), s.p)));
    }
    // Unlike the blit's tint, an opaque pixel keeps the destination's 1/256.
    const __m128i a = l.t.a == 255 ? s.a : Div255(_mm_mullo_epi16(s.a, l.a16));
    const __m128i w = _mm_sub_epi16(_mm_set1_epi16(256), a);
    const F pf(s.p);
    for (int i = 0; i < 3; ++i)
        r[i] = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(pf.f[i], l.kField[i]), _mm_mullo_epi16(df.f[i], w)), 8);
    const __m128i keep = _mm_cmpeq_epi16(a, _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, F::Join(r[0], r[1], r[2])));
}

} // namespace

void StretchNearest(const Target& dst, const Format& f, const Rect& d, const NativeSource& src, int srcWidth,
                    int srcHeight, const RectD& s, const Rgba& c, int mode, bool mirrored)
{
    const bool is565 = f.bpp == 16 && f.layout == Layout::Packed565 && f.mask[1] == 0x07E0;
    if (!is565 || mode != 0 || mirrored || d.mWidth <= 0 || d.mHeight <= 0 || srcWidth <= 0 || srcHeight <= 0) {
        StretchNearestRef(dst, f, d, src, srcWidth, srcHeight, s, c, mode, mirrored);
        return;
    }
    // The walk's 16.16 sample positions; only the columns on the surface are drawn.
    const int64_t u0 = static_cast<int64_t>(s.mX * 65536), v0 = static_cast<int64_t>(s.mY * 65536);
    const int64_t du = static_cast<int64_t>(s.mWidth * 65536 / d.mWidth),
                  dv = static_cast<int64_t>(s.mHeight * 65536 / d.mHeight);
    const int i0 = std::max(0, -d.mX), i1 = std::min(d.mWidth, dst.width - d.mX);
    if (i1 <= i0)
        return;
    const int n = i1 - i0;
    auto column = [&](int i) {
        return static_cast<int>(std::clamp<int64_t>((u0 + i * du) >> 16, 0, srcWidth - 1));
    };
    // Unscaled columns that stay inside the source (a glyph) read the source row in place; others
    // are gathered once per source row.
    const int first = column(i0);
    const bool inPlace = !src.indices && du == 65536 && (u0 & 0xFFFF) == 0 && first == ((u0 >> 16) + i0) &&
                         first + n <= srcWidth;
    thread_local std::vector<int> columns;
    thread_local std::vector<uint32_t> gathered;
    if (!inPlace) {
        columns.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            columns[static_cast<size_t>(i)] = column(i0 + i);
        gathered.resize(static_cast<size_t>(n));
    }
    const Lanes l(f, c);
    int gatheredFrom = -1;
    for (int j = 0; j < d.mHeight; ++j) {
        const int y = d.mY + j;
        if (y < 0 || y >= dst.height)
            continue;
        const int sy = static_cast<int>(std::clamp<int64_t>((v0 + j * dv) >> 16, 0, srcHeight - 1));
        const uint32_t* row;
        if (inPlace) {
            row = src.native + static_cast<intptr_t>(sy) * src.pitch + first;
        } else {
            if (sy != gatheredFrom) {
                for (int i = 0; i < n; ++i)
                    gathered[static_cast<size_t>(i)] = src.At(columns[static_cast<size_t>(i)], sy);
                gatheredFrom = sy;
            }
            row = gathered.data();
        }
        DenseRow(dst.Row<uint16_t>(y) + d.mX + i0, row, n,
                 [&](__m128i dd, const Source8& ss) { return Nearest565(dd, ss, l); });
    }
}

void Detail::AllowOnePassShift(bool allow)
{
    gOnePassShift.store(allow, std::memory_order_relaxed);
}

bool BlitRotated(const Target& dst, const Format& f, const Blit::Source& src, const Rect& srcRect, float x, float y,
                 const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy)
{
    if (f.bpp == 32)
        return Rotated<uint32_t>(dst, f, src, srcRect, x, y, clip, c, mode, angle, cx, cy);
    if (f.bpp == 16)
        return Rotated<uint16_t>(dst, f, src, srcRect, x, y, clip, c, mode, angle, cx, cy);
    return false;
}

} // namespace Pavo::Surface
