// What the 3-D device's per-pixel reference and its span loops share: the triangle set-up (edge
// functions and integer interpolation planes) and the device's arithmetic for sampling, the stage-0
// combine and blending.  The span loops reproduce these functions exactly, so they live in one
// place.  Internal to the rasterizer (D3DRaster.cpp, D3DSpans.cpp).
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/ddraw/D3DRaster.h"

namespace Pavo::DDraw::Raster {

constexpr int kSub = 256;         // vertex snapping: 1/256 pixel
constexpr int64_t kOne = 1 << 16; // interpolated values carry 16 fraction bits

inline int64_t FloorDiv(int64_t n, int64_t d) // d > 0
{
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

inline int64_t CeilDiv(int64_t n, int64_t d)
{
    return -FloorDiv(-n, d);
}

// a × b / 255, rounded to nearest, exact for 0..255.
inline uint32_t Mul255(uint32_t a, uint32_t b)
{
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

struct Plane
{
    int64_t base = 0, gx = 0, gy = 0; // value at the anchor pixel and its steps

    bool operator==(const Plane&) const = default;
};

// One triangle after set-up: vertices snapped to 1/256 pixel, wound clockwise on screen.
struct Setup
{
    int64_t X[3], Y[3];                   // snapped vertices, in 1/256 pixel
    int64_t ex[3], ey[3], e0[3], bias[3]; // edge functions; a centre is inside when all are >= bias
    Plane u, v, ch[4];                    // texel coordinates and diffuse a, r, g, b, all in 16.16
    int anchorX = 0, anchorY = 0;
    int top = 0, bottom = 0, left = 0, right = 0; // pixel rows/columns to visit, inclusive
    bool constantDiffuse = false;
    uint32_t diffuse = 0;
};

// Snaps, orients and clips one triangle and builds its planes; false when nothing can draw.
bool Prepare(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* a, const D3DTLVertex* b,
             const D3DTLVertex* c, Setup* s);

inline int64_t At(const Plane& p, const Setup& s, int x, int y)
{
    return p.base + p.gx * (x - s.anchorX) + p.gy * (y - s.anchorY);
}

// True when the second triangle's planes are within the corners' rounding of the first's (the two
// halves of one quad): the pair is then shaded with the first's planes throughout.
bool PlanesAgree(const Setup& s0, const Setup& s1);

inline uint32_t Channel(uint32_t argb, int i)
{
    return argb >> (24 - 8 * i) & 0xFF;
} // i: a r g b

inline uint32_t ToByte(int64_t value)
{
    int64_t c = (value + kOne / 2) >> 16;
    return uint32_t(std::clamp<int64_t>(c, 0, 255));
}

inline uint32_t DiffuseFrom(const int64_t ch[4])
{
    return ToByte(ch[0]) << 24 | ToByte(ch[1]) << 16 | ToByte(ch[2]) << 8 | ToByte(ch[3]);
}

// Point sampling: the texel under (u, v), clamped to the texture.
inline uint32_t SamplePoint(const D3DTexels& t, int64_t u, int64_t v)
{
    int64_t x = std::clamp<int64_t>(u >> 16, 0, t.width - 1);
    int64_t y = std::clamp<int64_t>(v >> 16, 0, t.height - 1);
    return t.argb[size_t(y * t.width + x)];
}

// Bilinear sampling between the four texels around (u, v) - ½, with 8-bit weights and edges clamped.
inline uint32_t SampleLinear(const D3DTexels& t, int64_t u, int64_t v)
{
    u -= kOne / 2;
    v -= kOne / 2;
    uint32_t fx = uint32_t(u >> 8) & 0xFF, fy = uint32_t(v >> 8) & 0xFF;
    int64_t x0 = u >> 16, y0 = v >> 16;
    int64_t xa = std::clamp<int64_t>(x0, 0, t.width - 1), xb = std::clamp<int64_t>(x0 + 1, 0, t.width - 1);
    int64_t ya = std::clamp<int64_t>(y0, 0, t.height - 1), yb = std::clamp<int64_t>(y0 + 1, 0, t.height - 1);
    const uint32_t* r0 = &t.argb[size_t(ya * t.width)];
    const uint32_t* r1 = &t.argb[size_t(yb * t.width)];
    uint32_t p00 = r0[xa], p10 = r0[xb], p01 = r1[xa], p11 = r1[xb];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t top = (p00 >> shift & 0xFF) * (256 - fx) + (p10 >> shift & 0xFF) * fx;
        uint32_t bottom = (p01 >> shift & 0xFF) * (256 - fx) + (p11 >> shift & 0xFF) * fx;
        out |= ((top * (256 - fy) + bottom * fy + 32768) >> 16) << shift;
    }
    return out;
}

inline uint32_t Sample(const D3DRasterState& state, int64_t u, int64_t v)
{
    if (!state.texture)
        return 0xFFFFFFFF;
    return state.linear ? SampleLinear(*state.texture, u, v) : SamplePoint(*state.texture, u, v);
}

// Stage 0: colour = arg1 (texture or diffuse), modulated by diffuse unless SELECTARG1;
// alpha = texture alpha, times diffuse alpha under MODULATE.
inline uint32_t Combine(const D3DRasterState& state, uint32_t texel, uint32_t diffuse)
{
    uint32_t arg = state.colorArg1 == D3DColorSource::Texture ? texel : diffuse;
    uint32_t out = (state.alphaModulate ? Mul255(texel >> 24, diffuse >> 24) : texel >> 24) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = arg >> shift & 0xFF;
        out |= (state.colorModulate ? Mul255(c, diffuse >> shift & 0xFF) : c) << shift;
    }
    return out;
}

inline uint32_t Factor(D3DBlendFactor f, uint32_t alpha)
{
    switch (f) {
    case D3DBlendFactor::One:
        return 255;
    case D3DBlendFactor::SrcAlpha:
        return alpha;
    case D3DBlendFactor::InvSrcAlpha:
        return 255 - alpha;
    }
    return 255;
}

inline uint32_t BlendArgb(const D3DRasterState& state, uint32_t src, uint32_t dst)
{
    if (!state.blend)
        return src;
    uint32_t a = src >> 24;
    uint32_t sf = Factor(state.srcBlend, a), df = Factor(state.destBlend, a);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = Mul255(src >> shift & 0xFF, sf) + Mul255(dst >> shift & 0xFF, df);
        out |= std::min(c, 255u) << shift;
    }
    return out;
}

// True when blending a source of this alpha leaves the destination as it is.  The span loops skip
// such pixels; on layouts whose unused bits are clear (as the device leaves them) that is exact.
inline bool LeavesDest(D3DBlendFactor src, D3DBlendFactor dest, uint32_t alpha)
{
    return alpha == 0 && src == D3DBlendFactor::SrcAlpha && dest != D3DBlendFactor::SrcAlpha;
}

// Straightforward pixel access through the layout's masks.
uint32_t LoadGeneric(const D3DTarget& t, int x, int y);
void StoreGeneric(const D3DTarget& t, int x, int y, uint32_t argb);

// The span loops: every covered pixel of the triangle, or of the rows top..bottom between columns
// left..right of a rectangle whose planes are those of `s`.
void FillTriangle(const D3DTarget& target, const D3DRasterState& state, const Setup& s);
void FillRectangle(const D3DTarget& target, const D3DRasterState& state, const Setup& s, int left, int top,
                   int right, int bottom);
// Two triangles shaded with s0's planes; where their spans on a row touch, they fill as one.
void FillTrianglePair(const D3DTarget& target, const D3DRasterState& state, const Setup& s0, const Setup& s1);

} // namespace Pavo::DDraw::Raster
