// The span loops' combine and blend eight pixels at a time (sixteen into 5-6-5), for processors
// with AVX2: the SSE2 forms' arithmetic in 256-bit registers.  Every step stays within one pixel or
// is put back in order after a per-half pack, so the bytes are the same.  Each returns how many
// pixels it did: all of them on 32-bit pixels (the last few through masked loads and stores),
// whole groups of sixteen into 5-6-5; the caller finishes the rest.
#include <immintrin.h>

#include <atomic>

#include "platform/ddraw/D3DSpans.h"

namespace Pavo::DDraw::Raster {

namespace {

// Compiles only the marked functions for AVX2, so the rest of the program builds without it. None
// of them may run unless UseSpanAvx2 returned true, or the processor meets instructions it lacks.
#define PAVO_AVX2 __attribute__((target("avx2")))

using F = D3DBlendFactor;

// Unaligned load, so a span may start at any pixel address; Store below is its match.
PAVO_AVX2 inline __m256i Load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
PAVO_AVX2 inline void Store(void* p, __m256i v)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Rounded a*b/255 in each 16-bit lane, for a and b in 0..255, as (a*b+128)*257>>16. With 255 and
// 255, 65153*257>>16 gives 255; with 128 and 255, 32768*257>>16 gives 128. The product plus 128
// stays under 65536, so the low 16 bits of the first multiply hold it whole.
PAVO_AVX2 inline __m256i Mul255x(__m256i a, __m256i b)
{
    __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

// Picked at compile time: One leaves the channel as it is, SrcAlpha scales it by the alpha, and
// every other factor scales it by the inverse alpha.
template <F Factor> PAVO_AVX2 inline __m256i Scaled(__m256i c, __m256i a, __m256i ia)
{
    if constexpr (Factor == F::One)
        return c;
    else if constexpr (Factor == F::SrcAlpha)
        return Mul255x(c, a);
    else
        return Mul255x(c, ia);
}

template <F SF, F DF> PAVO_AVX2 inline __m256i BlendLanes(__m256i s, __m256i d, __m256i a)
{
    // Inverse alpha as 255 - a, exact because each lane holds 0..255. The sum may pass 255 (One
    // with One); Blend8 clamps it in its saturating pack, Blend565 with a min.
    __m256i ia = _mm256_xor_si256(a, _mm256_set1_epi16(0xFF));
    return _mm256_add_epi16(Scaled<SF>(s, a, ia), Scaled<DF>(d, a, ia));
}

// Full-screen layers stream through memory faster with the next lines asked for ahead of use.
inline void Prefetch(const uint32_t* src, const uint32_t* dst)
{
    // 512 bytes is 128 pixels ahead of the current block; a prefetch past the end of a buffer
    // raises no fault, so the last blocks need no check.
    _mm_prefetch(reinterpret_cast<const char*>(src) + 512, _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(dst) + 512, _MM_HINT_T0);
}

PAVO_AVX2 inline bool All(__m256i mask)
{
    // Each of the 32 mask bytes must have its top bit set, which the compares below give only when
    // every lane matched.
    return _mm256_movemask_epi8(mask) == -1;
}

// The lanes below `count` (1..7) of a tail: masked loads read nothing past the end, masked stores
// write nothing there.
PAVO_AVX2 inline __m256i TailMask(int count)
{
    // Lane j is set when count > j; for count 3 that is lanes 0, 1 and 2.
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
PAVO_AVX2 inline __m256i LoadTail(const uint32_t* p, __m256i mask)
{
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
}
PAVO_AVX2 inline void StoreTail(uint32_t* p, __m256i mask, __m256i v)
{
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, v);
}

// Eight pixels blended; `d` already reads as opaque on an XRGB target.
template <F SF, F DF> PAVO_AVX2 inline __m256i Blend8(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    // Widens bytes to 16-bit lanes. Both unpacks work within each 128-bit half, so lo holds pixels
    // 0, 1, 4, 5 and hi pixels 2, 3, 6, 7, and the pack at the end restores that order.
    __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
    // Copies word 3 of each pixel, its top byte and so its alpha, over all four of its words, so
    // the alpha channel is weighted by its own alpha too.
    __m256i al = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sl, 0xFF), 0xFF);
    __m256i ah = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sh, 0xFF), 0xFF);
    __m256i lo = BlendLanes<SF, DF>(sl, _mm256_unpacklo_epi8(d, zero), al);
    __m256i hi = BlendLanes<SF, DF>(sh, _mm256_unpackhi_epi8(d, zero), ah);
    return _mm256_packus_epi16(lo, hi);
}

template <F SF, F DF> PAVO_AVX2 int Blend32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep)
{
    // keep marks the bits the target stores; bits outside it read as set in the destination (an
    // XRGB pixel's alpha as 255) and are cleared in every blended result.
    const __m256i zero = _mm256_setzero_si256(), keepV = _mm256_set1_epi32(int(keep)),
                  fill = _mm256_set1_epi32(int(~keep));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Prefetch(src + i, dst + i);
        __m256i s = Load(src + i);
        __m256i a = _mm256_srli_epi32(s, 24);
        // All eight alphas 0: with these factors the block's destination is neither loaded nor
        // stored.
        if constexpr (kSkipsClear<SF, DF>)
            if (All(_mm256_cmpeq_epi32(a, zero)))
                continue;
        // All eight alphas 255: the source, masked by keep, is stored without reading the
        // destination.
        if constexpr (kCopiesOpaque<SF, DF>)
            if (All(_mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)))) {
                Store(dst + i, _mm256_and_si256(s, keepV));
                continue;
            }
        __m256i d = _mm256_or_si256(Load(dst + i), fill);
        Store(dst + i, _mm256_and_si256(Blend8<SF, DF>(s, d), keepV));
    }
    // The last 1..7 pixels always take the full blend, without the shortcuts; lanes outside the
    // mask load zero and are never written.
    if (i < n) {
        const __m256i mask = TailMask(n - i);
        __m256i d = _mm256_or_si256(LoadTail(dst + i, mask), fill);
        StoreTail(dst + i, mask, _mm256_and_si256(Blend8<SF, DF>(LoadTail(src + i, mask), d), keepV));
    }
    return n;
}

template <F SF, F DF>
PAVO_AVX2 int BlendTinted32(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t mul,
                            uint32_t add)
{
    // m and k hold the tint's four bytes widened to 16-bit lanes, the same for every pixel.
    const __m256i zero = _mm256_setzero_si256(), keepV = _mm256_set1_epi32(int(keep)),
                  fill = _mm256_set1_epi32(int(~keep)),
                  m = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(mul)), zero),
                  k = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(add)), zero);
    auto blend8 = [&](__m256i p, __m256i d) PAVO_AVX2 {
        // Each texel channel is scaled by the matching byte of mul and then ORed, not added, with
        // the byte of add; the tinted alpha, not the texel's, weights the blend.
        __m256i sl = _mm256_or_si256(Mul255x(_mm256_unpacklo_epi8(p, zero), m), k);
        __m256i sh = _mm256_or_si256(Mul255x(_mm256_unpackhi_epi8(p, zero), m), k);
        __m256i al = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sl, 0xFF), 0xFF);
        __m256i ah = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(sh, 0xFF), 0xFF);
        d = _mm256_or_si256(d, fill);
        __m256i lo = BlendLanes<SF, DF>(sl, _mm256_unpacklo_epi8(d, zero), al);
        __m256i hi = BlendLanes<SF, DF>(sh, _mm256_unpackhi_epi8(d, zero), ah);
        return _mm256_and_si256(_mm256_packus_epi16(lo, hi), keepV);
    };
    int i = 0;
    // No opaque shortcut here, since the tinted alpha can differ from the texel's.
    for (; i + 8 <= n; i += 8) {
        Prefetch(src + i, dst + i);
        __m256i p = Load(src + i);
        if constexpr (kSkipsClear<SF, DF>) // a clear texel stays clear under any tint
            if (All(_mm256_cmpeq_epi32(_mm256_srli_epi32(p, 24), zero)))
                continue;
        Store(dst + i, blend8(p, Load(dst + i)));
    }
    if (i < n) {
        const __m256i mask = TailMask(n - i);
        StoreTail(dst + i, mask, blend8(LoadTail(src + i, mask), LoadTail(dst + i, mask)));
    }
    return n;
}

// Packs two registers of 32-bit lanes (pixels 0-7 and 8-15) to sixteen 16-bit lanes in order.
PAVO_AVX2 inline __m256i PackInOrder(__m256i a, __m256i b)
{
    // packs_epi32 works per 128-bit half and leaves the 64-bit quarters as a0-3, b0-3, a4-7, b4-7;
    // the permute 0xD8 takes quarters 0, 2, 1, 3, giving a0-7 then b0-7.
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
}

// 5-6-5 values in 32-bit lanes, sign-extended so the pack keeps all 16 bits.
PAVO_AVX2 inline __m256i To565Lanes(__m256i s)
{
    // Keeps the top 5 bits of red, 6 of green and 5 of blue: 0x00FF8040 becomes 0xF800 | 0x0400 |
    // 0x0008 = 0xFC08.
    __m256i v =
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(s, 8), _mm256_set1_epi32(0xF800)),
                                        _mm256_and_si256(_mm256_srli_epi32(s, 5), _mm256_set1_epi32(0x07E0))),
                        _mm256_and_si256(_mm256_srli_epi32(s, 3), _mm256_set1_epi32(0x001F)));
    return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16);
}

PAVO_AVX2 inline __m256i Pack565(__m256i s0, __m256i s1)
{
    return PackInOrder(To565Lanes(s0), To565Lanes(s1));
}

// One channel of sixteen pixels, in pixel order, as 16-bit lanes 0..255: Shift 16 takes red, 8
// green, 0 blue.
template <int Shift> PAVO_AVX2 inline __m256i Plane8(__m256i s0, __m256i s1)
{
    const __m256i ff = _mm256_set1_epi32(0xFF);
    return PackInOrder(_mm256_and_si256(_mm256_srli_epi32(s0, Shift), ff),
                       _mm256_and_si256(_mm256_srli_epi32(s1, Shift), ff));
}

// Only red, green and blue are blended and there is no keep mask, as the 5-6-5 target stores no
// alpha.
template <F SF, F DF> PAVO_AVX2 int Blend565(uint16_t* dst, const uint32_t* src, int n)
{
    const __m256i zero = _mm256_setzero_si256(), max = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i s0 = Load(src + i), s1 = Load(src + i + 8);
        // Sixteen alphas in pixel order, lined up with the lanes of the planes built below.
        __m256i a = PackInOrder(_mm256_srli_epi32(s0, 24), _mm256_srli_epi32(s1, 24));
        if constexpr (kSkipsClear<SF, DF>)
            if (All(_mm256_cmpeq_epi16(a, zero)))
                continue;
        if constexpr (kCopiesOpaque<SF, DF>)
            if (All(_mm256_cmpeq_epi16(a, max))) {
                Store(dst + i, Pack565(s0, s1));
                continue;
            }
        __m256i d = Load(dst + i);
        // The 5- and 6-bit fields are widened to 8 bits by repeating their top bits below, so full
        // fields give 255: 31 gives 248 | 7 and 63 gives 252 | 3.
        __m256i r5 = _mm256_srli_epi16(d, 11);
        __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(d, 5), _mm256_set1_epi16(0x3F));
        __m256i b5 = _mm256_and_si256(d, _mm256_set1_epi16(0x1F));
        __m256i dr = _mm256_or_si256(_mm256_slli_epi16(r5, 3), _mm256_srli_epi16(r5, 2));
        __m256i dg = _mm256_or_si256(_mm256_slli_epi16(g6, 2), _mm256_srli_epi16(g6, 4));
        __m256i db = _mm256_or_si256(_mm256_slli_epi16(b5, 3), _mm256_srli_epi16(b5, 2));
        // There is no saturating byte pack here, so sums above 255 (One with One reaches 510) are
        // clamped before the fields are cut back.
        __m256i r = _mm256_min_epi16(BlendLanes<SF, DF>(Plane8<16>(s0, s1), dr, a), max);
        __m256i g = _mm256_min_epi16(BlendLanes<SF, DF>(Plane8<8>(s0, s1), dg, a), max);
        __m256i b = _mm256_min_epi16(BlendLanes<SF, DF>(Plane8<0>(s0, s1), db, a), max);
        // Red's top 5 bits go to bits 11-15, green's top 6 to bits 5-10, blue's top 5 to bits 0-4.
        __m256i out = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(r, _mm256_set1_epi16(0xF8)), 8),
                            _mm256_slli_epi16(_mm256_and_si256(g, _mm256_set1_epi16(0xFC)), 3)),
            _mm256_srli_epi16(b, 3));
        Store(dst + i, out);
    }
    return i;
}

// Turns the two runtime factors into one of nine instantiations of K<S, D>::Run, so each loop is
// compiled with its factors fixed. A factor other than One, SrcAlpha or InvSrcAlpha returns 0,
// leaving every pixel to the caller.
template <template <F, F> class K, typename... Args> PAVO_AVX2 int ByFactors(F src, F dest, Args... args)
{
    auto pick = [&]<F S>() PAVO_AVX2 -> int {
        switch (dest) {
        case F::One:
            return K<S, F::One>::Run(args...);
        case F::SrcAlpha:
            return K<S, F::SrcAlpha>::Run(args...);
        case F::InvSrcAlpha:
            return K<S, F::InvSrcAlpha>::Run(args...);
        }
        return 0;
    };
    switch (src) {
    case F::One:
        return pick.template operator()<F::One>();
    case F::SrcAlpha:
        return pick.template operator()<F::SrcAlpha>();
    case F::InvSrcAlpha:
        return pick.template operator()<F::InvSrcAlpha>();
    }
    return 0;
}

// Each loop is wrapped as a static Run because a function template cannot be passed as a template
// template argument.
template <F S, F D> struct Run32
{
    PAVO_AVX2 static int Run(uint32_t* dst, const uint32_t* src, int n, uint32_t keep)
    {
        return Blend32<S, D>(dst, src, n, keep);
    }
};

template <F S, F D> struct RunTinted32
{
    PAVO_AVX2 static int Run(uint32_t* dst, const uint32_t* src, int n, uint32_t keep, uint32_t mul,
                             uint32_t add)
    {
        return BlendTinted32<S, D>(dst, src, n, keep, mul, add);
    }
};

template <F S, F D> struct Run565
{
    PAVO_AVX2 static int Run(uint16_t* dst, const uint32_t* src, int n)
    {
        return Blend565<S, D>(dst, src, n);
    }
};

// Read by UseSpanAvx2 and written by AllowSpanAvx2; being atomic, it may be set from another
// thread, and later UseSpanAvx2 calls see the change.
std::atomic<bool> gAllowAvx2{true};

} // namespace

PAVO_AVX2 int Avx2Blend32(F src, F dest, uint32_t* dst, const uint32_t* pixels, int n, uint32_t keep)
{
    return ByFactors<Run32>(src, dest, dst, pixels, n, keep);
}

PAVO_AVX2 int Avx2BlendTinted32(F src, F dest, uint32_t* dst, const uint32_t* pixels, int n, uint32_t keep,
                                uint32_t mul, uint32_t add)
{
    return ByFactors<RunTinted32>(src, dest, dst, pixels, n, keep, mul, add);
}

PAVO_AVX2 int Avx2Blend565(F src, F dest, uint16_t* dst, const uint32_t* pixels, int n)
{
    return ByFactors<Run565>(src, dest, dst, pixels, n);
}

// Plain conversion to 5-6-5 with no blending, by the same packing as Blend565's opaque copy.
PAVO_AVX2 int Avx2Store565(uint16_t* dst, const uint32_t* src, int n)
{
    int i = 0;
    for (; i + 16 <= n; i += 16)
        Store(dst + i, Pack565(Load(src + i), Load(src + i + 8)));
    return i;
}

PAVO_AVX2 int Avx2BlendFaded32(uint32_t* dst, const uint32_t* pixels, int n, uint32_t keep, uint32_t alpha,
                               uint32_t srcFactor, uint32_t destFactor)
{
    // alpha is ORed over the pixel as it stands, so it carries the alpha in its top byte with
    // zeros below. srcFactor and destFactor are 0..255 weights applied to every channel, alpha
    // included, and the saturating pack clamps their sum.
    const __m256i zero = _mm256_setzero_si256(), keepV = _mm256_set1_epi32(int(keep)),
                  fill = _mm256_set1_epi32(int(~keep)), rgb = _mm256_set1_epi32(0xFFFFFF),
                  a = _mm256_set1_epi32(int(alpha)), fs = _mm256_set1_epi16(short(srcFactor)),
                  fd = _mm256_set1_epi16(short(destFactor));
    auto blend8 = [&](__m256i s, __m256i d) PAVO_AVX2 {
        s = _mm256_or_si256(_mm256_and_si256(s, rgb), a);
        d = _mm256_or_si256(d, fill);
        __m256i lo = _mm256_add_epi16(Mul255x(_mm256_unpacklo_epi8(s, zero), fs),
                                      Mul255x(_mm256_unpacklo_epi8(d, zero), fd));
        __m256i hi = _mm256_add_epi16(Mul255x(_mm256_unpackhi_epi8(s, zero), fs),
                                      Mul255x(_mm256_unpackhi_epi8(d, zero), fd));
        return _mm256_and_si256(_mm256_packus_epi16(lo, hi), keepV);
    };
    int i = 0;
    // No shortcuts: with a fixed alpha and fixed factors every block is blended.
    for (; i + 8 <= n; i += 8) {
        Prefetch(pixels + i, dst + i);
        Store(dst + i, blend8(Load(pixels + i), Load(dst + i)));
    }
    if (i < n) {
        const __m256i mask = TailMask(n - i);
        StoreTail(dst + i, mask, blend8(LoadTail(pixels + i, mask), LoadTail(dst + i, mask)));
    }
    return n;
}

PAVO_AVX2 int Avx2CombineConstant(const uint32_t* in, uint32_t* out, int n, uint32_t mul, uint32_t add)
{
    const __m256i zero = _mm256_setzero_si256();
    // m widens mul's bytes per channel, while k stays a whole pixel because add is ORed in after
    // the pack.
    const __m256i m = _mm256_unpacklo_epi8(_mm256_set1_epi32(int(mul)), zero);
    const __m256i k = _mm256_set1_epi32(int(add));
    auto combine8 = [&](__m256i p) PAVO_AVX2 {
        __m256i lo = Mul255x(_mm256_unpacklo_epi8(p, zero), m),
                hi = Mul255x(_mm256_unpackhi_epi8(p, zero), m);
        return _mm256_or_si256(_mm256_packus_epi16(lo, hi), k);
    };
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store(out + i, combine8(Load(in + i)));
    if (i < n) {
        const __m256i mask = TailMask(n - i);
        StoreTail(out + i, mask, combine8(LoadTail(in + i, mask)));
    }
    return n;
}

PAVO_AVX2 int Avx2CombineAlpha(const uint32_t* in, uint32_t* out, int n, uint32_t alpha)
{
    // Unlike the faded blend, alpha is a plain 0..255 value in the low bits; each lane's alpha
    // sits in the low word with a zero high word, so Mul255x gives the scaled alpha there and 0
    // above. Alpha 200 with 128: 25728*257>>16 = 100.
    const __m256i m = _mm256_set1_epi32(int(alpha)), rgb = _mm256_set1_epi32(0xFFFFFF);
    auto combine8 = [&](__m256i p) PAVO_AVX2 {
        __m256i a = Mul255x(_mm256_srli_epi32(p, 24), m);
        return _mm256_or_si256(_mm256_and_si256(p, rgb), _mm256_slli_epi32(a, 24));
    };
    int i = 0;
    for (; i + 8 <= n; i += 8)
        Store(out + i, combine8(Load(in + i)));
    if (i < n) {
        const __m256i mask = TailMask(n - i);
        StoreTail(out + i, mask, combine8(LoadTail(in + i, mask)));
    }
    return n;
}

#undef PAVO_AVX2

bool UseSpanAvx2()
{
    // The processor is asked once, on the first call; SpanAvx2Available below asks each time.
    static const bool kHas = __builtin_cpu_supports("avx2") != 0;
    return kHas && gAllowAvx2.load(std::memory_order_relaxed);
}

} // namespace Pavo::DDraw::Raster

namespace Pavo::DDraw {

// Reports the hardware alone; AllowSpanAvx2 does not change the answer.
bool SpanAvx2Available()
{
    return __builtin_cpu_supports("avx2") != 0;
}

void AllowSpanAvx2(bool allow)
{
    // Has no effect on a processor without AVX2, since UseSpanAvx2 also needs kHas.
    Raster::gAllowAvx2.store(allow, std::memory_order_relaxed);
}

} // namespace Pavo::DDraw
