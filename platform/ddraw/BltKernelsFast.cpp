// Fast paths of Blt: straight copies, 5-6-5 widened to 32 bits, and nearest stretches within one
// layout.  Everything else goes to BltReference, which these must match byte for byte.
#include "platform/ddraw/BltKernels.h"

#include <emmintrin.h>

#include <cstring>
#include <vector>

namespace Pavo::DDraw {

namespace {

bool IsWhole(int64_t fixed)
{
    return (fixed & 0xFFFF) == 0;
}

// 8 pixels of 5-6-5 to 32 bits, with `alpha` (0 or 0xFF00 in the high halves) as the top byte.
inline void Expand8(const uint16_t* src, uint32_t* dst, __m128i alpha)
{
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 8), _mm_set1_epi16(0xF8)), _mm_srli_epi16(p, 13));
    const __m128i g = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(p, 3), _mm_set1_epi16(0xFC)),
                                   _mm_and_si128(_mm_srli_epi16(p, 9), _mm_set1_epi16(0x03)));
    const __m128i b = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(p, 3), _mm_set1_epi16(0xF8)),
                                   _mm_and_si128(_mm_srli_epi16(p, 2), _mm_set1_epi16(0x07)));
    const __m128i lo = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    const __m128i hi = _mm_or_si128(alpha, r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(lo, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi16(lo, hi));
}

void Expand565(const uint16_t* src, uint32_t* dst, int count, uint32_t alphaBits)
{
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(alphaBits >> 16));
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Expand8(src + i, dst + i, alpha);
    for (; i < count; ++i) {
        uint32_t p = src[i];
        uint32_t r = (p >> 8 & 0xF8) | p >> 13, g = (p >> 3 & 0xFC) | (p >> 9 & 0x03),
                 b = (p << 3 & 0xF8) | (p >> 2 & 0x07);
        dst[i] = alphaBits | r << 16 | g << 8 | b;
    }
}

// One row of bytes; the rows never overlap (Blt copies an overlapping source aside first).  An
// explicit vector loop: the library's copy starts each row with a string instruction whose start-up
// cost shows on rows of a few kilobytes.  Under the sanitizers the library's copy is the faster:
// it checks the row's two ranges once, where every vector access of the loop is checked on its own.
void CopyRow(uint8_t* dst, const uint8_t* src, size_t bytes)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    std::memcpy(dst, src, bytes);
#else
    size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        // Asked for a kilobyte ahead: whole-screen copies keep the memory busy this way.
        _mm_prefetch(reinterpret_cast<const char*>(src + i) + 1024, _MM_HINT_T0);
        __m128i v[8];
        for (int k = 0; k < 8; ++k)
            v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16 * k));
        for (int k = 0; k < 8; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16 * k), v[k]);
    }
    for (; i + 16 <= bytes; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    if (i < bytes)
        std::memcpy(dst + i, src + i, bytes - i);
#endif
}

template <typename T> void StretchRows(const BltJob& job, const std::vector<int>& columns)
{
    int lastY = -1;
    const size_t rowBytes = static_cast<size_t>(job.width) * sizeof(T);
    const int* xs = columns.data();
    for (int j = 0; j < job.height; ++j) {
        int y = static_cast<int>((job.v0 + j * job.dv) >> 16);
        T* d = reinterpret_cast<T*>(job.dst.Row(job.dstY + j)) + job.dstX;
        if (y == lastY) { // a repeated source row repeats the row just written
            CopyRow(reinterpret_cast<uint8_t*>(d),
                    reinterpret_cast<const uint8_t*>(job.dst.Row(job.dstY + j - 1) + job.dstX * sizeof(T)), rowBytes);
            continue;
        }
        const T* s = reinterpret_cast<const T*>(job.src.Row(y));
        int i = 0;
        for (; i + 4 <= job.width; i += 4) {
            T a = s[xs[i]], b = s[xs[i + 1]], c = s[xs[i + 2]], e = s[xs[i + 3]];
            d[i] = a;
            d[i + 1] = b;
            d[i + 2] = c;
            d[i + 3] = e;
        }
        for (; i < job.width; ++i)
            d[i] = s[xs[i]];
        lastY = y;
    }
}

bool IsArgb32(const PixelFormat& f)
{
    return f.bitsPerPixel == 32 && f.red == 0xFF0000 && f.green == 0xFF00 && f.blue == 0xFF &&
           (f.alpha == 0 || f.alpha == 0xFF000000u);
}

} // namespace

void Expand565Row(const uint16_t* src, uint32_t* dst, int count)
{
    Expand565(src, dst, count, 0xFF000000u);
}

void BltPixels(const BltJob& job)
{
    if (job.width <= 0 || job.height <= 0)
        return;
    if (job.colorKey || job.linearY) {
        BltReference(job);
        return;
    }
    const bool unit = job.du == 0x10000 && job.dv == 0x10000 && IsWhole(job.u0) && IsWhole(job.v0);
    const int sx = static_cast<int>(job.u0 >> 16), sy = static_cast<int>(job.v0 >> 16);
    const PixelFormat& sf = job.src.format;
    const PixelFormat& df = job.dst.format;
    if (sf == df && unit) {
        const size_t bytes = static_cast<size_t>(job.width) * sf.BytesPerPixel();
        for (int j = 0; j < job.height; ++j)
            CopyRow(job.dst.Row(job.dstY + j) + job.dstX * df.BytesPerPixel(),
                    job.src.Row(sy + j) + sx * sf.BytesPerPixel(), bytes);
        return;
    }
    if (unit && sf == Format565() && IsArgb32(df)) {
        for (int j = 0; j < job.height; ++j)
            Expand565(reinterpret_cast<const uint16_t*>(job.src.Row(sy + j)) + sx,
                      reinterpret_cast<uint32_t*>(job.dst.Row(job.dstY + j)) + job.dstX, job.width, df.alpha);
        return;
    }
    if (sf == df) {
        std::vector<int> columns(static_cast<size_t>(job.width));
        for (int i = 0; i < job.width; ++i)
            columns[static_cast<size_t>(i)] = static_cast<int>((job.u0 + i * job.du) >> 16);
        switch (sf.BytesPerPixel()) {
        case 1:
            StretchRows<uint8_t>(job, columns);
            return;
        case 2:
            StretchRows<uint16_t>(job, columns);
            return;
        case 4:
            StretchRows<uint32_t>(job, columns);
            return;
        }
    }
    BltReference(job);
}

} // namespace Pavo::DDraw
