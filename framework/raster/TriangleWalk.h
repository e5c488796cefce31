// The triangle walk shared by every kernel: vertex sort, edge stepping in 16.16 fixed point and the
// top-left span rule. Internal to the rasterizer.
#pragma once

#include "framework/raster/TriangleKernel.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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
//   void DrawRow(uint8_t* row, const RowSegment<M>* spans, int n) const;
//                                         a row's spans (list walks only), as Draw of each in turn
//
// What a walk works out once per triangle: the pixels it may touch, the vertices by height and their
// rows, the attributes at the vertices, the long edge's steps and the horizontal gradients.
template <class Span> struct TriangleSetup
{
    static constexpr int N = Span::kAttrs;
    static constexpr int kBytes = Span::kBytes;
    static constexpr int M = N > 0 ? N : 1;

    size_t rowBytes;
    int32_t clipLeft, clipRight, clipTop, clipBottom;
    const RasterVertex *t, *m, *b;
    int32_t topRow, midRow, botRow;
    int32_t tk[M], mk[M], bk[M];
    int32_t dLx, dL[M];
    int32_t dyTM, xMid, pre, xL;
    int32_t g[M];
    bool longLeft;

    // False when the triangle draws nothing.
    bool Make(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits, int pitch,
              const RasterBounds& bounds, const Span& span)
    {
        if (bits == nullptr || pitch <= 0)
            return false;
        rowBytes = size_t(uint32_t(pitch) / kBytes) * kBytes;
        // Never before pixel (0, 0) nor past the end of a row, whatever the caller's bounds say.
        clipLeft = std::max<int32_t>(bounds.left, 0);
        clipRight = int32_t(std::min<int64_t>(bounds.right, int64_t(rowBytes / kBytes)));
        clipTop = std::max<int32_t>(bounds.top, 0);
        clipBottom = bounds.bottom;
        if (clipLeft >= clipRight || clipTop >= clipBottom)
            return false;

        t = &v0;
        m = &v1;
        b = &v2;
        if (t->y > m->y)
            std::swap(t, m);
        if (m->y > b->y)
            std::swap(m, b);
        if (t->y > m->y)
            std::swap(t, m);

        topRow = CeilRow(t->y);
        midRow = CeilRow(m->y);
        botRow = CeilRow(b->y);
        if (topRow == botRow)
            return false;

        span.Load(*t, tk);
        span.Load(*m, mk);
        span.Load(*b, bk);

        // Long edge T -> B.
        const int64_t invL = Reciprocal(Sub(b->y, t->y));
        dLx = MulShift(Sub(b->x, t->x), invL, 32);
        for (int i = 0; i < N; ++i)
            dL[i] = MulShift(Sub(bk[i], tk[i]), invL, 32);

        dyTM = Sub(m->y, t->y);
        xMid = Add(t->x, MulShift(dLx, dyTM, 16));
        if (xMid == m->x)
            return false;

        pre = Sub(RowToFixed(topRow), t->y);
        xL = Add(t->x, MulShift(dLx, pre, 16));

        // Horizontal gradients from the widest row, at the middle vertex.
        const int64_t invW = Reciprocal(Sub(m->x, xMid));
        for (int i = 0; i < N; ++i)
            g[i] = MulShift(int64_t(mk[i]) - int64_t(tk[i]) - (Mul64(dL[i], dyTM) >> 16), invW, 32);
        longLeft = xMid < m->x;
        return true;
    }
};

// One triangle's rows as WalkTriangle (below) draws them, one row at a time from the first visible row
// down, so that the triangles of a list can take turns row by row. Every value a row uses is the one
// WalkTriangle's reaches: the steps wrap at 32 bits, where a multiple equals that many adds.
template <class Span> class TriangleRows
{
public:
    static constexpr int N = Span::kAttrs;
    static constexpr int kBytes = Span::kBytes;
    static constexpr int M = N > 0 ? N : 1;

    // False when the triangle draws no row inside the bounds; otherwise Row() is the first row to
    // draw and End() the row after the last.
    bool Setup(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits, int pitch,
               const RasterBounds& bounds, const Span& span)
    {
        TriangleSetup<Span> q;
        if (!q.Make(v0, v1, v2, bits, pitch, bounds, span))
            return false;
        mRowBytes = q.rowBytes;
        mClipLeft = q.clipLeft;
        mClipRight = q.clipRight;
        const int32_t clipTop = q.clipTop, clipBottom = q.clipBottom;
        const RasterVertex *t = q.t, *m = q.m, *b = q.b;
        const int32_t topRow = q.topRow, midRow = q.midRow, botRow = q.botRow;
        const int32_t dyTM = q.dyTM, pre = q.pre, xL = q.xL;
        const int32_t* tk = q.tk;
        mDLx = q.dLx;
        for (int i = 0; i < N; ++i) {
            mDL[i] = q.dL[i];
            mG[i] = q.g[i];
        }
        mLongLeft = q.longLeft;

        // Rows topRow .. midRow - 1 follow the short edge T -> M, rows midRow .. botRow - 1 the edge
        // M -> B; the long edge carries on from the first part's rows into the second.
        int32_t kl0[M];
        for (int i = 0; i < N; ++i)
            kl0[i] = Add(tk[i], MulShift(mDL[i], pre, 16));
        bool first = false;
        if (midRow > topRow) {
            const int32_t dS = MulShift(Sub(m->x, t->x), Reciprocal(dyTM), 32);
            const int32_t r0 = std::max(topRow, clipTop);
            const int32_t r1 = std::min(midRow, clipBottom);
            if (r0 < r1) {
                first = true;
                Start(r0, r1, xL, kl0, r0 - topRow, Add(t->x, MulShift(dS, pre, 16)), dS);
            }
        }
        mSecond = false;
        if (botRow > midRow) {
            const int32_t dS = MulShift(Sub(b->x, m->x), Reciprocal(Sub(b->y, m->y)), 32);
            const int32_t r0 = std::max(midRow, clipTop);
            const int32_t r1 = std::min(botRow, clipBottom);
            if (r0 < r1) {
                const int32_t rows = midRow > topRow ? midRow - topRow : 0;
                const int32_t xS = Add(m->x, MulShift(dS, Sub(RowToFixed(midRow), m->y), 16));
                int32_t kl[M];
                for (int i = 0; i < N; ++i)
                    kl[i] = Add(kl0[i], Mul(mDL[i], rows));
                if (first) {
                    // Kept for when the first part's rows are done.
                    mSecond = true;
                    mNext = Part{r0,
                                 r1,
                                 Add(Add(xL, Mul(mDLx, rows)), Mul(mDLx, r0 - midRow)),
                                 Add(xS, Mul(dS, r0 - midRow)),
                                 dS,
                                 {}};
                    for (int i = 0; i < N; ++i)
                        mNext.kl[i] = Add(kl[i], Mul(mDL[i], r0 - midRow));
                } else {
                    Start(r0, r1, Add(xL, Mul(mDLx, rows)), kl, r0 - midRow, xS, dS);
                    first = true;
                }
            }
        }
        mBase = static_cast<uint8_t*>(bits);
        return first;
    }

    int32_t Row() const { return mRow; }
    int32_t End() const { return mEnd; }

    const int32_t* Gradients() const { return mG; }

    // The span of row Row() inside the bounds: false when it has none, else columns s .. e - 1 with
    // the attributes k at column s.
    bool SpanAt(const Span& span, int32_t& s, int32_t& e, int32_t* k) const
    {
        const int32_t left = mLongLeft ? mXl : mXs;
        const int32_t right = mLongLeft ? mXs : mXl;
        const int32_t xStart = CeilFixed(left);
        const int32_t count = Sub(CeilFixed(right), xStart) >> 16;
        if (count <= 0)
            return false;
        const int32_t c0 = xStart >> 16;
        const int32_t c1 = c0 + count;
        s = std::max(c0, mClipLeft);
        e = std::min(c1, mClipRight);
        if (s >= e)
            return false;
        const int32_t offset = Sub(xStart, mXl);
        for (int i = 0; i < N; ++i)
            k[i] = Add(mKl[i], MulShift(mG[i], offset, 16));
        span.StartSpan(k);
        if (s > c0)
            for (int i = 0; i < N; ++i)
                k[i] = Add(k[i], Mul(mG[i], s - c0));
        return true;
    }

    uint8_t* RowAddress() const { return mBase + size_t(mRow) * mRowBytes; }

    // Moves to the next row to draw.
    void Step()
    {
        ++mRow;
        mXl = Add(mXl, mDLx);
        mXs = Add(mXs, mDS);
        for (int i = 0; i < N; ++i)
            mKl[i] = Add(mKl[i], mDL[i]);
        if (mRow == mEnd && mSecond) {
            mSecond = false;
            mRow = mNext.row;
            mEnd = mNext.end;
            mXl = mNext.xl;
            mXs = mNext.xs;
            mDS = mNext.dS;
            for (int i = 0; i < N; ++i)
                mKl[i] = mNext.kl[i];
        }
    }

private:
    // Rows row .. end - 1 of one part, with the edges and attributes at its first row.
    struct Part
    {
        int32_t row, end, xl, xs, dS;
        int32_t kl[M];
    };

    // Enters rows r0 .. r1 - 1, `skip` rows past where the long edge stands at xL, kL and the short
    // edge at xS.
    void Start(int32_t r0, int32_t r1, int32_t xL, const int32_t* kL, int32_t skip, int32_t xS, int32_t dS)
    {
        mRow = r0;
        mEnd = r1;
        mXl = Add(xL, Mul(mDLx, skip));
        mXs = Add(xS, Mul(dS, skip));
        mDS = dS;
        for (int i = 0; i < N; ++i)
            mKl[i] = Add(kL[i], Mul(mDL[i], skip));
    }

    uint8_t* mBase = nullptr;
    size_t mRowBytes = 0;
    int32_t mClipLeft = 0, mClipRight = 0;
    int32_t mRow = 0, mEnd = 0;
    bool mLongLeft = false;
    bool mSecond = false;
    int32_t mDLx = 0, mXl = 0, mXs = 0, mDS = 0;
    int32_t mDL[M] = {}, mKl[M] = {}, mG[M] = {};
    Part mNext{};
};

// One triangle, top row to bottom row: the walk TriangleRows takes a row at a time.
template <class Span>
void WalkTriangle(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits,
                  int pitch, const RasterBounds& bounds, const Span& span)
{
    constexpr int N = Span::kAttrs;
    constexpr int kBytes = Span::kBytes;
    TriangleSetup<Span> q;
    if (!q.Make(v0, v1, v2, bits, pitch, bounds, span))
        return;
    const size_t rowBytes = q.rowBytes;
    const int32_t clipLeft = q.clipLeft, clipRight = q.clipRight, clipTop = q.clipTop,
                  clipBottom = q.clipBottom;
    const RasterVertex *t = q.t, *m = q.m, *b = q.b;
    const int32_t topRow = q.topRow, midRow = q.midRow, botRow = q.botRow;
    const int32_t dLx = q.dLx, dyTM = q.dyTM, pre = q.pre;
    int32_t xL = q.xL;
    int32_t dL[N > 0 ? N : 1], g[N > 0 ? N : 1], kL[N > 0 ? N : 1];
    for (int i = 0; i < N; ++i) {
        dL[i] = q.dL[i];
        g[i] = q.g[i];
        kL[i] = Add(q.tk[i], MulShift(dL[i], pre, 16));
    }
    const bool longLeft = q.longLeft;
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

// One triangle's span on a row: columns s .. e - 1, the attributes at column s and the triangle's
// gradients.
template <int M> struct RowSegment
{
    int32_t s, e;
    int32_t k[M];
    const int32_t* g;
};

// The triangles of a list (three records each) row by row: on every row, each triangle in list order
// gives its span there, and the span kernel draws the row's spans (Span::DrawRow), as if one after
// another. Every pixel gets the draws it would get from the triangles drawn one after another, in
// the same order; a mesh's row is drawn in one pass from left to right.
template <class Span>
void WalkTriangleRows(const RasterVertex* records, int count, void* bits, int pitch,
                      const RasterBounds& bounds, const Span& span)
{
    using Rows = TriangleRows<Span>;
    using Segment = RowSegment<Rows::M>;
    // Kept between calls: a mesh drawn every frame allocates nothing once it has been drawn.
    thread_local std::vector<Rows> rows;
    thread_local std::vector<int> waiting, active;
    thread_local std::vector<Segment> segments;
    if (rows.size() < size_t(count))
        rows.resize(size_t(count));
    waiting.clear();
    active.clear();
    for (int t = 0; t < count; ++t)
        if (rows[size_t(t)].Setup(records[3 * t], records[3 * t + 1], records[3 * t + 2], bits, pitch, bounds,
                                  span))
            waiting.push_back(t);
    // Waiting triangles by first row, the first to start at the back; those that join on one row
    // are put back in list order among the active ones.
    std::sort(waiting.begin(), waiting.end(),
              [](int a, int b) { return rows[size_t(a)].Row() > rows[size_t(b)].Row(); });
    while (!waiting.empty() || !active.empty()) {
        int32_t y = INT32_MAX;
        for (int t : active)
            y = std::min(y, rows[size_t(t)].Row());
        if (!waiting.empty())
            y = std::min(y, rows[size_t(waiting.back())].Row());
        bool joined = false;
        while (!waiting.empty() && rows[size_t(waiting.back())].Row() == y) {
            active.push_back(waiting.back());
            waiting.pop_back();
            joined = true;
        }
        if (joined)
            std::sort(active.begin(), active.end());
        segments.clear();
        uint8_t* row = nullptr;
        size_t kept = 0;
        for (size_t i = 0; i < active.size(); ++i) {
            Rows& r = rows[size_t(active[i])];
            if (r.Row() == y) {
                Segment seg;
                if (r.SpanAt(span, seg.s, seg.e, seg.k)) {
                    seg.g = r.Gradients();
                    segments.push_back(seg);
                    row = r.RowAddress();
                }
                r.Step();
            }
            if (r.Row() < r.End())
                active[kept++] = active[i];
        }
        if (!segments.empty())
            span.DrawRow(row, segments.data(), int(segments.size()));
        active.resize(kept);
    }
}

} // namespace Pavo::Raster
