// Helpers shared by the straightforward and the fast kernels.
#pragma once

#include <cstdint>
#include <type_traits>

#include "framework/graphics/Rect.h"

namespace Pavo::Blit::Detail {

// 0xAARRGGBB channels.
inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
inline uint32_t A(uint32_t p)
{
    return p >> 24;
}
inline uint32_t R(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
inline uint32_t G(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
inline uint32_t B(uint32_t p)
{
    return p & 0xFF;
}

// v * 65536 truncated toward zero, saturated to the int32 range.
int32_t ToFixed(double v);

// The source pixels a filtered stretch of `src` into `d` reads: columns x rows from (x0, y0),
// cut to the source; false when there is nothing to draw.
bool FilterWindow(const Rect& d, int srcWidth, int srcHeight, const RectD& src, int& x0, int& y0,
                  int& columns, int& rows);

// Column limits of one rotated row (see BlitRotatedRef): false when the row draws nothing;
// otherwise destination offsets start..end and the source position (uOut, vOut) at start.
bool RowLimits(int64_t u, int64_t v, int32_t du, int32_t dv, int W, int H, int last, int& start, int& end,
               int32_t& uOut, int32_t& vOut);

// AVX2 forms of the over-blend and the colourised over-blend (colour r, g, b, a) over one row of n
// pixels: they draw whole groups of eight and return how many pixels they drew. Only for
// processors with AVX2.
int OverRowAvx2(const uint32_t* s, uint32_t* d, int n);
int ColorizeRowAvx2(const uint32_t* s, uint32_t* d, int n, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
// The colourised over-blend of a block of rows n >= 4 pixels wide (narrow ones: glyphs), two rows
// per register, four pixels of each: draws the rows in pairs and returns how many rows it drew
// (0 when n < 4). Only for processors with AVX2.
int ColorizeRowPairsAvx2(const uint32_t* s, int sPitch, uint32_t* d, int dPitch, int n, int height, uint32_t r,
                         uint32_t g, uint32_t b, uint32_t a);
// The filtered stretch's blend of a row of source pixels over n destination pixels, unscaled (see
// StretchFiltered): alpha da + (255 - da) * a / 255, each channel ((a * s) >> 8) + ((d * (256 - a))
// >> 8), clear source pixels skipped; whole groups of eight, returns how many pixels it drew.
int FilteredOverRowAvx2(const uint32_t* s, uint32_t* d, int n);
// The same blend through a colour (r, g, b, a): the coverage and each channel x * k / 255 first.
int FilteredOverTintedRowAvx2(const uint32_t* s, uint32_t* d, int n, uint32_t r, uint32_t g, uint32_t b,
                              uint32_t a);
// The run blit's blend of a partly transparent run onto an opaque destination (weight = source
// alpha, result opaque), in whole groups of eight.
int OpaqueBlendRowAvx2(const uint32_t* s, uint32_t* d, int n);

// The normal-mode rotation's colour: white draws the texels as they are; otherwise the weights
// are scaled by a and the channels by r1, g1, b1 (each channel + 1).
struct RotateTint
{
    bool white = true;
    uint32_t a = 255, r1 = 256, g1 = 256, b1 = 256;
};
// The normal-mode bilinear rotation over one row of n destination pixels d, the first sampled at
// 16.16 source position (u, v) of src (rows of pitch pixels) and each next one (du, dv) further:
// whole groups of eight; returns how many pixels it drew. Only for processors with AVX2.
int RotateRowAvx2(const uint32_t* src, int pitch, uint32_t* d, int n, uint32_t u, uint32_t v, int32_t du,
                  int32_t dv, const RotateTint& tint);

// The rotation's alpha and channel sums over one row of n destination pixels (sampled as in
// RotateRowAvx2; weights scaled by the colour's alpha when scale) for writers of other pixel
// layouts: per pixel sumA[i], red << 16 | blue in rb[i] and green in g[i]. Whole groups of eight;
// returns how many pixels it summed. Only for processors with AVX2.
int RotateSumsAvx2(const uint32_t* src, int pitch, int n, uint32_t u, uint32_t v, int32_t du, int32_t dv,
                   bool scale, uint32_t alpha, uint32_t* sumA, uint32_t* rb, uint32_t* g);

// A row of the translated rotation (du one whole pixel, dv = 0): every pixel has the same
// fractions, so the four taps' position weights are the row's constants, w00 = (((0x10000 - fx) *
// (0x10000 - fy)) >> 16 and the rest as in BlitRotatedRef.
struct ShiftRow
{
    uint32_t w00 = 0, w01 = 0, w10 = 0, w11 = 0;
    bool normal = true;                    // else additive, through the standard saturation table
    RotateTint tint;                       // normal mode
    uint32_t kr = 256, kg = 256, kb = 256; // additive: the colour times its alpha / 255; 256 for white

    // The weights of a row whose first pixel samples the 16.16 source position (u, v).
    void SampleAt(uint32_t u, uint32_t v)
    {
        const uint32_t fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
        w00 = ((0x10000 - fx) * (0x10000 - fy)) >> 16;
        w01 = (fx * (0x10000 - fy)) >> 16;
        w10 = ((0x10000 - fx) * fy) >> 16;
        w11 = (fx * fy) >> 16;
    }
};
// That row over n destination pixels d, the first sampled at the top-left tap s0 (rows of pitch
// pixels), each next one a pixel further right: the whole row, the last group of fewer than eight
// through masked loads and stores (nothing past the row is read or written). Returns n. Only for
// processors with AVX2.
int ShiftRowAvx2(const uint32_t* s0, int pitch, uint32_t* d, int n, const ShiftRow& k);
// The same row drawn in one pass onto a 32-bit surface whose channels are bytes (red in bits 16..23,
// or in 0..7 when redLow) with the surface rotation's pixel (Surface::Detail::RotatePixel): normal
// mode weighs the destination by 256 - A, additive mode adds the colour's share (kr, kg, kb: the
// colour times its alpha / 255) saturating; the byte above the channels is cleared where a pixel
// draws. The row read and written as ShiftRowAvx2's; returns n. Only for processors with AVX2.
int ShiftSurfaceRowAvx2(const uint32_t* s0, int pitch, uint32_t* d, int n, const ShiftRow& k, bool redLow);
// The same row's alpha and channel sums (normal mode's weights scaled by the colour's alpha) for
// writers of other pixel layouts: per pixel sumA[i] (0 where the pixel draws nothing), red << 16 |
// blue in rb[i] and green in the low half of ga[i]. Each buffer holds n rounded up to eight. Only for
// processors with AVX2.
void ShiftSumsAvx2(const uint32_t* s0, int pitch, int n, const ShiftRow& k, uint32_t* sumA, uint32_t* rb,
                   uint32_t* ga);

// Whether the processor runs the AVX2 forms of the fast kernels.
bool Avx2Available();
// For tests: false keeps the fast kernels to their SSE2 forms even where AVX2 runs (default true).
void AllowAvx2(bool allow);

// Calls run(std::integral_constant<int, form>{}) for an additive form 0..3 (below), so each kernel's
// loop is compiled once per form.
template <class Run> void ForAdditiveForm(int form, Run&& run)
{
    switch (form) {
    case 0:
        run(std::integral_constant<int, 0>{});
        break;
    case 1:
        run(std::integral_constant<int, 1>{});
        break;
    case 2:
        run(std::integral_constant<int, 2>{});
        break;
    default:
        run(std::integral_constant<int, 3>{});
        break;
    }
}

// The additive blit of a width x height block (rows of sPitch and dPitch pixels) with AVX-512 F and
// BW, saturating as the standard table does. form: 0 white, 1 colour, 2 white with source alpha,
// 3 colour with source alpha; krb = k'r << 16 | k'b and kg = k'g, k' = kA * k / 255. Reads and
// writes nothing outside the block. Only for processors where Avx512Available().
void AdditiveBlockAvx512(const uint32_t* s, int sPitch, uint32_t* d, int dPitch, int width, int height,
                         int form, uint32_t krb, uint32_t kg);
bool Avx512Available();
// For tests: false keeps the fast kernels to their AVX2 forms at most (default true); AllowAvx2(false)
// turns the AVX-512 forms off too.
void AllowAvx512(bool allow);

// The loops BlitAdditive dispatches to: the reference where the table is not the standard one.
enum class AdditiveLoop
{
    Reference,
    Sse2,
    Avx2,
    Avx512,
};
// For tests: the loop this thread's last BlitAdditive ran, so a row kept to one form can tell it
// reached that form's loop and not a wider one that draws the same pixels.
AdditiveLoop LastAdditiveLoop();

} // namespace Pavo::Blit::Detail
