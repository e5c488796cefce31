// The base of every drawable image: size, source path, cell grid, animation record and the drawing
// operations every destination offers. The drawing context only ever calls these on its
// destination; the destination decides how to draw.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"

#include <cstdint>
#include <string>

namespace Pavo {

struct ImageAnimation;

// One horizontal run of a filled shape.
struct Span
{
    int32_t mY;
    int32_t mX;
    int32_t mWidth;
};

// Draw modes of every image operation.
enum DrawMode : int32_t
{
    DRAWMODE_NORMAL = 0,   // alpha blend
    DRAWMODE_ADDITIVE = 1, // saturating add
    DRAWMODE_SOLID = 2,    // solid colour, drawn on the 3-D path only
};

class Image
{
public:
    // Set by every operation that draws this image as its source; nothing here clears it.
    bool mDrawn = false;
    std::string mFilePath;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Cell grid of an image strip.
    int32_t mNumRows = 1;
    int32_t mNumCols = 1;
    // Owned; may be null.
    ImageAnimation* mAnimation = nullptr;

    Image();
    // Copies size, cell grid and a deep copy of the animation; the drawn flag and path start empty.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    // A strip without columns or rows counts as one cell that wide or high.
    int32_t GetCellWidth() const { return mNumCols > 0 ? mWidth / mNumCols : mWidth; }
    int32_t GetCellHeight() const { return mNumRows > 0 ? mHeight / mNumRows : mHeight; }
    Rect GetCellRect(int32_t column, int32_t row) const
    {
        const int32_t w = GetCellWidth();
        const int32_t h = GetCellHeight();
        return Rect(column * w, row * h, w, h);
    }

    // True only for a surface image that is the display's 3-D draw surface; the drawing context
    // asks once, when it is made.
    virtual bool DrawsIn3D() const { return false; }

    // Drawing operations, in a fixed order. Every rectangle, span and line arrives clipped to the
    // destination. The bodies here draw nothing except where stated.

    // Returns false: the caller scan-converts the polygon itself.
    virtual bool FillPolygon3D(const Point* points, int32_t count, const Rect& clip, const Color& color,
                               int32_t drawMode, int32_t offsetX, int32_t offsetY, bool unused);
    virtual void FillRectangle(const Rect& rect, const Color& color, int32_t drawMode);
    // Four fills covering columns x .. x + width and rows y .. y + height inclusive.
    virtual void OutlineRectangle(const Rect& rect, const Color& color, int32_t drawMode);
    virtual void ClearRectangle(const Rect& rect);
    virtual void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color,
                                 int32_t drawMode);
    virtual void DrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color,
                                int32_t drawMode);
    // Each span becomes FillRectangle (x, y, width, 1).
    virtual void FillSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode);
    virtual void FillCoverageSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                   const uint8_t* coverage, int32_t maskX, int32_t maskY,
                                   int32_t maskRowLength, int32_t unused);
    virtual void BlitImage(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                           int32_t drawMode);
    virtual void BlitImageSubPixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                                   const Color& color, int32_t drawMode);
    virtual void BlitImageRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                                  const Color& color, int32_t drawMode, double angle, float centerX,
                                  float centerY);
    virtual void BlitImageStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int32_t drawMode, bool fast);
    virtual void BlitImageTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                      const Color& color, int32_t drawMode, const Rect& srcRect, bool smooth);
    // vertices holds three per triangle.
    virtual void BlitTexturedTriangles(Image* src, const TexturedVertex* vertices, int32_t triangleCount,
                                       const Rect& clip, const Color& color, int32_t drawMode, float offsetX,
                                       float offsetY, bool smooth);
    virtual void BlitImageMirrored(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                                   int32_t drawMode);
    virtual void BlitImageStretchedMirrored(Image* src, const Rect& destRect, const Rect& srcRect,
                                            const Rect& clip, const Color& color, int32_t drawMode,
                                            bool fast);
};

} // namespace Pavo
