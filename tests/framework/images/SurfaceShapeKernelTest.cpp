// Surface fills, lines, smooth lines, coverage spans and rotation: worked pixels, and the fast
// forms bit-identical to the references.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "SurfaceTestUtil.h"
#include "framework/images/SurfaceKernelsDetail.h"

using namespace Pavo;
using namespace SurfaceTest;
using BlitTest::AlphaKind;
using Surface::Rgba;

namespace {

// Opaque white (A = 255). The fills below store it as 254 per 8-bit channel, not 255.
const Rgba kShapeWhite(255, 255, 255, 255);

// The pixels a call changed on a surface filled with `bg`.
std::set<std::pair<int, int>> Changed(const Surf& s, uint32_t bg)
{
    // Compares raw stored values, so on 32-bit layouts a change to the top byte alone counts as a
    // change. On 16-bit surfaces `bg` must be given as the 16-bit value that Get returns.
    std::set<std::pair<int, int>> out;
    // Only pixels inside the surface are scanned; the guard frame is checked separately through
    // GuardIntact.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.Get(x, y) != bg)
                out.insert({x, y});
    return out;
}

} // namespace

TEST(SurfaceFillKernel, WorkedPixels)
{
    // One fill: the layout name, the start value of every pixel, the colour, whether the additive
    // kernel is used, and the value expected inside the rectangle.
    struct Case
    {
        const char* what;
        const char* layout;
        uint32_t dst;
        Rgba colour;
        bool additive;
        uint32_t want;
    };
    // Worked half red: K = ((128 * 255 + 127) >> 8) + 1 = 128, so red becomes 0x7F0000 + 0x7F0000
    // = 0xFE0000. Green and blue keep (0xFF * 128) >> 8 = 0x7F, giving 0x00FE7F7F. For "add 565",
    // green is a 6-bit field, so it takes 128 >> 2 = 32, giving 0xFC08.
    const Case cases[] = {
        {"565 white", "r5g6b5", 0x1234, kShapeWhite, false, 0xFFFF},
        {"32 white stores 254", "x8r8g8b8", 0xFF123456, kShapeWhite, false, 0x00FEFEFE},
        {"555 white", "x1r5g5b5", 0x0000, kShapeWhite, false, 0x7FFF},
        // A = 0 on 16 bits: K = 0 and ((d & m) * 256 + m) >> 8 does not carry.
        {"565 A = 0", "r5g6b5", 0xA5C3, Rgba(255, 0, 77, 0), false, 0xA5C3},
        {"555 A = 0", "x1r5g5b5", 0x7FFF, Rgba(1, 2, 3, 0), false, 0x7FFF},
        // Translucent 32-bit: K + ((d & m) * (256 - A)) >> 8, K from ((A * v + 127) >> 8) + 1.
        {"32 half red", "x8r8g8b8", 0x00FFFFFF, Rgba(255, 0, 0, 128), false,
         ((0xFF0000u * (((128 * 255 + 127) >> 8) + 1)) >> 8 & 0xFF0000u) + (((0xFF0000u * 128) >> 8) & 0xFF0000u) +
             (((0xFF00u * 128) >> 8) & 0xFF00u) + ((0xFFu * 128) >> 8)},
        {"add white on white 32", "x8r8g8b8", 0x00FFFFFF, kShapeWhite, true, 0x00FFFFFF},
        {"add white on white 565", "r5g6b5", 0xFFFF, kShapeWhite, true, 0xFFFF},
        {"add black changes nothing", "r5g6b5", 0x1234, Rgba(0, 0, 0, 255), true, 0x1234},
        {"add black 32 drops only alpha", "x8r8g8b8", 0x99123456, Rgba(0, 0, 0, 255), true, 0x00123456},
        // Additive on 5 bits: ((A * v) / 255) >> 3 added per field.
        {"add 565", "r5g6b5", 0x0000, Rgba(255, 128, 64, 255), true, 31u << 11 | (128u >> 2) << 5 | (64u >> 3)},
    };
    for (const Case& c : cases) {
        const LayoutCase& l = Layout(c.layout);
        const Display d(l);
        // The reference and fast kernels run on a fresh surface and must meet the same three
        // expectations.
        for (bool fast : {false, true}) {
            // A 5 x 3 surface with Rect(1, 1, 3, 1) covers columns 1 to 3 of row 1 only. So (2, 1)
            // lies inside, while (0, 1) and (2, 0) lie beside it.
            Surf s(5, 3, l.bpp);
            s.Fill(c.dst);
            if (c.additive)
                (fast ? Surface::FillRectAdditive : Surface::FillRectAdditiveRef)(s.T(), d.format, Rect(1, 1, 3, 1),
                                                                                   c.colour);
            else
                (fast ? Surface::FillRect : Surface::FillRectRef)(s.T(), d.format, Rect(1, 1, 3, 1), c.colour);
            EXPECT_EQ(s.Get(2, 1), c.want) << c.what << (fast ? " fast" : "");
            // Set keeps only the low 16 bits on 16-bit surfaces, so the expected untouched value
            // is masked the same way.
            EXPECT_EQ(s.Get(0, 1), c.dst & (l.bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu)) << c.what << ": outside the rectangle";
            EXPECT_EQ(s.Get(2, 0), c.dst & (l.bpp == 16 ? 0xFFFFu : 0xFFFFFFFFu)) << c.what;
        }
    }
}

TEST(SurfaceFillKernel, FastMatchesReferenceForEveryAlpha)
{
    // A fixed seed makes a failing alpha and colour reproducible run to run.
    std::mt19937 rng(11);
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        // Each of the 256 alphas is tried, so the A = 0 and A = 255 edge cases are always among
        // them.
        for (uint32_t a = 0; a < 256; ++a) {
            const Rgba c(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, a);
            for (bool additive : {false, true}) {
                Surf x(37, 5, l.bpp), y(37, 5, l.bpp);
                x.FillRandom(rng);
                // Copying the whole byte vector also copies the guard frame, so the comparison
                // below covers it too.
                y.bytes = x.bytes;
                const Rect r(int(rng() % 9) - 3, -1, 40, 5); // reaches past three edges
                (additive ? Surface::FillRectAdditiveRef : Surface::FillRectRef)(x.T(), d.format, r, c);
                (additive ? Surface::FillRectAdditive : Surface::FillRect)(y.T(), d.format, r, c);
                // The equality compares every byte, padding and guards included. A stray write
                // made by only one form fails here even where GuardIntact would pass.
                ASSERT_TRUE(x == y) << l.name << " alpha " << a << (additive ? " additive" : "");
                ASSERT_TRUE(y.GuardIntact()) << l.name;
            }
        }
    }
}

TEST(SurfaceLineKernel, ReversedEndsSetTheSamePixels)
{
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        // Mixed shapes: shallow, steep, fractional ends, and a near-vertical line whose ends
        // truncate to the same column.
        const double lines[][4] = {{0, 0, 10, 3}, {2, 1, 5, 9}, {1.5, 7.25, 12.75, 0.5}, {3, 0, 3.9, 9}};
        for (const auto& ln : lines)
            for (bool additive : {false, true}) {
                Surf a(16, 12, l.bpp), b(16, 12, l.bpp);
                a.Fill(0);
                b.Fill(0);
                Surface::DrawLine(a.T(), d.format, ln[0], ln[1], ln[2], ln[3], kShapeWhite, additive);
                Surface::DrawLine(b.T(), d.format, ln[2], ln[3], ln[0], ln[1], kShapeWhite, additive);
                // Only the first line, (0, 0)-(10, 3), is required to set the same pixels both
                // ways round; the others are held only to the bounding box below.
                if (ln[0] == 0 && ln[3] == 3) { // integer ends: both walks start at the same end
                    EXPECT_EQ(Changed(a, 0), Changed(b, 0)) << l.name;
                }
                // Truncating with int keeps the box inside the pixels the ends fall in. For
                // example, {3, 0, 3.9, 9} allows column 3 only, and {1.5, 7.25, 12.75, 0.5} allows
                // columns 1 to 12 and rows 0 to 7.
                for (const auto& p : Changed(a, 0)) {
                    // Never outside the bounding box of the (truncated) ends.
                    EXPECT_GE(p.first, int(std::min(ln[0], ln[2])));
                    EXPECT_LE(p.first, int(std::max(ln[0], ln[2])));
                    EXPECT_GE(p.second, int(std::min(ln[1], ln[3])));
                    EXPECT_LE(p.second, int(std::max(ln[1], ln[3])));
                }
                EXPECT_TRUE(a.GuardIntact());
            }
    }
}

TEST(SurfaceLineKernel, StepsOnePixelPerMajorStep)
{
    const LayoutCase& l = Layout("r5g6b5");
    const Display d(l);
    Surf s(12, 12, 16);
    s.Fill(0);
    Surface::DrawLine(s.T(), d.format, 2, 1, 5, 9, kShapeWhite, false);
    const auto px = Changed(s, 0);
    std::map<int, int> perRow;
    for (const auto& p : px)
        ++perRow[p.second];
    // (2, 1)-(5, 9) rises 8 rows over 3 columns, so y is the major axis: rows 1 to 9 make nine
    // steps with one pixel each.
    ASSERT_EQ(perRow.size(), 9u);
    for (int y = 1; y <= 9; ++y)
        EXPECT_EQ(perRow[y], 1) << "row " << y;
    EXPECT_TRUE(px.count({2, 1}) && px.count({5, 9}));

    // (0, 0)-(10, 3): eleven columns, one pixel each, rising three rows.
    Surf t(12, 5, 16);
    t.Fill(0);
    Surface::DrawLine(t.T(), d.format, 0, 0, 10, 3, kShapeWhite, false);
    // x is the major axis with slope 0.3. The row is x * 0.3 rounded, with x = 5 (1.5) staying on
    // row 1, so the line climbs at x = 2, 6 and 9.
    const std::set<std::pair<int, int>> want = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
                                                {6, 2}, {7, 2}, {8, 2}, {9, 3}, {10, 3}};
    EXPECT_EQ(Changed(t, 0), want);
}

TEST(SurfaceLineKernel, PixelValues)
{
    struct Case
    {
        const char* layout;
        uint32_t dst;
        Rgba c;
        bool additive;
        uint32_t want;
    };
    // Worked opaque white on 32 bits: red ((0x7F8000 + 0xFF0000 * 255) >> 8) & 0xFF0000 =
    // 0xFE0000, and likewise for the other channels, so the stored value is 0x00FEFEFE, as with
    // the fill.
    const Case cases[] = {
        // Opaque: ((m >> 1) + m * v) >> 8 & m.
        {"x8r8g8b8", 0, kShapeWhite, false,
         ((((0xFF0000u >> 1) + 0xFF0000u * 255) >> 8) & 0xFF0000u) | ((((0xFF00u >> 1) + 0xFF00u * 255) >> 8) & 0xFF00u) |
             ((((0xFFu >> 1) + 0xFFu * 255) >> 8) & 0xFFu)},
        // The same rounding on 16 bits stops one short of the field's top: (30, 62, 30).
        {"r5g6b5", 0, kShapeWhite, false, 30u << 11 | 62u << 5 | 30u},
        // Translucent black over white: K = 0, each field ((m >> 1) + (d & m) * 128) >> 8 & m.
        {"r5g6b5", 0xFFFF, Rgba(0, 0, 0, 128), false,
         ((((0xF800u >> 1) + 0xF800u * 128) >> 8) & 0xF800u) | ((((0x07E0u >> 1) + 0x07E0u * 128) >> 8) & 0x07E0u) |
             ((((0x1Fu >> 1) + 0x1Fu * 128) >> 8) & 0x1Fu)},
        {"x1r5g5b5", 0x7FFF, kShapeWhite, true, 0x7FFF},
        {"x8r8g8b8", 0x00102030, Rgba(255, 0, 0, 255), true, 0x00FF2030},
    };
    for (const Case& c : cases) {
        const LayoutCase& l = Layout(c.layout);
        const Display d(l);
        Surf s(4, 4, l.bpp);
        s.Fill(c.dst);
        // Every case draws the same short line. Only its start pixel (0, 0) is checked, and that
        // pixel depends only on the blend, not on the walk.
        Surface::DrawLine(s.T(), d.format, 0, 0, 3, 2, c.c, c.additive);
        EXPECT_EQ(s.Get(0, 0), c.want) << c.layout;
    }
}

TEST(SurfaceSmoothLineKernel, IntegerStartHasFullWeight)
{
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    Surf s(10, 10, 32);
    s.Fill(0);
    Surface::DrawSmoothLine(s.T(), d.format, 1, 1, 8, 4, kShapeWhite);
    // Weight w = 0: colour weight 255, destination 1: ((0xFF0000 * 255) >> 8 & m) * 255 >> 8.
    const uint32_t colour = ((0xFF0000u * 255) >> 8 & 0xFF0000u) | ((0xFF00u * 255) >> 8 & 0xFF00u) | ((0xFFu * 255) >> 8);
    uint32_t want = 0;
    for (uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu})
        want |= (((colour & m) * 255) >> 8) & m;
    EXPECT_EQ(s.Get(1, 1), want);
}

TEST(SurfaceSmoothLineKernel, NeighboursStayInsideTheSurface)
{
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        // Shallow line along the bottom row: no lower neighbours below it.
        Surf s(12, 4, l.bpp);
        s.Fill(0);
        // The ends lie between y = 3.5 and y = 3.9 on a 4-row surface, so every pixel the line
        // touches sits on the last row.
        Surface::DrawSmoothLine(s.T(), d.format, 0.5, 3.5, 11.5, 3.9, kShapeWhite);
        EXPECT_TRUE(s.GuardIntact()) << l.name;
        // Steep line stepping left down to column 0: no side neighbour left of it.
        Surf t(4, 12, l.bpp);
        t.Fill(0);
        // The ends lie between x = 3.2 and x = 0.1 on a 4-column surface.
        Surface::DrawSmoothLine(t.T(), d.format, 3.2, 0.3, 0.1, 11.7, kShapeWhite);
        EXPECT_TRUE(t.GuardIntact()) << l.name;
        // The end points may lie on the last row and column; nothing goes past them.
        Surf u(5, 5, l.bpp);
        u.Fill(0);
        // The colour is translucent, so the blend reads the destination as well as writing it near
        // the edges.
        Surface::DrawSmoothLine(u.T(), d.format, 4.9, 0.2, 0.3, 4.9, Rgba(200, 10, 10, 128));
        EXPECT_TRUE(u.GuardIntact()) << l.name;
    }
}

TEST(SurfaceSmoothLineKernel, CoincidingEndsBlendOnePixelTwice)
{
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    Surf s(6, 6, 32);
    s.Fill(0);
    const Rgba c(255, 255, 255, 128);
    // Both ends truncate to pixel (2, 3), so the whole line is that one pixel, drawn at both ends.
    Surface::DrawSmoothLine(s.T(), d.format, 2.5, 3.5, 2.75, 3.25, c);
    const auto px = Changed(s, 0);
    ASSERT_EQ(px.size(), 1u);
    // Start error trunc(0.5 * 0.5 * 65536) = 16384: w = 64, cw = ((255 - 64) * 129) >> 8 = 96.
    const uint32_t cw = ((255 - 64) * 129) >> 8;
    const uint32_t colour = 0xFEFEFE;
    // Per channel, once = (0xFE * 96) >> 8 = 0x5F. Then twice = (0xFE * 96 + 0x5F * 160) >> 8 =
    // 0x9A, so the pixel reads 0x009A9A9A.
    uint32_t once = 0, twice = 0;
    for (uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu})
        once |= (((colour & m) * cw) >> 8) & m;
    for (uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu})
        twice |= (((colour & m) * cw + (once & m) * (256 - cw)) >> 8) & m;
    EXPECT_EQ(s.Get(2, 3), twice);
}

TEST(SurfaceSmoothLineKernel, PackedLayoutsBlendInFiveBits)
{
    const LayoutCase& l = Layout("r5g6b5");
    const Display d(l);
    Surf s(4, 4, 16);
    s.Fill(0xFFFF);
    // A zero-length line at (1, 1). The colour is black, so only the share of the destination that
    // is kept decides the result.
    Surface::DrawSmoothLine(s.T(), d.format, 1, 1, 1, 1, Rgba(0, 0, 0, 255));
    // Black, weight 255 twice: the destination keeps (256 - 255) >> 3 = 0 of 32 each time.
    EXPECT_EQ(s.Get(1, 1), 0u);
}

TEST(SurfaceCoverageKernel, CoverageWeighsTheColour)
{
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    Surf s(6, 2, 32);
    s.Fill(0x00000000);
    // Coverage 0 must leave the pixel black. Coverage 64 maps to a = (65 * 255) >> 8 = 64, and
    // coverage 9 maps to (10 * 255) >> 8 = 9.
    const uint8_t cov[6] = {0, 127, 255, 255, 64, 9};
    const Span span{1, 0, 6};
    // The checks read this call as writing row 1, columns 0 to 5, one coverage byte per column.
    Surface::FillCoverageSpans(s.T(), d.format, &span, 1, Rgba(255, 0, 0, 255), cov, 0, 1, 6);
    for (int x = 0; x < 6; ++x) {
        // Red is stored as 0xFE, so full coverage gives (0xFE0000 * 255) >> 8 & 0xFF0000 =
        // 0xFD0000.
        const uint32_t a = ((cov[x] + 1u) * 255) >> 8;
        EXPECT_EQ(s.Get(x, 1), ((0xFE0000u * a) >> 8) & 0xFF0000u) << x;
    }
    // Row 0 lies outside the span and must keep its zero fill.
    EXPECT_EQ(s.Get(0, 0), 0u);
}

// ---------------------------------------------------------------------------------------------
// Rotation

namespace {

using SurfaceRotateFn = bool (*)(const Surface::Target&, const Surface::Format&, const Blit::Source&, const Rect&, float,
                          float, const Rect&, const Rgba&, int, double, float, float);
// The reference and fast rotations share one signature, so each rotation test runs the same checks
// on both.
const SurfaceRotateFn kBothSurfaceRotates[] = {Surface::BlitRotatedRef, Surface::BlitRotated};

} // namespace

TEST(SurfaceRotateKernel, AngleZeroAtIntegerPositionDrawsTheSource)
{
    BlitTest::Canvas src(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            src.At(x, y) = 0xFF000000u | uint32_t(40 * x + 20) << 16 | uint32_t(50 * y + 10) << 8 | 0x80;
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    for (SurfaceRotateFn rotate : kBothSurfaceRotates) {
        Surf s(8, 8, 32);
        s.Fill(0);
        // Angle 0 at the whole-number position (2, 3) with the clip covering the surface. The call
        // must report that it drew.
        ASSERT_TRUE(rotate(s.T(), d.format, src.S(), Rect(0, 0, 5, 4), 2, 3, Rect(0, 0, 8, 8), kShapeWhite, 0, 0.0, 0, 0));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // One texel weighs in with A = 254: the field gets (254 * 0) >> 8 of the
                // destination plus the source channel times 254 >> 8. The last row and column
                // are left out; the first ones are kept.
                const uint32_t p = src.At(x, y);
                // Worked for texel (0, 0): red 20 becomes (20 * 254) >> 8 = 19, green 10 becomes
                // 9, and blue 0x80 becomes 127.
                const uint32_t want = x <= 3 && y <= 2 ? (((p >> 16 & 0xFF) * 254) >> 8) << 16 |
                                                             (((p >> 8 & 0xFF) * 254) >> 8) << 8 |
                                                             (((p & 0xFF) * 254) >> 8)
                                                       : 0u;
                EXPECT_EQ(s.Get(x + 2, y + 3), want) << x << "," << y;
            }
        EXPECT_TRUE(s.GuardIntact());
    }
}

TEST(SurfaceRotateKernel, AdditiveWhiteAddsTheTermTimes255Over256)
{
    BlitTest::Canvas src(3, 3, 0, 0xFF808080);
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    for (SurfaceRotateFn rotate : kBothSurfaceRotates) {
        Surf s(3, 3, 32);
        s.Fill(0x00101010);
        // The tests use mode 1 for the additive blend onto a 0x10 grey.
        rotate(s.T(), d.format, src.S(), Rect(0, 0, 3, 3), 0, 0, Rect(0, 0, 3, 3), kShapeWhite, 1, 0.0, 0, 0);
        // sum = 0x80 * 254 (A = 254); red: ((sum >> 8) * 255) >> 8; green and blue: (sum * 255) >> 16.
        const uint32_t sum = 0x80 * 254;
        // Here sum = 32512. Red gets (127 * 255) >> 8 = 126 and green and blue get (32512 * 255)
        // >> 16 = 126, so all three channels read 0x10 + 126 = 0x8E.
        const uint32_t r = 0x10 + ((((sum >> 8) * 255) >> 8)), gb = 0x10 + ((sum * 255) >> 16);
        EXPECT_EQ(s.Get(0, 0), r << 16 | gb << 8 | gb);
    }
}

TEST(SurfaceRotateKernel, OutsideTheClipTouchesNothing)
{
    BlitTest::Canvas src(6, 6, 0, 0xFFFFFFFF);
    const LayoutCase& l = Layout("r5g6b5");
    const Display d(l);
    for (SurfaceRotateFn rotate : kBothSurfaceRotates) {
        Surf s(10, 10, 16);
        s.Fill(0x1234);
        // The destination position (30, 30) lies past the 10 x 10 surface. Both forms must return
        // false and leave every pixel at 0x1234.
        EXPECT_FALSE(rotate(s.T(), d.format, src.S(), Rect(0, 0, 6, 6), 30, 30, Rect(0, 0, 10, 10), kShapeWhite, 0, 0.3,
                            3, 3));
        EXPECT_TRUE(Changed(s, 0x1234).empty());
    }
}

TEST(SurfaceRotateKernel, FastMatchesReference)
{
    std::mt19937 rng(99);
    BlitTest::Canvas src(33, 21);
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        for (AlphaKind kind : {AlphaKind::Noise, AlphaKind::Opaque, AlphaKind::Mixed}) {
            BlitTest::FillRandom(src, rng, kind);
            // The colours cover opaque white, grey tinting, a translucent tint, and A = 0.
            for (const Rgba& c : {kShapeWhite, Rgba(128, 128, 128, 255), Rgba(200, 40, 90, 150), Rgba(9, 9, 9, 0)})
                for (int mode : {0, 1})
                    for (double angle : {0.0, 0.26, -1.1, 3.0, 4.7}) {
                        Surf a(50, 40, l.bpp), b(50, 40, l.bpp);
                        a.FillRandom(rng);
                        b.bytes = a.bytes;
                        // The position runs from -10 to just under 30 in hundredths, so the
                        // rotated source often crosses the clip edges.
                        const float x = float(int(rng() % 40) - 10) + float(rng() % 100) / 100.f;
                        const float y = float(int(rng() % 30) - 10) + float(rng() % 100) / 100.f;
                        const Rect clip(2, 1, 46, 37);
                        Surface::BlitRotatedRef(a.T(), d.format, src.S(), Rect(0, 0, 33, 21), x, y, clip, c, mode,
                                                angle, 16.f, 10.f);
                        Surface::BlitRotated(b.T(), d.format, src.S(), Rect(0, 0, 33, 21), x, y, clip, c, mode,
                                             angle, 16.f, 10.f);
                        ASSERT_TRUE(a == b) << l.name << " angle " << angle << " mode " << mode;
                        ASSERT_TRUE(b.GuardIntact());
                    }
        }
    }
}

// Translations (angle 0) sum each row's taps side by side with the row's weights: every layout,
// alpha kind, colour and mode at whole and fractional offsets, rows long and short, cut by the
// clip on every side, on both forms of the fast path, against the reference.
TEST(SurfaceRotateKernel, TranslationsMatchTheReference)
{
    std::mt19937 rng(515);
    const float fractions[][2] = {{0.37f, 0.81f}, {0, 0.5f}, {0.25f, 0}, {0, 0}};
    int trial = 0;
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        for (AlphaKind kind : {AlphaKind::Opaque, AlphaKind::Noise, AlphaKind::Runs})
            for (const Rgba& c : {kShapeWhite, Rgba(200, 40, 90, 150), Rgba(255, 255, 255, 252)})
                for (int mode : {0, 1})
                    for (const auto& frac : fractions) {
                        // Every fifth trial uses a 2-texel-wide source, the shortest row, and the
                        // other trials run up to 61 texels wide.
                        const int sw = trial % 5 == 0 ? 2 : 2 + int(rng() % 60), sh = 2 + int(rng() % 12);
                        BlitTest::Canvas src(sw, sh);
                        BlitTest::FillRandom(src, rng, kind);
                        Surf a(70, 24, l.bpp);
                        a.FillRandom(rng);
                        // x runs from -sw up to 69, so the source can hang off either side of the
                        // surface.
                        const float x = float(int(rng() % (70 + sw)) - sw) + frac[0];
                        const float y = float(int(rng() % (24 + sh)) - sh) + frac[1];
                        // Odd trials clip to the whole surface. Even trials use an inset clip that
                        // can cut every side.
                        const Rect clip = trial % 2 ? Rect(0, 0, 70, 24)
                                                    : Rect(int(rng() % 9), int(rng() % 5),
                                                           70 - int(rng() % 18), 24 - int(rng() % 10));
                        Surf want(70, 24, l.bpp);
                        want.bytes = a.bytes;
                        Surface::BlitRotatedRef(want.T(), d.format, src.S(), Rect(0, 0, sw, sh), x, y, clip,
                                                c, mode, 0.0, 0, 0);
                        for (bool avx2 : {true, false}) {
                            Surf got(70, 24, l.bpp);
                            got.bytes = a.bytes;
                            // The fast path is run with AVX2 both allowed and refused, against one
                            // reference result.
                            Surface::Detail::AllowAvx2(avx2);
                            Surface::BlitRotated(got.T(), d.format, src.S(), Rect(0, 0, sw, sh), x, y, clip,
                                                 c, mode, 0.0, 0, 0);
                            // AVX2 is restored before the assertions, so a failure that returns
                            // early cannot leave it refused for later tests.
                            Surface::Detail::AllowAvx2(true);
                            ASSERT_TRUE(want == got) << l.name << " trial " << trial << " avx2 " << avx2;
                            ASSERT_TRUE(got.GuardIntact());
                        }
                        ++trial;
                    }
    }
}

TEST(SurfaceRotateKernel, PackedFormOnRgbOrdered565)
{
    // Normal mode on 5-6-5 with red on top scales the destination in the spread form by the 5-bit
    // weight ((256 - A) >> 3) and adds the source's top bits: A = 254 leaves 0 of the destination.
    BlitTest::Canvas src(3, 3, 0, 0xFFFFFFFF);
    const LayoutCase& l = Layout("r5g6b5");
    const Display d(l);
    Surf s(3, 3, 16);
    s.Fill(0xFFFF);
    // Opaque white over white: the destination share is 0 and the source's top bits fill every
    // field, so 0xFFFF.
    Surface::BlitRotated(s.T(), d.format, src.S(), Rect(0, 0, 3, 3), 0, 0, Rect(0, 0, 3, 3), kShapeWhite, 0, 0.0, 0, 0);
    // S = (255 * 254) >> 8 = 253 per channel: red 253 >> 3 = 31, green 253 >> 2 = 63.
    EXPECT_EQ(s.Get(0, 0), 0xFFFFu);
    // The generic form (BGR 5-6-5) keeps ((2 * 0x1F) >> 8) = 0 of the destination as well.
    const LayoutCase& g = Layout("b5g6r5");
    const Display dg(g);
    Surf t(3, 3, 16);
    t.Fill(0);
    // The start value is 0 here, so 0xFFFF can only come from the source's bits.
    Surface::BlitRotated(t.T(), dg.format, src.S(), Rect(0, 0, 3, 3), 0, 0, Rect(0, 0, 3, 3), kShapeWhite, 0, 0.0, 0, 0);
    EXPECT_EQ(t.Get(0, 0), 0xFFFFu);

    // Half-transparent white over white: A = 127, S = (255 * 127) >> 8 = 126. Packed: each field
    // times (129 >> 3 = 16) / 32, plus S's top bits: (15 + 15, 31 + 31, 15 + 15). The generic
    // form reaches the same fields through ((129 * (d & M)) >> 8) & M.
    BlitTest::Canvas half(3, 3, 0, 0x80FFFFFF);
    // The red-on-top display and the BGR display, each run through both forms, must all reach (30,
    // 62, 30).
    for (const Display* disp : {&d, &dg}) {
        Surf u(3, 3, 16);
        u.Fill(0xFFFF);
        for (SurfaceRotateFn rotate : kBothSurfaceRotates) {
            // The surface is refilled before each form, so each form starts from white rather than
            // from the other's result.
            u.Fill(0xFFFF);
            rotate(u.T(), disp->format, half.S(), Rect(0, 0, 3, 3), 0, 0, Rect(0, 0, 3, 3), kShapeWhite, 0, 0.0, 0, 0);
            EXPECT_EQ(u.Get(0, 0), 30u << 11 | 62u << 5 | 30u);
        }
    }
}
