// The fixed-point triangle records, the kernel routine type and the kernel table lookup.
#pragma once

#include <cstdint>

namespace Pavo {

// One triangle corner in 16.16 fixed point. a, r, g, b hold a channel byte << 16; u, v are texel
// coordinates. Kernels read only the fields they use.
struct RasterVertex
{
    int32_t x;
    int32_t y;
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t u;
    int32_t v;
};

// The texture a kernel samples: ARGB texels, row after row of width texels, texelCount in all.
// Texels at or past texelCount read as 0.
struct RasterTexture
{
    const uint32_t* texels;
    uint32_t width;
    uint32_t texelCount;
};

// The call's colour, 0..255 per channel.
struct RasterColour
{
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
};

// The pixels a kernel may write: columns left .. right - 1, rows top .. bottom - 1. Every span is
// cut to it, so no triangle, however degenerate its slopes, writes outside.
struct RasterBounds
{
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

using TriangleKernel = void (*)(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2,
                                void* bits, int pitch, const RasterTexture& texture,
                                const RasterColour& colour, const RasterBounds& bounds);

// Draws count triangles, records 3 i .. 3 i + 2 each, with one kernel's pixel work, row by row
// (see WalkTriangleRows): what the kernel draws for each triangle in turn, pixel for pixel.
using TriangleListKernel = void (*)(const RasterVertex* records, int count, void* bits, int pitch,
                                    const RasterTexture& texture, const RasterColour& colour,
                                    const RasterBounds& bounds);

// Table index of a format code and options; unknown format codes select 0x8888.
int TriangleKernelIndex(int format, bool textured, bool textureAlpha, bool vertexColour, bool globalColour,
                        bool smooth);
TriangleKernel TriangleKernelAt(int index);
// Null for kernels that gain nothing from the row-by-row walk (16-bit formats, bilinear sampling,
// no colour factors, no pixel work): their lists are drawn one triangle after another.
TriangleListKernel TriangleListKernelAt(int index);

// Looks up the kernel for the format and options and draws the triangle with it.
void SelectTriangleKernel(bool textured, bool textureAlpha, bool vertexColour, bool globalColour,
                          const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits,
                          int pitch, const RasterTexture& texture, const RasterColour& colour,
                          const RasterBounds& bounds, int format, bool smooth);

void NullTriangleKernel(const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits,
                        int pitch, const RasterTexture& texture, const RasterColour& colour,
                        const RasterBounds& bounds);

// The largest whole 16.16 number not above value.
inline int32_t FixedFloor(int32_t value)
{
    return int32_t(uint32_t(value) & 0xFFFF0000u);
}

} // namespace Pavo
