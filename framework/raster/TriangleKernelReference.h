// The straightforward kernels the table's kernels are checked against bit for bit (tests only).
#pragma once

#include "framework/raster/TriangleKernel.h"

namespace Pavo {

// The reference kernel at a table index (see TriangleKernelIndex).
TriangleKernel ReferenceTriangleKernelAt(int index);

} // namespace Pavo
