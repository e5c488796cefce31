// Software triangle rasterizer: draws textured or vertex-coloured triangles into a locked 16- or
// 32-bit pixel buffer when no 3-D device draws them.
#pragma once

namespace Pavo {

class Image;
class MemoryImage;
class Matrix3x3;
class Rect;
class Color;
struct TexturedVertex;

// Destination pixel-format codes. Any other code draws as RASTER_FORMAT_8888.
enum : int
{
    RASTER_FORMAT_8888 = 0x8888, // 0xAARRGGBB, destination alpha blended and written
    RASTER_FORMAT_888 = 0x888,   // 0xAARRGGBB, destination alpha ignored and written as 0xFF
    RASTER_FORMAT_565 = 0x565,   // 16-bit r5 g6 b5
    RASTER_FORMAT_555 = 0x555,   // 16-bit x1 r5 g5 b5, top bit written as 0
};

// Draws the rectangle src of texture centred on (x, y) through m (only its first two rows are
// read), clipped to clip, tinted with colour. bits is the address of pixel (0, 0); pitch is the
// row length in bytes. clip must lie inside the buffer. A texture that is not a MemoryImage, or
// that has no pixels, draws nothing.
void RasterizeMatrixQuad(Image* texture, float x, float y, const Matrix3x3& m, const Rect& clip,
                         const Color& colour, const Rect& src, void* bits, int pitch, int format,
                         bool smooth);

// Draws triangleCount triangles (three vertices each, positions moved by dx, dy). A triangle uses
// its vertex colours when any of its three colours is non-zero. A texture that is not a
// MemoryImage (or has no pixels) counts as none: the triangles are then drawn untextured, which
// draws only those with vertex colours.
void RasterizeTriangleList(Image* texture, const TexturedVertex* vertices, int triangleCount,
                           const Rect& clip, const Color& colour, void* bits, int pitch, int format, float dx,
                           float dy, bool smooth);

// For tests and benchmarks: false draws triangle lists one triangle after another, the plain order
// the row-by-row drawing is checked against (default true). Both draw the same pixels.
void DrawTriangleListsByRows(bool byRows);
bool TriangleListsByRows();

// Draws count strip vertices as triangles (s0 s1 s2), (s1 s3 s2), (s2 s3 s4), ... clipped to clip.
// texture may be null (untextured). vertexColour turns on the interpolation of vertex colours.
void RasterizePolygon(const TexturedVertex* strip, int count, MemoryImage* texture, const Color& colour,
                      const Rect& clip, void* bits, int pitch, int format, bool smooth, bool vertexColour);

} // namespace Pavo
