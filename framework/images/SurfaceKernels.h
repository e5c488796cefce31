// Pixel kernels that draw straight into a locked 16- or 32-bit display surface, in the surface's own
// channel layout.
//
// As with the memory-image kernels, every routine with a fast form has a straightforward "Ref" twin
// that follows the integer formulas pixel by pixel; the fast form gives the same bytes. Rectangles
// arrive clipped to both images; the kernels still cut what they write to the surface, so a
// mis-clipped call cannot write outside it.
#pragma once

#include <cstdint>

#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/Rect.h"
#include "framework/images/BlitKernels.h"
#include "framework/images/Image.h"

namespace Pavo::Surface {

using Blit::Rgba;

// How a layout is blended: 32-bit with 8-bit channels at 0/8/16, the two 16-bit layouts that blend
// all three channels in one multiplication (spread over 32 bits), or any other 16-bit masks.
enum class Layout
{
    Bits32,
    Packed565,
    Packed555,
    Generic16,
};

// The channels of a surface: masks from the surface, shifts, widths and saturation tables as the
// display keeps them (a surface made by the display has the display's masks).
struct Format
{
    int bpp = 32;
    uint32_t mask[3] = {0xFF0000, 0xFF00, 0xFF}; // red, green, blue
    int shift[3] = {16, 8, 0};
    int bits[3] = {8, 8, 8};
    const int32_t* sat[3] = {nullptr, nullptr, nullptr};
    bool rgbOrdered = true; // the display's flag
    Layout layout = Layout::Bits32;
    // Spread mask of the packed layouts (0x07E0F81F or 0x03E07C1F).
    uint32_t spreadMask = 0;

    // The format of a surface with these masks on `display` (its tables and RGB-order flag).
    static Format Make(const NativeDisplay& display, int bpp, uint32_t red, uint32_t green, uint32_t blue);
    // The format of the display's own surfaces.
    static Format Of(const NativeDisplay& display);

    uint32_t Spread(uint32_t v) const { return (v * 0x10001u) & spreadMask; }
    static uint32_t Fold(uint32_t t) { return (t | t >> 16) & 0xFFFF; }
};

// A locked surface: pitch in bytes.
struct Target
{
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;

    template <class T> T* Row(int y) const { return reinterpret_cast<T*>(bits + static_cast<intptr_t>(y) * pitch); }
};

// A source read through its premultiplied native copy: native points at the block's first value
// (rows of `pitch` values), or for a palettised source at the 256-entry table with `indices` at the
// block's first index. runs (RLAlpha or RLAdditive) point at the block's first pixel, same pitch.
struct NativeSource
{
    const uint32_t* native = nullptr;
    const uint8_t* indices = nullptr;
    const uint8_t* runs = nullptr;
    int pitch = 0;

    uint32_t At(int x, int y) const
    {
        const intptr_t i = static_cast<intptr_t>(y) * pitch + x;
        return indices ? native[indices[i]] : native[i];
    }
    const uint8_t* RunRow(int y) const { return runs + static_cast<intptr_t>(y) * pitch; }
};

// Colour terms of a draw colour: k_c = A * c / 255.
struct ColourTerms
{
    uint32_t k[3];
    uint32_t a;
    bool white, grey;
    explicit ColourTerms(const Rgba& c);
};

// --- blits of a width x height block to (x, y); mirrored writes each row from x + width - 1 leftwards ---

// The run path of the normal blit (alpha runs; copy, over, grey or tint by colour and layout).
void BlitRunsRef(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
                 const Rgba& c, bool mirrored);
void BlitRuns(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
              const Rgba& c, bool mirrored);
// Additive blit over the additive runs (add or tinted add through the saturation tables).
void BlitAdditiveRef(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width,
                     int height, const Rgba& c, bool mirrored);
void BlitAdditive(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
                  const Rgba& c, bool mirrored);
// Opaque white copy; with hasTrans the alpha-0 pixels are left alone.
void BlitOpaque(const Target& dst, const Format& f, int x, int y, const NativeSource& src, int width, int height,
                bool hasTrans);
// Blend from straight (not premultiplied) ARGB pixels, no runs: the path of volatile sources.
void BlitStraight(const Target& dst, const Format& f, int x, int y, const Blit::Source& src, int width,
                  int height);

// Nearest-pixel stretch of the clipped source area src into the clipped destination d, sampled in
// 16.16 steps from the whole srcWidth x srcHeight source (native covers the image, pitch its
// width; no runs). mode 0 normal, any other additive.
void StretchNearestRef(const Target& dst, const Format& f, const Rect& d, const NativeSource& src, int srcWidth,
                       int srcHeight, const RectD& s, const Rgba& c, int mode, bool mirrored);
void StretchNearest(const Target& dst, const Format& f, const Rect& d, const NativeSource& src, int srcWidth,
                    int srcHeight, const RectD& s, const Rgba& c, int mode, bool mirrored);

// --- fills and lines ---
void FillRectRef(const Target& dst, const Format& f, const Rect& r, const Rgba& c);
void FillRect(const Target& dst, const Format& f, const Rect& r, const Rgba& c);
void FillRectAdditiveRef(const Target& dst, const Format& f, const Rect& r, const Rgba& c);
void FillRectAdditive(const Target& dst, const Format& f, const Rect& r, const Rgba& c);
void DrawLine(const Target& dst, const Format& f, double x1, double y1, double x2, double y2, const Rgba& c,
              bool additive);
void DrawSmoothLine(const Target& dst, const Format& f, double x1, double y1, double x2, double y2,
                    const Rgba& c);
// Coverage indexed from (maskX, maskY) with rows of maskRow bytes.
void FillCoverageSpans(const Target& dst, const Format& f, const Span* spans, int count, const Rgba& c,
                       const uint8_t* coverage, int maskX, int maskY, int maskRow);

// --- rotation (16.16 bilinear, the memory walk): src points at the source rectangle's first pixel ---
bool BlitRotatedRef(const Target& dst, const Format& f, const Blit::Source& src, const Rect& srcRect, float x,
                    float y, const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy);
bool BlitRotated(const Target& dst, const Format& f, const Blit::Source& src, const Rect& srcRect, float x,
                 float y, const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy);

} // namespace Pavo::Surface
