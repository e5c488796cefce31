// Fast kernels: the same integer results as the straightforward ones in BlitKernels.cpp, four pixels
// at a time with SSE2 (the additive blit eight at a time with AVX2, sixteen with AVX-512, where the
// processor has them).
//
// Channels are worked on in two 16-bit-lane forms of a register of four pixels, with no unpacking:
// "rb" = pixel & 0x00FF00FF (blue in the low lane, red in the high lane) and "ga" = pixel >> 8 per
// 16-bit lane (green low, alpha high). Products of two 8-bit values fit a lane; every formula below
// is arranged so that its sums do too.
#include <emmintrin.h>
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/base/SpanCheck.h"
#include "framework/images/BlitKernels.h"
#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit {

namespace {

using Detail::A;
using Detail::B;
using Detail::G;
using Detail::Pack;
using Detail::R;

const __m128i kZero = _mm_setzero_si128();
const __m128i kAlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
const __m128i kColourMask = _mm_set1_epi32(0x00FFFFFF);
const __m128i kRB = _mm_set1_epi32(0x00FF00FF);
const __m128i kLowLane = _mm_set1_epi32(0x0000FFFF);
const __m128i kGreen = _mm_set1_epi32(0x0000FF00);

__m128i Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// A hint to load the line ahead bytes after p; the address is formed as an integer because it may
// lie past the end of the buffer (a prefetch never faults).
void Prefetch(const uint32_t* p, uintptr_t ahead)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + ahead), _MM_HINT_T0);
}
__m128i RBOf(__m128i v)
{
    return _mm_and_si128(v, kRB);
}
__m128i GAOf(__m128i v)
{
    return _mm_srli_epi16(v, 8);
}
// A per-pixel value (32-bit lanes, below 65536) in both 16-bit lanes of its pixel.
__m128i Widen(__m128i w32)
{
    return _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
}
// Low lanes of lowPart with high lanes of highPart.
__m128i Lanes(__m128i lowPart, __m128i highPart)
{
    return _mm_or_si128(_mm_and_si128(kLowLane, lowPart), _mm_andnot_si128(kLowLane, highPart));
}

bool AllOpaque(__m128i v)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, kAlphaMask), kAlphaMask)) == 0xFFFF;
}
bool AllTransparent(__m128i v)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, kAlphaMask), kZero)) == 0xFFFF;
}

// Red and green (s * l + d * (256 - l)) >> 8, blue ((s * l) >> 8) + ((d * (256 - l)) >> 8), with
// per-pixel weights l (32-bit lanes, 0..255); alpha bytes 0.
__m128i BlendColours(__m128i s, __m128i d, __m128i l32)
{
    const __m128i lw = Widen(l32);
    const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), lw);
    // Clearing the low byte of both blue products before the sum gives blue's separate rounding
    // with the same add and shift as red.
    const __m128i splitBlue = _mm_set1_epi32(static_cast<int>(0xFFFFFF00u));
    const __m128i ps = _mm_mullo_epi16(RBOf(s), lw), pd = _mm_mullo_epi16(RBOf(d), iw);
    const __m128i rb =
        _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(ps, splitBlue), _mm_and_si128(pd, splitBlue)), 8);
    const __m128i g = _mm_add_epi16(_mm_mullo_epi16(GAOf(s), lw), _mm_mullo_epi16(GAOf(d), iw));
    return _mm_or_si128(rb, _mm_and_si128(g, kGreen));
}

// floor(x / 255) for 0 <= x <= 65025, in 32-bit lanes.
__m128i Div255(__m128i x)
{
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

// The over-blend's new alpha h = da + (255 - da) * s / 255 and source weight l = s * 255 / h, four
// lanes at a time; h = 0 happens only with s = 0 and gives l = 0. The quotient comes from the
// reciprocal estimate refined once (relative error below 2^-21, so under 2e-4 here); adding
// 1e-3 < 1/255 lifts exact quotients over their integer without reaching the next one, so the
// truncation is the exact floor (a divide is several times slower).
void OverWeights(__m128i s, __m128i da, __m128i& h, __m128i& l)
{
    h = _mm_add_epi32(da, Div255(_mm_madd_epi16(_mm_sub_epi32(_mm_set1_epi32(255), da), s)));
    const __m128i num = _mm_sub_epi32(_mm_slli_epi32(s, 8), s);
    const __m128i hz = _mm_or_si128(h, _mm_and_si128(_mm_cmpeq_epi32(h, kZero), _mm_set1_epi32(1)));
    const __m128 hf = _mm_cvtepi32_ps(hz);
    const __m128 r0 = _mm_rcp_ps(hf);
    const __m128 r1 = _mm_mul_ps(r0, _mm_sub_ps(_mm_set1_ps(2.0f), _mm_mul_ps(hf, r0)));
    l = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(num), r1), _mm_set1_ps(1e-3f)));
}

// The over-blend of four source pixels onto four destination pixels, blue rounded apart.
__m128i OverFour(__m128i s, __m128i d)
{
    const __m128i sa = _mm_srli_epi32(s, 24);
    if (AllOpaque(d)) // h = 255, l = s
        return _mm_or_si128(BlendColours(s, d, sa), kAlphaMask);
    __m128i h, l;
    OverWeights(sa, _mm_srli_epi32(d, 24), h, l);
    return _mm_or_si128(BlendColours(s, d, l), _mm_slli_epi32(h, 24));
}

uint32_t OverOne(uint32_t s, uint32_t d)
{
    const uint32_t e = OverBlendTable()[A(d) << 8 | A(s)];
    const uint32_t h = e >> 8, l = e & 0xFF;
    const uint32_t r = (R(s) * l + R(d) * (256 - l)) >> 8;
    const uint32_t g = (G(s) * l + G(d) * (256 - l)) >> 8;
    const uint32_t b = ((B(s) * l) >> 8) + ((B(d) * (256 - l)) >> 8);
    return Pack(h, r, g, b);
}

bool IsStandardTable(const uint8_t* sat)
{
    const uint8_t* std = StandardSaturationTable();
    return sat == std || std::memcmp(sat, std, 512) == 0;
}

// Pixels before d reaches a 32-byte boundary.
int AlignmentLead(const uint32_t* d)
{
    return static_cast<int>((0 - (reinterpret_cast<uintptr_t>(d) >> 2)) & 7);
}

// The colourised over-blend.
struct Colorizer
{
    Rgba c;
    bool grey;
    __m128i krb, kg, ka;
    const uint16_t* blend; // OverBlendTable, looked up once per call rather than per pixel

    // Cheap to make: small glyph blits make one per call.
    explicit Colorizer(const Rgba& colour) : c(colour), grey(colour.IsGrey()), blend(OverBlendTable())
    {
        krb = _mm_set1_epi32(static_cast<int>(c.r << 16 | c.b));
        kg = _mm_set1_epi32(static_cast<int>(c.g));
        ka = _mm_set1_epi32(static_cast<int>(c.a));
    }

    void Apply(uint32_t sp, uint32_t& dp) const
    {
        const uint32_t x = c.a * A(sp), s = (x + 1 + (x >> 8)) >> 8; // kA * sa / 255
        if (s == 0)
            return;
        // Over an opaque pixel (the usual case for text) the weights are h = 255, l = s.
        const uint32_t da = A(dp);
        const uint32_t e = da == 255 ? (255u << 8 | s) : blend[da << 8 | s];
        const uint32_t h = e >> 8, l = e & 0xFF;
        const uint32_t sr = R(sp), sg = G(sp), sb = B(sp);
        const uint32_t dr = R(dp), dg = G(dp), db = B(dp);
        uint32_t r, g, b;
        if (grey) {
            const uint32_t k = c.r;
            r = (((k * sr) >> 8) * l + dr * (256 - l)) >> 8;
            g = (((sg * l * k) >> 8) + dg * (256 - l)) >> 8;
            b = ((((k * sb) >> 8) * l) >> 8) + ((db * (256 - l)) >> 8);
        } else {
            r = (sr * l * c.r + 256 * dr * (256 - l)) >> 16;
            g = (((sg * l * c.g) >> 8) + dg * (256 - l)) >> 8;
            b = ((sb * l * c.b) >> 16) + ((db * (256 - l)) >> 8);
        }
        dp = Pack(h, r, g, b);
    }

    // With x = s * l and x * k = hi * 65536 + lo, the tint's red, (x * k + 256 * d * (256 - l)) >> 16,
    // and green, (((x * k) >> 8) + d * (256 - l)) >> 8, are both hi + (((lo >> 8) + pd) >> 8) with
    // pd = d * (256 - l); blue is hi + (pd >> 8). The grey form rounds t = (K * s) >> 8 first:
    // red (t * l + pd) >> 8, blue ((t * l) >> 8) + (pd >> 8), green as the tint's.
    static __m128i TintLane(__m128i x, __m128i k, __m128i pd)
    {
        const __m128i hi = _mm_mulhi_epu16(x, k), lo = _mm_mullo_epi16(x, k);
        return _mm_add_epi16(hi, _mm_srli_epi16(_mm_add_epi16(_mm_srli_epi16(lo, 8), pd), 8));
    }

    __m128i Four(__m128i s, __m128i d) const
    {
        const __m128i sw = Div255(_mm_madd_epi16(_mm_srli_epi32(s, 24), ka));
        __m128i h, l;
        if (AllOpaque(d)) { // h = 255, l = s
            h = _mm_set1_epi32(255);
            l = sw;
        } else {
            OverWeights(sw, _mm_srli_epi32(d, 24), h, l);
        }
        const __m128i lw = Widen(l);
        const __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), lw);
        const __m128i srb = RBOf(s), pd = _mm_mullo_epi16(RBOf(d), iw);
        __m128i rb;
        if (!grey) {
            // Blue is red's form without the (lo >> 8) term.
            const __m128i x = _mm_mullo_epi16(srb, lw);
            const __m128i hi = _mm_mulhi_epu16(x, krb), lo = _mm_mullo_epi16(x, krb);
            const __m128i redLo = _mm_andnot_si128(kLowLane, _mm_srli_epi16(lo, 8));
            rb = _mm_add_epi16(hi, _mm_srli_epi16(_mm_add_epi16(redLo, pd), 8));
        } else {
            // Blue's separate rounding by clearing the low byte of its two terms, as in BlendColours.
            const __m128i splitBlue = _mm_set1_epi32(static_cast<int>(0xFFFFFF00u));
            const __m128i tl = _mm_mullo_epi16(_mm_srli_epi16(_mm_mullo_epi16(srb, krb), 8), lw);
            rb = _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(tl, splitBlue), _mm_and_si128(pd, splitBlue)), 8);
        }
        const __m128i g = TintLane(_mm_mullo_epi16(GAOf(s), lw), kg, _mm_mullo_epi16(GAOf(d), iw));
        return _mm_or_si128(_mm_or_si128(rb, _mm_and_si128(_mm_slli_epi16(g, 8), kGreen)),
                            _mm_slli_epi32(h, 24));
    }

    static constexpr int kShortRow = 32;

    void Row(const uint32_t* s, uint32_t* d, int n, bool avx2) const
    {
        int i = 0;
        // Short rows (glyphs are ten or so pixels wide) would spend most of themselves aligning for
        // the eight-pixel form; four at a time serves them better.
        if (avx2 && n >= kShortRow) {
            for (const int lead = std::min(n, AlignmentLead(d)); i < lead; ++i)
                Apply(s[i], d[i]);
            i += Detail::ColorizeRowAvx2(s + i, d + i, n - i, c.r, c.g, c.b, c.a);
        }
        if (n - i < 4) {
            // A glyph's narrow rows: one group through a padded copy (transparent padding).
            alignas(16) uint32_t sp[4] = {}, dp[4] = {};
            for (int k = i; k < n; ++k) {
                sp[k - i] = s[k];
                dp[k - i] = d[k];
            }
            const __m128i sv = _mm_load_si128(reinterpret_cast<const __m128i*>(sp));
            if (AllTransparent(sv))
                return;
            _mm_store_si128(reinterpret_cast<__m128i*>(dp), Four(sv, _mm_load_si128(reinterpret_cast<const __m128i*>(dp))));
            for (int k = i; k < n; ++k)
                d[k] = dp[k - i];
            return;
        }
        // The last four are blended first, from the untouched destination, and stored last: where
        // they overlap whole groups they give the same values, and no pixel is left to the
        // one-at-a-time form.
        const __m128i sl = Load(s + n - 4);
        const bool lastDrawn = !AllTransparent(sl);
        const __m128i last = lastDrawn ? Four(sl, Load(d + n - 4)) : sl;
        for (; i + 4 <= n; i += 4) {
            const __m128i sv = Load(s + i);
            if (!AllTransparent(sv))
                Store(d + i, Four(sv, Load(d + i)));
        }
        if (lastDrawn)
            Store(d + n - 4, last);
    }
};

// The additive term each source pixel adds (alpha byte 0), in one of four forms chosen once per
// call, so that the loops below carry no per-pixel tests: 0 white, 1 colour, 2 white with source
// alpha, 3 colour with source alpha. krb holds k'r << 16 | k'b and kg k'g, with k' = kA * k / 255.
template <int Form> __m128i AdditiveTerms(__m128i s, __m128i krb, __m128i kg)
{
    if constexpr (Form == 0) {
        return _mm_and_si128(s, kColourMask);
    } else if constexpr (Form == 1) { // (s * k') >> 8
        const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(RBOf(s), krb), 8);
        const __m128i g = _mm_and_si128(_mm_mullo_epi16(GAOf(s), kg), kGreen);
        return _mm_or_si128(rb, g);
    } else {
        const __m128i ga = GAOf(s);
        // The alpha (high lane of ga) in both lanes of its pixel.
        const __m128i aw = _mm_shufflehi_epi16(_mm_shufflelo_epi16(ga, 0xF5), 0xF5);
        if constexpr (Form == 2) { // (s * a) >> 8
            const __m128i rb = _mm_srli_epi16(_mm_mullo_epi16(RBOf(s), aw), 8);
            const __m128i g = _mm_and_si128(_mm_mullo_epi16(ga, aw), kGreen);
            return _mm_or_si128(rb, g);
        } else { // red and green (s * k' * a) >> 16; blue (((k' * s) >> 8) * a) >> 8
            const __m128i p = _mm_mullo_epi16(RBOf(s), krb);
            const __m128i red = _mm_mulhi_epu16(p, aw);
            const __m128i blue = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(p, 8), aw), 8);
            const __m128i g = _mm_mulhi_epu16(_mm_mullo_epi16(ga, kg), aw);
            return _mm_or_si128(Lanes(blue, red), _mm_slli_epi32(_mm_and_si128(g, kLowLane), 8));
        }
    }
}

// Sixteen pixels: one hint per cache line for each buffer, 2 KB ahead (the loop is bound by
// memory; nearer or more frequent hints measured slower).
template <int Form> void AdditiveSixteen(const uint32_t* s, uint32_t* d, __m128i krb, __m128i kg)
{
    Prefetch(s, 2048);
    Prefetch(d, 2048);
    const __m128i t0 = AdditiveTerms<Form>(Load(s), krb, kg);
    const __m128i t1 = AdditiveTerms<Form>(Load(s + 4), krb, kg);
    const __m128i t2 = AdditiveTerms<Form>(Load(s + 8), krb, kg);
    const __m128i t3 = AdditiveTerms<Form>(Load(s + 12), krb, kg);
    Store(d, _mm_adds_epu8(Load(d), t0));
    Store(d + 4, _mm_adds_epu8(Load(d + 4), t1));
    Store(d + 8, _mm_adds_epu8(Load(d + 8), t2));
    Store(d + 12, _mm_adds_epu8(Load(d + 12), t3));
}

template <int Form>
void AdditiveRows(const Target& dst, int x, int y, const Source& src, int width, int height, __m128i krb,
                  __m128i kg)
{
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        CheckSpanRead(s, width);
        CheckSpanWrite(d, width);
        int i = 0;
        for (; i + 64 <= width; i += 64) {
            if constexpr (Form >= 2) {
                // Weighted by their alpha, transparent source pixels add nothing: a block of them
                // leaves the destination unread and unwritten. Blocks this long keep the test's
                // mispredictions rare on real layers; shorter ones measured slower.
                __m128i any = Load(s + i);
                for (int k = 4; k < 64; k += 4)
                    any = _mm_or_si128(any, Load(s + i + k));
                if (AllTransparent(any))
                    continue;
            }
            for (int k = 0; k < 64; k += 16)
                AdditiveSixteen<Form>(s + i + k, d + i + k, krb, kg);
        }
        for (; i + 16 <= width; i += 16)
            AdditiveSixteen<Form>(s + i, d + i, krb, kg);
        for (; i + 4 <= width; i += 4)
            Store(d + i, _mm_adds_epu8(Load(d + i), AdditiveTerms<Form>(Load(s + i), krb, kg)));
        if (i < width) {
            alignas(16) uint32_t sp[4] = {}, dp[4] = {};
            std::memcpy(sp, s + i, static_cast<size_t>(width - i) * 4);
            std::memcpy(dp, d + i, static_cast<size_t>(width - i) * 4);
            const __m128i sv = _mm_load_si128(reinterpret_cast<const __m128i*>(sp));
            const __m128i out = _mm_adds_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(dp)),
                                              AdditiveTerms<Form>(sv, krb, kg));
            _mm_store_si128(reinterpret_cast<__m128i*>(dp), out);
            std::memcpy(d + i, dp, static_cast<size_t>(width - i) * 4);
        }
    }
}

// The additive blit eight pixels at a time, for processors with AVX2: the same formulas as above in
// 256-bit registers (every step works within a pixel, so the per-128-bit-half shuffles are exact).
#define PAVO_AVX2 PAVO_AVX2_LOOP

PAVO_AVX2 inline __m256i Load8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
PAVO_AVX2 inline void Store8(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

template <int Form> PAVO_AVX2 inline __m256i AdditiveTerms8(__m256i s, __m256i krb, __m256i kg)
{
    const __m256i rbMask = _mm256_set1_epi32(0x00FF00FF), green = _mm256_set1_epi32(0x0000FF00);
    if constexpr (Form == 0) {
        return _mm256_and_si256(s, _mm256_set1_epi32(0x00FFFFFF));
    } else if constexpr (Form == 1) {
        const __m256i rb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(s, rbMask), krb), 8);
        const __m256i g = _mm256_and_si256(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), kg), green);
        return _mm256_or_si256(rb, g);
    } else if constexpr (Form == 2) {
        // The alpha byte moved to the top of both 16-bit halves of its pixel in one shuffle: the
        // high half of c * (a << 8) is (c * a) >> 8, and with green left in place, (g << 8) * (a << 8)
        // holds (g * a) >> 8 in its high half's upper byte.
        const __m256i alphaHigh = _mm256_shuffle_epi8(
            s, _mm256_setr_epi32(0x03800380, 0x07800780, 0x0B800B80, 0x0F800F80, 0x03800380, 0x07800780,
                                 0x0B800B80, 0x0F800F80));
        const __m256i rb = _mm256_mulhi_epu16(_mm256_and_si256(s, rbMask), alphaHigh);
        const __m256i g = _mm256_and_si256(_mm256_mulhi_epu16(_mm256_and_si256(s, green), alphaHigh), green);
        return _mm256_or_si256(rb, g);
    } else {
        const __m256i ga = _mm256_srli_epi16(s, 8);
        const __m256i aw = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(ga, 0xF5), 0xF5);
        const __m256i low = _mm256_set1_epi32(0x0000FFFF);
        const __m256i p = _mm256_mullo_epi16(_mm256_and_si256(s, rbMask), krb);
        const __m256i red = _mm256_mulhi_epu16(p, aw);
        const __m256i blue = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(p, 8), aw), 8);
        const __m256i g = _mm256_mulhi_epu16(_mm256_mullo_epi16(ga, kg), aw);
        const __m256i lanes = _mm256_or_si256(_mm256_and_si256(low, blue), _mm256_andnot_si256(low, red));
        return _mm256_or_si256(lanes, _mm256_slli_epi32(_mm256_and_si256(g, low), 8));
    }
}

template <int Form>
PAVO_AVX2 inline void AdditiveEight(const uint32_t* s, uint32_t* d, __m256i krb, __m256i kg)
{
    Store8(d, _mm256_adds_epu8(Load8(d), AdditiveTerms8<Form>(Load8(s), krb, kg)));
}

// Fewer than eight pixels through masked loads and stores, which touch no lane past n: a call to copy
// them in and out of a padded group cost as much as a row's whole groups.
template <int Form>
PAVO_AVX2 inline void AdditivePartial(const uint32_t* s, uint32_t* d, int n, __m256i krb, __m256i kg)
{
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s), mask);
    const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d), mask);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d), mask, _mm256_adds_epu8(dv, AdditiveTerms8<Form>(sv, krb, kg)));
}

template <int Form>
PAVO_AVX2 void AdditiveRowsAvx2(const Target& dst, int x, int y, const Source& src, int width, int height,
                                uint32_t krb32, uint32_t kg32)
{
    const __m256i krb = _mm256_set1_epi32(static_cast<int>(krb32)),
                  kg = _mm256_set1_epi32(static_cast<int>(kg32));
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        CheckSpanRead(s, width);
        CheckSpanWrite(d, width);
        // The first pixels up to a 32-byte boundary of the destination as a short group: the wide
        // loads and stores of the destination then never straddle a cache line.
        int i = std::min(width, AlignmentLead(d));
        if (i > 0)
            AdditivePartial<Form>(s, d, i, krb, kg);
        // Every block is drawn, transparent ones too (they add nothing): skipping blocks of clear
        // source pixels measured slower here than the reads and writes it spares, the test's
        // mispredictions and the broken stream of destination lines costing more.
        for (; i + 32 <= width; i += 32) {
            AdditiveEight<Form>(s + i, d + i, krb, kg);
            AdditiveEight<Form>(s + i + 8, d + i + 8, krb, kg);
            AdditiveEight<Form>(s + i + 16, d + i + 16, krb, kg);
            AdditiveEight<Form>(s + i + 24, d + i + 24, krb, kg);
        }
        for (; i + 8 <= width; i += 8)
            AdditiveEight<Form>(s + i, d + i, krb, kg);
        if (i < width)
            AdditivePartial<Form>(s + i, d + i, width - i, krb, kg);
    }
}

#undef PAVO_AVX2

std::atomic<bool> gAllowAvx2{true};

bool UseAvx2()
{
    static const bool kHas = __builtin_cpu_supports("avx2") != 0;
    return kHas && gAllowAvx2.load(std::memory_order_relaxed);
}

} // namespace

bool Detail::Avx2Available()
{
    return __builtin_cpu_supports("avx2") != 0;
}

void Detail::AllowAvx2(bool allow)
{
    gAllowAvx2.store(allow, std::memory_order_relaxed);
}

namespace {

std::atomic<bool> gAllowAvx512{true};

bool UseAvx512()
{
    return Detail::Avx512Available() && gAllowAvx512.load(std::memory_order_relaxed) && UseAvx2();
}

} // namespace

void Detail::AllowAvx512(bool allow)
{
    gAllowAvx512.store(allow, std::memory_order_relaxed);
}

namespace {
// Per thread, so blits on other threads cannot overwrite what a test just ran; one store a call.
thread_local Detail::AdditiveLoop tLastAdditiveLoop = Detail::AdditiveLoop::Reference;
} // namespace

Detail::AdditiveLoop Detail::LastAdditiveLoop()
{
    return tLastAdditiveLoop;
}

// ---------------------------------------------------------------------------------------------

void FillRect(const Target& dst, const Rect& r, const Rgba& c)
{
    if (c.a == 0 || r.mWidth <= 0)
        return;
    const uint32_t packed = Pack(c.a, c.r, c.g, c.b);
    if (c.a == 255) {
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            std::fill_n(dst.Row(y) + r.mX, r.mWidth, packed);
        return;
    }
    // Over an opaque pixel the weight is kA and the new alpha 255, so each channel is
    // (c * kA + d * (256 - kA)) >> 8 = hi + ((lo + d * (256 - kA)) >> 8) with c * kA = hi * 256 + lo.
    // Each sum stays within its byte, so the hi terms and the alpha 255 go in with one 32-bit add.
    const uint32_t s = c.a;
    const uint32_t kr = c.r * s, kg = c.g * s, kb = c.b * s;
    const __m128i loRB = _mm_set1_epi32(static_cast<int>((kr & 0xFF) << 16 | (kb & 0xFF)));
    const __m128i loG = _mm_set1_epi32(static_cast<int>(kg & 0xFF));
    const __m128i hi =
        _mm_set1_epi32(static_cast<int>(0xFF000000u | (kr >> 8) << 16 | (kg >> 8) << 8 | (kb >> 8)));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - s));
    auto four = [&](__m128i d) {
        const __m128i rb = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(RBOf(d), keep), loRB), 8);
        const __m128i g = _mm_and_si128(_mm_add_epi16(_mm_mullo_epi16(GAOf(d), keep), loG), kGreen);
        return _mm_add_epi32(_mm_or_si128(rb, g), hi);
    };
    const uint16_t* hl = OverBlendTable() + s;
    auto one = [&](uint32_t& p) {
        const uint32_t e = hl[A(p) << 8];
        const uint32_t h = e >> 8, l = e & 0xFF;
        p = Pack(h, (c.r * l + R(p) * (256 - l)) >> 8, (c.g * l + G(p) * (256 - l)) >> 8,
                 (c.b * l + B(p) * (256 - l)) >> 8);
    };
    // Four pixels, the opaque form when all four destinations are opaque.
    auto mixed = [&](uint32_t* p) {
        const __m128i d = Load(p);
        if (AllOpaque(d)) {
            Store(p, four(d));
        } else {
            for (int k = 0; k < 4; ++k)
                one(p[k]);
        }
    };
    const int width = r.mWidth;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* p = dst.Row(y) + r.mX;
        int i = 0;
        // Sixteen pixels (a cache line's worth) per step, with one opacity test for all of them;
        // the loop is bound by arithmetic and memory alike, so reads run 2 KB ahead.
        for (; i + 16 <= width; i += 16) {
            Prefetch(p + i, 2048);
            const __m128i d0 = Load(p + i), d1 = Load(p + i + 4), d2 = Load(p + i + 8), d3 = Load(p + i + 12);
            if (AllOpaque(_mm_and_si128(_mm_and_si128(d0, d1), _mm_and_si128(d2, d3)))) {
                Store(p + i, four(d0));
                Store(p + i + 4, four(d1));
                Store(p + i + 8, four(d2));
                Store(p + i + 12, four(d3));
            } else {
                for (int k = 0; k < 16; k += 4)
                    mixed(p + i + k);
            }
        }
        for (; i + 4 <= width; i += 4)
            mixed(p + i);
        for (; i < width; ++i)
            one(p[i]);
    }
}

// ---------------------------------------------------------------------------------------------

void BlitRuns(const Target& dst, int x, int y, const Source& src, const uint8_t* runs, int runsPitch,
              int width, int height)
{
    const __m128i lane = _mm_set_epi32(3, 2, 1, 0);
    const bool avx2 = UseAvx2();
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        const uint8_t* run = runs + static_cast<intptr_t>(j) * runsPitch;
        uint32_t* d = dst.Row(y + j) + x;
        int i = 0;
        while (i < width) {
            const int n = std::min<int>(std::max<int>(run[i], 1), width - i);
            const uint32_t a0 = A(s[i]);
            if (a0 == 255) {
                std::memcpy(d + i, s + i, static_cast<size_t>(n) * 4);
            } else if (a0 != 0) {
                int k = i;
                if (avx2 && n >= 8)
                    k += Detail::OpaqueBlendRowAvx2(s + k, d + k, n);
                for (; k + 4 <= i + n; k += 4) {
                    const __m128i sv = Load(s + k);
                    Store(d + k,
                          _mm_or_si128(BlendColours(sv, Load(d + k), _mm_srli_epi32(sv, 24)), kAlphaMask));
                }
                if (k < i + n && k + 4 <= width) {
                    // The short tail as four lanes, writing back the pixels after the run unchanged.
                    const __m128i sv = Load(s + k), dv = Load(d + k);
                    const __m128i out =
                        _mm_or_si128(BlendColours(sv, dv, _mm_srli_epi32(sv, 24)), kAlphaMask);
                    const __m128i mine = _mm_cmplt_epi32(lane, _mm_set1_epi32(i + n - k));
                    Store(d + k, _mm_or_si128(_mm_and_si128(mine, out), _mm_andnot_si128(mine, dv)));
                    k = i + n;
                }
                for (; k < i + n; ++k) {
                    const uint32_t a = A(s[k]);
                    const uint32_t rr = (R(d[k]) * (256 - a) + R(s[k]) * a) >> 8;
                    const uint32_t gg = (G(d[k]) * (256 - a) + G(s[k]) * a) >> 8;
                    const uint32_t bb = ((B(d[k]) * (256 - a)) >> 8) + ((B(s[k]) * a) >> 8);
                    d[k] = Pack(255, rr, gg, bb);
                }
            }
            i += n;
        }
    }
}

namespace {

// One row of the white over-blend.
void OverRow(const uint32_t* s, uint32_t* d, int width, bool avx2)
{
    int i = 0;
    if (avx2) {
        // Up to seven pixels one at a time, so that the wide loads and stores of the destination
        // never straddle a cache line.
        for (const int lead = std::min(width, AlignmentLead(d)); i < lead; ++i)
            if (A(s[i]) != 0)
                d[i] = OverOne(s[i], d[i]);
        i += Detail::OverRowAvx2(s + i, d + i, width - i);
    }
    for (; i + 4 <= width; i += 4) {
        const __m128i sv = Load(s + i);
        if (!AllTransparent(sv))
            Store(d + i, OverFour(sv, Load(d + i)));
    }
    for (; i < width; ++i)
        if (A(s[i]) != 0)
            d[i] = OverOne(s[i], d[i]);
}

} // namespace

void BlitOver(const Target& dst, int x, int y, const Source& src, int width, int height)
{
    const bool avx2 = UseAvx2();
    for (int j = 0; j < height; ++j)
        OverRow(src.Row(j), dst.Row(y + j) + x, width, avx2);
}

void BlitColorized(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c)
{
    const Colorizer tint(c);
    const bool avx2 = UseAvx2();
    int j = 0;
    // Rows too short for the eight-pixel row form (glyphs) go two at a time: four pixels of each
    // row in one register.
    if (avx2 && width < Colorizer::kShortRow)
        j = Detail::ColorizeRowPairsAvx2(src.bits, src.pitch, dst.Row(y) + x, dst.pitch, width, height, c.r, c.g,
                                         c.b, c.a);
    for (; j < height; ++j)
        tint.Row(src.Row(j), dst.Row(y + j) + x, width, avx2);
}

void BlitAdditive(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c,
                  bool srcHasAlpha, const uint8_t* sat)
{
    // The vector forms saturate with adds_epu8, which is the standard table.
    if (!IsStandardTable(sat)) {
        tLastAdditiveLoop = Detail::AdditiveLoop::Reference;
        BlitAdditiveRef(dst, x, y, src, width, height, c, srcHasAlpha, sat);
        return;
    }
    const uint32_t kr = c.a * c.r / 255, kg = c.a * c.g / 255, kb = c.a * c.b / 255;
    const int form = (c.IsWhite() ? 0 : 1) + (srcHasAlpha ? 2 : 0);
    if (UseAvx512()) {
        tLastAdditiveLoop = Detail::AdditiveLoop::Avx512;
        Detail::AdditiveBlockAvx512(src.bits, src.pitch, dst.Row(y) + x, dst.pitch, width, height, form,
                                    kr << 16 | kb, kg);
        return;
    }
    if (UseAvx2()) {
        tLastAdditiveLoop = Detail::AdditiveLoop::Avx2;
        Detail::ForAdditiveForm(
            form, [&](auto f) { AdditiveRowsAvx2<f()>(dst, x, y, src, width, height, kr << 16 | kb, kg); });
        return;
    }
    const __m128i krb = _mm_set1_epi32(static_cast<int>(kr << 16 | kb)),
                  kgv = _mm_set1_epi32(static_cast<int>(kg));
    tLastAdditiveLoop = Detail::AdditiveLoop::Sse2;
    Detail::ForAdditiveForm(form, [&](auto f) { AdditiveRows<f()>(dst, x, y, src, width, height, krb, kgv); });
}

// ---------------------------------------------------------------------------------------------

void StretchNearest(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                    const RectD& src, const Rgba& c)
{
    if (d.mWidth <= 0 || d.mHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    // Source columns, accumulated in doubles exactly as the per-pixel walk does.
    thread_local std::vector<int> columns;
    columns.resize(static_cast<size_t>(d.mWidth));
    const double stepX = src.mWidth / d.mWidth, stepY = src.mHeight / d.mHeight;
    double ax = src.mX;
    for (int j = 0; j < d.mWidth; ++j, ax += stepX)
        columns[j] = std::clamp(static_cast<int>(ax), 0, srcWidth - 1);
    const int* col = columns.data();
    // Each source row is gathered once into a contiguous row (enlarging repeats it on several
    // destination rows) and blended with the blit's row routines, which take whole vectors.
    thread_local std::vector<uint32_t> gathered;
    gathered.resize(static_cast<size_t>(d.mWidth));
    uint32_t* row = gathered.data();
    const bool white = c.IsWhite();
    const Colorizer tint(c);
    const bool avx2 = UseAvx2();
    int gatheredFrom = -1;
    double ay = src.mY;
    for (int i = 0; i < d.mHeight; ++i, ay += stepY) {
        const int sy = std::clamp(static_cast<int>(ay), 0, srcHeight - 1);
        if (sy != gatheredFrom) {
            const uint32_t* srow = image.Row(sy);
            for (int j = 0; j < d.mWidth; ++j)
                row[j] = srow[col[j]];
            gatheredFrom = sy;
        }
        uint32_t* drow = dst.Row(d.mY + i) + d.mX;
        if (white)
            OverRow(row, drow, d.mWidth, avx2);
        else
            tint.Row(row, drow, d.mWidth, avx2);
    }
}

namespace {

// Adds pixel p times w to the four sums (blue, green, red, alpha) at cell.
void AddWeighted(int32_t* cell, uint32_t p, int32_t w)
{
    const __m128i c =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), kZero), kZero);
    const __m128i sum = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cell)),
                                      _mm_madd_epi16(c, _mm_set1_epi32(w)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(cell), sum);
}

// The filtered stretch's blend of source colour (sr, sg, sb) at coverage a (1..255) over p.
uint32_t FilteredOver(uint32_t p, uint32_t a, uint32_t sr, uint32_t sg, uint32_t sb)
{
    const uint32_t da = A(p);
    return Pack(da + ((255 - da) * a) / 255, ((a * sr) >> 8) + ((R(p) * (256 - a)) >> 8),
                ((a * sg) >> 8) + ((G(p) * (256 - a)) >> 8), ((a * sb) >> 8) + ((B(p) * (256 - a)) >> 8));
}

// An unscaled stretch from whole source pixels inside the image (a nine-piece box's pieces at the
// scales that round their size back to itself): each pixel's weights are 257 and 256 on itself
// alone, and (c * 257 * 256) >> 16 is c for every byte, so the sums are the pixel's own channels.
bool StretchFilteredOneToOne(const Target& dst, const Rect& d, const Source& image, int srcWidth,
                             int srcHeight, const RectD& src, const Rgba& colour)
{
    if (d.mWidth <= 0 || d.mHeight <= 0 || src.mWidth != d.mWidth || src.mHeight != d.mHeight ||
        src.mX != std::floor(src.mX) || src.mY != std::floor(src.mY) || src.mX < 0 || src.mY < 0 ||
        src.mX + src.mWidth > srcWidth || src.mY + src.mHeight > srcHeight)
        return false;
    const int x0 = static_cast<int>(src.mX), y0 = static_cast<int>(src.mY);
    const bool white = colour.IsWhite();
    const bool avx2 = UseAvx2();
    const uint32_t ka = colour.a, kr = colour.r, kg = colour.g, kb = colour.b;
    for (int r = 0; r < d.mHeight; ++r) {
        const uint32_t* srow = image.Row(y0 + r) + x0;
        uint32_t* drow = dst.Row(d.mY + r) + d.mX;
        int c = !avx2  ? 0
                : white ? Detail::FilteredOverRowAvx2(srow, drow, d.mWidth)
                        : Detail::FilteredOverTintedRowAvx2(srow, drow, d.mWidth, kr, kg, kb, ka);
        if (white) {
            for (; c < d.mWidth; ++c) {
                const uint32_t s = srow[c], a = A(s);
                if (a != 0)
                    drow[c] = FilteredOver(drow[c], a, R(s), G(s), B(s));
            }
            continue;
        }
        for (; c < d.mWidth; ++c) {
            const uint32_t s = srow[c], a = A(s) * ka / 255;
            if (a != 0)
                drow[c] = FilteredOver(drow[c], a, R(s) * kr / 255, G(s) * kg / 255, B(s) * kb / 255);
        }
    }
    return true;
}

} // namespace

// The same sums as the reference, gathered row by row: each source row is filtered horizontally
// into one row of sums and added to the vertical sums at once, so the horizontal pass needs no
// buffer of all rows and touches memory in order.
void StretchFiltered(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                     const RectD& src, const Rgba& colour)
{
    if (colour.a == 0)
        return;
    if (StretchFilteredOneToOne(dst, d, image, srcWidth, srcHeight, src, colour))
        return;
    int x0, y0, columns, rows;
    if (!Detail::FilterWindow(d, srcWidth, srcHeight, src, x0, y0, columns, rows))
        return;
    const int bw = d.mWidth + 4;
    const size_t rowLen = static_cast<size_t>(bw) * 4;

    // Horizontal filter of one source row, as contributions (source column, buffer column, weight).
    struct Tap
    {
        int from, to;
        int32_t w;
    };
    thread_local std::vector<Tap> taps;
    taps.clear();
    if (d.mWidth <= src.mWidth) {
        const double k = d.mWidth / src.mWidth;
        for (int i = 0; i < columns; ++i) {
            const double left = k * (x0 - src.mX) + 1 + k * i;
            const int a = static_cast<int>(left), b = static_cast<int>(k + left);
            auto add = [&](int to, int32_t w) {
                if (to >= 0 && to < bw)
                    taps.push_back(Tap{x0 + i, to, w});
            };
            if (a == b) {
                add(a, static_cast<int32_t>(k * 257));
            } else {
                add(a, static_cast<int32_t>((b - left) * 257));
                add(a + 1, static_cast<int32_t>((k + left - b) * 257));
            }
        }
    } else {
        const double step = d.mWidth == 1 ? src.mWidth / d.mWidth : (src.mWidth - 1) / (d.mWidth - 1);
        for (int i = 1; i <= d.mWidth; ++i) {
            const double t = step * (i - 1) + src.mX;
            const int ti = static_cast<int>(t);
            const int32_t hw = static_cast<int32_t>((1 - (t - ti)) * 257);
            const int pc = std::clamp(ti, 0, srcWidth - 1);
            taps.push_back(Tap{pc, i, hw});
            taps.push_back(Tap{std::min(pc + 1, srcWidth - 1), i, 257 - hw});
        }
    }

    thread_local std::vector<int32_t> hrows[2], vbuf;
    int cached[2] = {-1, -1};
    // The horizontal sums of source row r (0-based from y0), kept for the last two rows asked for.
    auto hrow = [&](int r) -> const int32_t* {
        for (int k = 0; k < 2; ++k)
            if (cached[k] == r)
                return hrows[k].data();
        const int slot = cached[0] < cached[1] ? 0 : 1;
        std::vector<int32_t>& h = hrows[slot];
        h.assign(rowLen, 0);
        const uint32_t* srow = image.Row(y0 + r);
        for (const Tap& t : taps)
            AddWeighted(&h[static_cast<size_t>(t.to) * 4], srow[t.from], t.w);
        cached[slot] = r;
        return h.data();
    };

    const int vrows = d.mHeight + 4;
    vbuf.assign(static_cast<size_t>(vrows) * rowLen, 0);
    const size_t first = 4, count = static_cast<size_t>(d.mWidth) * 4; // columns 1 .. D.width
    if (d.mHeight <= src.mHeight) {
        const double k = d.mHeight / src.mHeight;
        auto addRow = [&](int vr, const int32_t* h, int32_t w) {
            if (vr < 0 || vr >= vrows)
                return;
            int32_t* v = &vbuf[static_cast<size_t>(vr) * rowLen + first];
            const int32_t* hs = h + first;
            for (size_t n = 0; n < count; ++n)
                v[n] += hs[n] * w;
        };
        for (int i = 0; i < rows; ++i) {
            const double top = k * (y0 - src.mY) + 1 + k * i;
            const int a = static_cast<int>(std::floor(top)), b = static_cast<int>(std::floor(k + top));
            const int32_t* h = hrow(i);
            if (a == b) {
                addRow(a, h, static_cast<int32_t>(k * 256));
            } else {
                addRow(a, h, static_cast<int32_t>((b - top) * 256));
                addRow(b, h, static_cast<int32_t>((k + top - b) * 256));
            }
        }
    } else {
        const double step = d.mHeight == 1 ? src.mHeight / d.mHeight : (src.mHeight - 1) / (d.mHeight - 1);
        for (int i = 1; i <= d.mHeight; ++i) {
            const double m = (src.mY - static_cast<int>(src.mY)) + step * (i - 1);
            const int t = std::clamp(static_cast<int>(m), 0, rows - 1);
            const int32_t hw = static_cast<int32_t>((1 - (m - static_cast<int>(m))) * 256);
            const int32_t* h0 = hrow(t) + first;
            const int32_t* h1 = hrow(t + 1 < rows ? t + 1 : t) + first;
            h0 = hrow(t) + first; // the second lookup may have replaced the older slot
            int32_t* v = &vbuf[static_cast<size_t>(i) * rowLen + first];
            for (size_t n = 0; n < count; ++n)
                v[n] = h0[n] * hw + h1[n] * (256 - hw);
        }
    }

    const uint32_t ka = colour.a, kr = colour.r, kg = colour.g, kb = colour.b;
    const bool white = colour.IsWhite();
    for (int r = 0; r < d.mHeight; ++r) {
        uint32_t* drow = dst.Row(d.mY + r) + d.mX;
        const int32_t* v = &vbuf[static_cast<size_t>(r + 1) * rowLen + first];
        for (int c = 0; c < d.mWidth; ++c, v += 4) {
            uint32_t a = static_cast<uint32_t>(v[3]) >> 16, sr = static_cast<uint32_t>(v[2]) >> 16,
                     sg = static_cast<uint32_t>(v[1]) >> 16, sb = static_cast<uint32_t>(v[0]) >> 16;
            if (!white) {
                a = a * ka / 255;
                sr = sr * kr / 255;
                sg = sg * kg / 255;
                sb = sb * kb / 255;
            }
            if (a != 0)
                drow[c] = FilteredOver(drow[c], a, sr, sg, sb);
        }
    }
}

namespace {

// ceil(2^32 / t) for t = 1..256: n / t == (n * kRecip[t]) >> 32 for n < 2^17.
const uint64_t* Reciprocals()
{
    static const auto* table = [] {
        static uint64_t t[257] = {};
        for (uint64_t d = 1; d <= 256; ++d)
            t[d] = ((uint64_t(1) << 32) + d - 1) / d;
        return t;
    }();
    return table;
}

} // namespace

bool BlitTranslatedWhole(const Target& dst, const Source& src, int width, int height, int x, int y,
                         const Rect& area, const Rgba& c, int mode, const uint8_t* sat)
{
    if (!UseAvx2() || (mode != 0 && mode != 1) || (mode == 1 && !IsStandardTable(sat)))
        return false;
    // The rows' constants as BlitRotated sets them for a translation, sampled at fraction 0.
    const bool white = c.IsWhite();
    Detail::ShiftRow row;
    row.normal = mode == 0;
    row.tint = Detail::RotateTint{white, c.a, c.r + 1u, c.g + 1u, c.b + 1u};
    if (!white) {
        row.kr = c.a * c.r / 255;
        row.kg = c.a * c.g / 255;
        row.kb = c.a * c.b / 255;
    }
    row.SampleAt(0, 0);
    const int x0 = std::max(x, area.mX), x1 = std::min(x + width, area.mX + area.mWidth);
    const int y0 = std::max(y, area.mY), y1 = std::min(y + height, area.mY + area.mHeight);
    if (x1 > x0)
        for (int r = y0; r < y1; ++r)
            Detail::ShiftRowAvx2(src.Row(r - y) + (x0 - x), src.pitch, dst.Row(r) + x0, x1 - x0, row);
    return true;
}

// The reference walk with the columns cut to the destination once per row, the four texels'
// weighted channel sums taken two at a time with SSE2 and the T division by reciprocal.
bool BlitRotated(const Target& dst, const Source& src, const Rect& srcRect, float x, float y,
                 const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy,
                 const uint8_t* sat)
{
    RectD bounds;
    if (!ComputeRotatedBounds(x, y, srcRect, clip, bounds, cx, cy, angle))
        return false;
    const int W = srcRect.mWidth, H = srcRect.mHeight;
    if (W < 2 || H < 2)
        return true;
    const float fa = static_cast<float>(angle);
    const float cosA = std::cos(fa), sinA = std::sin(fa);
    const int32_t du = static_cast<int32_t>(cosA * 65536), dv = static_cast<int32_t>(sinA * 65536);
    const int left = static_cast<int>(bounds.mX), top = static_cast<int>(bounds.mY);
    const int last = static_cast<int>(bounds.mWidth - 1.0);
    const bool white = c.IsWhite();
    const bool normal = mode == 0;
    const bool scaleWeights = normal && !white;
    const uint32_t kr = c.a * c.r / 255, kg = c.a * c.g / 255, kb = c.a * c.b / 255;
    const uint64_t* recip = Reciprocals();
    const bool avx2 = normal && UseAvx2();
    const Detail::RotateTint tint{white, c.a, c.r + 1, c.g + 1, c.b + 1};
    // A translation (the angle 0, or one too small to move a 16.16 step) samples every pixel of a
    // row at the same fractions, and its taps lie side by side in memory.
    const bool shift = du == 0x10000 && dv == 0 && UseAvx2() && (normal || IsStandardTable(sat));
    Detail::ShiftRow shiftRow;
    shiftRow.normal = normal;
    shiftRow.tint = tint;
    if (!white) {
        shiftRow.kr = kr;
        shiftRow.kg = kg;
        shiftRow.kb = kb;
    }

    for (int r = 0; r < bounds.mHeight; ++r) {
        const int row = top + r;
        if (row < 0 || row >= dst.height)
            continue;
        const float dx = static_cast<float>(left - cx - x), dy = static_cast<float>(row - cy - y);
        const int32_t u0 = Detail::ToFixed(dx * cosA - dy * sinA + cx),
                      v0 = Detail::ToFixed(dx * sinA + dy * cosA + cy);
        int start, end;
        int32_t us, vs;
        if (!Detail::RowLimits(u0, v0, du, dv, W, H, last, start, end, us, vs))
            continue;
        const int from = std::max(start, -left), to = std::min(end, dst.width - 1 - left);
        if (from > to)
            continue;
        uint32_t u =
            static_cast<uint32_t>(us) + static_cast<uint32_t>(from - start) * static_cast<uint32_t>(du);
        uint32_t v =
            static_cast<uint32_t>(vs) + static_cast<uint32_t>(from - start) * static_cast<uint32_t>(dv);
        uint32_t* d = dst.Row(row) + left + from;
        int n = to - from;
        if (shift) {
            shiftRow.SampleAt(u, v);
            const int done = Detail::ShiftRowAvx2(src.Row(static_cast<int>(v >> 16)) + (u >> 16), src.pitch,
                                                  d, n + 1, shiftRow);
            n -= done;
            d += done;
            u += static_cast<uint32_t>(done) * static_cast<uint32_t>(du);
        } else if (avx2) {
            const int done = Detail::RotateRowAvx2(src.bits, src.pitch, d, n + 1, u, v, du, dv, tint);
            n -= done;
            d += done;
            u += static_cast<uint32_t>(done) * static_cast<uint32_t>(du);
            v += static_cast<uint32_t>(done) * static_cast<uint32_t>(dv);
        }
        for (; n >= 0;
             --n, ++d, u += static_cast<uint32_t>(du), v += static_cast<uint32_t>(dv)) {
            const uint32_t* s0 = src.Row(static_cast<int>(v >> 16)) + (u >> 16);
            const uint32_t* s1 = s0 + src.pitch;
            const uint32_t fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
            uint32_t a00 = ((((0x10000 - fx) * (0x10000 - fy)) >> 16) * A(s0[0])) >> 16;
            uint32_t a01 = (((fx * (0x10000 - fy)) >> 16) * A(s0[1])) >> 16;
            uint32_t a10 = ((((0x10000 - fx) * fy) >> 16) * A(s1[0])) >> 16;
            uint32_t a11 = (((fx * fy) >> 16) * A(s1[1])) >> 16;
            if (scaleWeights) {
                a00 = (a00 * c.a) >> 8;
                a01 = (a01 * c.a) >> 8;
                a10 = (a10 * c.a) >> 8;
                a11 = (a11 * c.a) >> 8;
            }
            const uint32_t sumA = a00 + a01 + a10 + a11;
            if (sumA == 0)
                continue;
            // Channels of the two texels of a row interleaved (b0 b1 g0 g1 r0 r1 a0 a1), times their
            // weights and summed in pairs.
            const __m128i t0 =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s0)), kZero);
            const __m128i t1 =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1)), kZero);
            const __m128i x0 = _mm_unpacklo_epi16(t0, _mm_srli_si128(t0, 8));
            const __m128i x1 = _mm_unpacklo_epi16(t1, _mm_srli_si128(t1, 8));
            const __m128i w0 = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(a00 | a01 << 16)), 0);
            const __m128i w1 = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(a10 | a11 << 16)), 0);
            // The three sums straight from the register: a store and three reloads would wait on
            // store forwarding in this loop's critical path.
            const __m128i sums = _mm_add_epi32(_mm_madd_epi16(x0, w0), _mm_madd_epi16(x1, w1));
            const uint64_t bg = static_cast<uint64_t>(_mm_cvtsi128_si64(sums));
            const uint32_t sumB = static_cast<uint32_t>(bg), sumG = static_cast<uint32_t>(bg >> 32);
            const uint32_t sumR = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
            if (normal) {
                uint32_t sr, sg, sb;
                if (white) {
                    sr = sumR >> 8;
                    sg = sumG >> 8;
                    sb = sumB >> 8;
                } else {
                    sr = (sumR * (c.r + 1)) >> 16;
                    sg = ((sumG >> 8) * (c.g + 1)) >> 8;
                    sb = ((sumB >> 8) * (c.b + 1)) >> 8;
                }
                if (sumA > 250) {
                    *d = Pack(255, sr, sg, sb);
                } else {
                    const uint32_t p = *d, da = A(p);
                    const uint32_t t = 256 - (((256 - da) * (256 - sumA)) >> 8);
                    const uint64_t k = recip[t];
                    const uint32_t nr =
                        static_cast<uint32_t>(((((R(p) * da) >> 8) * (256 - sumA) + 256 * sr) * k) >> 32);
                    const uint32_t ng =
                        static_cast<uint32_t>(((((G(p) * da) >> 8) * (256 - sumA) + 256 * sg) * k) >> 32);
                    const uint32_t nb =
                        static_cast<uint32_t>(((((B(p) * da) >> 8) * (256 - sumA) + 256 * sb) * k) >> 32);
                    *d = Pack(t - 1, nr, ng, nb);
                }
            } else if (white) {
                const uint32_t p = *d;
                *d = Pack(A(p), sat[R(p) + (sumR >> 8)], sat[G(p) + (sumG >> 8)], sat[B(p) + (sumB >> 8)]);
            } else {
                const uint32_t p = *d;
                *d = Pack(A(p), sat[R(p) + (((sumR >> 8) * kr) >> 8)], sat[G(p) + ((sumG * kg) >> 16)],
                          sat[B(p) + ((sumB * kb) >> 16)]);
            }
        }
    }
    return true;
}

} // namespace Pavo::Blit
