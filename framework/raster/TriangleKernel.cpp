/*
 * Maps a pixel format code and drawing options to a 7-bit index into two tables built at compile
 * time, one of single-triangle kernels and one of list kernels, and draws a triangle through the
 * first. TriangleKernelIndex builds the index, the lookup functions mask it to the table size, and
 * SelectTriangleKernel does both in one call.
 */
#include "framework/raster/TriangleKernel.h"

#include "framework/raster/SpanKernels.h"

#include <array>
#include <cstddef>
#include <utility>

namespace Pavo {

void NullTriangleKernel(const RasterVertex&, const RasterVertex&, const RasterVertex&, void*, int,
                        const RasterTexture&, const RasterColour&, const RasterBounds&)
{
}

namespace {

// Built at compile time: no lazy fill, so concurrent draws never race on it.
constexpr std::array<TriangleKernel, 128> kTriangleKernelTable =
    Raster::MakeKernelTable<false>(std::make_index_sequence<128>());
constexpr std::array<TriangleListKernel, 128> kTriangleListKernelTable =
    Raster::MakeListKernelTable(std::make_index_sequence<128>());

} // namespace

int TriangleKernelIndex(int format, bool textured, bool textureAlpha, bool vertexColour, bool globalColour,
                        bool smooth)
{
    int formatBits = 0;
    // Bits 5 and 6 hold the format: 0x555 gives 3, 0x565 gives 2, 0x888 gives 1, and any other
    // code gives 0.
    if (format == 0x555)
        formatBits = 3;
    else if (format == 0x565)
        formatBits = 2;
    else if (format == 0x888)
        formatBits = 1;
    // Worked example: a textured, smooth 0x565 triangle gives 2 << 5 | 1 << 4 | 1 = 81.
    return formatBits << 5 | int(textured) << 4 | int(textureAlpha) << 3 | int(vertexColour) << 2 |
           int(globalColour) << 1 | int(smooth);
}

TriangleKernel TriangleKernelAt(int index)
{
    // Masking with 127 keeps any int, negative ones included, inside the 128 entries.
    return kTriangleKernelTable[size_t(index) & 127];
}

TriangleListKernel TriangleListKernelAt(int index)
{
    return kTriangleListKernelTable[size_t(index) & 127];
}

void SelectTriangleKernel(bool textured, bool textureAlpha, bool vertexColour, bool globalColour,
                          const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits,
                          int pitch, const RasterTexture& texture, const RasterColour& colour,
                          const RasterBounds& bounds, int format, bool smooth)
{
    const int index = TriangleKernelIndex(format, textured, textureAlpha, vertexColour, globalColour, smooth);
    // The index is at most 3 << 5 | 31 = 127, so no mask is needed here.
    kTriangleKernelTable[size_t(index)](v0, v1, v2, bits, pitch, texture, colour, bounds);
}

} // namespace Pavo
