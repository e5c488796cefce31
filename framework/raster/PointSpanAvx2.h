// The point-sampled span of the 0x8888 kernel with texture alpha and no colour factors, eight
// pixels at a time with AVX2: the most drawn kernel (plain sprites turned or scaled). Internal to the
// rasterizer; it writes what SpanKernel's per-pixel path writes, byte for byte.
#pragma once

#include <cstdint>

#include "framework/raster/TriangleKernel.h"

namespace Pavo::Raster {

// Draws the first pixels of a span of count pixels at p, in whole groups of eight, from texture
// position (u, v) advancing by (du, dv) per pixel; returns how many pixels it drew (0 without
// AVX2, or when tests turned it off).
int PointSpanAlpha8888(uint8_t* p, int count, int32_t u, int32_t v, int32_t du, int32_t dv,
                       const RasterTexture& texture);

// For tests: false keeps the span to the per-pixel path (default true).
void AllowVectorSpans(bool allow);

} // namespace Pavo::Raster
