// The over-blend and the colourised over-blend eight pixels at a time, for processors with AVX2:
// the formulas of the SSE2 forms in BlitKernelsFast.cpp in 256-bit registers. Every step works
// within one pixel, so the per-half lane operations give the same bytes.
#include <immintrin.h>

#include "framework/base/SpanCheck.h"
#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit::Detail {

namespace {

#define PAVO_AVX2 PAVO_AVX2_LOOP

PAVO_AVX2 inline __m256i LoadOver8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
PAVO_AVX2 inline void Store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
PAVO_AVX2 inline __m256i AlphaMask()
{
    return _mm256_set1_epi32(static_cast<int>(0xFF000000u));
}
PAVO_AVX2 inline bool AllTransparent8(__m256i v)
{
    return _mm256_testz_si256(v, AlphaMask()) != 0;
}
PAVO_AVX2 inline bool AllOpaque8(__m256i v)
{
    return _mm256_testc_si256(v, AlphaMask()) != 0; // every alpha bit set
}
PAVO_AVX2 inline __m256i RB8(__m256i v)
{
    return _mm256_and_si256(v, _mm256_set1_epi32(0x00FF00FF));
}
PAVO_AVX2 inline __m256i GA8(__m256i v)
{
    return _mm256_srli_epi16(v, 8);
}
PAVO_AVX2 inline __m256i Widen8(__m256i w32)
{
    return _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
}
// floor(x / 255) for 0 <= x <= 65025.
PAVO_AVX2 inline __m256i Div255_8(__m256i x)
{
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// As OverWeights: h = da + (255 - da) * s / 255 and l = s * 255 / h by a refined reciprocal whose
// error stays below the margin that keeps the truncation exact.
PAVO_AVX2 inline void OverWeights8(__m256i s, __m256i da, __m256i& h, __m256i& l)
{
    h = _mm256_add_epi32(da, Div255_8(_mm256_madd_epi16(_mm256_sub_epi32(_mm256_set1_epi32(255), da), s)));
    // A correctly rounded quotient of two integers below 2^24 truncates to the exact floor: a
    // fraction is at least 1/h, far above the rounding. h = 0 (only with s = 0) divides by 1.
    const __m256i num = _mm256_sub_epi32(_mm256_slli_epi32(s, 8), s);
    const __m256 hf = _mm256_cvtepi32_ps(_mm256_max_epi32(h, _mm256_set1_epi32(1)));
    l = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), hf));
}

// As BlendColours: red and green (s * l + d * (256 - l)) >> 8, blue rounded apart.
PAVO_AVX2 inline __m256i BlendColours8(__m256i s, __m256i d, __m256i l32)
{
    const __m256i lw = Widen8(l32);
    const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), lw);
    const __m256i splitBlue = _mm256_set1_epi32(static_cast<int>(0xFFFFFF00u));
    const __m256i ps = _mm256_mullo_epi16(RB8(s), lw), pd = _mm256_mullo_epi16(RB8(d), iw);
    const __m256i rb = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_and_si256(ps, splitBlue), _mm256_and_si256(pd, splitBlue)), 8);
    const __m256i g = _mm256_add_epi16(_mm256_mullo_epi16(GA8(s), lw), _mm256_mullo_epi16(GA8(d), iw));
    return _mm256_or_si256(rb, _mm256_and_si256(g, _mm256_set1_epi32(0x0000FF00)));
}

PAVO_AVX2 inline bool AllClear8(__m256i v)
{
    return _mm256_testz_si256(v, AlphaMask()) != 0;
}

PAVO_AVX2 inline __m256i OverEight(__m256i s, __m256i d)
{
    const __m256i sa = _mm256_srli_epi32(s, 24);
    // An opaque destination or an opaque source gives h = 255 and l = s without dividing.
    if (AllOpaque8(d) || AllOpaque8(s))
        return _mm256_or_si256(BlendColours8(s, d, sa), AlphaMask());
    // A transparent destination gives h = s and l = 255 (0 where s = 0, which leaves the pixel).
    if (AllClear8(d)) {
        const __m256i l =
            _mm256_andnot_si256(_mm256_cmpeq_epi32(sa, _mm256_setzero_si256()), _mm256_set1_epi32(255));
        return _mm256_or_si256(BlendColours8(s, d, l), _mm256_slli_epi32(sa, 24));
    }
    __m256i h, l;
    OverWeights8(sa, _mm256_srli_epi32(d, 24), h, l);
    return _mm256_or_si256(BlendColours8(s, d, l), _mm256_slli_epi32(h, 24));
}

PAVO_AVX2 inline __m256i TintLane8(__m256i x, __m256i k, __m256i pd)
{
    const __m256i hi = _mm256_mulhi_epu16(x, k), lo = _mm256_mullo_epi16(x, k);
    return _mm256_add_epi16(hi, _mm256_srli_epi16(_mm256_add_epi16(_mm256_srli_epi16(lo, 8), pd), 8));
}

// FullInk: the colour's alpha is 255, so the source weight kA * sa / 255 is sa itself.
template <bool Grey, bool FullInk = false>
PAVO_AVX2 inline __m256i ColorizeEight(__m256i s, __m256i d, __m256i krb, __m256i kg, __m256i ka)
{
    __m256i sw;
    if constexpr (FullInk)
        sw = _mm256_srli_epi32(s, 24);
    else
        sw = Div255_8(_mm256_madd_epi16(_mm256_srli_epi32(s, 24), ka));
    __m256i h, l;
    if (AllOpaque8(d)) {
        h = _mm256_set1_epi32(255);
        l = sw;
    } else {
        OverWeights8(sw, _mm256_srli_epi32(d, 24), h, l);
    }
    const __m256i lowLane = _mm256_set1_epi32(0x0000FFFF);
    const __m256i lw = Widen8(l);
    const __m256i iw = _mm256_sub_epi16(_mm256_set1_epi16(256), lw);
    const __m256i srb = RB8(s), pd = _mm256_mullo_epi16(RB8(d), iw);
    __m256i rb;
    if constexpr (!Grey) {
        const __m256i x = _mm256_mullo_epi16(srb, lw);
        const __m256i hi = _mm256_mulhi_epu16(x, krb), lo = _mm256_mullo_epi16(x, krb);
        const __m256i redLo = _mm256_andnot_si256(lowLane, _mm256_srli_epi16(lo, 8));
        rb = _mm256_add_epi16(hi, _mm256_srli_epi16(_mm256_add_epi16(redLo, pd), 8));
    } else {
        const __m256i splitBlue = _mm256_set1_epi32(static_cast<int>(0xFFFFFF00u));
        const __m256i tl = _mm256_mullo_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(srb, krb), 8), lw);
        rb = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_and_si256(tl, splitBlue), _mm256_and_si256(pd, splitBlue)), 8);
    }
    const __m256i g = TintLane8(_mm256_mullo_epi16(GA8(s), lw), kg, _mm256_mullo_epi16(GA8(d), iw));
    return _mm256_or_si256(
        _mm256_or_si256(rb, _mm256_and_si256(_mm256_slli_epi16(g, 8), _mm256_set1_epi32(0x0000FF00))),
        _mm256_slli_epi32(h, 24));
}

template <bool Grey>
PAVO_AVX2 int ColorizeRows(const uint32_t* s, uint32_t* d, int n, uint32_t krb32, uint32_t kg32,
                           uint32_t ka32)
{
    CheckSpanRead(s, n);
    CheckSpanWrite(d, n);
    const __m256i krb = _mm256_set1_epi32(static_cast<int>(krb32)),
                  kg = _mm256_set1_epi32(static_cast<int>(kg32)),
                  ka = _mm256_set1_epi32(static_cast<int>(ka32));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = LoadOver8(s + i);
        if (!AllTransparent8(sv))
            Store8(d + i, ColorizeEight<Grey>(sv, LoadOver8(d + i), krb, kg, ka));
    }
    return i;
}

// Four pixels of a row in the low half and the four below them in the high half.
PAVO_AVX2 inline __m256i LoadPair(const uint32_t* upper, const uint32_t* lower)
{
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(upper))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower)), 1);
}
PAVO_AVX2 inline void StorePair(uint32_t* upper, uint32_t* lower, __m256i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(upper), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lower), _mm256_extracti128_si256(v, 1));
}

template <bool Grey, bool FullInk>
PAVO_AVX2 int ColorizePairs(const uint32_t* s, intptr_t sPitch, uint32_t* d, intptr_t dPitch, int n, int height,
                            uint32_t krb32, uint32_t kg32, uint32_t ka32)
{
    // Rows go in pairs: an odd last row is left to the caller.
    for (int j = 0; j < (height & ~1); ++j) {
        CheckSpanRead(s + j * sPitch, n);
        CheckSpanWrite(d + j * dPitch, n);
    }
    const __m256i krb = _mm256_set1_epi32(static_cast<int>(krb32)),
                  kg = _mm256_set1_epi32(static_cast<int>(kg32)),
                  ka = _mm256_set1_epi32(static_cast<int>(ka32));
    int j = 0;
    for (; j + 2 <= height; j += 2) {
        const uint32_t* s0 = s + j * sPitch;
        const uint32_t* s1 = s0 + sPitch;
        uint32_t* d0 = d + j * dPitch;
        uint32_t* d1 = d0 + dPitch;
        // The last four of both rows are blended first, from the untouched destination, and stored
        // last: where they overlap the group before them they give the same values.
        const __m256i sl = LoadPair(s0 + n - 4, s1 + n - 4);
        const bool lastDrawn = !AllTransparent8(sl);
        const __m256i last = lastDrawn ? ColorizeEight<Grey, FullInk>(sl, LoadPair(d0 + n - 4, d1 + n - 4), krb, kg, ka)
                                       : sl;
        for (int i = 0; i + 4 < n; i += 4) {
            const __m256i sv = LoadPair(s0 + i, s1 + i);
            if (!AllTransparent8(sv))
                StorePair(d0 + i, d1 + i, ColorizeEight<Grey, FullInk>(sv, LoadPair(d0 + i, d1 + i), krb, kg, ka));
        }
        if (lastDrawn)
            StorePair(d0 + n - 4, d1 + n - 4, last);
    }
    return j;
}

} // namespace

PAVO_AVX2 int OverRowAvx2(const uint32_t* s, uint32_t* d, int n)
{
    CheckSpanRead(s, n);
    CheckSpanWrite(d, n);
    int i = 0;
    // Sixteen pixels (one cache line of each buffer) per step with a hint 2 KB ahead: the blend is
    // bound by memory as much as by arithmetic.
    for (; i + 16 <= n; i += 16) {
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(s + i) + 2048), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(d + i) + 2048), _MM_HINT_T0);
        const __m256i s0 = LoadOver8(s + i), s1 = LoadOver8(s + i + 8);
        if (!AllTransparent8(s0))
            Store8(d + i, OverEight(s0, LoadOver8(d + i)));
        if (!AllTransparent8(s1))
            Store8(d + i + 8, OverEight(s1, LoadOver8(d + i + 8)));
    }
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = LoadOver8(s + i);
        if (!AllTransparent8(sv))
            Store8(d + i, OverEight(sv, LoadOver8(d + i)));
    }
    return i;
}

PAVO_AVX2 int OpaqueBlendRowAvx2(const uint32_t* s, uint32_t* d, int n)
{
    CheckSpanRead(s, n);
    CheckSpanWrite(d, n);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sv = LoadOver8(s + i);
        Store8(d + i,
               _mm256_or_si256(BlendColours8(sv, LoadOver8(d + i), _mm256_srli_epi32(sv, 24)), AlphaMask()));
    }
    return i;
}

int ColorizeRowAvx2(const uint32_t* s, uint32_t* d, int n, uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    if (r == g && g == b)
        return ColorizeRows<true>(s, d, n, r << 16 | b, g, a);
    return ColorizeRows<false>(s, d, n, r << 16 | b, g, a);
}

int ColorizeRowPairsAvx2(const uint32_t* s, int sPitch, uint32_t* d, int dPitch, int n, int height, uint32_t r,
                         uint32_t g, uint32_t b, uint32_t a)
{
    if (n < 4)
        return 0;
    const bool grey = r == g && g == b;
    const uint32_t krb = r << 16 | b;
    if (a == 255)
        return grey ? ColorizePairs<true, true>(s, sPitch, d, dPitch, n, height, krb, g, a)
                    : ColorizePairs<false, true>(s, sPitch, d, dPitch, n, height, krb, g, a);
    return grey ? ColorizePairs<true, false>(s, sPitch, d, dPitch, n, height, krb, g, a)
                : ColorizePairs<false, false>(s, sPitch, d, dPitch, n, height, krb, g, a);
}

namespace {

// ((s * a) >> 8) + ((d * ia) >> 8) in 16-bit lanes.
PAVO_AVX2 inline __m256i Mix16(__m256i s, __m256i d, __m256i a, __m256i ia)
{
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s, a), 8),
                            _mm256_srli_epi16(_mm256_mullo_epi16(d, ia), 8));
}

} // namespace

namespace {

// The filtered blend of eight pixels: source coverage a (32-bit lanes), its red and blue in the
// halves of rb and its green in the low half of ga (the high halves of ga are ignored) over dp.
PAVO_AVX2 inline __m256i FilteredOver8(__m256i dp, __m256i a, __m256i rb, __m256i ga)
{
    const __m256i da = _mm256_srli_epi32(dp, 24);
    const __m256i na =
        _mm256_add_epi32(da, Div255_8(_mm256_madd_epi16(_mm256_sub_epi32(_mm256_set1_epi32(255), da), a)));
    // Each channel ((a * s) >> 8) + ((d * (256 - a)) >> 8): both products fit 16 bits.
    const __m256i aw = Widen8(a), iw = Widen8(_mm256_sub_epi32(_mm256_set1_epi32(256), a));
    const __m256i orb = _mm256_and_si256(Mix16(rb, RB8(dp), aw, iw), _mm256_set1_epi32(0x00FF00FF));
    const __m256i og = _mm256_and_si256(Mix16(ga, GA8(dp), aw, iw), _mm256_set1_epi32(0xFF));
    const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(na, 24), orb), _mm256_slli_epi32(og, 8));
    // Pixels of no coverage leave the destination.
    return _mm256_blendv_epi8(out, dp, _mm256_cmpeq_epi32(a, _mm256_setzero_si256()));
}

// floor(x / 255) for 0 <= x <= 65025 in 16-bit lanes (x + 1 + (x >> 8) stays below 2^16).
PAVO_AVX2 inline __m256i Div255_16(__m256i x)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
}

} // namespace

PAVO_AVX2 int FilteredOverRowAvx2(const uint32_t* s, uint32_t* d, int n)
{
    CheckSpanRead(s, n);
    CheckSpanWrite(d, n);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sp = LoadOver8(s + i);
        if (AllTransparent8(sp))
            continue;
        Store8(d + i, FilteredOver8(LoadOver8(d + i), _mm256_srli_epi32(sp, 24), RB8(sp), GA8(sp)));
    }
    return i;
}

PAVO_AVX2 int FilteredOverTintedRowAvx2(const uint32_t* s, uint32_t* d, int n, uint32_t r, uint32_t g, uint32_t b,
                                        uint32_t a)
{
    CheckSpanRead(s, n);
    CheckSpanWrite(d, n);
    // Each channel and the coverage times the colour's, / 255 (exact: every product is at most 255 * 255).
    const __m256i krb = _mm256_set1_epi32(static_cast<int>(r << 16 | b)),
                  kga = _mm256_set1_epi32(static_cast<int>(a << 16 | g));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sp = LoadOver8(s + i);
        if (AllTransparent8(sp))
            continue;
        const __m256i rb = Div255_16(_mm256_mullo_epi16(RB8(sp), krb));
        const __m256i ga = Div255_16(_mm256_mullo_epi16(GA8(sp), kga));
        Store8(d + i, FilteredOver8(LoadOver8(d + i), _mm256_srli_epi32(ga, 16), rb, ga));
    }
    return i;
}

#undef PAVO_AVX2

} // namespace Pavo::Blit::Detail
