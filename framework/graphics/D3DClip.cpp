// The renderer's vertex list and the polygon clipping its draws use.
#include "framework/graphics/D3DInterface.h"

#include <algorithm>
#include <cstring>

namespace Pavo {

D3DVertexList::D3DVertexList(const D3DVertexList& other)
{
    *this = other;
}

// Self-assignment returns at once. Otherwise capacity grows to at least the source count before
// the vertices are copied, and a larger existing buffer is kept.
D3DVertexList& D3DVertexList::operator=(const D3DVertexList& other)
{
    if (this == &other)
        return *this;
    Reserve(other.mCount);
    mCount = other.mCount;
    std::copy(other.mData, other.mData + other.mCount, mData);
    return *this;
}

D3DVertexList::~D3DVertexList()
{
    // mInline is the built-in storage and is never freed; only a heap buffer made by Reserve is
    // deleted.
    if (mData != mInline)
        delete[] mData;
}

void D3DVertexList::Append(const D3DVertex& v)
{
    // A full list doubles its capacity before appending.
    if (mCount == mCapacity)
        Reserve(mCapacity * 2);
    mData[mCount++] = v;
}

// Only grows the buffer: the count and the stored vertices are kept, and an n no larger than the
// capacity does nothing.
void D3DVertexList::Reserve(int32_t n)
{
    if (n <= mCapacity)
        return;
    auto* grown = new D3DVertex[size_t(n)];
    std::copy(mData, mData + mCount, grown);
    if (mData != mInline)
        delete[] mData;
    mData = grown;
    mCapacity = n;
}

uint32_t PackD3DColor(const Color& c)
{
    // Each channel is masked to its low byte before packing, unlike Color::ToARGB.
    return uint32_t(c.mAlpha & 0xFF) << 24 | uint32_t(c.mRed & 0xFF) << 16 | uint32_t(c.mGreen & 0xFF) << 8 |
           uint32_t(c.mBlue & 0xFF);
}

D3DVertex InterpolateVertex(const D3DVertex& a, const D3DVertex& b, float t)
{
    D3DVertex out = a;
    out.x = a.x + t * (b.x - a.x);
    out.y = a.y + t * (b.y - a.y);
    out.u = a.u + t * (b.u - a.u);
    out.v = a.v + t * (b.v - a.v);
    // Colour is blended per byte only when the two ends differ, and the result is truncated. For
    // example, red going from 0 to 255 at t = 0.5 gives 127.
    if (a.diffuse != b.diffuse) {
        uint32_t c = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const float ca = float((a.diffuse >> shift) & 0xFF), cb = float((b.diffuse >> shift) & 0xFF);
            c |= (uint32_t(int32_t(ca + t * (cb - ca))) & 0xFF) << shift;
        }
        out.diffuse = c;
    }
    return out;
}

namespace {

float Component(const D3DVertex& v, D3DClipAxis axis)
{
    switch (axis) {
    case D3DClipAxis::X: return v.x;
    case D3DClipAxis::Y: return v.y;
    case D3DClipAxis::U: return v.u;
    default: return v.v;
    }
}

} // namespace

// Keeps the part of the polygon on one side of limit along the given axis (Sutherland–Hodgman). It
// adds a crossing vertex for each edge that passes the limit, and a vertex exactly on the limit
// counts as inside. Fewer than two vertices leave an empty list. The input is copied first because
// the list is rebuilt in place.
void ClipPolygonToPlane(D3DVertexList& list, D3DClipAxis axis, float limit, bool keepAbove)
{
    const int32_t n = list.Count();
    if (n < 2) {
        list.Clear();
        return;
    }
    const D3DVertexList in = list;
    list.Clear();
    auto inside = [&](const D3DVertex& v) {
        const float c = Component(v, axis);
        return keepAbove ? c >= limit : c <= limit;
    };
    for (int32_t i = 0; i < n; ++i) {
        const D3DVertex& cur = in[i];
        const D3DVertex& next = in[(i + 1) % n];
        const bool curIn = inside(cur), nextIn = inside(next);
        if (curIn)
            list.Append(cur);
        if (curIn != nextIn) {
            const float a = Component(cur, axis), b = Component(next, axis);
            // t is the fraction of the edge at which it meets the limit: with a = -2, b = 6 and
            // limit 0, t = (0 + 2) / 8 = 0.25.
            list.Append(InterpolateVertex(cur, next, (limit - a) / (b - a)));
        }
    }
}

// Four half-plane cuts, left, top, right and bottom. The right and bottom edges at mX + mWidth and
// mY + mHeight are themselves kept.
void ClipPolygonToRect(D3DVertexList& list, const Rect& rect)
{
    ClipPolygonToPlane(list, D3DClipAxis::X, float(rect.mX), true);
    ClipPolygonToPlane(list, D3DClipAxis::Y, float(rect.mY), true);
    ClipPolygonToPlane(list, D3DClipAxis::X, float(rect.mX + rect.mWidth), false);
    ClipPolygonToPlane(list, D3DClipAxis::Y, float(rect.mY + rect.mHeight), false);
}

// Cuts in texture coordinates, so the polygon keeps only the part that lies on one texture piece
// whose coordinates run 0..1.
void ClipPolygonToUnitSquare(D3DVertexList& list)
{
    ClipPolygonToPlane(list, D3DClipAxis::U, 0.0f, true);
    ClipPolygonToPlane(list, D3DClipAxis::V, 0.0f, true);
    ClipPolygonToPlane(list, D3DClipAxis::U, 1.0f, false);
    ClipPolygonToPlane(list, D3DClipAxis::V, 1.0f, false);
}

} // namespace Pavo
