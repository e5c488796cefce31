// Fast kernels: the same integer results as the straightforward ones in BlitKernels.cpp, with
// divisions replaced by exact tables and channels blended four pixels at a time with SSE2.
#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/images/BlitKernels.h"
#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit {

namespace {

uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
uint32_t A(uint32_t p)
{
    return p >> 24;
}
uint32_t R(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
uint32_t G(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
uint32_t B(uint32_t p)
{
    return p & 0xFF;
}

const __m128i kZero = _mm_setzero_si128();
const __m128i kAlphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
const __m128i kColourMask = _mm_set1_epi32(0x00FFFFFF);
// 16-bit lanes holding the blue channel of each of the two pixels in a register.
const __m128i kBlueLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);

// Per-pixel weights (one 32-bit lane per pixel, value 0..256) spread to the 16-bit lanes of
// the low two and high two pixels.
void SpreadWeights(__m128i w32, __m128i& lo, __m128i& hi)
{
    const __m128i w = _mm_or_si128(w32, _mm_slli_epi32(w32, 16));
    lo = _mm_unpacklo_epi32(w, w);
    hi = _mm_unpackhi_epi32(w, w);
}

// Red and green: (s * l + d * (256 - l)) >> 8; blue: ((s * l) >> 8) + ((d * (256 - l)) >> 8).
// Every product and the red/green sum stay below 65536.
__m128i BlendHalf(__m128i s16, __m128i d16, __m128i l, __m128i il)
{
    const __m128i ps = _mm_mullo_epi16(s16, l);
    const __m128i pd = _mm_mullo_epi16(d16, il);
    const __m128i joint = _mm_srli_epi16(_mm_add_epi16(ps, pd), 8);
    const __m128i split = _mm_add_epi16(_mm_srli_epi16(ps, 8), _mm_srli_epi16(pd, 8));
    return _mm_or_si128(_mm_and_si128(kBlueLanes, split), _mm_andnot_si128(kBlueLanes, joint));
}

// Four pixels blended with per-pixel source weights l (32-bit lanes); the alpha bytes of the
// result are left 0.
__m128i BlendColours(__m128i s, __m128i d, __m128i l32)
{
    __m128i llo, lhi, ilo, ihi;
    SpreadWeights(l32, llo, lhi);
    SpreadWeights(_mm_sub_epi32(_mm_set1_epi32(256), l32), ilo, ihi);
    const __m128i lo = BlendHalf(_mm_unpacklo_epi8(s, kZero), _mm_unpacklo_epi8(d, kZero), llo, ilo);
    const __m128i hi = BlendHalf(_mm_unpackhi_epi8(s, kZero), _mm_unpackhi_epi8(d, kZero), lhi, ihi);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), kColourMask);
}

// The over-blend of four source pixels onto four destination pixels, blue rounded apart.
__m128i OverFour(__m128i s, __m128i d)
{
    alignas(16) uint32_t sp[4], dp[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(sp), s);
    _mm_store_si128(reinterpret_cast<__m128i*>(dp), d);
    const uint16_t* hl = OverBlendTable();
    const uint32_t e0 = hl[(dp[0] >> 24) << 8 | sp[0] >> 24], e1 = hl[(dp[1] >> 24) << 8 | sp[1] >> 24];
    const uint32_t e2 = hl[(dp[2] >> 24) << 8 | sp[2] >> 24], e3 = hl[(dp[3] >> 24) << 8 | sp[3] >> 24];
    const __m128i e =
        _mm_set_epi32(static_cast<int>(e3), static_cast<int>(e2), static_cast<int>(e1), static_cast<int>(e0));
    const __m128i l = _mm_and_si128(e, _mm_set1_epi32(0xFF));
    const __m128i h = _mm_slli_epi32(_mm_srli_epi32(e, 8), 24);
    return _mm_or_si128(BlendColours(s, d, l), h);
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

__m128i Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void Store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

bool IsStandardTable(const uint8_t* sat)
{
    const uint8_t* std = StandardSaturationTable();
    return sat == std || std::memcmp(sat, std, 512) == 0;
}

// Colourised blend with precomputed per-alpha source weights.
struct Colorizer
{
    Rgba c;
    bool grey;
    uint8_t weight[256]; // kA * sa / 255

    explicit Colorizer(const Rgba& colour) : c(colour), grey(colour.IsGrey())
    {
        for (uint32_t a = 0; a < 256; ++a)
            weight[a] = static_cast<uint8_t>(c.a * a / 255);
    }

    void Apply(uint32_t sp, uint32_t& dp) const
    {
        const uint32_t s = weight[A(sp)];
        if (s == 0)
            return;
        const uint32_t e = OverBlendTable()[A(dp) << 8 | s];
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
};

} // namespace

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
    // (c * kA + d * (256 - kA)) >> 8 = hi + ((lo + d * (256 - kA)) >> 8) with c * kA = hi * 256 + lo,
    // which stays within 16 bits.
    const uint32_t s = c.a;
    const uint32_t kr = c.r * s, kg = c.g * s, kb = c.b * s;
    const __m128i klo = _mm_set_epi16(0, short(kr & 0xFF), short(kg & 0xFF), short(kb & 0xFF), 0,
                                      short(kr & 0xFF), short(kg & 0xFF), short(kb & 0xFF));
    const __m128i khi = _mm_set_epi16(0, short(kr >> 8), short(kg >> 8), short(kb >> 8), 0, short(kr >> 8),
                                      short(kg >> 8), short(kb >> 8));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(256 - s));
    const uint16_t* hl = OverBlendTable() + s;
    auto one = [&](uint32_t& p) {
        const uint32_t e = hl[A(p) << 8];
        const uint32_t h = e >> 8, l = e & 0xFF;
        p = Pack(h, (c.r * l + R(p) * (256 - l)) >> 8, (c.g * l + G(p) * (256 - l)) >> 8,
                 (c.b * l + B(p) * (256 - l)) >> 8);
    };
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* p = dst.Row(y) + r.mX;
        int i = 0;
        for (; i + 4 <= r.mWidth; i += 4) {
            const __m128i d = Load(p + i);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, kAlphaMask), kAlphaMask)) != 0xFFFF) {
                for (int k = 0; k < 4; ++k)
                    one(p[i + k]);
                continue;
            }
            __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(d, kZero), keep);
            __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(d, kZero), keep);
            lo = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(lo, klo), 8), khi);
            hi = _mm_add_epi16(_mm_srli_epi16(_mm_add_epi16(hi, klo), 8), khi);
            Store(p + i, _mm_or_si128(_mm_packus_epi16(lo, hi), kAlphaMask));
        }
        for (; i < r.mWidth; ++i)
            one(p[i]);
    }
}

// ---------------------------------------------------------------------------------------------

void BlitRuns(const Target& dst, int x, int y, const Source& src, const uint8_t* runs, int runsPitch,
              int width, int height)
{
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
                for (; k + 4 <= i + n; k += 4) {
                    const __m128i sv = Load(s + k);
                    const __m128i a = _mm_srli_epi32(sv, 24);
                    Store(d + k, _mm_or_si128(BlendColours(sv, Load(d + k), a), kAlphaMask));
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

void BlitOver(const Target& dst, int x, int y, const Source& src, int width, int height)
{
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        int i = 0;
        for (; i + 4 <= width; i += 4) {
            const __m128i sv = Load(s + i);
            const __m128i sa = _mm_and_si128(sv, kAlphaMask);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, kZero)) == 0xFFFF)
                continue; // four transparent pixels
            Store(d + i, OverFour(sv, Load(d + i)));
        }
        for (; i < width; ++i)
            if (A(s[i]) != 0)
                d[i] = OverOne(s[i], d[i]);
    }
}

void BlitColorized(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c)
{
    const Colorizer tint(c);
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        for (int i = 0; i < width; ++i)
            tint.Apply(s[i], d[i]);
    }
}

void BlitAdditive(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c,
                  bool srcHasAlpha, const uint8_t* sat)
{
    // The vector forms saturate with adds_epu8, which is the standard table.
    if (!IsStandardTable(sat)) {
        BlitAdditiveRef(dst, x, y, src, width, height, c, srcHasAlpha, sat);
        return;
    }
    const bool white = c.IsWhite();
    const uint32_t kr = c.a * c.r / 255, kg = c.a * c.g / 255, kb = c.a * c.b / 255;
    const __m128i k16 = _mm_set_epi16(0, short(kr), short(kg), short(kb), 0, short(kr), short(kg), short(kb));

    // The term each source pixel adds, alpha byte 0.
    auto terms = [&](__m128i s) -> __m128i {
        if (white && !srcHasAlpha)
            return _mm_and_si128(s, kColourMask);
        __m128i alo, ahi;
        SpreadWeights(_mm_srli_epi32(s, 24), alo, ahi);
        __m128i lo = _mm_unpacklo_epi8(s, kZero), hi = _mm_unpackhi_epi8(s, kZero);
        if (white) {
            lo = _mm_srli_epi16(_mm_mullo_epi16(lo, alo), 8);
            hi = _mm_srli_epi16(_mm_mullo_epi16(hi, ahi), 8);
        } else if (!srcHasAlpha) {
            lo = _mm_srli_epi16(_mm_mullo_epi16(lo, k16), 8);
            hi = _mm_srli_epi16(_mm_mullo_epi16(hi, k16), 8);
        } else {
            // Red and green: (s * k * sa) >> 16; blue: (((k * s) >> 8) * sa) >> 8.
            const __m128i plo = _mm_mullo_epi16(lo, k16), phi = _mm_mullo_epi16(hi, k16);
            const __m128i rglo = _mm_mulhi_epu16(plo, alo), rghi = _mm_mulhi_epu16(phi, ahi);
            const __m128i blo = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(plo, 8), alo), 8);
            const __m128i bhi = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(phi, 8), ahi), 8);
            lo = _mm_or_si128(_mm_and_si128(kBlueLanes, blo), _mm_andnot_si128(kBlueLanes, rglo));
            hi = _mm_or_si128(_mm_and_si128(kBlueLanes, bhi), _mm_andnot_si128(kBlueLanes, rghi));
        }
        return _mm_and_si128(_mm_packus_epi16(lo, hi), kColourMask);
    };

    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        int i = 0;
        for (; i + 4 <= width; i += 4)
            Store(d + i, _mm_adds_epu8(Load(d + i), terms(Load(s + i))));
        if (i < width) {
            alignas(16) uint32_t sp[4] = {}, dp[4] = {};
            std::memcpy(sp, s + i, static_cast<size_t>(width - i) * 4);
            std::memcpy(dp, d + i, static_cast<size_t>(width - i) * 4);
            const __m128i out = _mm_adds_epu8(_mm_load_si128(reinterpret_cast<const __m128i*>(dp)),
                                              terms(_mm_load_si128(reinterpret_cast<const __m128i*>(sp))));
            _mm_store_si128(reinterpret_cast<__m128i*>(dp), out);
            std::memcpy(d + i, dp, static_cast<size_t>(width - i) * 4);
        }
    }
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
    const bool white = c.IsWhite();
    const Colorizer tint(c);
    double ay = src.mY;
    for (int i = 0; i < d.mHeight; ++i, ay += stepY) {
        const uint32_t* srow = image.Row(std::clamp(static_cast<int>(ay), 0, srcHeight - 1));
        uint32_t* drow = dst.Row(d.mY + i) + d.mX;
        if (!white) {
            for (int j = 0; j < d.mWidth; ++j)
                tint.Apply(srow[col[j]], drow[j]);
            continue;
        }
        int j = 0;
        for (; j + 4 <= d.mWidth; j += 4) {
            const __m128i sv =
                _mm_set_epi32(static_cast<int>(srow[col[j + 3]]), static_cast<int>(srow[col[j + 2]]),
                              static_cast<int>(srow[col[j + 1]]), static_cast<int>(srow[col[j]]));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, kAlphaMask), kZero)) == 0xFFFF)
                continue;
            Store(drow + j, OverFour(sv, Load(drow + j)));
        }
        for (; j < d.mWidth; ++j) {
            const uint32_t sp = srow[col[j]];
            if (A(sp) != 0)
                drow[j] = OverOne(sp, drow[j]);
        }
    }
}

void StretchFiltered(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                     const RectD& src)
{
    StretchFilteredRef(dst, d, image, srcWidth, srcHeight, src);
}

bool BlitRotated(const Target& dst, const Source& src, const Rect& srcRect, float x, float y,
                 const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy,
                 const uint8_t* sat)
{
    return BlitRotatedRef(dst, src, srcRect, x, y, clip, c, mode, angle, cx, cy, sat);
}

} // namespace Pavo::Blit
