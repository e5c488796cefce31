// The normal-mode bilinear rotation eight destination pixels at a time, for processors with AVX2:
// the integer steps of BlitRotatedRef lane by lane. Every product is sized so that a 16-bit
// multiply gives it exactly, and the final division is a float quotient, which truncates to the
// exact floor for numerators below 2^24 (ours stay below 2^17). Translations (each pixel one
// source pixel right of the last) have a form of their own: the taps of eight pixels are plain
// loads side by side, their position weights are the row's constants, and over an opaque source
// the alpha weights are too.
#include <immintrin.h>

#include <type_traits>

#include "framework/base/SpanCheck.h"
#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit::Detail {

namespace {

#define PAVO_AVX2 PAVO_AVX2_LOOP

PAVO_AVX2 inline __m256i Splat(uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int>(v));
}

// The same value in both 16-bit halves of each lane (weights for the red/blue pairs).
PAVO_AVX2 inline __m256i WidenRotate8(__m256i w32)
{
    return _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
}

// Red and blue of p times weight a, in the two 16-bit halves of each lane.
PAVO_AVX2 inline __m256i RedBlue(__m256i p, __m256i a)
{
    return _mm256_mullo_epi16(_mm256_and_si256(p, Splat(0x00FF00FF)), WidenRotate8(a));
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

// The normal-mode result of eight pixels from their alpha sums sumA and colours, red and blue in
// crb (bits 16..23 and 0..7) and green in the low byte of cg: opaque where sumA > 250, the
// destination dv8 kept where sumA = 0, the blend over the destination's alpha between.
PAVO_AVX2 inline __m256i NormalResult(__m256i dv8, __m256i sumA, __m256i crb, __m256i cg)
{
    const __m256i alphaMask = Splat(0xFF000000u), k256 = Splat(256);
    const __m256i opaque = _mm256_or_si256(_mm256_or_si256(alphaMask, crb), _mm256_slli_epi32(cg, 8));
    const __m256i skip = _mm256_cmpeq_epi32(sumA, _mm256_setzero_si256());
    const __m256i over = _mm256_cmpgt_epi32(sumA, Splat(250));
    if (_mm256_movemask_epi8(_mm256_or_si256(over, skip)) == -1)
        return _mm256_blendv_epi8(opaque, dv8, skip);
    const __m256i keep = _mm256_sub_epi32(k256, sumA);
    __m256i blended;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(dv8, alphaMask), alphaMask)) == -1) {
        // An opaque destination makes t = 256: each channel is ((c * 255 >> 8) * keep >> 8) + s,
        // every step a 16-bit multiply's high half, red and blue side by side.
        const __m256i k255 = Splat(0x00FF00FF), keep2 = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
        const __m256i xrb = _mm256_mulhi_epu16(_mm256_slli_epi16(_mm256_and_si256(dv8, k255), 8), k255);
        const __m256i xg = _mm256_mulhi_epu16(_mm256_and_si256(dv8, Splat(0xFF00)), k255);
        const __m256i nrb = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(xrb, 8), keep2), crb);
        const __m256i ng = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(xg, 8), keep2), cg);
        blended = _mm256_or_si256(_mm256_or_si256(alphaMask, nrb), _mm256_slli_epi32(ng, 8));
    } else {
        const __m256i da = _mm256_srli_epi32(dv8, 24);
        const __m256i t = _mm256_sub_epi32(
            k256, _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_sub_epi32(k256, da), keep), 8));
        const __m256 tf = _mm256_cvtepi32_ps(t);
        const __m256i nr = BlendChannel(_mm256_srli_epi32(dv8, 16), da, keep, _mm256_srli_epi32(crb, 16), tf);
        const __m256i ng = BlendChannel(_mm256_srli_epi32(dv8, 8), da, keep, cg, tf);
        const __m256i nb = BlendChannel(dv8, da, keep, _mm256_and_si256(crb, Splat(0xFF)), tf);
        blended = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(_mm256_sub_epi32(t, Splat(1)), 24), _mm256_slli_epi32(nr, 16)),
            _mm256_or_si256(_mm256_slli_epi32(ng, 8), nb));
    }
    return _mm256_blendv_epi8(_mm256_blendv_epi8(blended, opaque, over), dv8, skip);
}

// The four taps of eight pixels (top left, top right, bottom left, bottom right) and their
// weights: the position weight times the tap's alpha, scaled by the colour's alpha when scale.
struct RotateTaps
{
    __m256i p00, p01, p10, p11, a00, a01, a10, a11;
};

PAVO_AVX2 inline RotateTaps GatherTaps(const int* base, int pitch, __m256i pitchV, __m256i uu, __m256i vv,
                                       bool scale, __m256i alpha)
{
    const __m256i fracMask = Splat(0xFFFE), one = Splat(1), full = Splat(0x10000);
    const __m256i idx =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), pitchV), _mm256_srli_epi32(uu, 16));
    RotateTaps t;
    t.p00 = _mm256_i32gather_epi32(base, idx, 4);
    t.p01 = _mm256_i32gather_epi32(base + 1, idx, 4);
    t.p10 = _mm256_i32gather_epi32(base + pitch, idx, 4);
    t.p11 = _mm256_i32gather_epi32(base + pitch + 1, idx, 4);

    // Weights below 2^16, so each product's high half is one unsigned 16-bit multiply.
    const __m256i fx = _mm256_add_epi32(_mm256_and_si256(uu, fracMask), one);
    const __m256i fy = _mm256_add_epi32(_mm256_and_si256(vv, fracMask), one);
    const __m256i gx = _mm256_sub_epi32(full, fx), gy = _mm256_sub_epi32(full, fy);
    t.a00 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(gx, gy), _mm256_srli_epi32(t.p00, 24));
    t.a01 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(fx, gy), _mm256_srli_epi32(t.p01, 24));
    t.a10 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(gx, fy), _mm256_srli_epi32(t.p10, 24));
    t.a11 = _mm256_mulhi_epu16(_mm256_mulhi_epu16(fx, fy), _mm256_srli_epi32(t.p11, 24));
    if (scale) {
        t.a00 = _mm256_srli_epi32(_mm256_mullo_epi16(t.a00, alpha), 8);
        t.a01 = _mm256_srli_epi32(_mm256_mullo_epi16(t.a01, alpha), 8);
        t.a10 = _mm256_srli_epi32(_mm256_mullo_epi16(t.a10, alpha), 8);
        t.a11 = _mm256_srli_epi32(_mm256_mullo_epi16(t.a11, alpha), 8);
    }
    return t;
}

// The weighted channel sums of the taps: red and blue in the two halves of each lane (the weights
// sum to at most 255, so every channel sum stays below 2^16), green alone.
PAVO_AVX2 inline __m256i SumRedBlue(const RotateTaps& t)
{
    return _mm256_add_epi16(_mm256_add_epi16(RedBlue(t.p00, t.a00), RedBlue(t.p01, t.a01)),
                            _mm256_add_epi16(RedBlue(t.p10, t.a10), RedBlue(t.p11, t.a11)));
}
PAVO_AVX2 inline __m256i SumGreen(const RotateTaps& t)
{
    return _mm256_add_epi32(_mm256_add_epi32(Green(t.p00, t.a00), Green(t.p01, t.a01)),
                            _mm256_add_epi32(Green(t.p10, t.a10), Green(t.p11, t.a11)));
}

} // namespace

PAVO_AVX2 int RotateRowAvx2(const uint32_t* src, int pitch, uint32_t* d, int n, uint32_t u, uint32_t v,
                            int32_t du, int32_t dv, const RotateTint& tint)
{
    // The taps are gathered, which the sanitizer never saw; the row written is checked.
    CheckSpanWrite(d, n);
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i duv = Splat(static_cast<uint32_t>(du)), dvv = Splat(static_cast<uint32_t>(dv));
    const __m256i stepU = Splat(static_cast<uint32_t>(du) * 8), stepV = Splat(static_cast<uint32_t>(dv) * 8);
    __m256i uu = _mm256_add_epi32(Splat(u), _mm256_mullo_epi32(lane, duv));
    __m256i vv = _mm256_add_epi32(Splat(v), _mm256_mullo_epi32(lane, dvv));
    const __m256i pitchV = Splat(static_cast<uint32_t>(pitch));
    const __m256i alpha = Splat(tint.a), kr = Splat(tint.r1), kg = Splat(tint.g1), kb = Splat(tint.b1);
    const int* base = reinterpret_cast<const int*>(src);

    int i = 0;
    for (; i + 8 <= n; i += 8, uu = _mm256_add_epi32(uu, stepU), vv = _mm256_add_epi32(vv, stepV)) {
        const RotateTaps t = GatherTaps(base, pitch, pitchV, uu, vv, !tint.white, alpha);
        const __m256i sumA = _mm256_add_epi32(_mm256_add_epi32(t.a00, t.a01), _mm256_add_epi32(t.a10, t.a11));
        const __m256i skip = _mm256_cmpeq_epi32(sumA, _mm256_setzero_si256());
        if (_mm256_movemask_epi8(skip) == -1)
            continue;

        const __m256i sumRB = SumRedBlue(t), sumG = SumGreen(t);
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
        uint32_t* dp = d + i;
        const __m256i dv8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
        const __m256i out = NormalResult(dv8, sumA, _mm256_or_si256(_mm256_slli_epi32(sr, 16), sb), sg);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
    }
    return i;
}

PAVO_AVX2 int RotateSumsAvx2(const uint32_t* src, int pitch, int n, uint32_t u, uint32_t v, int32_t du,
                             int32_t dv, bool scale, uint32_t alpha, uint32_t* sumA, uint32_t* rb,
                             uint32_t* g)
{
    const int groups = n & ~7;
    CheckSpanWrite(sumA, groups);
    CheckSpanWrite(rb, groups);
    CheckSpanWrite(g, groups);
    const __m256i lane = _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i stepU = Splat(static_cast<uint32_t>(du) * 8), stepV = Splat(static_cast<uint32_t>(dv) * 8);
    __m256i uu = _mm256_add_epi32(Splat(u), _mm256_mullo_epi32(lane, Splat(static_cast<uint32_t>(du))));
    __m256i vv = _mm256_add_epi32(Splat(v), _mm256_mullo_epi32(lane, Splat(static_cast<uint32_t>(dv))));
    const __m256i pitchV = Splat(static_cast<uint32_t>(pitch)), alphaV = Splat(alpha);
    const int* base = reinterpret_cast<const int*>(src);
    for (int i = 0; i < groups; i += 8, uu = _mm256_add_epi32(uu, stepU), vv = _mm256_add_epi32(vv, stepV)) {
        const RotateTaps t = GatherTaps(base, pitch, pitchV, uu, vv, scale, alphaV);
        const __m256i a = _mm256_add_epi32(_mm256_add_epi32(t.a00, t.a01), _mm256_add_epi32(t.a10, t.a11));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sumA + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rb + i), SumRedBlue(t));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(g + i), SumGreen(t));
    }
    return groups;
}

namespace {

PAVO_AVX2 inline __m256i LoadRotate8(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Sums of the taps' channels times their weights (both 16-bit halves of each lane): blue and red
// in the halves of sumRB, green in the low half of sumGA (its high half holds nothing of use).
struct TapSums
{
    __m256i sumRB, sumGA;

    PAVO_AVX2 void Add(__m256i p, __m256i w2)
    {
        sumRB = _mm256_add_epi16(sumRB, _mm256_mullo_epi16(_mm256_and_si256(p, Splat(0x00FF00FF)), w2));
        sumGA = _mm256_add_epi16(sumGA, _mm256_mullo_epi16(_mm256_srli_epi16(p, 8), w2));
    }
    // Adds a tap with per-pixel weights a (32-bit lanes) and returns them.
    PAVO_AVX2 __m256i AddWeighted(__m256i p, __m256i a)
    {
        Add(p, _mm256_or_si256(a, _mm256_slli_epi32(a, 16)));
        return a;
    }
};

// A tap's per-pixel weight (w * alpha) >> 16, scaled by the colour's alpha (a >> 8) when scale.
PAVO_AVX2 inline __m256i TapWeight(__m256i p, __m256i w, bool scale, __m256i alpha)
{
    const __m256i a = _mm256_mulhi_epu16(w, _mm256_srli_epi32(p, 24));
    return scale ? _mm256_srli_epi32(_mm256_mullo_epi16(a, alpha), 8) : a;
}

// The row's constants in registers.
struct ShiftConstants
{
    bool normal, scale;
    // Normal mode in white: a pixel drawn from an opaque top-left tap alone (a whole-pixel offset) is
    // each channel (c * w) >> 8 for that tap's opaque weight w, which is one 16-bit multiply's high
    // half with w << 8 (wholeWeight, in both halves).
    bool white;
    __m256i wholeWeight;
    uint32_t opaqueSum;         // the alpha sum over an opaque source
    __m256i o00, o01, o10, o11; // the taps' weights over an opaque source, in both halves
    __m256i w00, w01, w10, w11; // the position weights
    __m256i tintA;
    // The colour step: red and blue side by side as high halves of 16-bit products, green alone.
    // Normal mode: red (sumR * r1) >> 16, green and blue ((sum >> 8) * c1) >> 8. Additive: red
    // ((sumR >> 8) * kr) >> 8, green and blue (sum * k) >> 16.
    __m256i maskRB, maskG, mulRB, mulG;
};

// The lanes below count (0..8) set.
PAVO_AVX2 inline __m256i TailMask(int count)
{
    return _mm256_cmpgt_epi32(Splat(static_cast<uint32_t>(count)), _mm256_set_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

template <bool Tail> PAVO_AVX2 inline __m256i LoadLanes(const uint32_t* p, __m256i mask)
{
    return Tail ? _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask) : LoadRotate8(p);
}

// The alpha and channel sums of eight pixels (or, for the tail, the lanes of mask; the others read
// nothing, fault nowhere and come out zero) of a translated row; false when none of them draws.
// Right and Down say which taps can weigh in: the column to the right (w01, w11) and the row below
// (w10, w11); a whole-pixel offset drops them. opaque: every tap was opaque, so sumA is the row's
// opaqueSum in every lane.
template <bool Right, bool Down, bool Tail>
PAVO_AVX2 inline bool ShiftTaps(const uint32_t* s0, const uint32_t* s1, const ShiftConstants& k, __m256i mask,
                                TapSums& sums, __m256i& sumA, bool& opaque)
{
    const __m256i alphaMask = Splat(0xFF000000u);
    const __m256i p00 = LoadLanes<Tail>(s0, mask);
    const __m256i p01 = Right ? LoadLanes<Tail>(s0 + 1, mask) : p00;
    const __m256i p10 = Down ? LoadLanes<Tail>(s1, mask) : p00;
    const __m256i p11 = Right && Down ? LoadLanes<Tail>(s1 + 1, mask) : p00;
    const __m256i all = _mm256_and_si256(_mm256_and_si256(p00, p01), _mm256_and_si256(p10, p11));
    sums = TapSums{_mm256_setzero_si256(), _mm256_setzero_si256()};
    opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(all, alphaMask), alphaMask)) == -1;
    if (opaque) {
        if (k.opaqueSum == 0)
            return false;
        sums.Add(p00, k.o00);
        if (Right)
            sums.Add(p01, k.o01);
        if (Down)
            sums.Add(p10, k.o10);
        if (Right && Down)
            sums.Add(p11, k.o11);
        sumA = Splat(k.opaqueSum);
        return true;
    }
    const __m256i any = _mm256_or_si256(_mm256_or_si256(p00, p01), _mm256_or_si256(p10, p11));
    if (_mm256_testz_si256(any, alphaMask))
        return false;
    sumA = sums.AddWeighted(p00, TapWeight(p00, k.w00, k.scale, k.tintA));
    if (Right)
        sumA = _mm256_add_epi32(sumA, sums.AddWeighted(p01, TapWeight(p01, k.w01, k.scale, k.tintA)));
    if (Down)
        sumA = _mm256_add_epi32(sumA, sums.AddWeighted(p10, TapWeight(p10, k.w10, k.scale, k.tintA)));
    if (Right && Down)
        sumA = _mm256_add_epi32(sumA, sums.AddWeighted(p11, TapWeight(p11, k.w11, k.scale, k.tintA)));
    return true;
}

// How a translated row's pixels are written from their sums: Pixels takes the destination's lanes
// (at dp, or the lanes of mask), the alpha sums, the colour's share of red and blue (bits 16..23 and
// 0..7) and of green (low byte), and whether every tap was opaque; it returns what the lanes hold.

// Over a memory image: the rotation's blend over the destination's alpha; additive, a saturating add.
struct OverImage
{
    template <bool Tail>
    PAVO_AVX2 static __m256i Pixels(const ShiftConstants& k, const uint32_t* dp, __m256i mask, __m256i sumA,
                                    __m256i crb, __m256i cg, bool opaque)
    {
        if (!k.normal) // lanes with sumA = 0 add nothing
            return _mm256_adds_epu8(LoadLanes<Tail>(dp, mask),
                                    _mm256_or_si256(crb, _mm256_slli_epi32(cg, 8)));
        if (opaque && k.opaqueSum > 250) // no destination to read
            return _mm256_or_si256(_mm256_or_si256(Splat(0xFF000000u), crb), _mm256_slli_epi32(cg, 8));
        return NormalResult(LoadLanes<Tail>(dp, mask), sumA, crb, cg);
    }
};

// Onto a 32-bit surface whose channels are bytes, red at the top (bits 16..23) or, RedLow, at the
// bottom: the surface rotation's pixel, each channel ((256 - A) * d >> 8) plus the colour's share in
// normal mode, d plus it saturated in additive mode, the byte above the channels cleared; lanes with
// A = 0 keep the destination whole. Every channel's product stays below 2^16 (256 * 255), so each
// is one 16-bit multiply's high half, red and blue side by side.
template <bool RedLow> struct OntoSurface
{
    template <bool Tail>
    PAVO_AVX2 static __m256i Pixels(const ShiftConstants& k, const uint32_t* dp, __m256i mask, __m256i sumA,
                                    __m256i crb, __m256i cg, bool opaque)
    {
        if (RedLow)
            crb = _mm256_or_si256(_mm256_srli_epi32(crb, 16), _mm256_slli_epi32(crb, 16));
        const __m256i d = LoadLanes<Tail>(dp, mask);
        __m256i out;
        if (k.normal) {
            const __m256i keep = _mm256_sub_epi32(Splat(256), sumA);
            const __m256i keep2 = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
            const __m256i nrb =
                _mm256_mulhi_epu16(_mm256_slli_epi16(_mm256_and_si256(d, Splat(0x00FF00FF)), 8), keep2);
            const __m256i ng = _mm256_mulhi_epu16(_mm256_and_si256(d, Splat(0xFF00)), keep2);
            out = _mm256_or_si256(_mm256_add_epi16(nrb, crb), _mm256_slli_epi32(_mm256_add_epi16(ng, cg), 8));
        } else {
            out = _mm256_adds_epu8(_mm256_and_si256(d, Splat(0x00FFFFFF)),
                                   _mm256_or_si256(crb, _mm256_slli_epi32(cg, 8)));
        }
        // Over opaque taps every lane has the row's alpha sum, which draws.
        return opaque ? out : _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(sumA, _mm256_setzero_si256()));
    }
};

// Eight pixels (or the lanes of mask) of a translated row drawn.
template <class Out, bool Right, bool Down, bool Tail>
PAVO_AVX2 inline void ShiftGroup(const uint32_t* s0, const uint32_t* s1, uint32_t* dp,
                                 const ShiftConstants& k, __m256i mask)
{
    if constexpr (!Right && !Down && std::is_same_v<Out, OverImage>) {
        // Eight opaque pixels at a whole-pixel offset in white, the commonest group of a scene's
        // layers: their result straight from the pixels. An opaque weight of 251 or more draws
        // opaque with no destination to read, as OverImage's general form does.
        if (k.white && k.opaqueSum > 250) {
            const __m256i p = LoadLanes<Tail>(s0, mask), alphaMask = Splat(0xFF000000u);
            if (_mm256_testc_si256(p, alphaMask)) {
                const __m256i rb = _mm256_mulhi_epu16(_mm256_and_si256(p, Splat(0x00FF00FF)), k.wholeWeight);
                const __m256i g = _mm256_and_si256(
                    _mm256_mulhi_epu16(_mm256_and_si256(p, Splat(0xFF00)), k.wholeWeight), Splat(0xFF00));
                const __m256i out = _mm256_or_si256(_mm256_or_si256(alphaMask, rb), g);
                if (Tail)
                    _mm256_maskstore_epi32(reinterpret_cast<int*>(dp), mask, out);
                else
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
                return;
            }
        }
    }
    TapSums sums;
    __m256i sumA;
    bool opaque;
    if (!ShiftTaps<Right, Down, Tail>(s0, s1, k, mask, sums, sumA, opaque))
        return;
    const __m256i crb = _mm256_mulhi_epu16(_mm256_and_si256(sums.sumRB, k.maskRB), k.mulRB);
    const __m256i cg = _mm256_mulhi_epu16(_mm256_and_si256(sums.sumGA, k.maskG), k.mulG);
    const __m256i out = Out::template Pixels<Tail>(k, dp, mask, sumA, crb, cg, opaque);
    if (Tail)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dp), mask, out);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), out);
}

template <class Out, bool Right, bool Down>
PAVO_AVX2 int ShiftRowTaps(const uint32_t* s0, int pitch, uint32_t* d, int n, const ShiftConstants& k)
{
    const uint32_t* s1 = s0 + pitch;
    const __m256i none = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8)
        ShiftGroup<Out, Right, Down, false>(s0 + i, s1 + i, d + i, k, none);
    if (i < n)
        ShiftGroup<Out, Right, Down, true>(s0 + i, s1 + i, d + i, k, TailMask(n - i));
    return n;
}

template <bool Right, bool Down>
PAVO_AVX2 void ShiftSumsTaps(const uint32_t* s0, int pitch, int n, const ShiftConstants& k, uint32_t* a,
                             uint32_t* rb, uint32_t* ga)
{
    const uint32_t* s1 = s0 + pitch;
    for (int i = 0; i < n; i += 8) {
        const __m256i mask = TailMask(n - i);
        TapSums sums;
        __m256i sumA;
        bool opaque;
        const bool draws = i + 8 <= n
                               ? ShiftTaps<Right, Down, false>(s0 + i, s1 + i, k, mask, sums, sumA, opaque)
                               : ShiftTaps<Right, Down, true>(s0 + i, s1 + i, k, mask, sums, sumA, opaque);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + i), draws ? sumA : _mm256_setzero_si256());
        if (!draws)
            continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(rb + i), sums.sumRB);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(ga + i), sums.sumGA);
    }
}

PAVO_AVX2 ShiftConstants MakeShiftConstants(const ShiftRow& row)
{
    ShiftConstants k;
    k.normal = row.normal;
    k.scale = row.normal && !row.tint.white;
    const auto opaqueWeight = [&](uint32_t w) {
        const uint32_t a = (w * 255) >> 16;
        return k.scale ? (a * row.tint.a) >> 8 : a;
    };
    const uint32_t c00 = opaqueWeight(row.w00), c01 = opaqueWeight(row.w01), c10 = opaqueWeight(row.w10),
                   c11 = opaqueWeight(row.w11);
    k.opaqueSum = c00 + c01 + c10 + c11;
    k.o00 = Splat(c00 * 0x10001u);
    k.o01 = Splat(c01 * 0x10001u);
    k.o10 = Splat(c10 * 0x10001u);
    k.o11 = Splat(c11 * 0x10001u);
    k.w00 = Splat(row.w00);
    k.w01 = Splat(row.w01);
    k.w10 = Splat(row.w10);
    k.w11 = Splat(row.w11);
    k.tintA = Splat(row.tint.a);
    k.white = row.normal && row.tint.white;
    k.wholeWeight = Splat(c00 << 24 | c00 << 8);
    k.maskRB = Splat(row.normal ? 0xFFFFFF00u : 0xFF00FFFFu);
    k.maskG = Splat(row.normal ? 0xFF00u : 0xFFFFu);
    k.mulRB = Splat(row.normal ? (row.tint.r1 << 16 | row.tint.b1) : (row.kr << 16 | row.kb));
    k.mulG = Splat(row.normal ? row.tint.g1 : row.kg);
    return k;
}

// Which taps a row's weights keep: 1 the right column, 2 the row below.
int TapSet(const ShiftRow& row)
{
    return ((row.w01 | row.w11) != 0 ? 1 : 0) | ((row.w10 | row.w11) != 0 ? 2 : 0);
}

// The source a translated row of n pixels reads: its row, and the row below when that tap counts,
// each one pixel longer when the right-hand tap counts.
void CheckTaps(const uint32_t* s0, int pitch, int n, int taps)
{
    const int across = n + (taps & 1);
    CheckSpanRead(s0, across);
    if (taps & 2)
        CheckSpanRead(s0 + pitch, across);
}

// A translated row written by Out, through the taps its weights keep.
template <class Out>
PAVO_AVX2 int ShiftRowOut(const uint32_t* s0, int pitch, uint32_t* d, int n, const ShiftRow& row)
{
    const int taps = TapSet(row);
    CheckTaps(s0, pitch, n, taps);
    CheckSpanWrite(d, n);
    const ShiftConstants k = MakeShiftConstants(row);
    switch (taps) {
    case 3:
        return ShiftRowTaps<Out, true, true>(s0, pitch, d, n, k);
    case 1:
        return ShiftRowTaps<Out, true, false>(s0, pitch, d, n, k);
    case 2:
        return ShiftRowTaps<Out, false, true>(s0, pitch, d, n, k);
    default:
        return ShiftRowTaps<Out, false, false>(s0, pitch, d, n, k);
    }
}

} // namespace

PAVO_AVX2 int ShiftRowAvx2(const uint32_t* s0, int pitch, uint32_t* d, int n, const ShiftRow& row)
{
    return ShiftRowOut<OverImage>(s0, pitch, d, n, row);
}

PAVO_AVX2 int ShiftSurfaceRowAvx2(const uint32_t* s0, int pitch, uint32_t* d, int n, const ShiftRow& row,
                                  bool redLow)
{
    return redLow ? ShiftRowOut<OntoSurface<true>>(s0, pitch, d, n, row)
                  : ShiftRowOut<OntoSurface<false>>(s0, pitch, d, n, row);
}

PAVO_AVX2 void ShiftSumsAvx2(const uint32_t* s0, int pitch, int n, const ShiftRow& row, uint32_t* sumA,
                             uint32_t* rb, uint32_t* ga)
{
    const int taps = TapSet(row);
    CheckTaps(s0, pitch, n, taps);
    // The sums are stored eight at a time, the last group whole.
    const int groups = (n + 7) & ~7;
    CheckSpanWrite(sumA, groups);
    CheckSpanWrite(rb, groups);
    CheckSpanWrite(ga, groups);
    const ShiftConstants k = MakeShiftConstants(row);
    switch (taps) {
    case 3:
        return ShiftSumsTaps<true, true>(s0, pitch, n, k, sumA, rb, ga);
    case 1:
        return ShiftSumsTaps<true, false>(s0, pitch, n, k, sumA, rb, ga);
    case 2:
        return ShiftSumsTaps<false, true>(s0, pitch, n, k, sumA, rb, ga);
    default:
        return ShiftSumsTaps<false, false>(s0, pitch, n, k, sumA, rb, ga);
    }
}

#undef PAVO_AVX2

} // namespace Pavo::Blit::Detail
