/*
 * Clips a textured triangle to an axis-aligned rectangle with four Sutherland–Hodgman passes, one
 * per edge. Vertex lists are null-terminated pointer arrays; intersection vertices come from the
 * pool, which each ClipTriangle call resets, so returned pointers into the pool are only valid
 * until the next call. Passes alternate between a local scratch list and the caller's out list,
 * and a pass that leaves fewer than three vertices ends the clip with 0.
 */
#include "framework/raster/ClipTriangle.h"

#include <cstdint>

namespace Pavo {

namespace {

// Picks the byte at shift from both colours and interpolates it, going from outside at t = 0 to
// inside at t = 1.
uint32_t LerpByte(uint32_t outside, uint32_t inside, int shift, float t)
{
    const float o = float((outside >> shift) & 0xFF);
    const float i = float((inside >> shift) & 0xFF);
    // Truncated toward zero; t lies in [0, 1], so the byte stays within its two ends.
    const float value = o + t * (i - o);
    // Negative values become 0 and values over 255 are capped.
    const int32_t byte = value > 0.0f ? int32_t(value) : 0;
    return uint32_t(byte > 255 ? 255 : byte) << shift;
}

void Interpolate(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float t)
{
    // Position and texture coordinates move by the same t, so the texture stays fixed on the
    // clipped shape.
    n.x = o.x + t * (i.x - o.x);
    n.y = o.y + t * (i.y - o.y);
    n.u = o.u + t * (i.u - o.u);
    n.v = o.v + t * (i.v - o.v);
    // Each 8-bit channel is interpolated on its own, so no channel spills into the next.
    n.color = LerpByte(o.color, i.color, 24, t) | LerpByte(o.color, i.color, 16, t) |
              LerpByte(o.color, i.color, 8, t) | LerpByte(o.color, i.color, 0, t);
}

// Which side of the edge a vertex is on, and where an edge crosses it.
struct LeftEdge
{
    // A vertex exactly on the edge counts as inside.
    static bool Inside(const TexturedVertex& v, float edge) { return v.x >= edge; }
    static void Cross(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge)
    {
        InterpolateAtX(n, i, o, edge);
    }
};
struct RightEdge
{
    static bool Inside(const TexturedVertex& v, float edge) { return v.x <= edge; }
    static void Cross(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge)
    {
        InterpolateAtX(n, i, o, edge);
    }
};
struct TopEdge
{
    static bool Inside(const TexturedVertex& v, float edge) { return v.y >= edge; }
    static void Cross(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge)
    {
        InterpolateAtY(n, i, o, edge);
    }
};
struct BottomEdge
{
    static bool Inside(const TexturedVertex& v, float edge) { return v.y <= edge; }
    static void Cross(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge)
    {
        InterpolateAtY(n, i, o, edge);
    }
};

template <class Edge>
int ClipPass(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out, float edge)
{
    int count = 0;
    // An empty input list gives an empty output list.
    if (in[0] != nullptr) {
        // Room for the terminator, and one vertex plus one intersection per step.
        for (int k = 0; in[k] != nullptr && count < CLIP_LIST_SIZE - 2; ++k) {
            const TexturedVertex* p = in[k];
            // The last vertex pairs with the first, closing the polygon.
            const TexturedVertex* q = in[k + 1] != nullptr ? in[k + 1] : in[0];
            const bool pIn = Edge::Inside(*p, edge);
            const bool qIn = Edge::Inside(*q, edge);
            // An inside vertex is kept.
            if (pIn)
                out[count++] = p;
            // The segment crosses the edge: its intersection is added after p.
            if (pIn != qIn) {
                TexturedVertex* n = pool.Next();
                // When the pool runs out the pass stops, leaving the list truncated but
                // terminated.
                if (n == nullptr)
                    break;
                // Cross always receives the inside vertex first and the outside one second.
                if (pIn)
                    Edge::Cross(*n, *p, *q, edge);
                else
                    Edge::Cross(*n, *q, *p, edge);
                out[count++] = n;
            }
        }
    }
    // Terminator, also written when the input was empty.
    out[count] = nullptr;
    return count;
}

} // namespace

void InterpolateAtX(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge)
{
    // Example: o.x = -10, i.x = 30, edge 0 gives t = 10 / 40 = 0.25, so the new x is -10 + 0.25 *
    // 40 = 0.
    Interpolate(n, i, o, (edge - o.x) / (i.x - o.x));
}

void InterpolateAtY(TexturedVertex& n, const TexturedVertex& i, const TexturedVertex& o, float edge)
{
    Interpolate(n, i, o, (edge - o.y) / (i.y - o.y));
}

int ClipAgainstLeft(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                    float edge)
{
    return ClipPass<LeftEdge>(pool, in, out, edge);
}

int ClipAgainstRight(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                     float edge)
{
    return ClipPass<RightEdge>(pool, in, out, edge);
}

int ClipAgainstTop(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                   float edge)
{
    return ClipPass<TopEdge>(pool, in, out, edge);
}

int ClipAgainstBottom(ClipVertexPool& pool, const TexturedVertex* const* in, const TexturedVertex** out,
                      float edge)
{
    return ClipPass<BottomEdge>(pool, in, out, edge);
}

int ClipTriangle(ClipVertexPool& pool, const TexturedVertex** out, const TexturedVertex* const* in,
                 float left, float right, float top, float bottom)
{
    // Intersections of an earlier call are invalidated here.
    pool.Reset();
    // A null-terminated copy of the three input vertices.
    const TexturedVertex* triangle[4] = {in[0], in[1], in[2], nullptr};
    const TexturedVertex* scratch[CLIP_LIST_SIZE];
    // Left writes into scratch, right into out, top into scratch and bottom into out, so the final
    // list ends up in out.
    if (ClipAgainstLeft(pool, triangle, scratch, left) < 3)
        return 0;
    if (ClipAgainstRight(pool, scratch, out, right) < 3)
        return 0;
    if (ClipAgainstTop(pool, out, scratch, top) < 3)
        return 0;
    const int count = ClipAgainstBottom(pool, scratch, out, bottom);
    // A degenerate result of one or two vertices counts as nothing to draw.
    return count < 3 ? 0 : count;
}

} // namespace Pavo
