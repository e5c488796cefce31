// The point-sampled spans of the 0x8888 kernel with texture alpha, without colour factors or with
// the call's colour, eight pixels at a time with AVX2: the most drawn kernels (sprites turned or
// scaled, plain or faded). Internal to the rasterizer; they write what SpanKernel's per-pixel path
// writes, byte for byte.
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

// For tests: false keeps the span to the per-pixel path (default true).
void AllowVectorSpans(bool allow);

} // namespace Pavo::Raster
