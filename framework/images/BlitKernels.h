// Pixel kernels of the memory-image drawing routines, over raw 32-bit 0xAARRGGBB buffers.
//
// Every routine with a fast path has a straightforward "Ref" twin that follows the integer
// formulas one pixel at a time; the fast version must give the same bytes (the tests check it
// over random inputs). Rectangles handed to the kernels lie inside the buffers (the image layer
// clips them); the few kernels whose walk can leave the rectangle check the buffer bounds.
#pragma once

#include <cstdint>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/images/Image.h"

namespace Pavo::Blit {

// A writable pixel buffer. pitch is the row length in pixels.
struct Target
{
    uint32_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;

    uint32_t* Row(int y) const { return bits + static_cast<intptr_t>(y) * pitch; }
};

// Read-only pixels; bits points at the first pixel to read, pitch is the row length in pixels.
struct Source
{
    const uint32_t* bits = nullptr;
    int pitch = 0;

    const uint32_t* Row(int y) const { return bits + static_cast<intptr_t>(y) * pitch; }
};

// Colour channels cut to 0..255, the range every formula below assumes.
struct Rgba
{
    uint32_t r = 255, g = 255, b = 255, a = 255;

    Rgba() = default;
    Rgba(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) : r(red), g(green), b(blue), a(alpha) {}
    static Rgba From(const Color& c);
    bool IsWhite() const { return r == 255 && g == 255 && b == 255 && a == 255; }
    bool IsGrey() const { return r == g && g == b; }
};

// 512 entries, entry i = min(i, 255): the table the additive routines look channel sums up in.
const uint8_t* StandardSaturationTable();

// Over-blend of source alpha s (1..255) onto destination alpha da: new alpha h and source
// weight l. Tabulated for every (da, s): HL(da, s) = h << 8 | l; s = 0 maps to (da, 0), which
// leaves a pixel unchanged.
void OverBlendHL(uint32_t da, uint32_t s, uint32_t& h, uint32_t& l);
const uint16_t* OverBlendTable(); // index da << 8 | s

// --- fills and lines ---
void FillRectRef(const Target& dst, const Rect& r, const Rgba& c);
void FillRect(const Target& dst, const Rect& r, const Rgba& c);
void ClearRect(const Target& dst, const Rect& r);

// Straight lines that are neither horizontal nor vertical (those are fills). mode 0 normal,
// 1 additive (sums through sat); other modes draw nothing.
void DrawLine(const Target& dst, double x1, double y1, double x2, double y2, const Rgba& c, int mode,
              const uint8_t* sat);
// Anti-aliased line (normal mode only).
void DrawSmoothLine(const Target& dst, double x1, double y1, double x2, double y2, const Rgba& c);
// Coverage indexed from (maskX, maskY) with rows of maskRow bytes.
void FillCoverageSpans(const Target& dst, const Span* spans, int count, const Rgba& c,
                       const uint8_t* coverage, int maskX, int maskY, int maskRow);

// --- blits of a width x height source block to (x, y) ---
// Opaque destination, white colour: the source's alpha runs (1 byte per pixel, runsPitch bytes
// per row, pointing at the block's first pixel) select copy, skip or blend.
void BlitRunsRef(const Target& dst, int x, int y, const Source& src, const uint8_t* runs, int runsPitch,
                 int width, int height);
void BlitRuns(const Target& dst, int x, int y, const Source& src, const uint8_t* runs, int runsPitch,
              int width, int height);
// White colour onto any destination: the over-blend.
void BlitOverRef(const Target& dst, int x, int y, const Source& src, int width, int height);
void BlitOver(const Target& dst, int x, int y, const Source& src, int width, int height);
// Colourised (colour not white) over-blend, grey and tint forms.
void BlitColorizedRef(const Target& dst, int x, int y, const Source& src, int width, int height,
                      const Rgba& c);
void BlitColorized(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c);
// Additive: destination alpha kept, sums through sat.
void BlitAdditiveRef(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c,
                     bool srcHasAlpha, const uint8_t* sat);
void BlitAdditive(const Target& dst, int x, int y, const Source& src, int width, int height, const Rgba& c,
                  bool srcHasAlpha, const uint8_t* sat);

// --- stretches ---
bool ClipStretchRects(const Rect& clip, const Rect& dest, const Rect& src, RectD& outSrc, Rect& outDest);
bool ClipStretchRectsMirrored(const Rect& src, const Rect& clip, const Rect& dest, RectD& outSrc,
                              Rect& outDest);

// image: the whole source image (srcWidth x srcHeight); src: the clipped source area; d: the
// clipped destination rectangle. The filtered stretch takes the colour as the transformed draw
// does, on the filtered pixel before its blend: coverage and channels each x * k / 255, so white
// changes nothing and a colour alpha of 0 draws nothing.
void StretchNearestRef(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                       const RectD& src, const Rgba& c);
void StretchNearest(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                    const RectD& src, const Rgba& c);
void StretchFilteredRef(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                        const RectD& src, const Rgba& c);
void StretchFiltered(const Target& dst, const Rect& d, const Source& image, int srcWidth, int srcHeight,
                     const RectD& src, const Rgba& c);

// --- rotation (16.16 bilinear) ---
bool ComputeRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clip, RectD& out, float cx,
                          float cy, double angle);
// src points at the source rectangle's top-left pixel; srcRect gives its size. Draws the area
// ComputeRotatedBounds gives; returns false (and draws nothing) when it is empty.
bool BlitRotatedRef(const Target& dst, const Source& src, const Rect& srcRect, float x, float y,
                    const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy,
                    const uint8_t* sat);
bool BlitRotated(const Target& dst, const Source& src, const Rect& srcRect, float x, float y,
                 const Rect& clip, const Rgba& c, int mode, double angle, float cx, float cy,
                 const uint8_t* sat);
// The rotation by 0 to a whole-pixel position (x, y) in one pass: every pixel of the width x height
// block of src that lies in area (inside dst) samples its own texel alone, as the walk samples the
// block's inner pixels and the edge strips its last column and row (MemoryImage::BlitSubPixelEdges).
// False, drawing nothing, where it has no fast form (no AVX2, a mode but normal and additive, an
// additive blit through another table): the caller then walks.
bool BlitTranslatedWhole(const Target& dst, const Source& src, int width, int height, int x, int y,
                         const Rect& area, const Rgba& c, int mode, const uint8_t* sat);

} // namespace Pavo::Blit
