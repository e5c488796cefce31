// The rotation walk and pixel shared by the straightforward and the fast surface rotation.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/images/BlitKernelsDetail.h"
#include "framework/images/SurfaceKernels.h"

namespace Pavo::Surface::Detail {

// What a rotation call computes once.
struct RotateSetup
{
    bool normal, white, scaleWeights;
    Rgba colour;
    // Normal mode over 5-6-5 or 5-5-5 with red at the top: the destination scaled in packed form.
    bool packed;
    // Additive mode: the colour's channels weighted by its alpha.
    uint32_t kAdd[3];
    RotateSetup(const Format& f, const Rgba& c, int mode);
};

inline RotateSetup::RotateSetup(const Format& f, const Rgba& c, int mode)
    : normal(mode == 0), white(c.IsWhite()), scaleWeights(mode == 0 && !c.IsWhite()), colour(c),
      packed(f.bpp == 16 && f.rgbOrdered && (f.layout == Layout::Packed565 || f.layout == Layout::Packed555))
{
    const uint32_t v[3] = {c.r, c.g, c.b};
    for (int ch = 0; ch < 3; ++ch)
        kAdd[ch] = c.a * v[ch] / 255;
}

// The written pixel from the destination d, the summed weight A and the weighted channel sums.
inline uint32_t RotatePixel(const Format& f, const RotateSetup& s, uint32_t d, uint32_t sumA, uint32_t sumR, uint32_t sumG,
                     uint32_t sumB)
{
    if (s.normal) {
        uint32_t sc[3];
        if (s.white) {
            sc[0] = sumR >> 8;
            sc[1] = sumG >> 8;
            sc[2] = sumB >> 8;
        } else {
            sc[0] = (sumR * (s.colour.r + 1)) >> 16;
            sc[1] = ((sumG >> 8) * (s.colour.g + 1)) >> 8;
            sc[2] = ((sumB >> 8) * (s.colour.b + 1)) >> 8;
        }
        if (s.packed) {
            uint32_t e = f.Spread(d);
            e = ((((256 - sumA) >> 3) * e) >> 5) & f.spreadMask;
            e += (sc[0] >> (8 - f.bits[0])) << f.shift[0];
            e += (sc[1] >> (8 - f.bits[1])) << (16 + f.shift[1]);
            e += (sc[2] >> (8 - f.bits[2])) << f.shift[2];
            return Format::Fold(e);
        }
        uint32_t p = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const uint32_t m = f.mask[ch];
            p |= ((((256 - sumA) * (d & m)) >> 8) & m) + ((sc[ch] >> (8 - f.bits[ch])) << f.shift[ch]);
        }
        return p;
    }
    const uint32_t t[3] = {(((sumR >> (16 - f.bits[0])) * s.kAdd[0]) >> 8), (sumG * s.kAdd[1]) >> (24 - f.bits[1]),
                           (sumB * s.kAdd[2]) >> (24 - f.bits[2])};
    uint32_t p = 0;
    for (int ch = 0; ch < 3; ++ch)
        p |= static_cast<uint32_t>(f.sat[ch][((d & f.mask[ch]) >> f.shift[ch]) + t[ch]]) << f.shift[ch];
    return p;
}

// Walks the rows of a rotation: row(y, first column, count, u, v, du, dv) for each row that draws,
// with the columns already cut to the surface and (u, v) the 16.16 source position of the first.
template <class RowFn>
bool RotateRows(const Rect& srcRect, float x, float y, const Rect& clip, double angle, float cx, float cy,
                const Target& dst, RowFn row)
{
    RectD bounds;
    if (!Blit::ComputeRotatedBounds(x, y, srcRect, clip, bounds, cx, cy, angle))
        return false;
    const int W = srcRect.mWidth, H = srcRect.mHeight;
    if (W < 2 || H < 2)
        return true; // no 2 x 2 neighbourhood fits
    const float fa = static_cast<float>(angle);
    const float cosA = std::cos(fa), sinA = std::sin(fa);
    const int32_t du = static_cast<int32_t>(cosA * 65536), dv = static_cast<int32_t>(sinA * 65536);
    const int left = static_cast<int>(bounds.mX), top = static_cast<int>(bounds.mY);
    const int last = static_cast<int>(bounds.mWidth - 1.0);
    for (int r = 0; r < bounds.mHeight; ++r) {
        const int rowY = top + r;
        if (rowY < 0 || rowY >= dst.height)
            continue;
        const float dx = static_cast<float>(left - cx - x), dy = static_cast<float>(rowY - cy - y);
        const int32_t u0 = Blit::Detail::ToFixed(dx * cosA - dy * sinA + cx),
                      v0 = Blit::Detail::ToFixed(dx * sinA + dy * cosA + cy);
        int start, end;
        int32_t us, vs;
        if (!Blit::Detail::RowLimits(u0, v0, du, dv, W, H, last, start, end, us, vs))
            continue;
        // The columns cut to the surface once per row; the walk in between needs no test.
        const int from = std::max(start, -left), to = std::min(end, dst.width - 1 - left);
        if (from > to)
            continue;
        const uint32_t u =
            static_cast<uint32_t>(us) + static_cast<uint32_t>(from - start) * static_cast<uint32_t>(du);
        const uint32_t v =
            static_cast<uint32_t>(vs) + static_cast<uint32_t>(from - start) * static_cast<uint32_t>(dv);
        row(rowY, left + from, to - from + 1, u, v, static_cast<uint32_t>(du), static_cast<uint32_t>(dv));
    }
    return true;
}

} // namespace Pavo::Surface::Detail
