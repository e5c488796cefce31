// The pixel work of Blt: copy, format conversion, source colour key, nearest stretch with 16.16
// steps, and linear filtering in y.  BltReference is the straightforward per-pixel form; BltPixels
// takes fast paths for the common cases and falls back to it, and must give the same bytes.
// Internal to platform/ddraw.
#pragma once

#include <cstdint>

#include "platform/ddraw/PixelFormat.h"

namespace Pavo::DDraw {

struct PixelView
{
    uint8_t* bits = nullptr; // pixel (0, 0)
    int pitch = 0;           // bytes per row
    int width = 0;
    int height = 0;
    PixelFormat format;
    const uint32_t* palette = nullptr; // 256 ARGB entries, for a palettized source

    uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(y) * pitch; }
};

// Source rows and columns are addressed in 16.16 fixed point: destination pixel (i, j) of the job's
// rectangle reads source column (u0 + i * du) >> 16 and row (v0 + j * dv) >> 16.  With linearY the
// row position is a filter position instead (held to firstRow): rows v >> 16 and the next one (held
// to lastRow), weighted by bits 8..15 of v.
struct BltJob
{
    PixelView dst;
    int dstX = 0, dstY = 0, width = 0, height = 0; // rectangle written, inside dst
    PixelView src;
    int64_t u0 = 0, du = 0x10000;
    int64_t v0 = 0, dv = 0x10000;
    bool linearY = false;
    int firstRow = 0, lastRow = 0; // the source rows the filter may read
    bool colorKey = false;
    uint32_t keyLow = 0, keyHigh = 0; // source values in [low, high] are left out
};

// The source value of a pixel converted to the destination layout.
uint32_t ConvertPixel(uint32_t value, const PixelFormat& from, const uint32_t* palette, const PixelFormat& to);
uint32_t ReadPixel(const uint8_t* p, int bytesPerPixel);
void WritePixel(uint8_t* p, int bytesPerPixel, uint32_t value);

void BltReference(const BltJob& job);
void BltPixels(const BltJob& job);

// Rows of 5-6-5 pixels widened to 0xFFRRGGBB by repeating bits, as the presenter and the frame dump
// show them.
void Expand565Row(const uint16_t* src, uint32_t* dst, int count);
void Expand565RowReference(const uint16_t* src, uint32_t* dst, int count);

} // namespace Pavo::DDraw
