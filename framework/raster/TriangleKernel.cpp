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

using Raster::TriangleKernelT;

// The kernel for one table index. Options a kernel ignores map to one member, so the 128 entries
// hold 56 distinct routines.
template <size_t I> constexpr TriangleKernel KernelForIndex()
{
    constexpr int F = int(I >> 5);
    constexpr bool textured = (I & 16) != 0;
    constexpr bool textureAlpha = (I & 8) != 0;
    constexpr bool vertexColour = (I & 4) != 0;
    constexpr bool globalColour = (I & 2) != 0;
    constexpr bool smooth = (I & 1) != 0;
    if constexpr (!textured) {
        if constexpr (!vertexColour)
            return &NullTriangleKernel;
        else
            return &TriangleKernelT<F, false, false, true, globalColour, false>;
    } else if constexpr (smooth) {
        // Smooth always comes with texture alpha; the entries without it are never looked up.
        return &TriangleKernelT<F, true, true, vertexColour, globalColour, true>;
    } else if constexpr (!textureAlpha && !vertexColour && !globalColour && F == Raster::kFormat888) {
        // A plain copy writes alpha 0xFF in both 32-bit formats: one routine serves them.
        return &TriangleKernelT<Raster::kFormat8888, true, false, false, false, false>;
    } else {
        return &TriangleKernelT<F, true, textureAlpha, vertexColour, globalColour, false>;
    }
}

template <size_t... I>
constexpr std::array<TriangleKernel, sizeof...(I)> MakeKernelTable(std::index_sequence<I...>)
{
    return {KernelForIndex<I>()...};
}

// Built at compile time: no lazy fill, so concurrent draws never race on it.
constexpr std::array<TriangleKernel, 128> kTriangleKernelTable =
    MakeKernelTable(std::make_index_sequence<128>());

} // namespace

int TriangleKernelIndex(int format, bool textured, bool textureAlpha, bool vertexColour, bool globalColour,
                        bool smooth)
{
    int formatBits = 0;
    if (format == 0x555)
        formatBits = 3;
    else if (format == 0x565)
        formatBits = 2;
    else if (format == 0x888)
        formatBits = 1;
    return formatBits << 5 | int(textured) << 4 | int(textureAlpha) << 3 | int(vertexColour) << 2 |
           int(globalColour) << 1 | int(smooth);
}

TriangleKernel TriangleKernelAt(int index)
{
    return kTriangleKernelTable[size_t(index) & 127];
}

void SelectTriangleKernel(bool textured, bool textureAlpha, bool vertexColour, bool globalColour,
                          const RasterVertex& v0, const RasterVertex& v1, const RasterVertex& v2, void* bits,
                          int pitch, const RasterTexture& texture, const RasterColour& colour,
                          const RasterBounds& bounds, int format, bool smooth)
{
    const int index = TriangleKernelIndex(format, textured, textureAlpha, vertexColour, globalColour, smooth);
    kTriangleKernelTable[size_t(index)](v0, v1, v2, bits, pitch, texture, colour, bounds);
}

} // namespace Pavo
