// The additive blit sixteen pixels (one cache line) at a time, for processors with AVX-512 (F and
// BW): the formulas of the SSE2 and AVX2 forms in BlitKernelsFast.cpp in 512-bit registers. Every
// step works within one pixel, so the per-128-bit-lane shuffles give the same bytes.
//
// Against the AVX2 form it gains two things: masked loads and stores as cheap as plain ones (AVX2's
// masked store is slow on some processors), so each row aligns the destination to a cache line at
// no cost; and with source alpha, a block of four cache lines of clear source pixels leaves the
// destination unread and unwritten. A layer is mostly long opaque and clear runs (the benchmark's
// is 40 % clear), and the destination traffic spared outweighs the test and its mispredictions.
// The AVX2 form draws every block: there the same skip measured slower.
#include <immintrin.h>

#include <algorithm>

#include "framework/base/SpanCheck.h"
#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit::Detail {

namespace {

// Built for AVX-512 without the sanitizers' per-access checks, as PAVO_AVX2_LOOP (SpanCheck.h):
// each row's spans are checked whole instead.
#define PAVO_AVX512 __attribute__((target("avx512f,avx512bw"), no_sanitize("address", "undefined")))

// The additive term of sixteen source pixels (alpha bytes 0), Form as in BlitKernelsFast.cpp:
// 0 white, 1 colour, 2 white with source alpha, 3 colour with source alpha.
template <int Form> PAVO_AVX512 inline __m512i AddTerms(__m512i s, __m512i krb, __m512i kg)
{
    const __m512i rbMask = _mm512_set1_epi32(0x00FF00FF), green = _mm512_set1_epi32(0x0000FF00);
    if constexpr (Form == 0) {
        return _mm512_and_si512(s, _mm512_set1_epi32(0x00FFFFFF));
    } else if constexpr (Form == 1) { // (s * k') >> 8
        const __m512i rb = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_and_si512(s, rbMask), krb), 8);
        const __m512i g = _mm512_mullo_epi16(_mm512_srli_epi16(s, 8), kg);
        // rb | (g & green)
        return _mm512_ternarylogic_epi32(rb, g, green, 0xF8);
    } else if constexpr (Form == 2) { // (s * a) >> 8
        // The alpha byte at the top of both 16-bit halves of its pixel: the high half of c * (a << 8)
        // is (c * a) >> 8, and (g << 8) * (a << 8) holds (g * a) >> 8 in its high half's upper byte.
        const __m512i alphaHigh =
            _mm512_shuffle_epi8(s, _mm512_set4_epi32(0x0F800F80, 0x0B800B80, 0x07800780, 0x03800380));
        const __m512i rb = _mm512_mulhi_epu16(_mm512_and_si512(s, rbMask), alphaHigh);
        const __m512i g = _mm512_mulhi_epu16(_mm512_and_si512(s, green), alphaHigh);
        return _mm512_ternarylogic_epi32(rb, g, green, 0xF8);
    } else { // red and green (s * k' * a) >> 16; blue (((k' * s) >> 8) * a) >> 8
        const __m512i low = _mm512_set1_epi32(0x0000FFFF);
        const __m512i ga = _mm512_srli_epi16(s, 8);
        const __m512i aw = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(ga, 0xF5), 0xF5);
        const __m512i p = _mm512_mullo_epi16(_mm512_and_si512(s, rbMask), krb);
        const __m512i red = _mm512_mulhi_epu16(p, aw);
        const __m512i blue = _mm512_srli_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(p, 8), aw), 8);
        const __m512i g = _mm512_mulhi_epu16(_mm512_mullo_epi16(ga, kg), aw);
        const __m512i lanes = _mm512_ternarylogic_epi32(low, blue, red, 0xCA); // low ? blue : red
        return _mm512_or_si512(lanes, _mm512_slli_epi16(_mm512_and_si512(g, low), 8));
    }
}

// Sixteen source pixels as two 256-bit loads. Only the destination is aligned to a cache line, and
// a 512-bit load that straddles two lines measured far dearer here (up to twice the row's time,
// worst where the source sits just before or after the destination modulo 4 KB) than two halves of
// which at most one straddles.
PAVO_AVX512 inline __m512i LoadSource(const uint32_t* p)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8));
    // The merging form of the insert: the plain one trips a false "uninitialised" warning in GCC 12.
    const __m512i wide = _mm512_castsi256_si512(low);
    return _mm512_mask_inserti64x4(wide, 0xFF, wide, high, 1);
}

template <int Form> PAVO_AVX512 inline void AddSixteen(__m512i s, uint32_t* d, __m512i krb, __m512i kg)
{
    _mm512_storeu_si512(d, _mm512_adds_epu8(_mm512_loadu_si512(d), AddTerms<Form>(s, krb, kg)));
}

// The first n < 16 pixels; masked lanes are neither read nor written.
template <int Form>
PAVO_AVX512 inline void AddPartial(const uint32_t* s, uint32_t* d, int n, __m512i krb, __m512i kg)
{
    const __mmask16 m = static_cast<__mmask16>((1u << n) - 1);
    const __m512i sv = _mm512_maskz_loadu_epi32(m, s), dv = _mm512_maskz_loadu_epi32(m, d);
    _mm512_mask_storeu_epi32(d, m, _mm512_adds_epu8(dv, AddTerms<Form>(sv, krb, kg)));
}

template <int Form>
PAVO_AVX512 void AddRows(const uint32_t* src, int srcPitch, uint32_t* dst, int dstPitch, int width,
                         int height, uint32_t krb32, uint32_t kg32)
{
    const __m512i krb = _mm512_set1_epi32(static_cast<int>(krb32)),
                  kg = _mm512_set1_epi32(static_cast<int>(kg32));
    const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src + static_cast<intptr_t>(j) * srcPitch;
        uint32_t* d = dst + static_cast<intptr_t>(j) * dstPitch;
        CheckSpanRead(s, width);
        CheckSpanWrite(d, width);
        // Up to the destination's first cache-line boundary as one masked group.
        int i = std::min(width, static_cast<int>((0 - (reinterpret_cast<uintptr_t>(d) >> 2)) & 15));
        if (i > 0)
            AddPartial<Form>(s, d, i, krb, kg);
        for (; i + 64 <= width; i += 64) {
            const __m512i s0 = LoadSource(s + i), s1 = LoadSource(s + i + 16), s2 = LoadSource(s + i + 32),
                          s3 = LoadSource(s + i + 48);
            if constexpr (Form >= 2) {
                // Weighted by their alpha, clear source pixels add nothing.
                const __m512i any = _mm512_ternarylogic_epi32(s0, s1, s2, 0xFE); // s0 | s1 | s2
                if (_mm512_test_epi32_mask(_mm512_or_si512(any, s3), alpha) == 0)
                    continue;
            }
            AddSixteen<Form>(s0, d + i, krb, kg);
            AddSixteen<Form>(s1, d + i + 16, krb, kg);
            AddSixteen<Form>(s2, d + i + 32, krb, kg);
            AddSixteen<Form>(s3, d + i + 48, krb, kg);
        }
        for (; i + 16 <= width; i += 16)
            AddSixteen<Form>(LoadSource(s + i), d + i, krb, kg);
        if (i < width)
            AddPartial<Form>(s + i, d + i, width - i, krb, kg);
    }
}

#undef PAVO_AVX512

} // namespace

bool Avx512Available()
{
    static const bool kHas =
        __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0;
    return kHas;
}

void AdditiveBlockAvx512(const uint32_t* s, int sPitch, uint32_t* d, int dPitch, int width, int height,
                         int form, uint32_t krb, uint32_t kg)
{
    ForAdditiveForm(form, [&](auto f) { AddRows<f()>(s, sPitch, d, dPitch, width, height, krb, kg); });
}

} // namespace Pavo::Blit::Detail
