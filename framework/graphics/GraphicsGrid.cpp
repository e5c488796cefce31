// Nine-piece boxes: corners drawn once, edges and middle repeated under narrowed clips.
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"

#include <cmath>

namespace Pavo {

namespace {

// Pieces of size piece that cover length (none when either is not positive).
int32_t TileCount(int32_t length, int32_t piece)
{
    // A non-positive piece gives no tiles, which also keeps the division below from dividing by
    // zero.
    if (piece <= 0)
        return 0;
    // Rounds up so a partial last piece still counts: length 10 with piece 4 gives (10 + 3) / 4 =
    // 3. A zero or negative length gives 0 or less, clamped to 0 below.
    const int32_t n = (length + piece - 1) / piece;
    return n > 0 ? n : 0;
}

// Narrows the copy's clip to a band of the box. At a scale the band's edges move as DrawImagePart
// moves the corners of the pieces, so a band ends where the scaled corner beside it begins.
void IntersectBandClip(Graphics& g, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // At unit scale the band goes to IntersectClip in the caller's coordinates unchanged.
    if (g.mScaleX == 1 && g.mScaleY == 1) {
        g.IntersectClip(x, y, width, height);
        return;
    }
    // Same formula DrawImagePart uses to place a piece: device 110, origin 100 and scale 1.5 give
    // floor(15) + 100 = 115.
    auto scaled = [](int32_t device, float origin, float scale) {
        return static_cast<int32_t>(std::floor((static_cast<float>(device) - origin) * scale) + origin);
    };
    const int32_t left = scaled(g.DeviceX(x), g.mScaleOrigX, g.mScaleX);
    const int32_t top = scaled(g.DeviceY(y), g.mScaleOrigY, g.mScaleY);
    const int32_t right = scaled(g.DeviceX(x + width), g.mScaleOrigX, g.mScaleX);
    const int32_t bottom = scaled(g.DeviceY(y + height), g.mScaleOrigY, g.mScaleY);
    // Both edges go through the formula and the size is their difference, so neighbouring bands
    // meet exactly; the result is written to mClipRect in device coordinates.
    g.mClipRect = Rect::Intersect(g.mClipRect, Rect(left, top, right - left, bottom - top));
}

} // namespace

void Graphics::DrawImageGrid(const Rect& dest, Image* image)
{
    // Uses the whole image as the nine-piece source.
    DrawImageGrid(dest, Rect(0, 0, image->mWidth, image->mHeight), image);
}

void Graphics::DrawImageGrid(const Rect& d, const Rect& s, Image* image)
{
    // An empty source has no pieces, so nothing is drawn.
    if (s.mWidth < 1 || s.mHeight < 1)
        return;
    // Corners take a third of each side and the middle keeps the remainder: a 10-wide source gives
    // cw 3 and mw 4.
    const int32_t cw = s.mWidth / 3;
    const int32_t ch = s.mHeight / 3;
    const int32_t mw = s.mWidth - 2 * cw;
    const int32_t mh = s.mHeight - 2 * ch;
    // Destination position of the right column and bottom row, so the far corners sit flush with
    // the box's right and bottom edges.
    const int32_t right = d.mX + d.mWidth - cw;
    const int32_t bottom = d.mY + d.mHeight - ch;

    // Corners are drawn under this context's own clip; the right column's source x, s.mX + mw +
    // cw, equals s.mX + s.mWidth - cw.
    DrawImagePart(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImagePart(image, right, d.mY, Rect(s.mX + mw + cw, s.mY, cw, ch));
    DrawImagePart(image, d.mX, bottom, Rect(s.mX, s.mY + mh + ch, cw, ch));
    DrawImagePart(image, right, bottom, Rect(s.mX + mw + cw, s.mY + mh + ch, cw, ch));

    // Tiles needed to cover the space between the corners: a 30-wide box with cw 3 and mw 4 leaves
    // 24, giving 6 columns; 25 would give 7, the last cut by the clip.
    const int32_t columns = TileCount(d.mWidth - 2 * cw, mw);
    const int32_t rows = TileCount(d.mHeight - 2 * ch, mh);
    {
        // Each band draws through a copy whose narrowed clip is dropped at the closing brace, so
        // the next band starts again from this context's clip.
        Graphics g(*this);
        // The top and bottom edge band spans the middle width only, so an overhanging last tile
        // cannot paint over the right corners.
        IntersectBandClip(g, d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
        for (int32_t i = 0; i < columns; ++i) {
            g.DrawImagePart(image, d.mX + cw + i * mw, d.mY, Rect(s.mX + cw, s.mY, mw, ch));
            g.DrawImagePart(image, d.mX + cw + i * mw, bottom, Rect(s.mX + cw, s.mY + mh + ch, mw, ch));
        }
    }
    {
        Graphics g(*this);
        // Left and right edges tile down the middle height only, keeping the last row off the
        // bottom corners.
        IntersectBandClip(g, d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
        for (int32_t j = 0; j < rows; ++j) {
            g.DrawImagePart(image, d.mX, d.mY + ch + j * mh, Rect(s.mX, s.mY + ch, cw, mh));
            g.DrawImagePart(image, right, d.mY + ch + j * mh, Rect(s.mX + mw + cw, s.mY + ch, cw, mh));
        }
    }
    {
        Graphics g(*this);
        // The middle tiles fill the inner box column by column under a clip of exactly that box.
        IntersectBandClip(g, d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
        for (int32_t i = 0; i < columns; ++i)
            for (int32_t j = 0; j < rows; ++j)
                g.DrawImagePart(image, d.mX + cw + i * mw, d.mY + ch + j * mh, Rect(s.mX + cw, s.mY + ch, mw, mh));
    }
}

// Same layout as DrawImageGrid, but corner sizes come from borders read as left, top, right and
// bottom thicknesses, and the source comes before the destination in the arguments.
void Graphics::DrawImageGridWithBorders(const Rect& s, const Rect& d, Image* image, const Rect& borders)
{
    const int32_t l = borders.mX;
    const int32_t t = borders.mY;
    const int32_t r = borders.mWidth;
    const int32_t b = borders.mHeight;
    const int32_t right = d.mX + d.mWidth - r;
    const int32_t bottom = d.mY + d.mHeight - b;
    // Source x and y where the right column and bottom row begin.
    const int32_t srcRight = s.mX + s.mWidth - r;
    const int32_t srcBottom = s.mY + s.mHeight - b;

    DrawImagePart(image, d.mX, d.mY, Rect(s.mX, s.mY, l, t));
    DrawImagePart(image, right, d.mY, Rect(srcRight, s.mY, r, t));
    DrawImagePart(image, d.mX, bottom, Rect(s.mX, srcBottom, l, b));
    DrawImagePart(image, right, bottom, Rect(srcRight, srcBottom, r, b));

    // Borders that leave no middle give no band to tile: those bands are left out.
    const int32_t mw = s.mWidth - l - r;
    const int32_t mh = s.mHeight - t - b;
    // Example: a 40-wide source with left and right borders of 8 leaves mw 24; a 100-wide box
    // gives TileCount(84, 24) = 4 columns.
    const int32_t columns = TileCount(d.mWidth - r - l, mw);
    const int32_t rows = TileCount(d.mHeight - b - t, mh);
    {
        Graphics g(*this);
        IntersectBandClip(g, d.mX + l, d.mY, d.mWidth - r - l, d.mHeight);
        for (int32_t i = 0; i < columns; ++i) {
            g.DrawImagePart(image, d.mX + l + i * mw, d.mY, Rect(s.mX + l, s.mY, mw, t));
            g.DrawImagePart(image, d.mX + l + i * mw, bottom, Rect(s.mX + l, srcBottom, mw, b));
        }
    }
    {
        Graphics g(*this);
        IntersectBandClip(g, d.mX, d.mY + t, d.mWidth, d.mHeight - b - t);
        for (int32_t j = 0; j < rows; ++j) {
            g.DrawImagePart(image, d.mX, d.mY + t + j * mh, Rect(s.mX, s.mY + t, l, mh));
            g.DrawImagePart(image, right, d.mY + t + j * mh, Rect(srcRight, s.mY + t, r, mh));
        }
    }
    {
        Graphics g(*this);
        IntersectBandClip(g, d.mX + l, d.mY + t, d.mWidth - r - l, d.mHeight - b - t);
        for (int32_t i = 0; i < columns; ++i)
            for (int32_t j = 0; j < rows; ++j)
                g.DrawImagePart(image, d.mX + l + i * mw, d.mY + t + j * mh, Rect(s.mX + l, s.mY + t, mw, mh));
    }
}

// Draws the four corners and the four edges at float positions through
// DrawImagePartScaledSubpixel, which applies the context's scale through a transform instead of
// DrawImagePart's rounding.
void Graphics::DrawImageGridSubpixel(const Rect& s, const Rect& d, Image* image)
{
    if (s.mWidth < 1 || s.mHeight < 1)
        return;
    const int32_t cw = s.mWidth / 3;
    const int32_t ch = s.mHeight / 3;
    const int32_t mw = s.mWidth - 2 * cw;
    const int32_t mh = s.mHeight - 2 * ch;
    const float right = static_cast<float>(d.mX + d.mWidth - cw);
    const float bottom = static_cast<float>(d.mY + d.mHeight - ch);
    const float left = static_cast<float>(d.mX);
    const float top = static_cast<float>(d.mY);

    DrawImagePartScaledSubpixel(image, left, top, Rect(s.mX, s.mY, cw, ch));
    DrawImagePartScaledSubpixel(image, right, top, Rect(s.mX + mw + cw, s.mY, cw, ch));
    DrawImagePartScaledSubpixel(image, left, bottom, Rect(s.mX, s.mY + mh + ch, cw, ch));
    DrawImagePartScaledSubpixel(image, right, bottom, Rect(s.mX + mw + cw, s.mY + mh + ch, cw, ch));

    const int32_t columns = TileCount(d.mWidth - 2 * cw, mw);
    const int32_t rows = TileCount(d.mHeight - 2 * ch, mh);
    {
        Graphics g(*this);
        // The band is narrowed in unscaled terms with IntersectClip, since
        // DrawImagePartScaledSubpixel rescales the clip itself when a scale is set.
        g.IntersectClip(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
        for (int32_t i = 0; i < columns; ++i) {
            const float x = static_cast<float>(d.mX + cw + i * mw);
            g.DrawImagePartScaledSubpixel(image, x, top, Rect(s.mX + cw, s.mY, mw, ch));
            g.DrawImagePartScaledSubpixel(image, x, bottom, Rect(s.mX + cw, s.mY + mh + ch, mw, ch));
        }
    }
    {
        Graphics g(*this);
        g.IntersectClip(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
        for (int32_t j = 0; j < rows; ++j) {
            const float y = static_cast<float>(d.mY + ch + j * mh);
            g.DrawImagePartScaledSubpixel(image, left, y, Rect(s.mX, s.mY + ch, cw, mh));
            g.DrawImagePartScaledSubpixel(image, right, y, Rect(s.mX + mw + cw, s.mY + ch, cw, mh));
        }
    }
}

} // namespace Pavo
