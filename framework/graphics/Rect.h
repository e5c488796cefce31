// Integer, float and double rectangles and the integer point.
// A rectangle covers x .. x + width - 1 and y .. y + height - 1 (right and bottom edges excluded);
// width or height 0 is a valid empty rectangle that keeps its position.
#pragma once

#include <algorithm>
#include <cstdint>

namespace Pavo {

class Point
{
public:
    int32_t mX = 0;
    int32_t mY = 0;

    Point() = default;
    Point(int32_t x, int32_t y) : mX(x), mY(y) {}

    bool operator==(const Point& o) const { return mX == o.mX && mY == o.mY; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

class Rect
{
public:
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;

    Rect() = default;
    Rect(int32_t x, int32_t y, int32_t width, int32_t height) : mX(x), mY(y), mWidth(width), mHeight(height)
    {
    }

    // A negative width or height gives (0, 0, 0, 0); exactly 0 keeps its position, so two
    // rectangles that touch intersect in an empty rectangle on the shared edge.
    static Rect Intersect(const Rect& a, const Rect& b);
    // Empty rectangles take part like any other.
    static Rect UnionWith(const Rect& a, const Rect& b);
    // Strict: rectangles that only touch do not overlap.
    static bool Overlaps(const Rect& a, const Rect& b);

    bool ContainsXY(int32_t x, int32_t y) const
    {
        return mX <= x && x < int64_t(mX) + mWidth && mY <= y && y < int64_t(mY) + mHeight;
    }
    bool ContainsPoint(const Point& p) const { return ContainsXY(p.mX, p.mY); }

    bool operator==(const Rect& o) const
    {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

class RectF
{
public:
    float mX = 0;
    float mY = 0;
    float mWidth = 0;
    float mHeight = 0;

    RectF() = default;
    RectF(float x, float y, float width, float height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // The edge sums are rounded to float before comparing.
    bool ContainsXY(float x, float y) const;
    static RectF UnionWith(const RectF& a, const RectF& b);

    bool operator==(const RectF& o) const
    {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    bool operator!=(const RectF& o) const { return !(*this == o); }
};

class RectD
{
public:
    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;

    RectD() = default;
    RectD(double x, double y, double width, double height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // As Rect::Intersect, in doubles.
    static RectD Intersect(const RectD& a, const RectD& b);

    bool operator==(const RectD& o) const
    {
        return mX == o.mX && mY == o.mY && mWidth == o.mWidth && mHeight == o.mHeight;
    }
    bool operator!=(const RectD& o) const { return !(*this == o); }
};

inline Rect Rect::Intersect(const Rect& a, const Rect& b)
{
    // 64-bit edges: rectangles near the int32 limits must not overflow.
    int64_t x = std::max(a.mX, b.mX);
    int64_t y = std::max(a.mY, b.mY);
    int64_t right = std::min(int64_t(a.mX) + a.mWidth, int64_t(b.mX) + b.mWidth);
    int64_t bottom = std::min(int64_t(a.mY) + a.mHeight, int64_t(b.mY) + b.mHeight);
    int64_t w = right - x;
    int64_t h = bottom - y;
    if (w < 0 || h < 0)
        return Rect(0, 0, 0, 0);
    return Rect(int32_t(x), int32_t(y), int32_t(w), int32_t(h));
}

inline Rect Rect::UnionWith(const Rect& a, const Rect& b)
{
    int64_t x = std::min(a.mX, b.mX);
    int64_t y = std::min(a.mY, b.mY);
    int64_t right = std::max(int64_t(a.mX) + a.mWidth, int64_t(b.mX) + b.mWidth);
    int64_t bottom = std::max(int64_t(a.mY) + a.mHeight, int64_t(b.mY) + b.mHeight);
    return Rect(int32_t(x), int32_t(y), int32_t(right - x), int32_t(bottom - y));
}

inline bool Rect::Overlaps(const Rect& a, const Rect& b)
{
    return int64_t(a.mX) < int64_t(b.mX) + b.mWidth && int64_t(b.mX) < int64_t(a.mX) + a.mWidth &&
           int64_t(a.mY) < int64_t(b.mY) + b.mHeight && int64_t(b.mY) < int64_t(a.mY) + a.mHeight;
}

inline bool RectF::ContainsXY(float x, float y) const
{
    float right = mX + mWidth;
    float bottom = mY + mHeight;
    return mX <= x && x < right && mY <= y && y < bottom;
}

inline RectF RectF::UnionWith(const RectF& a, const RectF& b)
{
    float x = std::min(a.mX, b.mX);
    float y = std::min(a.mY, b.mY);
    float right = std::max(a.mX + a.mWidth, b.mX + b.mWidth);
    float bottom = std::max(a.mY + a.mHeight, b.mY + b.mHeight);
    return RectF(x, y, right - x, bottom - y);
}

inline RectD RectD::Intersect(const RectD& a, const RectD& b)
{
    double x = std::max(a.mX, b.mX);
    double y = std::max(a.mY, b.mY);
    double w = std::min(a.mX + a.mWidth, b.mX + b.mWidth) - x;
    double h = std::min(a.mY + a.mHeight, b.mY + b.mHeight) - y;
    if (w < 0 || h < 0)
        return RectD(0, 0, 0, 0);
    return RectD(x, y, w, h);
}

} // namespace Pavo
