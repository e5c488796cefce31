// Strip drawing: clip edges, fans of clipped polygons, colour folding and the fixed-point conversion.
#include "framework/raster/RasterStrip.h"

#include "RasterTestUtil.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

using namespace Pavo;
using RasterTest::Target;

namespace {

const Color kWhite(255, 255, 255, 255);

void DrawStrip(Target& t, const TexturedVertex* strip, int count, const RasterSource* source,
               const Color& colour, const Rect& clip, bool smooth = false, bool vertexColour = false)
{
    RasterizeStrip(strip, count, source, colour, clip, t.Bits(), t.Pitch(), t.format, smooth, vertexColour);
}

} // namespace

TEST(RasterStrip, QuadOverTheClipFillsItExactly)
{
    const uint32_t texel = 0xFF336699;
    const RasterSource source{&texel, 1, 1, false};
    const TexturedVertex quad[4] = {{-50, -50, 0.5f, 0.5f, 0},
                                    {80, -50, 0.5f, 0.5f, 0},
                                    {-50, 80, 0.5f, 0.5f, 0},
                                    {80, 80, 0.5f, 0.5f, 0}};
    for (int format : {0x8888, 0x565}) {
        Target t(format, 16, 16, 0);
        DrawStrip(t, quad, 4, &source, kWhite, Rect(2, 3, 10, 8));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool drawn = x >= 2 && x < 12 && y >= 3 && y < 11;
                ASSERT_EQ(t.At(x, y) != 0, drawn) << x << "," << y;
            }
    }
}

TEST(RasterStrip, ClippingKeepsTheCoverageOfTheWholeTriangle)
{
    // Inside the clip rectangle a clipped triangle draws the pixels the exact triangle covers by
    // the top-left rule, up to and including the rectangle's last column and row, and nothing
    // outside it. Pixels whose centre lies on an edge are left out: the cut moves edges by rounding.
    const Rect clips[] = {Rect(0, 0, 40, 40), Rect(5, 7, 20, 13), Rect(13, 13, 1, 1), Rect(0, 0, 39, 40),
                          Rect(-10, -10, 30, 25)};
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> coord(-30, 70);
    const double tol = 0.01;
    int checked = 0, drawnAtLastColumn = 0;
    for (const Rect& clip : clips) {
        for (int n = 0; n < 150; ++n) {
            TexturedVertex tri[3];
            RasterTest::Exact e;
            for (int i = 0; i < 3; ++i) {
                tri[i] = TexturedVertex{coord(rng), coord(rng), 0, 0, 0xFFFFFFFF};
                if (n % 4 == 0) // whole and half pixels hit the rule's edge cases
                    tri[i].x = std::round(tri[i].x * 2) / 2;
                e.x[i] = FloatToFixed(tri[i].x) / 65536.0;
                e.y[i] = FloatToFixed(tri[i].y) / 65536.0;
            }
            Target t(0x888, 40, 40, 0);
            DrawStrip(t, tri, 3, nullptr, kWhite, clip, false, true);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x) {
                    const bool inClip = x >= clip.mX && x < clip.mX + clip.mWidth && y >= clip.mY &&
                                        y < clip.mY + clip.mHeight;
                    double left = 0, right = 0;
                    const bool rowIn = e.Span(y, left, right);
                    if (inClip && rowIn && (std::fabs(x - left) < tol || std::fabs(x - right) < tol))
                        continue;
                    const bool expected = inClip && rowIn && left <= x && x < right;
                    ASSERT_EQ(t.At(x, y) != 0, expected)
                        << "clip " << clip.mX << "," << clip.mY << " " << clip.mWidth << "x" << clip.mHeight
                        << " triangle " << n << " pixel " << x << "," << y;
                    ++checked;
                    if (expected && x == clip.mX + clip.mWidth - 1)
                        ++drawnAtLastColumn;
                }
        }
    }
    EXPECT_GT(checked, 5 * 150 * 1500);
    EXPECT_GT(drawnAtLastColumn, 100);
}

TEST(RasterStrip, DistortedScreenMeshLeavesNoPixelUnpainted)
{
    // A full-screen picture drawn as a grid of triangle pairs whose inner corners are moved, the
    // way a distorted scene is drawn: its outer corners lie on the screen's edges, so every pixel,
    // the last column and row among them, is painted.
    const int w = 1024, h = 768, cells = 8;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> wobble(-9, 9);
    TexturedVertex grid[cells + 1][cells + 1];
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            const bool inner = r > 0 && r < cells && c > 0 && c < cells;
            grid[r][c] = TexturedVertex{float(c * w) / cells + (inner ? wobble(rng) : 0.0f),
                                        float(r * h) / cells + (inner ? wobble(rng) : 0.0f), 0, 0, 0xFF102030};
        }
    Target t(0x888, w, h, 0);
    for (int r = 0; r < cells; ++r)
        for (int c = 0; c < cells; ++c) {
            const TexturedVertex first[3] = {grid[r][c], grid[r][c + 1], grid[r + 1][c + 1]};
            const TexturedVertex second[3] = {grid[r + 1][c], grid[r][c], grid[r + 1][c + 1]};
            DrawStrip(t, first, 3, nullptr, kWhite, Rect(0, 0, w, h), false, true);
            DrawStrip(t, second, 3, nullptr, kWhite, Rect(0, 0, w, h), false, true);
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(t.At(x, y), 0xFF102030u) << x << "," << y;
}

TEST(RasterStrip, ClippedFanFoldsTheColourOnce)
{
    // A large vertex-coloured triangle clipped to a polygon of several fan triangles: every pixel
    // shows the vertex colour times the call's colour, once.
    const TexturedVertex tri[3] = {
        {-30, 5, 0, 0, 0xFFC0C0C0}, {20, -30, 0, 0, 0xFFC0C0C0}, {25, 40, 0, 0, 0xFFC0C0C0}};
    const Color half(128, 255, 64, 255);
    Target t(0x888, 12, 12, 0);
    DrawStrip(t, tri, 3, nullptr, half, Rect(0, 0, 12, 12), false, true);
    int drawn = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            if (t.At(x, y) != 0) {
                ASSERT_EQ(t.At(x, y), 0xFF60BF30u) << x << "," << y;
                ++drawn;
            }
    EXPECT_EQ(drawn, 12 * 12); // the clip's last column and row included
}

TEST(RasterStrip, WhatDrawsNothing)
{
    const TexturedVertex tri[3] = {{0, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0}};
    const uint32_t texel = 0xFFFFFFFF;
    const RasterSource noPixels{nullptr, 4, 4, false};
    const RasterSource source{&texel, 1, 1, false};
    Target t(0x8888, 12, 12, 0);
    DrawStrip(t, tri, 3, &noPixels, kWhite, Rect(0, 0, 12, 12));              // texture without pixels
    DrawStrip(t, tri, 3, nullptr, Color(255, 0, 0, 255), Rect(0, 0, 12, 12)); // no texture, no vertex colour
    DrawStrip(t, tri, 2, &source, kWhite, Rect(0, 0, 12, 12));                // fewer than three vertices
    DrawStrip(t, tri, 3, &source, kWhite, Rect(20, 20, 5, 5));                // wholly outside the clip
    DrawStrip(t, tri, 3, &source, kWhite, Rect(0, 0, -5, 12));                // empty clip
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(t.At(x, y), 0u);
    DrawStrip(t, tri, 3, &source, kWhite, Rect(0, 0, 12, 12));
    EXPECT_EQ(t.At(1, 1), 0xFFFFFFFFu);
}

TEST(RasterStrip, FixedPointConversion)
{
    struct Case
    {
        double value;
        int32_t fixed;
    };
    const Case cases[] = {{1.5, 0x18000},
                          {-1.5, -0x18000},
                          {1.0 / 131072, 0}, // truncated toward zero
                          {-1.0 / 131072, 0},
                          {32767.99998, 0x7FFFFFFE},
                          {32768.0, INT32_MIN}, // out of range
                          {-32768.0, INT32_MIN},
                          {1e30, INT32_MIN},
                          {std::numeric_limits<double>::quiet_NaN(), INT32_MIN},
                          {-std::numeric_limits<double>::infinity(), INT32_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(FloatToFixed(c.value), c.fixed) << c.value;
}

TEST(RasterStrip, ExtremeFloatsStayInsideTheClip)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {0, 5, -1e9f, 1e9f, 3e4f, -3e4f, 40000, inf, -inf, nan, 1e-30f, 7.49999f};
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> pick(0, 11);
    const uint32_t texel = 0x80FFFFFF;
    const RasterSource source{&texel, 1, 1, true};
    Target t(0x8888, 20, 20, 0);
    for (int n = 0; n < 4000; ++n) {
        TexturedVertex strip[5];
        for (auto& v : strip)
            v = TexturedVertex{values[pick(rng)], values[pick(rng)], values[pick(rng)], values[pick(rng)],
                               0xFF000000u | uint32_t(n)};
        DrawStrip(t, strip, 5, (n & 1) ? &source : nullptr, kWhite, Rect(4, 4, 10, 10), n & 2, n & 4);
    }
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 4 || x >= 14 || y < 4 || y >= 14) {
                ASSERT_EQ(t.At(x, y), 0u) << x << "," << y;
            }
}

TEST(RasterStrip, ConcurrentDrawsShareNoState)
{
    // The kernel table is built at compile time and clipping keeps its vertices on the stack, so two
    // threads drawing clipped strips at once get what each gets alone.
    std::vector<uint32_t> texels(16 * 16);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint32_t(i * 0x9E3779B9u) | 0x40000000u;
    const RasterSource source{texels.data(), 16, 16, true};
    auto draw = [&](int seed, Target& t) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> coord(-20, 60), uv(0, 1);
        for (int n = 0; n < 300; ++n) {
            TexturedVertex strip[4];
            for (auto& v : strip)
                v = TexturedVertex{coord(rng), coord(rng), uv(rng), uv(rng), 0xC0FFFFFFu - uint32_t(n)};
            DrawStrip(t, strip, 4, &source, Color(200, 180, 255, 230), Rect(1, 2, 36, 30), n & 1, true);
        }
    };
    Target alone1(0x8888, 40, 40, 0x80000000), alone2(0x8888, 40, 40, 0x80000000);
    draw(1, alone1);
    draw(2, alone2);
    Target together1(0x8888, 40, 40, 0x80000000), together2(0x8888, 40, 40, 0x80000000);
    std::thread a([&] { draw(1, together1); });
    std::thread b([&] { draw(2, together2); });
    a.join();
    b.join();
    EXPECT_EQ(together1.pixels32, alone1.pixels32);
    EXPECT_EQ(together2.pixels32, alone2.pixels32);
}
