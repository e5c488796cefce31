// The strip drawing under the rasterizer's entry points, over a raw ARGB texture. Internal.
#pragma once

#include "framework/raster/TriangleKernel.h"

#include <cstdint>

namespace Pavo {

class Color;
class Rect;
struct TexturedVertex;

// A texture as the strip drawing reads it: width x height ARGB texels, and whether any texel has
// an alpha below 255 (transparent or partial).
struct RasterSource
{
    const uint32_t* texels;
    int32_t width;
    int32_t height;
    bool hasAlpha;
};

// 16.16 conversion truncating toward zero; values outside the 32-bit range (and NaN) give
// INT32_MIN, as the x86 conversion instructions do, instead of undefined behaviour.
int32_t FloatToFixed(double value);

// Copies triangle t of a list (three vertices each) to out, moved by dx, dy; answers whether it uses
// its vertex colours (any of its three colours non-zero).
bool ListTriangle(const TexturedVertex* vertices, int t, float dx, float dy, TexturedVertex* out);

// Draws the strip through the clip rectangle (see RasterizePolygon). texture null: untextured.
// A texture without texels draws nothing.
void RasterizeStrip(const TexturedVertex* strip, int count, const RasterSource* texture, const Color& colour,
                    const Rect& clip, void* bits, int pitch, int format, bool smooth, bool vertexColour);

// The triangle list (three vertices each, positions moved by dx, dy) as RasterizeStrip draws each of
// its triangles in turn, pixel for pixel, but row by row over the whole list (see WalkTriangleRows).
// A triangle uses its vertex colours when any of its three colours is non-zero.
void RasterizeTriangleRows(const TexturedVertex* vertices, int triangleCount, const RasterSource* texture,
                           const Color& colour, const Rect& clip, void* bits, int pitch, int format, float dx,
                           float dy, bool smooth);

} // namespace Pavo
