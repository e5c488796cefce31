// Clipping of one triangle to the clip rectangle's four edges.
#include "framework/raster/ClipTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Pavo;

namespace {

// Sets u and v to x / 10 and y / 10, so every point made by interpolating along a cut must keep u
// equal to x / 10, which the random test checks.
TexturedVertex P(float x, float y, uint32_t colour = 0)
{
    return TexturedVertex{x, y, x / 10, y / 10, colour};
}

// Shoelace sum over the pointer list, wrapping the last vertex to the first; fabs makes winding
// irrelevant. For (0,0), (10,0), (0,10) the terms are 0, 100 and 0, giving area 50.
double PolygonArea(const TexturedVertex* const* list, int n)
{
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const TexturedVertex& a = *list[i];
        const TexturedVertex& b = *list[(i + 1) % n];
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    return std::fabs(area) / 2;
}

// Area of the triangle inside [l, r] x [t, b], by sampling a fine grid.
double SampledArea(const TexturedVertex* tri, float l, float r, float t, float b)
{
    // Each sample sits at a cell centre and stands for a 0.02 x 0.02 cell, so a 10 x 10 rectangle
    // takes 500 x 500 samples.
    const double step = 0.02;
    double area = 0;
    for (double y = t + step / 2; y < b; y += step)
        for (double x = l + step / 2; x < r; x += step) {
            double s[3];
            for (int i = 0; i < 3; ++i) {
                const TexturedVertex& p = tri[i];
                const TexturedVertex& q = tri[(i + 1) % 3];
                // s[i] is the cross product of edge p to q with p to the sample; the sample is
                // inside when all three agree in sign, for either winding, and a zero counts as
                // inside.
                s[i] = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
            }
            if ((s[0] >= 0 && s[1] >= 0 && s[2] >= 0) || (s[0] <= 0 && s[1] <= 0 && s[2] <= 0))
                area += step * step;
        }
    return area;
}

} // namespace

TEST(ClipTriangle, InsideOnTheEdgeAndOutside)
{
    ClipVertexPool pool;
    const TexturedVertex* out[CLIP_LIST_SIZE];
    // Vertices exactly on the edges count as inside: the triangle comes back as it was.
    const TexturedVertex a = P(0, 0), b = P(10, 0), c = P(0, 10);
    const TexturedVertex* in[3] = {&a, &b, &c};
    ASSERT_EQ(ClipTriangle(pool, out, in, 0, 10, 0, 10), 3);
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    // The output list is null-terminated after its last vertex, and an untouched triangle takes
    // nothing from the pool.
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(pool.count, 0);
    // Wholly beyond one edge.
    const TexturedVertex d = P(11, 0), e = P(20, 5), f = P(12, 9);
    const TexturedVertex* far[3] = {&d, &e, &f};
    // Every x is at least 11, beyond the right edge at 10, so nothing remains and the count is 0.
    EXPECT_EQ(ClipTriangle(pool, out, far, 0, 10, 0, 10), 0);
}

TEST(ClipTriangle, InterpolatesEveryAttribute)
{
    TexturedVertex n{};
    const TexturedVertex inside{10, 4, 1.0f, 0.5f, 0xFF804000}, outside{-10, 0, 0.0f, 0.0f, 0x00000000};
    // x = 0 lies half way from 10 to -10, so t = 0.5: y goes from 4 to 2, u from 1 to 0.5 and v
    // from 0.5 to 0.25.
    InterpolateAtX(n, inside, outside, 0);
    EXPECT_FLOAT_EQ(n.x, 0);
    EXPECT_FLOAT_EQ(n.y, 2);
    EXPECT_FLOAT_EQ(n.u, 0.5f);
    EXPECT_FLOAT_EQ(n.v, 0.25f);
    EXPECT_EQ(n.color, 0x7F402000u); // bytes truncated: 127.5 -> 127
    // y = 2 is (8 - 2) / 8 = 0.75 of the way from the first vertex to the second: x becomes 4 -
    // 0.75 * 4 = 1.
    InterpolateAtY(n, TexturedVertex{4, 8, 0, 1, 0x000000FF}, TexturedVertex{0, 0, 0, 0, 0x0000000F}, 2);
    EXPECT_FLOAT_EQ(n.x, 1);
    EXPECT_FLOAT_EQ(n.v, 0.25f);
    EXPECT_EQ(n.color, 0x0000004Bu); // 15 + 0.25 * 240
}

TEST(ClipTriangle, ClippedPolygonsMatchTheOverlap)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-8, 18);
    ClipVertexPool pool;
    const TexturedVertex* out[CLIP_LIST_SIZE];
    int most = 0;
    // Corners range over [-8, 18], wider than the [0, 10] clip, so many triangles cross one or
    // more edges.
    for (int n = 0; n < 120; ++n) {
        const TexturedVertex tri[3] = {P(coord(rng), coord(rng)), P(coord(rng), coord(rng)),
                                       P(coord(rng), coord(rng))};
        const TexturedVertex* in[3] = {&tri[0], &tri[1], &tri[2]};
        const int count = ClipTriangle(pool, out, in, 0, 10, 0, 10);
        // Each of the four edges adds at most one vertex to a convex polygon, so a clipped
        // triangle has 0 or 3 to 7 vertices.
        ASSERT_TRUE(count == 0 || (count >= 3 && count <= 7)) << count;
        ASSERT_LE(pool.count, 8);
        most = std::max(most, count);
        for (int i = 0; i < count; ++i) {
            EXPECT_GE(out[i]->x, -1e-4f);
            EXPECT_LE(out[i]->x, 10 + 1e-4f);
            EXPECT_GE(out[i]->y, -1e-4f);
            EXPECT_LE(out[i]->y, 10 + 1e-4f);
            // u and v were made x / 10 and y / 10, and stay so along every cut.
            EXPECT_NEAR(out[i]->u, out[i]->x / 10, 1e-4);
        }
        // The 0.5 tolerance absorbs the grid sampling error along the triangle's sides.
        EXPECT_NEAR(count ? PolygonArea(out, count) : 0.0, SampledArea(tri, 0, 10, 0, 10), 0.5) << n;
    }
    // At least one triangle must be cut by several edges, reaching six or more vertices.
    EXPECT_GE(most, 6);
}
