// Rotated (and sub-pixel) drawing onto a locked surface: the memory-image walk, column limits and
// bilinear weights, with the pixel written in the surface's layout.
#include "framework/images/SurfaceKernels.h"
#include "framework/images/SurfaceRotateDetail.h"

namespace Pavo::Surface {


namespace {

template <class T>
bool RotatedRef(const Target& dst, const Format& f, const Blit::Source& src, const Rect& srcRect, float x, float y,
                const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy)
{
    const Detail::RotateSetup s(f, c, mode);
    return Detail::RotateRows(
        srcRect, x, y, clip, angle, cx, cy, dst,
        [&](int rowY, int col, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
            T* d = dst.Row<T>(rowY) + col;
            for (int i = 0; i < n; ++i, u += du, v += dv) {
                const uint32_t* s0 = src.Row(static_cast<int>(v >> 16)) + (u >> 16);
                const uint32_t* s1 = s0 + src.pitch;
                const uint32_t p[4] = {s0[0], s0[1], s1[0], s1[1]};
                // Clearing bit 0 and adding 1 keeps fx and fy odd and within 1..0xFFFF, so
                // (0x10000 - fx) * (0x10000 - fy) stays below 2^32. A full 0x10000 weight would
                // make that product wrap.
                const uint32_t fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
                // Each weight is the texel's bilinear share in 16-bit fixed point, multiplied by
                // that texel's alpha and brought back to 0..255. For example, u and v halfway (fx
                // = fy = 0x8001) with opaque texels give about 63 each.
                uint32_t a[4] = {((((0x10000 - fx) * (0x10000 - fy)) >> 16) * (p[0] >> 24)) >> 16,
                                 (((fx * (0x10000 - fy)) >> 16) * (p[1] >> 24)) >> 16,
                                 ((((0x10000 - fx) * fy) >> 16) * (p[2] >> 24)) >> 16,
                                 (((fx * fy) >> 16) * (p[3] >> 24)) >> 16};
                // Folding the colour's alpha in here scales every weight, so c.a of 128 roughly
                // halves them.
                if (s.scaleWeights)
                    for (uint32_t& w : a)
                        w = (w * c.a) >> 8;
                const uint32_t sumA = a[0] + a[1] + a[2] + a[3];
                // A sample whose weights all come to zero leaves the destination pixel unchanged.
                if (sumA == 0)
                    continue;
                uint32_t sum[3] = {};
                for (int k = 0; k < 4; ++k) {
                    // The red, green and blue bytes of each 32-bit source texel are weighted
                    // separately.
                    sum[0] += ((p[k] >> 16) & 0xFF) * a[k];
                    sum[1] += ((p[k] >> 8) & 0xFF) * a[k];
                    sum[2] += (p[k] & 0xFF) * a[k];
                }
                d[i] = static_cast<T>(Detail::RotatePixel(f, s, d[i], sumA, sum[0], sum[1], sum[2]));
            }
        });
}

} // namespace

bool BlitRotatedRef(const Target& dst, const Format& f, const Blit::Source& src, const Rect& srcRect, float x,
                    float y, const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy)
{
    // Only 32- and 16-bit targets are drawn; any other depth returns false.
    if (f.bpp == 32)
        return RotatedRef<uint32_t>(dst, f, src, srcRect, x, y, clip, c, mode, angle, cx, cy);
    if (f.bpp == 16)
        return RotatedRef<uint16_t>(dst, f, src, srcRect, x, y, clip, c, mode, angle, cx, cy);
    return false;
}

} // namespace Pavo::Surface
