// The triangle walk: coverage by the top-left rule at integer sample points, attribute stepping,
// and the clamping of every span to the bounds whatever the triangle.
#include "RasterTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Pavo;
using namespace RasterTest;

namespace {

Options VertexColourOnly()
{
    Options o;
    o.vertexColour = true;
    return o;
}

Options PointTextured()
{
    Options o;
    o.textured = true;
    o.textureAlpha = true;
    return o;
}

// Builds a vertex through V, then overwrites x and y with raw 16.16 fixed-point values, so a test
// can place corners on exact whole and half pixel positions.
RasterVertex Fixed(int32_t x, int32_t y, uint32_t argb)
{
    RasterVertex v = V(0, 0, argb);
    v.x = x;
    v.y = y;
    return v;
}

} // namespace

TEST(TriangleWalk, CoverageFollowsTheTopLeftRule)
{
    std::mt19937 rng(1234);
    // Corners range from -8 to 56 pixels in 16.16 units, so triangles overhang the 48 by 48 target
    // on every side and get clipped.
    std::uniform_int_distribution<int32_t> coord(-8 * 65536, 56 * 65536);
    const double tol = 0.01;
    int checked = 0;
    for (int n = 0; n < 400; ++n) {
        int32_t xs[3], ys[3];
        for (int i = 0; i < 3; ++i) {
            xs[i] = coord(rng);
            ys[i] = coord(rng);
            // Snapping y on every fourth triangle and x on every eighth mixes snapped and free
            // coordinates. Clearing the low 15 bits rounds down to a multiple of 0x8000, half a
            // pixel; for example 0x34ABC becomes 0x30000, exactly 3.0.
            if (n % 4 == 0) // whole and half pixels hit the rule's edge cases
                ys[i] &= ~0x7FFF;
            if (n % 8 == 0)
                xs[i] &= ~0x7FFF;
        }
        // The target starts at zero and all three corners are white, so any nonzero pixel counts
        // as covered.
        Target t(0x888, 48, 48, 0);
        Draw(t, VertexColourOnly(), Fixed(xs[0], ys[0], 0xFFFFFFFF), Fixed(xs[1], ys[1], 0xFFFFFFFF),
             Fixed(xs[2], ys[2], 0xFFFFFFFF));
        // Exact holds the same corners in pixels. As used below, Span reports whether row cy meets
        // the triangle and where its left and right edges cross that row.
        Exact e;
        for (int i = 0; i < 3; ++i) {
            e.x[i] = xs[i] / 65536.0;
            e.y[i] = ys[i] / 65536.0;
        }
        for (int cy = 0; cy < 48; ++cy)
            for (int cx = 0; cx < 48; ++cx) {
                double left = 0, right = 0;
                const bool rowIn = e.Span(cy, left, right);
                // Pixels within tol of an edge crossing are skipped, since rounding could put them
                // on either side. Every other pixel must follow left <= cx < right.
                if (rowIn && (std::fabs(cx - left) < tol || std::fabs(cx - right) < tol))
                    continue;
                const bool expected = rowIn && left <= cx && cx < right;
                ASSERT_EQ(t.At(cx, cy) != 0, expected) << "triangle " << n << " pixel " << cx << "," << cy;
                ++checked;
            }
    }
    // Each triangle offers 48 * 48 = 2304 pixels, 921600 in all. Demanding more than 768000 checks
    // caps the skipped near-edge pixels at one sixth.
    EXPECT_GT(checked, 400 * 48 * 40);
}

TEST(TriangleWalk, AttributesAreSampledAtIntegerPoints)
{
    // Red varies over the triangle; each drawn pixel carries the plane's value at its integer point.
    std::mt19937 rng(99);
    // The corners spread from -4 to 36 pixels around the 32 by 32 target, so edges are clipped
    // too.
    std::uniform_real_distribution<double> coord(-4, 36);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int n = 0; n < 200; ++n) {
        double x[3], y[3];
        int red[3];
        RasterVertex v[3];
        for (int i = 0; i < 3; ++i) {
            x[i] = coord(rng);
            y[i] = coord(rng);
            red[i] = channel(rng);
            // Red sits in bits 16 to 23 with full alpha, so only the red channel varies across the
            // triangle.
            v[i] = V(x[i], y[i], 0xFF000000u | uint32_t(red[i]) << 16);
            // Positions are read back from the vertex after conversion, so the reference plane
            // uses the same fixed-point corners the rasterizer sees.
            x[i] = v[i].x / 65536.0;
            y[i] = v[i].y / 65536.0;
        }
        // This is twice the signed area. Triangles under 40 are skipped, because a small
        // denominator magnifies rounding in the weights below.
        const double area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (std::fabs(area) < 40)
            continue;
        Target t(0x888, 32, 32, 0);
        Draw(t, VertexColourOnly(), v[0], v[1], v[2]);
        for (int cy = 0; cy < 32; ++cy)
            for (int cx = 0; cx < 32; ++cx) {
                if (t.At(cx, cy) == 0)
                    continue;
                // These are the barycentric weights of the integer point (cx, cy) toward corners 1
                // and 2, found by Cramer's rule with the same area as denominator.
                const double w1 = ((cx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (cy - y[0])) / area;
                const double w2 = ((x[1] - x[0]) * (cy - y[0]) - (cx - x[0]) * (y[1] - y[0])) / area;
                const double expected = red[0] + w1 * (red[1] - red[0]) + w2 * (red[2] - red[0]);
                const int got = int((t.At(cx, cy) >> 16) & 0xFF);
                // The tolerance just over 1 allows one step of rounding in the stepped red value.
                ASSERT_NEAR(got, expected, 1.01) << "triangle " << n << " pixel " << cx << "," << cy;
            }
    }
}

TEST(TriangleWalk, TrianglesSharingAnEdgeDrawEachPixelOnce)
{
    // Half-transparent white over black gives 127 once and 190 twice.
    std::mt19937 rng(7);
    // With radii 9 and 7 and centres from 10 to 22, every corner stays within 1 to 31, inside the
    // 32 by 32 target.
    std::uniform_real_distribution<double> angle(0, 6.2831853), off(10, 22);
    for (int n = 0; n < 100; ++n) {
        const double a = angle(rng), cx = off(rng), cy = off(rng);
        double px[4], py[4];
        for (int i = 0; i < 4; ++i) {
            // Corners are a quarter turn apart, and the odd ones are pushed 0.2 radians further,
            // so the quadrilateral is not a rectangle.
            const double c = a + i * 1.5707963 + (i & 1) * 0.2;
            px[i] = cx + 9 * std::cos(c);
            py[i] = cy + 7 * std::sin(c);
        }
        // An opaque black background makes every covered pixel change value.
        Target t(0x888, 32, 32, 0xFF000000);
        Draw(t, VertexColourOnly(), V(px[0], py[0], 0x80FFFFFF), V(px[1], py[1], 0x80FFFFFF),
             V(px[2], py[2], 0x80FFFFFF));
        Draw(t, VertexColourOnly(), V(px[0], py[0], 0x80FFFFFF), V(px[2], py[2], 0x80FFFFFF),
             V(px[3], py[3], 0x80FFFFFF));
        int drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t p = t.At(x, y);
                // Only untouched black or a single blend is allowed, so any pixel drawn by both
                // triangles fails here.
                ASSERT_TRUE(p == 0xFF000000u || p == 0xFF7F7F7Fu) << std::hex << p << " at " << x << "," << y;
                drawn += p != 0xFF000000u;
            }
        double area = 0; // no gaps either: the pixel count follows the area
        // The shoelace sum gives twice the quadrilateral's area, hence the halving below.
        for (int i = 0; i < 4; ++i)
            area += px[i] * py[(i + 1) % 4] - px[(i + 1) % 4] * py[i];
        // A 16-pixel slack covers rounding along the outline while still catching gaps along the
        // shared diagonal.
        EXPECT_NEAR(drawn, std::fabs(area) / 2, 16);
    }
}

TEST(TriangleWalk, DegenerateTrianglesDrawNothing)
{
    // All four draws share one zeroed target, so a single stray write by any of them fails the
    // check.
    Target t(0x888, 16, 16, 0);
    // Top and bottom in the same row band.
    Draw(t, VertexColourOnly(), V(1, 2.2, 0xFFFFFFFF), V(10, 2.9, 0xFFFFFFFF), V(5, 2.5, 0xFFFFFFFF));
    // Middle vertex on the long edge.
    Draw(t, VertexColourOnly(), V(1, 1, 0xFFFFFFFF), V(5, 5, 0xFFFFFFFF), V(9, 9, 0xFFFFFFFF));
    // Collapsed to a point, and untextured without vertex colour (the null kernel).
    Draw(t, VertexColourOnly(), V(4, 4, 0xFFFFFFFF), V(4, 4, 0xFFFFFFFF), V(4, 4, 0xFFFFFFFF));
    // This triangle covers the whole top-left half, so it would show up if the kernel without
    // texture or vertex colour drew anything.
    Draw(t, Options{}, V(0, 0, 0xFFFFFFFF), V(16, 0, 0xFFFFFFFF), V(0, 16, 0xFFFFFFFF));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(t.At(x, y), 0u);
}

TEST(TriangleWalk, BoundsCutSpansWithoutChangingThem)
{
    // A gradient texture makes every pixel depend on the stepped attributes, so skipping rows and
    // columns outside the bounds must land on the same values.
    std::vector<uint32_t> texels(64 * 64);
    // The index is multiplied and shifted to scatter colours, so neighbouring texels differ and
    // any misstep in u or v changes the pixel.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const RasterTexture tex{texels.data(), 64, 64 * 64};
    std::mt19937 rng(5);
    // Texture coordinates are 16.16 values spread over the whole 64-texel width and height.
    std::uniform_real_distribution<double> coord(-20, 60), texel(0, 64 * 65536.0);
    for (int n = 0; n < 200; ++n) {
        RasterVertex v[3];
        for (auto& vertex : v)
            vertex = V(coord(rng), coord(rng), 0, int32_t(texel(rng)), int32_t(texel(rng)));
        Target whole(0x8888, 40, 40, 0x11223344), cut(0x8888, 40, 40, 0x11223344);
        Draw(whole, PointTextured(), v[0], v[1], v[2], tex);
        // As the check below shows, the fields are left, top, exclusive right and exclusive
        // bottom.
        const RasterBounds bounds{7, 9, 31, 26};
        // The same triangle goes straight to SelectTriangleKernel, which takes explicit bounds,
        // while Draw above used the whole target.
        SelectTriangleKernel(true, true, false, false, v[0], v[1], v[2], cut.Bits(), cut.Pitch(), tex,
                             {255, 255, 255, 255}, bounds, 0x8888, false);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 7 && x < 31 && y >= 9 && y < 26;
                // Inside the bounds a pixel must equal the unclipped draw; outside, the fill
                // colour must be untouched.
                ASSERT_EQ(cut.At(x, y), inside ? whole.At(x, y) : 0x11223344u) << n << ": " << x << "," << y;
            }
    }
}

TEST(TriangleWalk, ExtremeTrianglesStayInsideTheBounds)
{
    // Coordinates anywhere in the 16.16 range, needles, slivers and huge slopes: nothing is written
    // outside the bounds, the row ends or before pixel (0, 0) (the guard area around the buffer).
    std::mt19937 rng(2024);
    // any covers the whole int32 range. near spans -40 to 80 pixels around the 40 by 30 buffer.
    // tiny moves a corner by at most three 1/65536 units.
    std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX), near(-40 * 65536, 80 * 65536),
        tiny(-3, 3);
    const uint32_t texel = 0xFFFFFFFF;
    const RasterTexture tex{&texel, 1, 1};
    const uint32_t guard = 0xDEADBEEF;
    for (int format : {0x8888, 0x888, 0x565, 0x555}) {
        // 565 and 555 are 16-bit formats, 2 bytes per pixel; the rest use 4.
        const int bpp = (format == 0x565 || format == 0x555) ? 2 : 4;
        const int w = 40, h = 30, pad = 64;
        // pad rows sit above and below the buffer, plus 2 * pad loose bytes, with bits starting
        // pad rows and pad bytes in. The 0xA5 fill lets any stray write show against the snapshot
        // taken next.
        std::vector<uint8_t> memory(size_t(w * bpp) * (h + 2 * pad) + 2 * pad, 0xA5);
        uint8_t* bits = memory.data() + size_t(pad) * w * bpp + pad;
        std::vector<uint8_t> before = memory;
        for (int n = 0; n < 3000; ++n) {
            RasterVertex v[3];
            for (auto& vertex : v) {
                vertex = V(0, 0, guard, 0, 0);
                // Kind 0 makes x wild and kind 1 makes y wild; the other kinds stay near the
                // buffer.
                const int kind = n % 5;
                vertex.x = kind == 0 ? any(rng) : near(rng);
                vertex.y = kind == 1 ? any(rng) : near(rng);
                vertex.u = any(rng);
                vertex.v = any(rng);
            }
            if (n % 5 == 2) // needle: all x within a few units
                v[1].x = v[0].x + tiny(rng), v[2].x = v[0].x + tiny(rng);
            if (n % 5 == 3) // sliver: all y within a few units
                v[1].y = v[0].y + tiny(rng), v[2].y = v[0].y + tiny(rng);
            // The bounds reach left of, above and past the right end of the rows, so only the
            // buffer's own edges can hold the writes inside.
            const RasterBounds bounds{-5, -7, w + 20, h};
            const int index = n & 31; // every option combination of the format
            // The format's base index has every option off. Or-ing in n & 31 then cycles through
            // the option bits under that format.
            const int formatIndex = TriangleKernelIndex(format, false, false, false, false, false);
            TriangleKernelAt(formatIndex | index)(v[0], v[1], v[2], bits, w * bpp, tex, {200, 100, 50, 25},
                                                  bounds);
        }
        for (size_t i = 0; i < memory.size(); ++i) {
            const uint8_t* p = memory.data() + i;
            // Pitch equals w * bpp, so the w by h pixels form one contiguous range that may
            // change; every other byte must match the snapshot.
            if (p >= bits && p < bits + size_t(w) * bpp * h)
                continue;
            ASSERT_EQ(memory[i], before[i])
                << "format " << std::hex << format << " wrote outside at " << std::dec << (p - bits);
        }
    }
}
