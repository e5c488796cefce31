/*
 * Holds the reference kernel table, built at compile time, and looks its kernels up by the same
 * masked index as the main table.
 */
#include "framework/raster/TriangleKernelReference.h"

#include "framework/raster/SpanKernels.h"

namespace Pavo {

namespace {

constexpr std::array<TriangleKernel, 128> kReferenceKernelTable =
    Raster::MakeKernelTable<true>(std::make_index_sequence<128>());

} // namespace

TriangleKernel ReferenceTriangleKernelAt(int index)
{
    return kReferenceKernelTable[size_t(index) & 127];
}

} // namespace Pavo
