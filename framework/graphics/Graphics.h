// The drawing context every screen, widget and scene draws through: one destination image plus the
// drawing state (translation, scale, clip, colour, font, draw mode and flags). Calls are turned into
// device coordinates, clipped and handed to the destination's drawing operations.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

#include <cstdint>
#include <list>

namespace Pavo {

class Image;
class Font;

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

private:
    // Saved states, the most recent first.
    std::list<GraphicsState> mStateStack;
};

// A heap Graphics over the image; the caller owns it.
Graphics* CreateGraphicsForImage(Image* image);

} // namespace Pavo
