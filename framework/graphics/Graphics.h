// The drawing context every screen, widget and scene draws through: one destination image plus the
// drawing state (translation, scale, clip, colour, font, draw mode and flags). Calls are turned into
// device coordinates, clipped and handed to the destination's drawing operations.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/graphics/Vector2F.h"

#include <cstdint>
#include <list>
#include <string>

namespace Pavo {

class Image;
class Font;
class DrawTransform;

// The image a Graphics made without one draws into: 0 x 0, every operation empty.
extern Image gEmptyImage;

class GraphicsState
{
public:
    // Never null; not owned.
    Image* mDestImage = &gEmptyImage;
    // Added to every coordinate the caller passes.
    float mTransX = 0;
    float mTransY = 0;
    // Used by image drawing and bitmap-font glyphs only; shapes are not scaled.
    float mScaleX = 1;
    float mScaleY = 1;
    float mScaleOrigX = 0;
    float mScaleOrigY = 0;
    // In device coordinates (the destination's own pixels, translation applied).
    Rect mClipRect;
    Color mColor = Color(0, 0, 0, 255);
    // Not owned.
    Font* mFont = nullptr;
    // 0 normal, 1 additive, 2 solid colour.
    int32_t mDrawMode = 0;
    // Images are drawn with the current colour as a multiplier, else with white.
    bool mColorizeImages = false;
    // Nearest pixel instead of filtered stretches.
    bool mFastStretch = false;
    // Colour escapes of coloured text are interpreted.
    bool mColorEscapes = true;
    // Linear instead of nearest filtering for transformed and textured-triangle blits.
    bool mLinearBlend = false;
    // The destination draws through the 3-D renderer.
    bool mIs3D = false;
};

class Graphics : public GraphicsState
{
public:
    // Most spans one polygon fill stores; the rest are dropped.
    static constexpr int32_t MAX_POLYGON_SPANS = 8192;

    // A null image draws into gEmptyImage with the clip (0, 0, 0, 0).
    explicit Graphics(Image* image = nullptr);
    // Copies the state; the copy's state stack starts empty.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy; the caller owns it.
    Graphics* Clone() const;

    void SaveState();
    // Nothing when no state is saved.
    void RestoreState();

    void ModulateColor(const Color& color);

    // Device position of an integer coordinate: truncated toward zero.
    int32_t DeviceX(int32_t x) const { return static_cast<int32_t>(static_cast<double>(mTransX) + x); }
    int32_t DeviceY(int32_t y) const { return static_cast<int32_t>(static_cast<double>(mTransY) + y); }
    // The current colour when colorizeImages is set, else white.
    const Color& GetImageColor() const { return mColorizeImages ? mColor : Color::White; }

    // The clip becomes the given rectangle, limited to the destination.
    void SetClip(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetClip(const Rect& rect) { SetClip(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // The clip can only shrink.
    void IntersectClip(int32_t x, int32_t y, int32_t width, int32_t height);
    void IntersectClip(const Rect& rect) { IntersectClip(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

    void FillRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
    void FillRectangle(const Rect& rect) { FillRectangle(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // Covers columns x .. x + width and rows y .. y + height.
    void OutlineRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
    void OutlineRectangle(const Rect& rect) { OutlineRectangle(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // Clears from the translation origin; the colour is not used.
    void ClearArea(int32_t width, int32_t height);
    void DrawLineSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // Fewer than 3 points draw nothing.
    void FillPolygon(const Point* points, int32_t count);

    // ---- Image drawing (GraphicsImage.cpp, GraphicsSector.cpp, GraphicsGrid.cpp) ----
    // The image is never owned. Positions are in the caller's coordinates; the translation (and,
    // for the integer part and glyph draws, the scale about the scale origin) is applied here.
    void DrawImageAt(Image* image, int32_t x, int32_t y);
    // Nothing when the source runs past the image's right or bottom edge.
    void DrawImagePart(Image* image, int32_t x, int32_t y, const Rect& src);
    void DrawImageStretched(Image* image, int32_t x, int32_t y, int32_t width, int32_t height);
    void DrawImagePartStretched(Image* image, const Rect& dest, const Rect& src);
    void DrawImagePartStretchedMirrored(Image* image, const Rect& dest, const Rect& src, bool mirror);
    void DrawImageMirrored(Image* image, int32_t x, int32_t y);
    // Nothing when the source runs past the image's right or bottom edge.
    void DrawImagePartMirrored(Image* image, int32_t x, int32_t y, const Rect& src);
    void DrawImageSubpixel(Image* image, float x, float y);
    void DrawImagePartSubpixel(Image* image, float x, float y, const Rect& src);
    // src null: the whole image. The centre is relative to the image part's top-left corner.
    void DrawImageRotatedAbout(Image* image, float x, float y, float centerX, float centerY, const Rect* src,
                               double angle);
    // The transform's origin is the centre of the source part; (x, y) places that centre.
    void DrawImagePartTransformed(Image* image, const DrawTransform& transform, const Rect& src, float x,
                                  float y, bool subpixel);
    void DrawImageTransformed(Image* image, const DrawTransform& transform, float x, float y);
    // The source part centred on the matrix's image of the origin, moved by (x, y) and the translation.
    void DrawImagePartMatrix(Image* image, const Matrix3x3& matrix, const Rect& src, float x, float y);
    void DrawImageTransformedSubpixel(Image* image, const DrawTransform& transform, float x, float y);
    // A sub-pixel part draw that honours the Graphics scale about the scale origin.
    void DrawImagePartScaledSubpixel(Image* image, float x, float y, const Rect& src);
    // Three vertices; they stay in the caller's coordinates, the translation goes along.
    void DrawTexturedTriangle(Image* image, const TexturedVertex* vertices);
    void DrawTexturedTriangles(Image* image, const TexturedVertex* vertices, int32_t triangleCount);
    // The pie between the rays at start and end (radians from straight up, counter-clockwise on
    // screen), cut off by the destination rectangle's border.
    void DrawImageSector(Image* image, double start, double end, double rotation, const Rect& src,
                         const Rect& dest);
    // Corner k of the unit square, counter-clockwise from straight up; (0, 0) for a negative k.
    static Vector2F GetOctantCorner(int32_t k);
    // Nine-piece boxes: corners keep their size, edges and middle are tiled.
    void DrawImageGrid(const Rect& dest, const Rect& src, Image* image);
    void DrawImageGrid(const Rect& dest, Image* image);
    // borders: left, top, right and bottom widths in the rectangle's x, y, width and height.
    void DrawImageGridWithBorders(const Rect& src, const Rect& dest, Image* image, const Rect& borders);
    // The eight border pieces of the thirds box at sub-pixel positions; no middle.
    void DrawImageGridSubpixel(const Rect& src, const Rect& dest, Image* image);

    // ---- Text (GraphicsText.cpp) ----
    // One line with y the baseline; escapes are not interpreted. Nothing without a font.
    void DrawText(const std::wstring& text, int32_t x, int32_t y);
    int32_t MeasureTextWidth(const std::wstring& text);
    // Draws or measures [start, start + length) with colour escapes; length < 0 means to the end;
    // colour -1 (0xAARRGGBB) means the current colour. Returns the width written.
    int32_t WriteColoredText(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                             int32_t justification, bool draw, int32_t start, int32_t length, int32_t color);
    // -1 when nothing of [start, limit) is left.
    int32_t WriteColoredLine(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                             int32_t justification, int32_t start, int32_t count, int32_t color, int32_t limit);
    // Word-wraps into the rectangle's width; returns the height used. spacing -1: the font's.
    int32_t WriteWrappedText(const std::wstring& text, const Rect& rect, int32_t spacing, int32_t justification,
                             int32_t* widest);
    int32_t MeasureWrappedTextHeight(int32_t width, const std::wstring& text, int32_t spacing, int32_t* widest);

private:
    void BlitVisiblePart(Image* image, int32_t x, int32_t y, const Rect& src);
    void DrawImageSectorOctant(Image* image, int32_t k, double from, double to, const Vector2F& center,
                               float halfWidth, float halfHeight, const Vector2F& texCenter, float halfU,
                               float halfV, uint32_t color, const RowMatrix3* rotation);

    // Saved states, the most recent first.
    std::list<GraphicsState> mStateStack;
};

// A heap Graphics over the image; the caller owns it.
Graphics* CreateGraphicsForImage(Image* image);

} // namespace Pavo
