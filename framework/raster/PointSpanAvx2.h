// The point-sampled spans of the 0x8888 and 0x888 kernels with texture alpha, without colour factors
// or with the call's colour, and without texture alpha with the call's colour, eight pixels at a time with
// AVX2: the most drawn kernels (sprites moved, turned or scaled, plain or faded). A group whose texels lie
// side by side in one row (a sprite only moved) is read with one load. Internal to the rasterizer; they write
// what SpanKernel's per-pixel path writes, byte for byte.
#pragma once

#include <cstdint>

#include "framework/raster/TriangleKernel.h"

namespace Pavo::Raster {

// Draws the first pixels of a span of count pixels at p, in whole groups of eight, from texture
// position (u, v) advancing by (du, dv) per pixel; returns how many pixels it drew (0 without
// AVX2, or when tests turned it off).
int PointSpanAlpha8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                       const RasterTexture& texture);
// The same with the call's colour as factors (the kernel with a global colour and no vertex
// colour: sprites faded or tinted as a whole); 0 as well when a channel lies outside 0..255.
int PointSpanAlphaColour8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                             const RasterTexture& texture, const RasterColour& colour);

// The same two for the 0x888 kernel (the opaque screen: destination alpha neither read nor kept).
int PointSpanAlpha888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                      const RasterTexture& texture);
int PointSpanAlphaColour888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                            const RasterTexture& texture, const RasterColour& colour);

// The kernels without texture alpha and with the call's colour (opaque pictures faded or tinted as a
// whole): every texel counts as opaque.
int PointSpanColour8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                        const RasterTexture& texture, const RasterColour& colour);
int PointSpanColour888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                       const RasterTexture& texture, const RasterColour& colour);

// The eight texels a group of eight pixels reads from texture position (u, v) on, advancing by
// (du, dv), when they lie side by side in one texture row (a sprite only moved): the first of them;
// null otherwise, or when the run leaves the texture.
inline const uint32_t* TexelRun(const RasterTexture& texture, uint32_t u, uint32_t v, int32_t du, int32_t dv)
{
    // Steps of at most a texel take zero or one, steps of at least a texel one or more: either way
    // seven of them from one texel to the seventh after it take one texel each. A wrap of the 32-bit
    // position (one at most with these steps) breaks the count of seven, and so does a row change.
    if (du <= 0 || du > 0x20000 || dv < -0x10000 || dv > 0x10000)
        return nullptr;
    const uint32_t u7 = u + static_cast<uint32_t>(du) * 7u;
    const uint32_t v7 = v + static_cast<uint32_t>(dv) * 7u;
    if ((v >> 16) != (v7 >> 16) || (u7 >> 16) - (u >> 16) != 7u)
        return nullptr;
    const uint32_t first = (v >> 16) * texture.width + (u >> 16);
    if (texture.texelCount < 8 || first > texture.texelCount - 8)
        return nullptr;
    return texture.texels + first;
}

// One triangle's span on a row, columns s .. e - 1, from texture position (u, v) at column s advancing
// by (du, dv) per column.
struct PointSegment
{
    int32_t s, e;
    int32_t u, v, du, dv;
};

// Draws the whole groups of eight pixels of a row covered by segments laid end to end (each begins
// where the one before ends), from the first segment's first column on, as each segment's span would
// draw them; returns the column where it stopped (the first's first column without AVX2, when tests
// turned it off, or when a colour channel lies outside 0..255). Without texAlpha every texel counts
// as opaque under the colour; with it, factors says whether the colour scales the texels. row is the
// address of column 0.
int PointSegments8888(uint8_t* row, const PointSegment* segments, int n, bool texAlpha, bool factors,
                      const RasterTexture& texture, const RasterColour& colour);
int PointSegments888(uint8_t* row, const PointSegment* segments, int n, bool texAlpha, bool factors,
                     const RasterTexture& texture, const RasterColour& colour);

// For tests: false keeps the span to the per-pixel path (default true).
void AllowVectorSpans(bool allow);

} // namespace Pavo::Raster
