/*
 * Gives the base image its copy, destruction and default drawing bodies. Most of these bodies draw
 * nothing, but OutlineRectangle and FillSpans are built from FillRectangle, so a subclass that
 * overrides only FillRectangle gets outlines and span fills through the same virtual call. The
 * animation record is owned: the copy constructor deep-copies it and the destructor deletes it.
 */
#include "framework/images/Image.h"

#include "framework/images/ImageAnimation.h"

namespace Pavo {

Image::Image() = default;

// mDrawn and mFilePath are left at their defaults. A separate animation copy keeps two images from
// deleting the same record.
Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mNumRows(other.mNumRows), mNumCols(other.mNumCols),
      mAnimation(other.mAnimation ? new ImageAnimation(*other.mAnimation) : nullptr)
{
}

Image::~Image()
{
    delete mAnimation;
}

bool Image::FillPolygon3D(const Point*, int32_t, const Rect&, const Color&, int32_t, int32_t, int32_t, bool)
{
    // False tells the caller that nothing was filled, so it scan-converts the polygon itself.
    return false;
}

void Image::FillRectangle(const Rect&, const Color&, int32_t) {}

void Image::OutlineRectangle(const Rect& rect, const Color& color, int32_t drawMode)
{
    // For rect (10, 20, 5, 3), the top row covers x 10..15 at y 20 and the bottom row the same
    // columns at y 23. The sides start at y 21 with height 2, so each corner is filled once and
    // additive mode never doubles it.
    FillRectangle(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, drawMode);
    FillRectangle(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, drawMode);
    FillRectangle(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
    FillRectangle(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
}

void Image::ClearRectangle(const Rect&) {}

void Image::DrawLineSegment(double, double, double, double, const Color&, int32_t) {}

void Image::DrawSmoothLine(double, double, double, double, const Color&, int32_t) {}

void Image::FillSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode)
{
    // A count of zero or below draws nothing.
    for (int32_t i = 0; i < count; ++i)
        FillRectangle(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::FillCoverageSpans(const Span*, int32_t, const Color&, int32_t, const uint8_t*, int32_t, int32_t,
                              int32_t, int32_t)
{
}

void Image::BlitImage(Image*, int32_t, int32_t, const Rect&, const Color&, int32_t) {}

void Image::BlitImageSubPixel(Image*, float, float, const Rect&, const Rect&, const Color&, int32_t) {}

void Image::BlitImageRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int32_t, double,
                             float, float)
{
}

void Image::BlitImageStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int32_t, bool) {}

void Image::BlitImageTransformed(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int32_t,
                                 const Rect&, bool)
{
}

void Image::BlitTexturedTriangles(Image*, const TexturedVertex*, int32_t, const Rect&, const Color&, int32_t,
                                  float, float, bool)
{
}

void Image::BlitImageMirrored(Image*, int32_t, int32_t, const Rect&, const Color&, int32_t) {}

void Image::BlitImageStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int32_t,
                                       bool)
{
}

} // namespace Pavo
