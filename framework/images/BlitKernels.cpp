// Straightforward kernels: one pixel at a time, exactly as the integer formulas read. The fast
// paths in BlitKernelsFast.cpp are checked against these.
#include "framework/images/BlitKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/images/BlitKernelsDetail.h"

namespace Pavo::Blit {

namespace {

using Detail::A;
using Detail::B;
using Detail::G;
using Detail::Pack;
using Detail::R;

// Pins an int channel to 0..255 before it becomes a byte-sized value: -5 gives 0 and 300 gives
// 255.
uint32_t Clamp255(int32_t v)
{
    return static_cast<uint32_t>(std::clamp<int32_t>(v, 0, 255));
}

bool Inside(const Target& t, int x, int y)
{
    return x >= 0 && y >= 0 && x < t.width && y < t.height;
}

// The over-blend with source alpha s of colour (r, g, b), every channel by the plain rule.
uint32_t OverPixel(uint32_t d, uint32_t s, uint32_t r, uint32_t g, uint32_t b)
{
    // h is the resulting alpha and l the source colour's weight out of 256. Over an opaque
    // destination with s 128, h stays 255 and l is 128, so each channel becomes the average
    // rounded down.
    uint32_t h, l;
    OverBlendHL(A(d), s, h, l);
    uint32_t nr = (r * l + R(d) * (256 - l)) >> 8;
    uint32_t ng = (g * l + G(d) * (256 - l)) >> 8;
    uint32_t nb = (b * l + B(d) * (256 - l)) >> 8;
    return Pack(h, nr, ng, nb);
}

} // namespace

Rgba Rgba::From(const Color& c)
{
    return Rgba(Clamp255(c.mRed), Clamp255(c.mGreen), Clamp255(c.mBlue), Clamp255(c.mAlpha));
}

// Entry i is min(i, 255), so the sum of two channel values (at most 510) indexes it directly and
// comes back saturated. The array is filled once, on the first call.
const uint8_t* StandardSaturationTable()
{
    static const auto table = [] {
        static uint8_t t[512];
        for (int i = 0; i < 512; ++i)
            t[i] = static_cast<uint8_t>(std::min(i, 255));
        return t;
    }();
    return table;
}

// h is source alpha s laid over destination alpha da, and l is the source's share of the colour at
// that alpha. For example, da 0 with s 128 gives h 128 and l 255, so a transparent destination
// takes the source colour whole; da 128 with s 128 gives h 191 and l 170. h is 0 only when both
// inputs are 0, and l is then 0 instead of dividing by zero.
void OverBlendHL(uint32_t da, uint32_t s, uint32_t& h, uint32_t& l)
{
    h = da + (255 - da) * s / 255;
    l = h == 0 ? 0 : s * 255 / h;
}

// Holds every OverBlendHL result, indexed by da << 8 | s and stored as h << 8 | l. h is never
// below s, so l never exceeds 255 and both halves fit in a byte. Built once, on the first call.
const uint16_t* OverBlendTable()
{
    static const uint16_t* table = [] {
        static uint16_t t[65536];
        for (uint32_t da = 0; da < 256; ++da)
            for (uint32_t s = 0; s < 256; ++s) {
                uint32_t h, l;
                OverBlendHL(da, s, h, l);
                t[da << 8 | s] = static_cast<uint16_t>(h << 8 | l);
            }
        return t;
    }();
    return table;
}

// ---------------------------------------------------------------------------------------------
// Fills

void FillRectRef(const Target& dst, const Rect& r, const Rgba& c)
{
    if (c.a == 0)
        return;
    uint32_t packed = Pack(c.a, c.r, c.g, c.b);
    // Nothing here clips, so every pixel of r must lie in the target. Opaque colours write the
    // packed value; translucent ones blend through OverPixel.
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        uint32_t* row = dst.Row(y);
        for (int x = r.mX; x < r.mX + r.mWidth; ++x)
            row[x] = c.a == 255 ? packed : OverPixel(row[x], c.a, c.r, c.g, c.b);
    }
}

// Sets every channel of the rectangle's pixels to zero, alpha included. A zero or negative width
// returns at once, and a non-positive height runs no row.
void ClearRect(const Target& dst, const Rect& r)
{
    if (r.mWidth <= 0)
        return;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        std::memset(dst.Row(y) + r.mX, 0, static_cast<size_t>(r.mWidth) * 4);
}

// ---------------------------------------------------------------------------------------------
// Lines

namespace {

// Works out the colour terms once per line, so Plot does only per-pixel arithmetic. Mode 0 blends
// and leaves pixels opaque; mode 1 adds the alpha-weighted colour through sat.
struct LinePlotter
{
    const Target& dst;
    int mode;
    uint32_t solid = 0;   // mode 0, opaque colour: the written value
    uint32_t keep = 0;    // mode 0, translucent: destination weight 256 - kA
    uint32_t add[3] = {}; // red, green, blue terms
    const uint8_t* sat = nullptr;
    bool opaque = false;

    LinePlotter(const Target& t, const Rgba& c, int m, const uint8_t* s) : dst(t), mode(m), sat(s)
    {
        if (mode == 0) {
            opaque = c.a == 255;
            if (opaque) {
                // Each channel is scaled by 255/256 with rounding: 255 becomes 254 and 128 becomes
                // 127.
                solid = Pack(255, (c.r * 255 + 127) >> 8, (c.g * 255 + 127) >> 8, (c.b * 255 + 127) >> 8);
            } else {
                keep = 256 - c.a;
                const uint32_t ch[3] = {c.r, c.g, c.b};
                for (int i = 0; i < 3; ++i)
                    add[i] = ((((c.a * ch[i] + 128) >> 8) * 255) + 127) >> 8;
            }
        } else {
            // Alpha-weighted channel, rounded down: alpha 128 with channel 255 gives 128.
            add[0] = c.a * c.r / 255;
            add[1] = c.a * c.g / 255;
            add[2] = c.a * c.b / 255;
        }
    }

    void Plot(int x, int y) const
    {
        // The walk stays between the endpoints, which the caller clipped; this keeps a
        // mis-clipped line from writing outside the buffer.
        if (!Inside(dst, x, y))
            return;
        uint32_t& p = dst.Row(y)[x];
        if (mode == 0) {
            if (opaque) {
                p = solid;
            } else {
                // The destination is weighted by keep (256 - alpha) with rounding, then the
                // precomputed term is added. The written alpha is 255 whatever the pixel held.
                uint32_t r = ((R(p) * keep + 127) >> 8) + add[0];
                uint32_t g = ((G(p) * keep + 127) >> 8) + add[1];
                uint32_t b = ((B(p) * keep + 127) >> 8) + add[2];
                p = Pack(255, r, g, b);
            }
        } else {
            // Indices reach at most 255 + 255 = 510, so sat needs 511 entries; the standard
            // 512-entry table has them.
            p = Pack(255, sat[R(p) + add[0]], sat[G(p) + add[1]], sat[B(p) + add[2]]);
        }
    }
};

} // namespace

// Walks a Bresenham-style line, one pixel per step along the longer axis. Modes other than 0
// (blend) and 1 (additive) draw nothing. Only mode 0 lets the start's fractional part seed the
// error term.
void DrawLine(const Target& dst, double x1, double y1, double x2, double y2, const Rgba& c, int mode,
              const uint8_t* sat)
{
    if (mode != 0 && mode != 1)
        return;
    const LinePlotter plot(dst, c, mode, sat);
    const bool additive = mode == 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double adx = std::fabs(dx), ady = std::fabs(dy);
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    // Positions are inside the image (the caller clipped), so the truncations below are in range.
    if (adx > ady) {
        double xs = x1, ys = y1, xe = x2, ye = y2;
        if (dx < 0) {
            std::swap(xs, xe);
            std::swap(ys, ye);
        }
        const int sy = ye - ys < 0 ? -1 : 1;
        int X = static_cast<int>(xs), Y = static_cast<int>(ys);
        // a is added while the walk stays on its row, and b when it moves to the next row. For
        // example, adx 10 and ady 2 give a 4, b -16 and a starting error of -6; in mode 0 a start
        // at y + 0.5 raises that to -4.
        const int a = static_cast<int>(2 * ady), b = static_cast<int>(2 * (ady - adx));
        int e = additive ? static_cast<int>(2 * ady - adx)
                         : static_cast<int>((ys - Y) * a + static_cast<int>(2 * ady - adx));
        plot.Plot(X, Y);
        for (int col = static_cast<int>(xs + 1); col <= xe; ++col) {
            // Additive mode changes rows once the error is above 0, blend mode once it reaches 1,
            // so the two modes can step at different columns.
            if (additive ? e <= 0 : e < 1) {
                e += a;
            } else {
                // Each exit keeps the walk inside the box spanned by the two endpoints.
                if (col < minX)
                    break;
                Y += sy;
                if (Y < minY || col > maxX || Y > maxY)
                    break;
                e += b;
            }
            plot.Plot(col, Y);
        }
    } else {
        double xs = x1, ys = y1, xe = x2, ye = y2;
        if (dy < 0) {
            std::swap(xs, xe);
            std::swap(ys, ye);
        }
        const int sx = xe - xs < 0 ? -1 : 1;
        int X = static_cast<int>(xs), Y = static_cast<int>(ys);
        const int a = static_cast<int>(2 * adx), b = static_cast<int>(2 * (adx - ady));
        int e = additive ? static_cast<int>(2 * adx - ady)
                         : static_cast<int>((xs - X) * a + static_cast<int>(2 * adx - ady));
        plot.Plot(X, Y);
        for (int row = static_cast<int>(ys + 1); row <= ye; ++row) {
            if (additive ? e <= 0 : e < 1) {
                e += a;
            } else {
                X += sx;
                if (X < minX || X > maxX || row < minY || row > maxY)
                    break;
                e += b;
            }
            plot.Plot(X, row);
        }
    }
}

namespace {

// One anti-aliased pixel with weight w (0..255). Pixels outside the buffer are skipped: the
// walk's truncation can step one pixel past the clipped endpoints.
void SmoothBlend(const Target& dst, int x, int y, uint32_t w, const Rgba& c)
{
    if (!Inside(dst, x, y))
        return;
    uint32_t& p = dst.Row(y)[x];
    uint32_t da = A(p);
    // h is the alpha that weight w adds over the destination's da, and l is the colour's weight
    // out of 256. Over a transparent pixel, w 255 gives h 255 and l 255; over an opaque pixel h is
    // 0 and l equals w.
    uint32_t h = w * (255 - da) / 255;
    // A transparent pixel given zero weight is left alone, which also keeps the next division away
    // from zero.
    if (da + h == 0)
        return;
    uint32_t l = (w * 255) / (da + h);
    uint32_t r = (c.r * l + R(p) * (256 - l)) >> 8;
    uint32_t g = (c.g * l + G(p) * (256 - l)) >> 8;
    uint32_t b = (c.b * l + B(p) * (256 - l)) >> 8;
    p = Pack(da + h, r, g, b);
}

// 65536 * num / den as the walk's fixed-point step, saturated so that a degenerate (tiny)
// denominator cannot overflow the conversion.
int64_t FixedStep(double num, double den)
{
    // For example, num 1 over den 4 gives 16384, a quarter pixel per step in 16.16 fixed point. 0
    // / 0 is NaN and becomes 0.
    double s = 65536.0 * num / den;
    if (std::isnan(s))
        return 0;
    return static_cast<int64_t>(std::clamp(s, -4.0e18, 4.0e18));
}

} // namespace

// Draws an anti-aliased line along its longer axis. Each step blends a main pixel at weight 255 -
// fraction and its neighbour across the minor axis at the fraction. The fraction f is kept in 16
// bits and carries into the minor coordinate when it overflows. Each endpoint is blended at the
// main weight current when it is drawn.
void DrawSmoothLine(const Target& dst, double x1, double y1, double x2, double y2, const Rgba& c)
{
    int xa = static_cast<int>(x1), ya = static_cast<int>(y1);
    int xb = static_cast<int>(x2), yb = static_cast<int>(y2);
    if (yb < ya) {
        std::swap(xa, xb);
        std::swap(ya, yb);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int n = xb - xa;
    const int m = yb - ya;
    int u = 1;
    if (n < 0) {
        u = -1;
        n = -n;
    }
    const double fx = (x2 - x1) * u, fy = y2 - y1;
    // The initial fraction is the product of the start's fractional offsets. x1 3.5 and y1 2.5
    // give 0.25 * 65536 = 16384, so the main weight is 255 - 64 = 191.
    int64_t f = static_cast<int64_t>(std::fabs(y1 - ya) * std::fabs(x1 - xa) * 65536);
    // A translucent colour scales each weight by (alpha + 1) / 256: alpha 127 turns 255 into 127.
    auto weight = [&c](uint32_t w) { return c.a < 255 ? (w * (c.a + 1)) >> 8 : w; };
    auto main = [&f] { return 255 - static_cast<uint32_t>(f >> 8); };
    auto side = [&f] { return static_cast<uint32_t>(f >> 8); };

    SmoothBlend(dst, xa, ya, weight(main()), c);
    int x = xa, y = ya;
    // Steep lines step y every time and x on a carry. A major extent of 0 or 1 draws only the two
    // endpoints.
    if (m > n) {
        if (m > 1) {
            const int64_t step = FixedStep(fx, fy);
            for (int i = 1; i < m; ++i) {
                f += step;
                // Read as unsigned, a negative f also counts as a carry; after a carry only the 16
                // fractional bits remain.
                if (static_cast<uint64_t>(f) >= 0x10000) {
                    f &= 0xFFFF;
                    x += u;
                }
                ++y;
                SmoothBlend(dst, x, y, weight(main()), c);
                if (x + u >= 0 && x + u < dst.width)
                    SmoothBlend(dst, x + u, y, weight(side()), c);
            }
        }
    } else if (n > 1) {
        const int64_t step = FixedStep(fy, fx);
        for (int i = 1; i < n; ++i) {
            f += step;
            if (static_cast<uint64_t>(f) >= 0x10000) {
                f &= 0xFFFF;
                ++y;
            }
            x += u;
            SmoothBlend(dst, x, y, weight(main()), c);
            if (y < dst.height - 1)
                SmoothBlend(dst, x, y + 1, weight(side()), c);
        }
    }
    // The end pixel takes the main weight left by the last step.
    SmoothBlend(dst, xb, yb, weight(main()), c);
}

// Blends c into each span with per-pixel alpha from an 8-bit coverage mask. The mask's first byte
// is pixel (maskX, maskY), and its rows are maskRow bytes apart. Rows outside the target are
// skipped whole; columns are checked one by one.
void FillCoverageSpans(const Target& dst, const Span* spans, int count, const Rgba& c,
                       const uint8_t* coverage, int maskX, int maskY, int maskRow)
{
    for (int i = 0; i < count; ++i) {
        const int y = spans[i].mY, x = spans[i].mX, w = spans[i].mWidth;
        if (y < 0 || y >= dst.height)
            continue;
        // cov[k] is read before the column test, so the mask must cover every pixel of each span
        // on a row that is kept.
        const uint8_t* cov = coverage + static_cast<intptr_t>(y - maskY) * maskRow + (x - maskX);
        uint32_t* row = dst.Row(y);
        for (int k = 0; k < w; ++k) {
            // Coverage 255 leaves alpha unchanged (255 * 256 >> 8 = 255). Coverage 0 turns any
            // alpha below 256 into 0, which skips the pixel.
            uint32_t s = (c.a * (cov[k] + 1u)) >> 8;
            if (s == 0 || x + k < 0 || x + k >= dst.width)
                continue;
            row[x + k] = OverPixel(row[x + k], s, c.r, c.g, c.b);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Blits

namespace {

// Over-blend of one source pixel with weight l and new alpha h; blue rounded on its own.
uint32_t OverSplitBlue(uint32_t d, uint32_t s, uint32_t h, uint32_t l)
{
    // Example of the separate blue rounding: source and destination channels of 255 with l 128
    // give red (32640 + 32640) >> 8 = 255, but blue 127 + 127 = 254.
    uint32_t r = (R(s) * l + R(d) * (256 - l)) >> 8;
    uint32_t g = (G(s) * l + G(d) * (256 - l)) >> 8;
    uint32_t b = ((B(s) * l) >> 8) + ((B(d) * (256 - l)) >> 8);
    return Pack(h, r, g, b);
}

} // namespace

// runs holds one byte per source pixel: how many pixels from there on share its treatment. The
// first pixel's alpha decides for the whole run: 255 copies it, 0 skips it, and any other value
// blends each pixel by its own alpha into an opaque result.
void BlitRunsRef(const Target& dst, int x, int y, const Source& src, const uint8_t* runs, int runsPitch,
                 int width, int height)
{
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        const uint8_t* run = runs + static_cast<intptr_t>(j) * runsPitch;
        uint32_t* d = dst.Row(y + j) + x;
        int i = 0;
        while (i < width) {
            // A length of 0 counts as 1 so the loop advances, and no run goes past the row's end.
            int n = std::min<int>(std::max<int>(run[i], 1), width - i);
            uint32_t a0 = A(s[i]);
            if (a0 == 255) {
                std::memcpy(d + i, s + i, static_cast<size_t>(n) * 4);
            } else if (a0 != 0) {
                for (int k = i; k < i + n; ++k) {
                    uint32_t a = A(s[k]);
                    uint32_t r = (R(d[k]) * (256 - a) + R(s[k]) * a) >> 8;
                    uint32_t g = (G(d[k]) * (256 - a) + G(s[k]) * a) >> 8;
                    uint32_t b = ((B(d[k]) * (256 - a)) >> 8) + ((B(s[k]) * a) >> 8);
                    d[k] = Pack(255, r, g, b);
                }
            }
            i += n;
        }
    }
}

// Source-over blit of a width x height block to (x, y), with no clipping. Pixels with alpha 0 are
// skipped; the rest take their new alpha from OverBlendHL.
void BlitOverRef(const Target& dst, int x, int y, const Source& src, int width, int height)
{
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        for (int i = 0; i < width; ++i) {
            uint32_t sa = A(s[i]);
            if (sa == 0)
                continue;
            uint32_t h, l;
            OverBlendHL(A(d[i]), sa, h, l);
            d[i] = OverSplitBlue(d[i], s[i], h, l);
        }
    }
}

void BlitColorizedRef(const Target& dst, int x, int y, const Source& src, int width, int height,
                      const Rgba& c)
{
    // When IsGrey holds, c.r alone scales all three channels, and each channel rounds in its own
    // order.
    const bool grey = c.IsGrey();
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        for (int i = 0; i < width; ++i) {
            uint32_t sa = c.a * A(s[i]) / 255;
            if (sa == 0)
                continue;
            uint32_t h, l;
            OverBlendHL(A(d[i]), sa, h, l);
            uint32_t sr = R(s[i]), sg = G(s[i]), sb = B(s[i]);
            uint32_t dr = R(d[i]), dg = G(d[i]), db = B(d[i]);
            uint32_t r, g, b;
            if (grey) {
                const uint32_t k = c.r;
                r = (((k * sr) >> 8) * l + dr * (256 - l)) >> 8;
                g = (((sg * l * k) >> 8) + dg * (256 - l)) >> 8;
                b = ((((k * sb) >> 8) * l) >> 8) + ((db * (256 - l)) >> 8);
            } else {
                // Red keeps the full product before a single shift of 16, while green and blue
                // shift in two steps, so channels can differ by one unit of rounding.
                r = (sr * l * c.r + 256 * dr * (256 - l)) >> 16;
                g = (((sg * l * c.g) >> 8) + dg * (256 - l)) >> 8;
                b = ((sb * l * c.b) >> 16) + ((db * (256 - l)) >> 8);
            }
            d[i] = Pack(h, r, g, b);
        }
    }
}

void BlitAdditiveRef(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c,
                     bool srcHasAlpha, const uint8_t* sat)
{
    const bool white = c.IsWhite();
    const uint32_t kr = c.a * c.r / 255, kg = c.a * c.g / 255, kb = c.a * c.b / 255;
    for (int j = 0; j < height; ++j) {
        const uint32_t* s = src.Row(j);
        uint32_t* d = dst.Row(y + j) + x;
        for (int i = 0; i < width; ++i) {
            const uint32_t sp = s[i], dp = d[i], sa = A(sp);
            uint32_t r, g, b;
            if (white && srcHasAlpha) {
                // The source channel is premultiplied by its own alpha: 200 at alpha 128 adds 100.
                // The result keeps the destination's alpha.
                r = sat[R(dp) + ((R(sp) * sa) >> 8)];
                g = sat[G(dp) + ((G(sp) * sa) >> 8)];
                b = sat[B(dp) + ((B(sp) * sa) >> 8)];
            } else if (white) {
                r = sat[R(dp) + R(sp)];
                g = sat[G(dp) + G(sp)];
                b = sat[B(dp) + B(sp)];
            } else if (srcHasAlpha) {
                r = sat[R(dp) + ((R(sp) * kr * sa) >> 16)];
                g = sat[G(dp) + ((G(sp) * kg * sa) >> 16)];
                b = sat[B(dp) + ((((kb * B(sp)) >> 8) * sa) >> 8)];
            } else {
                r = sat[R(dp) + ((R(sp) * kr) >> 8)];
                g = sat[G(dp) + ((G(sp) * kg) >> 8)];
                b = sat[B(dp) + ((B(sp) * kb) >> 8)];
            }
            d[i] = Pack(A(dp), r, g, b);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Stretches

namespace {

// Maps the part of dest that clip keeps back into the source, in doubles, at kx and ky source
// pixels per destination pixel. For example, src width 100 onto dest x 0 width 50, clipped from x
// 10, gives d at x 10 width 40, kx 2, source x src.mX + 20 and width 80. When mirrored, the offset
// comes from the cut on the destination's right instead.
bool ClipStretch(const Rect& clip, const Rect& dest, const Rect& src, RectD& outSrc, Rect& outDest,
                 bool mirrored)
{
    const Rect d = Rect::Intersect(dest, clip);
    outDest = d;
    // A zero-sized destination returns before anything is divided by it; outDest still holds the
    // intersection.
    if (dest.mWidth == 0 || dest.mHeight == 0) {
        outSrc = RectD();
        return false;
    }
    const double kx = static_cast<double>(src.mWidth) / dest.mWidth;
    const double ky = static_cast<double>(src.mHeight) / dest.mHeight;
    if (mirrored)
        outSrc.mX = kx * (static_cast<double>(dest.mX) + dest.mWidth - d.mX - d.mWidth) + src.mX;
    else
        outSrc.mX = kx * (static_cast<double>(d.mX) - dest.mX) + src.mX;
    outSrc.mY = ky * (static_cast<double>(d.mY) - dest.mY) + src.mY;
    outSrc.mWidth = src.mWidth + kx * (static_cast<double>(d.mWidth) - dest.mWidth);
    outSrc.mHeight = src.mHeight + ky * (static_cast<double>(d.mHeight) - dest.mHeight);
    // A destination cut away entirely can leave a rounding residue above zero in the source size
    // (1 - (1 / 49) * 49 > 0): there is nothing to draw all the same.
    return outSrc.mWidth > 0 && outSrc.mHeight > 0 && d.mWidth > 0 && d.mHeight > 0;
}

} // namespace

bool ClipStretchRects(const Rect& clip, const Rect& dest, const Rect& src, RectD& outSrc, Rect& outDest)
{
    return ClipStretch(clip, dest, src, outSrc, outDest, false);
}

// Takes the source rectangle first, unlike ClipStretchRects.
bool ClipStretchRectsMirrored(const Rect& src, const Rect& clip, const Rect& dest, RectD& outSrc,
                              Rect& outDest)
{
    return ClipStretch(clip, dest, src, outSrc, outDest, true);
}

// Nearest-neighbour stretch that steps the source position by src size / d size per pixel and
// truncates it. A source width of 10 onto 5 pixels samples columns 0, 2, 4, 6 and 8 from src.mX 0.
// d must lie in the target.
void StretchNearestRef(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                       const RectD& src, const Rgba& c)
{
    if (d.mWidth <= 0 || d.mHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    const bool white = c.IsWhite();
    const double stepX = src.mWidth / d.mWidth, stepY = src.mHeight / d.mHeight;
    double ay = src.mY;
    for (int i = 0; i < d.mHeight; ++i, ay += stepY) {
        // Sample positions stay within the source image even when the caller's source
        // rectangle reaches past it.
        const int sy = std::clamp(static_cast<int>(ay), 0, srcHeight - 1);
        const uint32_t* srow = image.Row(sy);
        uint32_t* drow = dst.Row(d.mY + i) + d.mX;
        double ax = src.mX;
        for (int j = 0; j < d.mWidth; ++j, ax += stepX) {
            const uint32_t sp = srow[std::clamp(static_cast<int>(ax), 0, srcWidth - 1)];
            if (white) {
                uint32_t sa = A(sp);
                if (sa == 0)
                    continue;
                uint32_t h, l;
                OverBlendHL(A(drow[j]), sa, h, l);
                drow[j] = OverSplitBlue(drow[j], sp, h, l);
            } else {
                // Tinted exactly as the colourised blit.
                BlitColorizedRef(Target{drow + j, 1, 1, 1}, 0, 0, Source{&sp, 1}, 1, 1, c);
            }
        }
    }
}

namespace {

// Scratch for the filtered stretch, kept between calls instead of allocated per call.
std::vector<int32_t>& Scratch(int which)
{
    // thread_local gives each thread its own pair of buffers; their contents last only until that
    // thread's next call.
    thread_local std::vector<int32_t> buffers[2];
    return buffers[which];
}

} // namespace

// Finds the block of source pixels that a fractional source rectangle touches, cut to the image.
// src.mX 2.5 with width 3 gives x0 2 and 4 columns, when the image is at least 6 wide.
bool Detail::FilterWindow(const Rect& d, int srcWidth, int srcHeight, const RectD& src, int& x0, int& y0,
                          int& columns, int& rows)
{
    if (d.mWidth <= 0 || d.mHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return false;
    const double fx0 = std::floor(src.mX), fy0 = std::floor(src.mY);
    x0 = static_cast<int>(std::max(0.0, fx0));
    y0 = static_cast<int>(std::max(0.0, fy0));
    if (x0 >= srcWidth || y0 >= srcHeight)
        return false;
    columns = static_cast<int>(std::min<double>(std::ceil(src.mX - fx0 + src.mWidth), srcWidth - x0));
    rows = static_cast<int>(std::min<double>(std::ceil(src.mY - fy0 + src.mHeight), srcHeight - y0));
    return columns >= 1 && rows >= 1;
}

// Shrinking uses a box filter and enlarging uses linear interpolation. The horizontal pass writes
// hbuf (weights out of 257), then the vertical pass writes vbuf (weights out of 256), four channel
// sums per cell. Compose shifts the sums right by 16, so a full 255 comes back as 255 * 257 * 256
// >> 16 = 255. Cells are indexed from 1, and the spare cells catch weight that falls just outside.
void StretchFilteredRef(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                        const RectD& src, const Rgba& c)
{
    int x0, y0, columns, rows;
    if (!Detail::FilterWindow(d, srcWidth, srcHeight, src, x0, y0, columns, rows))
        return;
    const int bw = d.mWidth + 4;
    std::vector<int32_t>& hbuf = Scratch(0);
    std::vector<int32_t>& vbuf = Scratch(1);
    // Zeroed on every call, because the shrinking passes accumulate with +=.
    hbuf.assign(static_cast<size_t>(rows) * bw * 4, 0);
    vbuf.assign(static_cast<size_t>(d.mHeight + 4) * bw * 4, 0);
    auto hcell = [&](int row, int col) { return &hbuf[(static_cast<size_t>(row) * bw + col) * 4]; };
    auto vcell = [&](int row, int col) { return &vbuf[(static_cast<size_t>(row) * bw + col) * 4]; };
    auto addPixel = [](int32_t* cell, uint32_t p, int32_t w) {
        cell[0] += static_cast<int32_t>(B(p)) * w;
        cell[1] += static_cast<int32_t>(G(p)) * w;
        cell[2] += static_cast<int32_t>(R(p)) * w;
        cell[3] += static_cast<int32_t>(A(p)) * w;
    };

    // Horizontal pass.
    if (d.mWidth <= src.mWidth) {
        // k is destination pixels per source pixel, and source column i covers [left, left + k)
        // offset by 1. Its whole weight goes to one cell, or is split at b. For example, k 0.5 and
        // left 1.75 give cells 1 and 2 a weight of 64 each.
        const double k = d.mWidth / src.mWidth;
        for (int i = 0; i < columns; ++i) {
            const double left = k * (x0 - src.mX) + 1 + k * i;
            const int a = static_cast<int>(left), b = static_cast<int>(k + left);
            for (int r = 0; r < rows; ++r) {
                const uint32_t p = image.Row(y0 + r)[x0 + i];
                if (a == b) {
                    if (a >= 0 && a < bw)
                        addPixel(hcell(r, a), p, static_cast<int32_t>(k * 257));
                } else {
                    if (a >= 0 && a < bw)
                        addPixel(hcell(r, a), p, static_cast<int32_t>((b - left) * 257));
                    if (a + 1 >= 0 && a + 1 < bw)
                        addPixel(hcell(r, a + 1), p, static_cast<int32_t>((k + left - b) * 257));
                }
            }
        }
    } else {
        // The step lands the first and last destination columns on the first and last source
        // positions: 3 pixels onto 5 give 0, 0.5, 1, 1.5 and 2. A single column uses the plain
        // ratio, since d.mWidth - 1 is 0.
        const double step = d.mWidth == 1 ? src.mWidth / d.mWidth : (src.mWidth - 1) / (d.mWidth - 1);
        for (int i = 1; i <= d.mWidth; ++i) {
            const double t = step * (i - 1) + src.mX;
            const int ti = static_cast<int>(t);
            const int32_t hw = static_cast<int32_t>((1 - (t - ti)) * 257);
            // The right neighbour is taken within the row: the last column pairs with itself.
            const int pc = std::clamp(ti, 0, srcWidth - 1);
            const int qc = std::min(pc + 1, srcWidth - 1);
            for (int r = 0; r < rows; ++r) {
                const uint32_t* srow = image.Row(y0 + r);
                int32_t* cell = hcell(r, i);
                addPixel(cell, srow[pc], hw);
                addPixel(cell, srow[qc], 257 - hw);
            }
        }
    }

    // Vertical pass.
    if (d.mHeight <= src.mHeight) {
        // The same box filter runs down hbuf's columns. floor sends a slightly negative top to row
        // -1, which addRow drops.
        const double k = d.mHeight / src.mHeight;
        const int vrows = d.mHeight + 4;
        auto addRow = [&](int vr, int hr, int32_t w) {
            if (vr < 0 || vr >= vrows)
                return;
            for (int col = 0; col < bw; ++col) {
                const int32_t* hc = hcell(hr, col);
                int32_t* vc = vcell(vr, col);
                for (int ch = 0; ch < 4; ++ch)
                    vc[ch] += hc[ch] * w;
            }
        };
        for (int i = 0; i < rows; ++i) {
            const double top = k * (y0 - src.mY) + 1 + k * i;
            const int a = static_cast<int>(std::floor(top)), b = static_cast<int>(std::floor(k + top));
            if (a == b) {
                addRow(a, i, static_cast<int32_t>(k * 256));
            } else {
                addRow(a, i, static_cast<int32_t>((b - top) * 256));
                addRow(b, i, static_cast<int32_t>((k + top - b) * 256));
            }
        }
    } else {
        const double step = d.mHeight == 1 ? src.mHeight / d.mHeight : (src.mHeight - 1) / (d.mHeight - 1);
        for (int i = 1; i <= d.mHeight; ++i) {
            // m is the row position relative to y0, starting from src.mY's fraction. On the last
            // row t1 stays equal to t, and each cell is written once with =.
            const double m = (src.mY - static_cast<int>(src.mY)) + step * (i - 1);
            const int t = std::clamp(static_cast<int>(m), 0, rows - 1);
            const int32_t hw = static_cast<int32_t>((1 - (m - static_cast<int>(m))) * 256);
            const int t1 = t + 1 < rows ? t + 1 : t;
            for (int col = 1; col <= d.mWidth; ++col) {
                const int32_t* h0 = hcell(t, col);
                const int32_t* h1 = hcell(t1, col);
                int32_t* vc = vcell(i, col);
                for (int ch = 0; ch < 4; ++ch)
                    vc[ch] = h0[ch] * hw + h1[ch] * (256 - hw);
            }
        }
    }

    // Compose.
    for (int r = 0; r < d.mHeight; ++r) {
        uint32_t* drow = dst.Row(d.mY + r) + d.mX;
        for (int col = 0; col < d.mWidth; ++col) {
            const int32_t* v = vcell(r + 1, col + 1);
            // The colour's share of the filtered pixel.
            const uint32_t a = (static_cast<uint32_t>(v[3]) >> 16) * c.a / 255;
            if (a == 0)
                continue;
            const uint32_t sb = (static_cast<uint32_t>(v[0]) >> 16) * c.b / 255,
                           sg = (static_cast<uint32_t>(v[1]) >> 16) * c.g / 255,
                           sr = (static_cast<uint32_t>(v[2]) >> 16) * c.r / 255;
            const uint32_t p = drow[col], da = A(p);
            // New alpha is a laid over the destination's alpha. Colours mix by a out of 256, each
            // term rounded down on its own.
            const uint32_t na = da + ((255 - da) * a) / 255;
            const uint32_t nr = ((a * sr) >> 8) + ((R(p) * (256 - a)) >> 8);
            const uint32_t ng = ((a * sg) >> 8) + ((G(p) * (256 - a)) >> 8);
            const uint32_t nb = ((a * sb) >> 8) + ((B(p) * (256 - a)) >> 8);
            drow[col] = Pack(na, nr, ng, nb);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rotation

bool ComputeRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clip, RectD& out, float cx,
                          float cy, double angle)
{
    const float a = static_cast<float>(angle);
    const float c = std::cos(a), s = std::sin(a);
    const float w = static_cast<float>(srcRect.mWidth), h = static_cast<float>(srcRect.mHeight);
    const float px[4] = {0, w, w, 0}, py[4] = {0, 0, h, h};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (int i = 0; i < 4; ++i) {
        const float tx = cx + (px[i] - cx) * c + (py[i] - cy) * s + x;
        const float ty = cy + (py[i] - cy) * c - (px[i] - cx) * s + y;
        minX = std::min(minX, tx);
        maxX = std::max(maxX, tx);
        minY = std::min(minY, ty);
        maxY = std::max(maxY, ty);
    }
    out = RectD::Intersect(
        RectD(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY),
        RectD(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    return out.mWidth > 0 && out.mHeight > 0;
}

namespace Detail {

// For example, 1.5 gives 98304. Values beyond the int32 range saturate, and NaN fails the first
// test, giving the minimum.
int32_t ToFixed(double v)
{
    double f = v * 65536.0;
    if (!(f > -2147483648.0))
        return std::numeric_limits<int32_t>::min();
    if (f >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

// Per-row column limits keeping the 2x2 neighbourhood inside the W x H source. Returns false
// when the row draws nothing; otherwise start/end are destination column offsets and u, v the
// source position at start. 64-bit intermediates keep far-off positions from overflowing; the
// results are those of the 32-bit formulas wherever those do not overflow.
bool RowLimits(int64_t u, int64_t v, int32_t du, int32_t dv, int W, int H, int last, int& start, int& end,
               int32_t& uOut, int32_t& vOut)
{
    // Each axis narrows the row's column range [s, e]. A falling or rising position is started
    // late enough and stopped early enough to stay in range. A step of 0 keeps the position fixed,
    // so the whole row either passes or fails.
    const int64_t w16 = static_cast<int64_t>(W) << 16, h16 = static_cast<int64_t>(H) << 16;
    int64_t s = 0, e = last;
    // A position already before the image only moves further away along the row, so the row draws
    // nothing.
    if (du <= -1) {
        if ((u >> 16) < 0)
            return false;
        int64_t t = (w16 - u - 0x27FFF) / du;
        if (t >= 0)
            s = t;
        e = std::min(e, (0x7FFF - u) / du);
    } else if (du >= 1) {
        if ((u >> 16) >= W - 1)
            return false;
        // The first column whose source position is not left of the rectangle: a position
        // exactly on a pixel (u = 0) is inside, so a whole-pixel start keeps its first column.
        if (u < 0)
            s = (du - 1 - u) / du;
        e = std::min(e, (w16 - u - 0x17FFF) / du);
    } else if (!(u >= 0 && u < w16 - 0x10000)) {
        return false;
    }
    if (dv <= -1) {
        if ((v >> 16) < 0)
            return false;
        s = std::max(s, (h16 - v - 0x27FFF) / dv);
        e = std::min(e, -(v / dv));
    } else if (dv >= 1) {
        if ((v >> 16) >= H - 1)
            return false;
        if (v < 0)
            s = std::max(s, (dv - 1 - v) / dv);
        e = std::min(e, (h16 - v - 0x17FFF) / dv);
    } else if (!(v >= 0 && v < h16 - 0x10000)) {
        return false;
    }
    // The two axes' ranges do not overlap, so no column has a full neighbourhood.
    if (s > e)
        return false;
    start = static_cast<int>(s);
    end = static_cast<int>(e);
    // The position is advanced to column s in 64 bits before it is narrowed.
    uOut = static_cast<int32_t>(u + s * du);
    vOut = static_cast<int32_t>(v + s * dv);
    return true;
}

} // namespace Detail

// For each row in the rotated bounds, inverse-rotates the row's left pixel into 16.16 source
// coordinates. RowLimits trims the columns to those whose 2 x 2 neighbourhood fits, and each
// column then steps by du, dv and samples bilinearly with alpha-weighted sums. Mode 0 blends over;
// other modes add through sat. Returns false only when the bounds are empty.
bool BlitRotatedRef(const Target& dst, const Source& src, const Rect& srcRect, float x, float y,
                    const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy,
                    const uint8_t* sat)
{
    RectD bounds;
    if (!ComputeRotatedBounds(x, y, srcRect, clip, bounds, cx, cy, angle))
        return false;
    const int W = srcRect.mWidth, H = srcRect.mHeight;
    if (W < 2 || H < 2)
        return true; // no 2 x 2 neighbourhood fits
    const float fa = static_cast<float>(angle);
    const float cosA = std::cos(fa), sinA = std::sin(fa);
    const int32_t du = static_cast<int32_t>(cosA * 65536), dv = static_cast<int32_t>(sinA * 65536);
    const int left = static_cast<int>(bounds.mX), top = static_cast<int>(bounds.mY);
    const int last = static_cast<int>(bounds.mWidth - 1.0);
    const bool white = c.IsWhite();
    const bool normal = mode == 0;
    const uint32_t kr = c.a * c.r / 255, kg = c.a * c.g / 255, kb = c.a * c.b / 255;

    for (int r = 0; r < bounds.mHeight; ++r) {
        const int row = top + r;
        if (row < 0 || row >= dst.height)
            continue;
        // Inverse rotation of (left, row) about (cx, cy), after removing (x, y).
        const float dx = static_cast<float>(left - cx - x), dy = static_cast<float>(row - cy - y);
        const int32_t u0 = Detail::ToFixed(dx * cosA - dy * sinA + cx),
                      v0 = Detail::ToFixed(dx * sinA + dy * cosA + cy);
        int start, end;
        int32_t us, vs;
        if (!Detail::RowLimits(u0, v0, du, dv, W, H, last, start, end, us, vs))
            continue;
        uint32_t u = static_cast<uint32_t>(us), v = static_cast<uint32_t>(vs);
        uint32_t* drow = dst.Row(row);
        for (int col = left + start; col <= left + end;
             ++col, u += static_cast<uint32_t>(du), v += static_cast<uint32_t>(dv)) {
            if (col < 0 || col >= dst.width)
                continue;
            const uint32_t ix = u >> 16, iy = v >> 16;
            const uint32_t* s0 = src.Row(static_cast<int>(iy)) + ix;
            const uint32_t* s1 = s0 + src.pitch;
            const uint32_t p00 = s0[0], p01 = s0[1], p10 = s1[0], p11 = s1[1];
            // The fractions are made odd, from 1 to 0xFFFF, so no weight reaches 0x10000 and
            // (0x10000 - fx) * (0x10000 - fy) stays below 2^32.
            const uint32_t fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
            // Each corner's bilinear share (out of 65536) is multiplied by its alpha and shifted
            // back to the 0..255 scale.
            uint32_t a00 = ((((0x10000 - fx) * (0x10000 - fy)) >> 16) * A(p00)) >> 16;
            uint32_t a01 = (((fx * (0x10000 - fy)) >> 16) * A(p01)) >> 16;
            uint32_t a10 = ((((0x10000 - fx) * fy) >> 16) * A(p10)) >> 16;
            uint32_t a11 = (((fx * fy) >> 16) * A(p11)) >> 16;
            if (normal && !white) {
                a00 = (a00 * c.a) >> 8;
                a01 = (a01 * c.a) >> 8;
                a10 = (a10 * c.a) >> 8;
                a11 = (a11 * c.a) >> 8;
            }
            const uint32_t sumA = a00 + a01 + a10 + a11;
            if (sumA == 0)
                continue;
            // These are colour sums weighted by alpha, that is, premultiplied; >> 8 brings them
            // back to channel scale.
            const uint32_t sumR = R(p00) * a00 + R(p01) * a01 + R(p10) * a10 + R(p11) * a11;
            const uint32_t sumG = G(p00) * a00 + G(p01) * a01 + G(p10) * a10 + G(p11) * a11;
            const uint32_t sumB = B(p00) * a00 + B(p01) * a01 + B(p10) * a10 + B(p11) * a11;
            uint32_t& d = drow[col];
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
                    d = Pack(255, sr, sg, sb);
                } else {
                    const uint32_t da = A(d);
                    // t - 1 is the combined alpha, and the colour is the premultiplied mix divided
                    // by t. For example, destination alpha 0 with sumA 128 gives t 128 and alpha
                    // 127. Then nr = 256 * sr / 128, twice the premultiplied sr, which is roughly
                    // the source channel again.
                    const uint32_t t = 256 - (((256 - da) * (256 - sumA)) >> 8);
                    const uint32_t nr = ((((R(d) * da) >> 8) * (256 - sumA)) + 256 * sr) / t;
                    const uint32_t ng = ((((G(d) * da) >> 8) * (256 - sumA)) + 256 * sg) / t;
                    const uint32_t nb = ((((B(d) * da) >> 8) * (256 - sumA)) + 256 * sb) / t;
                    d = Pack(t - 1, nr, ng, nb);
                }
            } else if (white) {
                // Adds the premultiplied sample through sat and keeps the destination's alpha.
                d = Pack(A(d), sat[R(d) + (sumR >> 8)], sat[G(d) + (sumG >> 8)], sat[B(d) + (sumB >> 8)]);
            } else {
                d = Pack(A(d), sat[R(d) + (((sumR >> 8) * kr) >> 8)], sat[G(d) + ((sumG * kg) >> 16)],
                         sat[B(d) + ((sumB * kb) >> 16)]);
            }
        }
    }
    return true;
}

} // namespace Pavo::Blit
