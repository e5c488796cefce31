// The span rasterizer of the 3-D device stand-in: transformed, lit vertices (FVF 0x1C4) drawn into a
// 16- or 32-bit render target with the device's stage-0 texture operations and alpha blending.
//
// Fill convention: pixel centres sit at integer coordinates and an edge passing exactly through a
// centre owns it only when it is a top or a left edge, so two triangles sharing an edge never draw
// a pixel twice and a quad spanning -0.5 .. w-0.5 covers exactly w columns with texels 1:1.
//
// Vertices snap to 1/256 pixel; every interpolated value (texel coordinates, diffuse channels) is
// an integer plane set up once per triangle, so stepping along a span is exact and the per-pixel
// reference evaluates the very same numbers.  Textures are decoded to 0xAARRGGBB once, when
// unlocked.  Internal to platform/ddraw.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ddraw/PixelFormat.h"

namespace Pavo::DDraw {

// The 32-byte transformed vertex: position, rhw, diffuse 0xAARRGGBB, specular, one texture pair.
struct D3DTLVertex
{
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(D3DTLVertex) == 32);

// A texture decoded once at Unlock into 0xAARRGGBB texels, rows packed.
struct D3DTexels
{
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    bool opaque = false; // every texel's alpha is 255 (lets a fade blend with one constant alpha)
};

// Decodes one texture row by row.  `format` is A8R8G8B8, A4R4G4B4, R5G6B5 or P8 (then `palette`
// holds 256 entries already in 0xAARRGGBB).  Channels widen by bit repetition (4-bit 0xF is 0xFF).
void DecodeTexels(const uint8_t* bits, int pitch, int width, int height, const PixelFormat& format,
                  const uint32_t* palette, D3DTexels* out);

enum class D3DBlendFactor : uint8_t { One, SrcAlpha, InvSrcAlpha };
enum class D3DColorSource : uint8_t { Texture, Diffuse };

struct D3DRasterState
{
    bool blend = false;
    D3DBlendFactor srcBlend = D3DBlendFactor::One;
    D3DBlendFactor destBlend = D3DBlendFactor::One; // only One and InvSrcAlpha are used
    D3DColorSource colorArg1 = D3DColorSource::Texture;
    bool colorModulate = true; // MODULATE (arg1 × diffuse) or SELECTARG1
    bool alphaModulate = true; // texture alpha × diffuse alpha, or texture alpha alone
    bool linear = false;       // linear or point sampling, clamped at the edges
    const D3DTexels* texture = nullptr; // null samples as opaque white
};

struct D3DTarget
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
    PixelFormat format; // 16 or 32 bits per pixel
    // The drawable rectangle (the viewport inside the surface), right and bottom exclusive.
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// Fills one triangle.  Degenerate and fully clipped triangles draw nothing.
void RasterizeTriangle(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* a,
                       const D3DTLVertex* b, const D3DTLVertex* c);
// The same triangle pixel by pixel: every centre of the bounding box tested against the three
// edges, every value evaluated afresh.  The fast form above must match it bit for bit.
void RasterizeTriangleReference(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex* a,
                                const D3DTLVertex* b, const D3DTLVertex* c);

// Two triangles drawn together, as a strip's or a fan's quad.  When their planes agree within the
// rounding of the corners' snapping (the halves of one quad), the first's planes shade both, so
// their rows join into one span, and an axis-aligned rectangle fills row by row in one go: an image
// drawn 1:1 copies (or blends) whole texel rows.  Otherwise each triangle is drawn on its own.
void RasterizeTrianglePair(const D3DTarget& target, const D3DRasterState& state,
                           const D3DTLVertex* const first[3], const D3DTLVertex* const second[3]);
// The same pair pixel by pixel, as RasterizeTriangleReference; the fast form must match it bit for bit.
void RasterizeTrianglePairReference(const D3DTarget& target, const D3DRasterState& state,
                                    const D3DTLVertex* const first[3], const D3DTLVertex* const second[3]);

// A one-pixel line from a to b (the last pixel excluded, as a strip's next segment starts there),
// stepping along the major axis with colour and texel coordinates interpolated.
void RasterizeLine(const D3DTarget& target, const D3DRasterState& state, const D3DTLVertex& a,
                   const D3DTLVertex& b);

// The span loops use AVX2 where the processor has it; tests turn it off to check the SSE2 forms.
bool SpanAvx2Available();
void AllowSpanAvx2(bool allow);

} // namespace Pavo::DDraw
