// Fills, lines and coverage spans of memory images.
#include <algorithm>

#include "framework/images/BlitKernels.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

namespace Pavo {

namespace {

// mWidth fills two fields of the target, so the pixel buffer is walked as rows of exactly mWidth
// pixels placed back to back.
Blit::Target TargetOf(MemoryImage& image, uint32_t* bits)
{
    return Blit::Target{bits, image.mWidth, image.mWidth, image.mHeight};
}

// The caller clips to the image; cutting again keeps a stray rectangle from writing outside it.
Rect InsideImage(const Rect& r, const MemoryImage& image)
{
    return Rect::Intersect(r, Rect(0, 0, image.mWidth, image.mHeight));
}

// Lines blend through the host's saturation table when the image has a host, and through the
// standard table otherwise.
const uint8_t* FillSaturationTable(const MemoryImage& image)
{
    return image.mHost ? image.mHost->GetSaturationTable() : Blit::StandardSaturationTable();
}

} // namespace

// With no pixel buffer the call returns before MarkPixelsChanged, so nothing is flagged as
// changed.
void MemoryImage::FillRectangle(const Rect& rect, const Color& color, int32_t)
{
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    Blit::FillRect(TargetOf(*this, bits), InsideImage(rect, *this), Blit::Rgba::From(color));
    MarkPixelsChanged();
}

void MemoryImage::ClearRectangle(const Rect& rect)
{
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    Blit::ClearRect(TargetOf(*this, bits), InsideImage(rect, *this));
    MarkPixelsChanged();
}

namespace {

// Horizontal and vertical lines are fills of the line's pixels (in any mode).
bool AxisLineAsFill(Image& image, double x1, double y1, double x2, double y2, const Color& color,
                    int32_t mode)
{
    // Horizontal: the fill covers both ends inclusively and is one pixel tall; (7, 5) to (2, 5)
    // gives left 2, right 7 and Rect(2, 5, 6, 1). A zero-length line also lands here, as a 1 x 1
    // fill.
    if (y1 == y2) {
        const int left = static_cast<int>(std::min(x1, x2)), right = static_cast<int>(std::max(x1, x2));
        image.FillRectangle(Rect(left, static_cast<int>(y1), right - left + 1, static_cast<int>(y2 - y1 + 1)),
                            color, mode);
        return true;
    }
    if (x1 == x2) {
        const int top = static_cast<int>(std::min(y1, y2)), bottom = static_cast<int>(std::max(y1, y2));
        image.FillRectangle(Rect(static_cast<int>(x1), top, static_cast<int>(x2 - x1 + 1), bottom - top + 1),
                            color, mode);
        return true;
    }
    // Any slanted line is left to the caller's own rasteriser.
    return false;
}

} // namespace

void MemoryImage::DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color,
                                  int32_t drawMode)
{
    // Axis-aligned lines return at once, since the rectangle fill has done the drawing.
    if (AxisLineAsFill(*this, x1, y1, x2, y2, color, drawMode))
        return;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    Blit::DrawLine(TargetOf(*this, bits), x1, y1, x2, y2, Blit::Rgba::From(color), drawMode,
                   FillSaturationTable(*this));
    MarkPixelsChanged();
}

void MemoryImage::DrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color,
                                 int32_t drawMode)
{
    if (AxisLineAsFill(*this, x1, y1, x2, y2, color, drawMode))
        return;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    // The anti-aliased kernel runs only in DRAWMODE_NORMAL.
    if (drawMode == DRAWMODE_NORMAL)
        Blit::DrawSmoothLine(TargetOf(*this, bits), x1, y1, x2, y2, Blit::Rgba::From(color));
    MarkPixelsChanged();
}

// The coverage bytes are addressed relative to (maskX, maskY) with maskRowLength bytes per row, so
// the mask must cover every span passed.
void MemoryImage::FillCoverageSpans(const Span* spans, int32_t count, const Color& color, int32_t,
                                    const uint8_t* coverage, int32_t maskX, int32_t maskY,
                                    int32_t maskRowLength, int32_t)
{
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    Blit::FillCoverageSpans(TargetOf(*this, bits), spans, count, Blit::Rgba::From(color), coverage, maskX,
                            maskY, maskRowLength);
    MarkPixelsChanged();
}

} // namespace Pavo
