// Sutherland-Hodgman clipping of one triangle against the four edges of a clip rectangle, on float
// vertices. Internal to the rasterizer.
#pragma once

#include "framework/graphics/TexturedVertex.h"

namespace Pavo {

// Intersection vertices of one triangle's clipping. Owned by the caller, so clipping shares no
// state between calls; Reset before every triangle. Four edges add at most 8 vertices.
struct ClipVertexPool
{
    static constexpr int CAPACITY = 64;
    TexturedVertex vertices[CAPACITY];
    int count = 0;

    void Reset() { count = 0; }
    // Null when full, which one triangle never reaches.
    TexturedVertex* Next() { return count < CAPACITY ? &vertices[count++] : nullptr; }
};

// Vertex lists are null-terminated arrays of pointers with room for this many entries.
constexpr int CLIP_LIST_SIZE = 64;

// Fills vertex n between inside vertex i and outside vertex o where x (or y) equals edge; the
// clipped coordinate is interpolated like the others. Colour bytes are interpolated one by one.
void InterpolateAtX(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge);
void InterpolateAtY(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge);

// One pass over the null-terminated list in; writes the clipped list to out (null-terminated) and
// returns its length. A vertex on the edge is inside.
int ClipAgainstLeft(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                    float edge);
int ClipAgainstRight(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                     float edge);
int ClipAgainstTop(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                   float edge);
int ClipAgainstBottom(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                      float edge);

// Clips the triangle in[0..2] to left <= x <= right, top <= y <= bottom. Returns the vertex count of
// the clipped polygon (0, or 3 to 7), left in out (CLIP_LIST_SIZE entries). The pool is reset first;
// the polygon's new vertices live in it until the next call.
int ClipTriangle(ClipVertexPool& pool, const TexturedVertex** out, const TexturedVertex* const* in,
                 float left, float right, float top, float bottom);

} // namespace Pavo
