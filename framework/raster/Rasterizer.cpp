/*
 * Public drawing entry points that turn an Image or MemoryImage into a RasterSource and pass
 * strips or triangle lists to the strip drawing. RasterizeMatrixQuad builds a four-vertex strip
 * centred on the origin from the source rectangle, transforms it, places it at x, y and draws it
 * through RasterizePolygon. RasterizeTriangleList draws lists of more than one triangle row by row
 * when TriangleListsByRows allows. Otherwise it draws each triangle as its own three-vertex strip.
 */
#include "framework/raster/Rasterizer.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/images/MemoryImage.h"
#include "framework/raster/RasterStrip.h"

namespace Pavo {

namespace {

// Reads the texture's pixels and alpha flags; false when it has no pixels to sample.
bool SourceOf(MemoryImage* image, RasterSource& source)
{
    // The alpha flags are updated before they are read; the source counts as having alpha when
    // either mHasAlpha or mHasTrans is set.
    image->UpdateAlphaFlags();
    source.texels = image->GetPixels();
    source.width = image->GetWidth();
    source.height = image->GetHeight();
    source.hasAlpha = image->mHasAlpha || image->mHasTrans;
    return source.texels != nullptr && source.width > 0 && source.height > 0;
}

} // namespace

void RasterizePolygon(const TexturedVertex* strip, int count, MemoryImage* texture, const Color& colour,
                      const Rect& clip, void* bits, int pitch, int format, bool smooth, bool vertexColour)
{
    if (texture == nullptr) {
        RasterizeStrip(strip, count, nullptr, colour, clip, bits, pitch, format, smooth, vertexColour);
        return;
    }
    RasterSource source{};
    // A texture that yields no pixels (a lost surface) draws nothing.
    if (!SourceOf(texture, source))
        return;
    RasterizeStrip(strip, count, &source, colour, clip, bits, pitch, format, smooth, vertexColour);
}

void RasterizeMatrixQuad(Image* texture, float x, float y, const Matrix3x3& m, const Rect& clip,
                         const Color& colour, const Rect& src, void* bits, int pitch, int format, bool smooth)
{
    MemoryImage* image = dynamic_cast<MemoryImage*>(texture);
    if (image == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return;
    const float tw = float(image->GetWidth());
    const float th = float(image->GetHeight());
    // Half sizes centre the quad on the origin, so m turns it about its middle before it is moved
    // to x, y.
    const float hw = float(src.mWidth) * 0.5f;
    const float hh = float(src.mHeight) * 0.5f;
    // The widening to int64_t keeps mX + mWidth from overflowing int. For example, src x 16 and
    // width 32 in a 64-wide texture give u from 0.25 to 0.75.
    const float uLeft = float(src.mX) / tw;
    const float uRight = float(int64_t(src.mX) + src.mWidth) / tw;
    const float vTop = float(src.mY) / th;
    const float vBottom = float(int64_t(src.mY) + src.mHeight) / th;
    // In strip order these make the triangles (top-left, top-right, bottom-left) and (top-right,
    // bottom-right, bottom-left), which together cover the quad.
    TexturedVertex quad[4] = {{-hw, -hh, uLeft, vTop, 0xFFFFFFFFu},
                              {hw, -hh, uRight, vTop, 0xFFFFFFFFu},
                              {-hw, hh, uLeft, vBottom, 0xFFFFFFFFu},
                              {hw, hh, uRight, vBottom, 0xFFFFFFFFu}};
    // The -0.5 puts pixel centres on the integer points the spans sample at.
    for (TexturedVertex& v : quad) {
        const float cx = v.x, cy = v.y;
        // Only the first two rows of m are read; m[0][2] and m[1][2] add a translation on top of x
        // and y.
        v.x = m.m[0][0] * cx + m.m[0][1] * cy + m.m[0][2] + x - 0.5f;
        v.y = m.m[1][0] * cx + m.m[1][1] * cy + m.m[1][2] + y - 0.5f;
    }
    // vertexColour false leaves the white vertex colours unused, so only colour tints the quad.
    RasterizePolygon(quad, 4, image, colour, clip, bits, pitch, format, smooth, false);
}

void RasterizeTriangleList(Image* texture, const TexturedVertex* vertices, int triangleCount,
                           const Rect& clip, const Color& colour, void* bits, int pitch, int format, float dx,
                           float dy, bool smooth)
{
    if (vertices == nullptr || triangleCount <= 0)
        return;
    // Anything but a memory image counts as no texture: only vertex-coloured triangles show.
    MemoryImage* image = dynamic_cast<MemoryImage*>(texture);
    RasterSource source{};
    const RasterSource* sourcePtr = nullptr;
    if (image != nullptr) {
        if (!SourceOf(image, source))
            return;
        sourcePtr = &source;
    }
    // A lone triangle has no rows to share.
    if (triangleCount > 1 && TriangleListsByRows()) {
        RasterizeTriangleRows(vertices, triangleCount, sourcePtr, colour, clip, bits, pitch, format, dx, dy,
                              smooth);
        return;
    }
    for (int t = 0; t < triangleCount; ++t) {
        TexturedVertex triangle[3];
        // Each triangle chooses separately whether its vertex colours are interpolated.
        const bool vertexColour = ListTriangle(vertices, t, dx, dy, triangle);
        RasterizeStrip(triangle, 3, sourcePtr, colour, clip, bits, pitch, format, smooth, vertexColour);
    }
}

} // namespace Pavo
