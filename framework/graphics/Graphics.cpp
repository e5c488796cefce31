/*
 * Implements the core of the drawing context: construction over a destination image, the
 * saved-state stack, the clip and the shape primitives. Each primitive moves caller coordinates
 * into device coordinates with the translation, limits its work to mClipRect, and hands the result
 * to the destination image's own drawing call with the current colour and draw mode. Saving and
 * restoring copy only the GraphicsState base, so the stack never holds copies of itself.
 */
#include "framework/graphics/Graphics.h"

#include "framework/images/Image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace Pavo {

Image gEmptyImage;

Graphics::Graphics(Image* image)
{
    if (image) {
        mDestImage = image;
        mClipRect = Rect(0, 0, image->mWidth, image->mHeight);
        mIs3D = image->DrawsIn3D();
    } else {
        mDestImage = &gEmptyImage;
        mClipRect = Rect(0, 0, 0, 0);
        mIs3D = false;
    }
}

// Only the GraphicsState base is copied, so the new object's mStateStack starts empty.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::Clone() const
{
    return new Graphics(*this);
}

Graphics* CreateGraphicsForImage(Image* image)
{
    return new Graphics(image);
}

void Graphics::SaveState()
{
    // The front is the most recent entry, so RestoreState pops states in reverse order of saving.
    mStateStack.push_front(static_cast<const GraphicsState&>(*this));
}

void Graphics::RestoreState()
{
    if (mStateStack.empty())
        return;
    static_cast<GraphicsState&>(*this) = mStateStack.front();
    mStateStack.pop_front();
}

void Graphics::ModulateColor(const Color& color)
{
    mColor = Color::Modulate(mColor, color);
}

void Graphics::SetClip(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // Unlike IntersectClip, this can widen the clip again, but never past the destination. With a
    // translation of (10, 5) on a 40 x 40 image, SetClip(0, 0, 50, 50) gives (10, 5, 30, 35).
    mClipRect = Rect::Intersect(Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight),
                                Rect(DeviceX(x), DeviceY(y), width, height));
}

void Graphics::IntersectClip(int32_t x, int32_t y, int32_t width, int32_t height)
{
    mClipRect = Rect::Intersect(mClipRect, Rect(DeviceX(x), DeviceY(y), width, height));
}

void Graphics::FillRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (mColor.mAlpha == 0)
        return;
    // Handed on even when empty: the image operation then draws nothing.
    Rect r = Rect::Intersect(Rect(DeviceX(x), DeviceY(y), width, height), mClipRect);
    mDestImage->FillRectangle(r, mColor, mDrawMode);
}

void Graphics::OutlineRectangle(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (mColor.mAlpha == 0)
        return;
    const Rect outline(DeviceX(x), DeviceY(y), width + 1, height + 1);
    // The outline covers width + 1 by height + 1 pixels because its far edges are inclusive. When
    // the outline lies wholly inside the clip, the image draws it in one call. Otherwise four
    // clipped fills draw it: the top and bottom rows, then the side columns between them. The side
    // columns are only height - 1 tall, so no corner is drawn twice, which matters in additive
    // mode.
    if (Rect::Intersect(outline, mClipRect) == outline) {
        mDestImage->OutlineRectangle(Rect(outline.mX, outline.mY, width, height), mColor, mDrawMode);
        return;
    }
    FillRectangle(x, y, width + 1, 1);
    FillRectangle(x, y + height, width + 1, 1);
    FillRectangle(x, y + 1, 1, height - 1);
    FillRectangle(x + width, y + 1, 1, height - 1);
}

void Graphics::ClearArea(int32_t width, int32_t height)
{
    // The translation is truncated here the same way DeviceX(0) and DeviceY(0) would truncate it.
    const Rect area(static_cast<int32_t>(mTransX), static_cast<int32_t>(mTransY), width, height);
    mDestImage->ClearRectangle(Rect::Intersect(area, mClipRect));
}

// Clips in double precision, first against the left and right edges with the points ordered by x,
// then against the top and bottom with the points ordered by y. The far edges are the last pixel
// inside the clip. With the clip (0, 0, 100, 100), the line (-10, 0) to (10, 20) becomes (0, 10)
// to (10, 20). A vertical or horizontal segment outside the clip returns before any division, so
// no zero divisor is reached.
void Graphics::DrawLineSegment(int32_t ix1, int32_t iy1, int32_t ix2, int32_t iy2)
{
    double x1 = ix1 + static_cast<double>(mTransX);
    double y1 = iy1 + static_cast<double>(mTransY);
    double x2 = ix2 + static_cast<double>(mTransX);
    double y2 = iy2 + static_cast<double>(mTransY);

    const double left = mClipRect.mX;
    const double right = static_cast<double>(mClipRect.mX) + mClipRect.mWidth;
    const double top = mClipRect.mY;
    const double bottom = static_cast<double>(mClipRect.mY) + mClipRect.mHeight;

    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < left) {
        if (x2 < left)
            return;
        y1 += (y2 - y1) / (x2 - x1) * (left - x1);
        x1 = left;
    }
    if (x2 >= right) {
        if (x1 >= right)
            return;
        y2 += (y2 - y1) / (x2 - x1) * ((right - 1) - x2);
        x2 = right - 1;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < top) {
        if (y2 < top)
            return;
        x1 += (x2 - x1) / (y2 - y1) * (top - y1);
        y1 = top;
    }
    if (y2 >= bottom) {
        if (y1 >= bottom)
            return;
        x2 += (x2 - x1) / (y2 - y1) * ((bottom - 1) - y2);
        y2 = bottom - 1;
    }
    mDestImage->DrawLineSegment(x1, y1, x2, y2, mColor, mDrawMode);
}

namespace {

struct ActiveEdge
{
    double mX;
    double mDX;
    int32_t mEdge; // joins vertex mEdge and the next one
};

} // namespace

void Graphics::FillPolygon(const Point* points, int32_t count)
{
    if (!points || count < 3)
        return;
    // When the destination reports that its 3-D fill handled the polygon, the software scan below
    // is skipped.
    if (mDestImage->FillPolygon3D(points, count, mClipRect, mColor, mDrawMode, static_cast<int32_t>(mTransX),
                                  static_cast<int32_t>(mTransY), true))
        return;

    // Concave-polygon scan conversion with an active edge list. Everything lives in this call, so
    // two threads may fill polygons at once.
    const double tx = mTransX;
    const double ty = mTransY;
    auto vertexY = [&](int32_t i) { return points[i].mY + ty; };

    // Vertex indices ordered by y let each scanline pick up just the vertices its pixel centre has
    // passed.
    std::vector<int32_t> sorted(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        sorted[static_cast<size_t>(i)] = i;
    std::sort(sorted.begin(), sorted.end(),
              [&](int32_t a, int32_t b) { return points[a].mY < points[b].mY; });

    std::vector<ActiveEdge> active;
    active.reserve(static_cast<size_t>(count));
    Span spans[MAX_POLYGON_SPANS];
    int32_t spanCount = 0;

    auto removeEdge = [&](int32_t edge) {
        for (size_t j = 0; j < active.size(); ++j) {
            if (active[j].mEdge == edge) {
                active.erase(active.begin() + static_cast<std::ptrdiff_t>(j));
                return;
            }
        }
    };
    auto insertEdge = [&](int32_t edge, int32_t line) {
        const int32_t next = edge < count - 1 ? edge + 1 : 0;
        const Point* p;
        const Point* q;
        if (points[edge].mY < points[next].mY) {
            p = &points[edge];
            q = &points[next];
        } else {
            p = &points[next];
            q = &points[edge];
        }
        const double dx = (static_cast<double>(q->mX) - p->mX) / (static_cast<double>(q->mY) - p->mY);
        // The x of the edge at the centre of line s. The points are untranslated, so ty is taken
        // off the line before the slope is applied and tx is added after.
        const double x = dx * (line + 0.5 - p->mY - ty) + p->mX + tx;
        active.push_back(ActiveEdge{x, dx, edge});
    };

    const double clipTop = mClipRect.mY;
    const double clipBottom = static_cast<double>(mClipRect.mY) + mClipRect.mHeight - 1;
    const double clipLeft = mClipRect.mX;
    const double clipRight = static_cast<double>(mClipRect.mX) + mClipRect.mWidth - 1;

    // Lines are sampled at pixel centres (s + 0.5). A top vertex at y 3.2 gives ceil(2.7) = 3,
    // whose centre 3.5 lies below it.
    const double firstLine = std::max(clipTop, std::ceil(vertexY(sorted.front()) - 0.5));
    const double lastLine = std::min(clipBottom, std::floor(vertexY(sorted.back()) - 0.5));

    if (firstLine <= lastLine) {
        const int32_t y0 = static_cast<int32_t>(firstLine);
        const int32_t y1 = static_cast<int32_t>(lastLine);
        int32_t k = 0;
        for (int32_t s = y0; s <= y1; ++s) {
            // For each newly passed vertex, the edge to each neighbour is removed when the
            // neighbour lies above this centre, or inserted when it lies below. An edge lying
            // wholly between two centres is never entered.
            for (; k < count && vertexY(sorted[static_cast<size_t>(k)]) <= s + 0.5; ++k) {
                const int32_t v = sorted[static_cast<size_t>(k)];
                const int32_t prev = v > 0 ? v - 1 : count - 1;
                if (vertexY(prev) <= s - 0.5)
                    removeEdge(prev);
                else if (vertexY(prev) > s + 0.5)
                    insertEdge(prev, s);
                const int32_t next = v < count - 1 ? v + 1 : 0;
                if (vertexY(next) <= s - 0.5)
                    removeEdge(v);
                else if (vertexY(next) > s + 0.5)
                    insertEdge(v, s);
            }

            std::sort(active.begin(), active.end(),
                      [](const ActiveEdge& a, const ActiveEdge& b) { return a.mX < b.mX; });
            // Sorted edges pair up into inside spans. A pixel counts when its centre lies between
            // the pair: edges at 2.3 and 6.8 give l = 2 and r = 6, five pixels.
            for (size_t j = 0; j + 1 < active.size(); j += 2) {
                const double l = std::max(clipLeft, std::ceil(active[j].mX - 0.5));
                const double r = std::min(clipRight, std::floor(active[j + 1].mX - 0.5));
                if (r >= l && spanCount < MAX_POLYGON_SPANS) {
                    // Both ends lie inside the clip here, so the conversions cannot overflow.
                    const int32_t left = static_cast<int32_t>(l);
                    const int32_t rightEdge = static_cast<int32_t>(r);
                    spans[spanCount++] = Span{s, left, rightEdge - left + 1};
                }
                // Each edge advances by its slope to the next line's centre.
                active[j].mX += active[j].mDX;
                active[j + 1].mX += active[j + 1].mDX;
            }
        }
    }
    // Called even when spanCount is 0.
    mDestImage->FillSpans(spans, spanCount, mColor, mDrawMode);
}

} // namespace Pavo
