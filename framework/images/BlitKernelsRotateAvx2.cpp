// The normal-mode bilinear rotation eight destination pixels at a time, for processors with AVX2:
// the integer steps of BlitRotatedRef lane by lane. Every product is sized so that a 16-bit
// multiply gives it exactly, and the final division is a float quotient, which truncates to the
// exact floor for numerators below 2^24 (ours stay below 2^17).
#include <immintrin.h>

#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit::Detail {

namespace {

#define PAVO_AVX2 __attribute__((target("avx2")))

PAVO_AVX2 inline __m256i Splat(uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int>(v));
}

// The same value in both 16-bit halves of each lane (weights for the red/blue pairs).
PAVO_AVX2 inline __m256i Widen8(__m256i w32)
{
    return _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
}

// Red and blue of p times weight a, in the two 16-bit halves of each lane.
PAVO_AVX2 inline __m256i RedBlue(__m256i p, __m256i a)
{
    return _mm256_mullo_epi16(_mm256_and_si256(p, Splat(0x00FF00FF)), Widen8(a));
}
PAVO_AVX2 inline __m256i Green(__m256i p, __m256i a)
{
    return _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(p, 8), Splat(0xFF)), a);
}

// (((d * da) >> 8) * keep + 256 * s) / t for the channel in the low byte of each lane of dc.
PAVO_AVX2 inline __m256i BlendChannel(__m256i dc, __m256i da, __m256i keep, __m256i s, __m256 t)
{
    const __m256i c = _mm256_and_si256(dc, Splat(0xFF));
    const __m256i num =
        _mm256_add_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(_mm256_mullo_epi16(c, da), 8), keep), _mm256_slli_epi32(s, 8));
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), t));
}

} // namespace

PAVO_AVX2 int RotateRowAvx2(const uint32_t* src, int pitch, uint32_t* d, int n, uint32_t u, uint32_t v,
                            int32_t du, int32_t dv, const RotateTint& tint)
{
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i duv = Splat(static_cast<uint32_t>(du)), dvv = Splat(static_cast<uint32_t>(dv));
    const __m256i stepU = Splat(static_cast<uint32_t>(du) * 8), stepV = Splat(static_cast<uint32_t>(dv) * 8);
    __m256i uu = _mm256_add_epi32(Splat(u), _mm256_mullo_epi32(lane, duv));
    __m256i vv = _mm256_add_epi32(Splat(v), _mm256_mullo_epi32(lane, dvv));
    const __m256i pitchV = Splat(static_cast<uint32_t>(pitch));
    const __m256i fracMask = Splat(0xFFFE), one = Splat(1), full = Splat(0x10000);
    const __m256i k256 = Splat(256), opaqueFrom = Splat(250);
    const __m256i alpha = Splat(tint.a), kr = Splat(tint.r1), kg = Splat(tint.g1), kb = Splat(tint.b1);
    const int* base = reinterpret_cast<const int*>(src);

    int i = 0;
    for (; i + 8 <= n; i += 8, uu = _mm256_add_epi32(uu, stepU), vv = _mm256_add_epi32(vv, stepV)) {
        const __m256i idx = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), pitchV),
                                             _mm256_srli_epi32(uu, 16));
        const __m256i p00 = _mm256_i32gather_epi32(base, idx, 4);
        const __m256i p01 = _mm256_i32gather_epi32(base + 1, idx, 4);
        const __m256i p10 = _mm256_i32gather_epi32(base + pitch, idx, 4);
        const __m256i p11 = _mm256_i32gather_epi32(base + pitch + 1, idx, 4);

        // Weights below 2^16, so each product's high half is one unsigned 16-bit multiply.
        const __m256i fx = _mm256_add_epi32(_mm256_and_si256(uu, fracMask), one);
        const __m256i fy = _mm256_add_epi32(_mm256_and_si256(vv, fracMask), one);
        const __m256i gx = _mm256_sub_epi32(full, fx), gy = _mm256_sub_epi32(full, fy);
        __m256i a00 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(gx, gy), _mm256_srli_epi32(p00, 24));
        __m256i a01 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(fx, gy), _mm256_srli_epi32(p01, 24));
        __m256i a10 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(gx, fy), _mm256_srli_epi32(p10, 24));
        __m256i a11 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(fx, fy), _mm256_srli_epi32(p11, 24));
        if (!tint.white) {
            a00 = _mm256_srli_epi32(_mm256_mullo_epi16(a00, alpha), 8);
            a01 = _mm256_srli_epi32(_mm256_mullo_epi16(a01, alpha), 8);
            a10 = _mm256_srli_epi32(_mm256_mullo_epi16(a10, alpha), 8);
            a11 = _mm256_srli_epi32(_mm256_mullo_epi16(a11, alpha), 8);
        }
        const __m256i sumA =
            _mm256_add_epi32(_mm256_add_epi32(a00, a01), _mm256_add_epi32(a10, a11));
        const __m256i skip = _mm256_cmpeq_epi32(sumA, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(skip) == -1)
            continue;

        // The weights sum to at most 255, so every channel sum stays below 2^16: red and blue in
        // the two halves of a lane, green alone.
        const __m256i sumRB = _mm256_add_epi16(_mm256_add_epi16(RedBlue(p00, a00), RedBlue(p01, a01)),
                                               _mm256_add_epi16(RedBlue(p10, a10), RedBlue(p11, a11)));
        const __m256i sumG = _mm256_add_epi32(_mm256_add_epi32(Green(p00, a00), Green(p01, a01)),
                                              _mm256_add_epi32(Green(p10, a10), Green(p11, a11)));
        const __m256i sumR = _mm256_srli_epi32(sumRB, 16), sumB = _mm256_and_si256(sumRB, Splat(0xFFFF));
        __m256i sr, sg, sb;
        if (tint.white) {
            sr = _mm256_srli_epi32(sumR, 8);
            sg = _mm256_srli_epi32(sumG, 8);
            sb = _mm256_srli_epi32(sumB, 8);
        } else {
            sr = _mm256_mulhi_epu16(sumR, kr);
            sg = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(sumG, 8), kg), 8);
            sb = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(sumB, 8), kb), 8);
        }
        const __m256i opaque = _mm256_or_si256(
            _mm256_or_si256(Splat(0xFF000000u), _mm256_slli_epi32(sr, 16)), _mm256_or_si256(_mm256_slli_epi32(sg, 8), sb));

        uint32_t* dp = d + i;
        const __m256i dv8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
        const __m256i over = _mm256_cmpgt_epi32(sumA, opaqueFrom);
        __m256i out = opaque;
        if (_mm256_movemask_epi8(_mm256_or_si256(over, skip)) != -1) {
            // Translucent lanes: the blend over the destination's own alpha.
            const __m256i da = _mm256_srli_epi32(dv8, 24);
            const __m256i keep = _mm256_sub_epi32(k256, sumA);
            const __m256i t =
                _mm256_sub_epi32(k256, _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_sub_epi32(k256, da), keep), 8));
            const __m256 tf = _mm256_cvtepi32_ps(t);
            const __m256i nr = BlendChannel(_mm256_srli_epi32(dv8, 16), da, keep, sr, tf);
            const __m256i ng = BlendChannel(_mm256_srli_epi32(dv8, 8), da, keep, sg, tf);
            const __m256i nb = BlendChannel(dv8, da, keep, sb, tf);
            const __m256i blended =
                _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(t, one), 24), _mm256_slli_epi32(nr, 16)),
                                _mm256_or_si256(_mm256_slli_epi32(ng, 8), nb));
            out = _mm256_blendv_epi8(blended, opaque, over);
        }
        out = _mm256_blendv_epi8(out, dv8, skip);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
    }
    return i;
}

#undef PAVO_AVX2

} // namespace Pavo::Blit::Detail
