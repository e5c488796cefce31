#include "framework/raster/PointSpanAvx2.h"

#include <immintrin.h>

#include <atomic>

namespace Pavo::Raster {

namespace {

std::atomic<bool> gAllowVectorSpans{true};

#define PAVO_AVX2 __attribute__((target("avx2")))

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

PAVO_AVX2 int Span(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                   const RasterTexture& tex)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i uu = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(du)));
    __m256i vv = _mm256_add_epi32(_mm256_set1_epi32(v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(dv)));
    const __m256i du8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(du) * 8u));
    const __m256i dv8 = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(dv) * 8u));
    const __m256i width = _mm256_set1_epi32(static_cast<int>(tex.width));
    // Unsigned index < texelCount, as a signed comparison of both sides offset by 2^31.
    const __m256i bias = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i limit = _mm256_xor_si256(_mm256_set1_epi32(static_cast<int>(tex.texelCount)), bias);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const int* texels = reinterpret_cast<const int*>(tex.texels);
    int done = 0;
    for (; done + 8 <= count; done += 8, p += 32) {
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), width), _mm256_srli_epi32(uu, 16));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
        const __m256i inside = _mm256_cmpgt_epi32(limit, _mm256_xor_si256(index, bias));
        const __m256i t = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), texels, index, inside, 4);
        const __m256i ta = _mm256_srli_epi32(t, 24);
        // Texel alpha 8 or less leaves the pixel; 240 or more writes it opaque; the rest blend.
        const __m256i drawn = _mm256_cmpgt_epi32(ta, _mm256_set1_epi32(8));
        if (_mm256_testz_si256(drawn, drawn))
            continue;
        const __m256i opaque = _mm256_cmpgt_epi32(ta, _mm256_set1_epi32(239));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        __m256i out = _mm256_or_si256(t, alphaMask);
        const __m256i blend = _mm256_andnot_si256(opaque, drawn);
        if (!_mm256_testz_si256(blend, blend)) {
            const __m256i a = ta, ia = _mm256_sub_epi32(_mm256_set1_epi32(256), a);
            const __m256i da = _mm256_srli_epi32(d, 24);
            // T = 256 - ((256 - da) * (256 - a) >> 8); the stored alpha is T - 1.
            const __m256i tt = _mm256_sub_epi32(
                _mm256_set1_epi32(256),
                _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), da), ia), 8));
            const __m256i nr = Numerator<16>(d, t, da, a, ia), ng = Numerator<8>(d, t, da, a, ia),
                          nb = Numerator<0>(d, t, da, a, ia);
            __m256i r, g, b;
            if (_mm256_testc_si256(d, alphaMask)) { // every destination opaque: T = 256
                r = _mm256_srli_epi32(nr, 8);
                g = _mm256_srli_epi32(ng, 8);
                b = _mm256_srli_epi32(nb, 8);
            } else {
                // T is at least a > 8 wherever a pixel blends; elsewhere any divisor will do.
                const __m256 tf = _mm256_cvtepi32_ps(_mm256_max_epi32(tt, _mm256_set1_epi32(1)));
                r = Divide(nr, tf);
                g = Divide(ng, tf);
                b = Divide(nb, tf);
            }
            const __m256i mixed = _mm256_or_si256(
                _mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(tt, _mm256_set1_epi32(1)), 24),
                                _mm256_slli_epi32(_mm256_and_si256(r, byteMask), 16)),
                _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(g, byteMask), 8),
                                _mm256_and_si256(b, byteMask)));
            out = _mm256_blendv_epi8(out, mixed, blend);
        }
        out = _mm256_blendv_epi8(d, out, drawn);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), out);
    }
    return done;
}

#undef PAVO_AVX2

} // namespace

int PointSpanAlpha8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                       const RasterTexture& texture)
{
    static const bool kHas = __builtin_cpu_supports("avx2") != 0;
    if (!kHas || count < 8 || !gAllowVectorSpans.load(std::memory_order_relaxed))
        return 0;
    return Span(p, count, u, v, du, dv, texture);
}

void AllowVectorSpans(bool allow)
{
    gAllowVectorSpans.store(allow, std::memory_order_relaxed);
}

} // namespace Pavo::Raster
