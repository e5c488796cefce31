// Pieces shared by the straightforward and the fast surface kernels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/images/SurfaceKernels.h"

namespace Pavo::Surface::Detail {

// A block drawn at (x, y) from source offset (sx, sy).
struct Block
{
    int x, y, width, height;
    int sx, sy;
    bool mirrored;
};

// Cuts the block to the surface, moving the source offset with it (a mirrored block loses its
// source columns from the other end); false when nothing is left.
bool CutBlock(const Target& dst, Block& b);
// The source moved by (sx, sy) pixels.
NativeSource Offset(const NativeSource& s, int sx, int sy);

// Colour terms of a fill, computed once per call.
struct FillTerms
{
    bool opaque;
    uint32_t keep;     // destination weight 256 - A
    uint32_t solid;    // the opaque pixel, or the colour term K of a translucent fill
    uint32_t round[3]; // the translucent destination term's rounding (16-bit: the mask)
    uint32_t add[3];   // additive fill: the term added to each channel field
    FillTerms(const Format& f, const Rgba& c);
};

// For tests: false keeps the 32-bit blits to their SSE2 forms where AVX2 runs (default true).
void AllowAvx2(bool allow);
// For benchmarks and tests: false draws translated rows onto 32-bit surfaces as onto the other
// layouts, their sums first and the pixels from them in a second pass (default true: one pass).
void AllowOnePassShift(bool allow);

// 65536 * num / den as a line walk's fixed-point step, saturated so a tiny denominator cannot
// overflow the conversion.
inline int64_t FixedStep(double num, double den)
{
    const double s = 65536.0 * num / den;
    if (std::isnan(s))
        return 0;
    return static_cast<int64_t>(std::clamp(s, -4.0e18, 4.0e18));
}

} // namespace Pavo::Surface::Detail
