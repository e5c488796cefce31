// The triangle walk shared by every kernel: vertex sort, edge stepping in 16.16 fixed point and the
// top-left span rule. Internal to the rasterizer.
#pragma once

#include "framework/raster/TriangleKernel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Pavo::Raster {

// Fixed-point arithmetic wraps at 32 bits like the hardware it was tuned on; it is done on unsigned
// values so that wrap-around is defined. Right shifts of negative values are arithmetic (C++20).
inline int32_t Add(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}
inline int32_t Sub(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) - uint32_t(b));
}
inline int32_t Mul(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) * uint32_t(b));
}
inline int64_t Mul64(int64_t a, int64_t b)
{
    return int64_t(uint64_t(a) * uint64_t(b));
}
// (a * b) >> shift formed in 64 bits, cut to the low 32 bits.
inline int32_t MulShift(int64_t a, int64_t b, int shift)
{
    return int32_t(uint32_t(uint64_t(Mul64(a, b) >> shift)));
}
inline int32_t CeilRow(int32_t y)
{
    return Add(y, 0xFFFF) >> 16;
}
inline int32_t CeilFixed(int32_t x)
{
    return int32_t(uint32_t(Add(x, 0xFFFF)) & 0xFFFF0000u);
}
inline int32_t RowToFixed(int32_t row)
{
    return int32_t(uint32_t(row) << 16);
}
// 2^48 / d: a 32.32 reciprocal of a 16.16 distance. d is never 0 where it is called.
inline int64_t Reciprocal(int32_t d)
{
    return (int64_t(1) << 48) / int64_t(d);
}

// Span is the per-kernel pixel work:
//   static constexpr int kAttrs;          attributes walked (a, r, g, b, u, v, in the span's order)
//   static constexpr int kBytes;          destination pixel size
//   void Load(const RasterVertex&, int32_t* attrs) const;
//   void StartSpan(int32_t* attrs) const; adjustment at the first pixel of a span
//   void Draw(uint8_t* pixel, int count, const int32_t* attrs, const int32_t* gradients) const;
template <class Span>
void WalkTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits,
                  int pitch, const RasterBounds& bounds, const Span& span)
{
    constexpr int N = Span::kAttrs;
    constexpr int kBytes = Span::kBytes;
    if (bits == nullptr || pitch <= 0)
        return;
    const size_t rowBytes = size_t(uint32_t(pitch) / kBytes) * kBytes;
    // Never before pixel (0, 0) nor past the end of a row, whatever the caller's bounds say.
    const int32_t clipLeft = std::max<int32_t>(bounds.left, 0);
    const int32_t clipRight = int32_t(std::min<int64_t>(bounds.right, int64_t(rowBytes / kBytes)));
    const int32_t clipTop = std::max<int32_t>(bounds.top, 0);
    const int32_t clipBottom = bounds.bottom;
    if (clipLeft >= clipRight || clipTop >= clipBottom)
        return;

    const RasterVertex* t = &v0;
    const RasterVertex* m = &v1;
    const RasterVertex* b = &v2;
    if (t->y > m->y)
        std::swap(t, m);
    if (m->y > b->y)
        std::swap(m, b);
    if (t->y > m->y)
        std::swap(t, m);

    const int32_t topRow = CeilRow(t->y);
    const int32_t midRow = CeilRow(m->y);
    const int32_t botRow = CeilRow(b->y);
    if (topRow == botRow)
        return;

    int32_t tk[N > 0 ? N : 1], mk[N > 0 ? N : 1], bk[N > 0 ? N : 1];
    span.Load(*t, tk);
    span.Load(*m, mk);
    span.Load(*b, bk);

    // Long edge T -> B.
    const int64_t invL = Reciprocal(Sub(b->y, t->y));
    const int32_t dLx = MulShift(Sub(b->x, t->x), invL, 32);
    int32_t dL[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i)
        dL[i] = MulShift(Sub(bk[i], tk[i]), invL, 32);

    const int32_t dyTM = Sub(m->y, t->y);
    const int32_t xMid = Add(t->x, MulShift(dLx, dyTM, 16));
    if (xMid == m->x)
        return;

    const int32_t pre = Sub(RowToFixed(topRow), t->y);
    int32_t xL = Add(t->x, MulShift(dLx, pre, 16));
    int32_t kL[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i)
        kL[i] = Add(tk[i], MulShift(dL[i], pre, 16));

    // Horizontal gradients from the widest row, at the middle vertex.
    const int64_t invW = Reciprocal(Sub(m->x, xMid));
    int32_t g[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i)
        g[i] = MulShift(int64_t(mk[i]) - int64_t(tk[i]) - (Mul64(dL[i], dyTM) >> 16), invW, 32);

    const bool longLeft = xMid < m->x;
    uint8_t* const base = static_cast<uint8_t*>(bits);

    // Rows first .. last - 1 with the short edge starting at xS; the long edge carries on.
    auto drawRows = [&](int32_t first, int32_t last, int32_t xS, int32_t dS) {
        const int32_t rows = last - first;
        const int32_t r0 = std::max(first, clipTop);
        const int32_t r1 = std::min(last, clipBottom);
        if (r0 < r1) {
            // Rows above the clip are stepped over at once: modular sums equal repeated adds.
            const int32_t skip = r0 - first;
            int32_t xl = Add(xL, Mul(dLx, skip));
            int32_t xs = Add(xS, Mul(dS, skip));
            int32_t kl[N > 0 ? N : 1];
            for (int i = 0; i < N; ++i)
                kl[i] = Add(kL[i], Mul(dL[i], skip));
            uint8_t* row = base + size_t(r0) * rowBytes;
            for (int32_t y = r0; y < r1; ++y, row += rowBytes) {
                const int32_t left = longLeft ? xl : xs;
                const int32_t right = longLeft ? xs : xl;
                const int32_t xStart = CeilFixed(left);
                const int32_t count = Sub(CeilFixed(right), xStart) >> 16;
                if (count > 0) {
                    const int32_t c0 = xStart >> 16;
                    const int32_t c1 = c0 + count;
                    const int32_t s = std::max(c0, clipLeft);
                    const int32_t e = std::min(c1, clipRight);
                    if (s < e) {
                        int32_t k[N > 0 ? N : 1];
                        const int32_t offset = Sub(xStart, xl);
                        for (int i = 0; i < N; ++i)
                            k[i] = Add(kl[i], MulShift(g[i], offset, 16));
                        span.StartSpan(k);
                        if (s > c0)
                            for (int i = 0; i < N; ++i)
                                k[i] = Add(k[i], Mul(g[i], s - c0));
                        span.Draw(row + size_t(s) * kBytes, e - s, k, g);
                    }
                }
                xl = Add(xl, dLx);
                xs = Add(xs, dS);
                for (int i = 0; i < N; ++i)
                    kl[i] = Add(kl[i], dL[i]);
            }
        }
        xL = Add(xL, Mul(dLx, rows));
        for (int i = 0; i < N; ++i)
            kL[i] = Add(kL[i], Mul(dL[i], rows));
    };

    if (midRow > topRow) {
        const int32_t dS = MulShift(Sub(m->x, t->x), Reciprocal(dyTM), 32);
        drawRows(topRow, midRow, Add(t->x, MulShift(dS, pre, 16)), dS);
    }
    if (botRow > midRow) {
        const int32_t dS = MulShift(Sub(b->x, m->x), Reciprocal(Sub(b->y, m->y)), 32);
        drawRows(midRow, botRow, Add(m->x, MulShift(dS, Sub(RowToFixed(midRow), m->y), 16)), dS);
    }
}

} // namespace Pavo::Raster
