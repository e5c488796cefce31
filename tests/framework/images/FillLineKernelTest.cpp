// Fills, lines, smooth lines and coverage spans over raw buffers.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "BlitTestUtil.h"

using namespace Pavo;
using namespace Pavo::Blit;
using namespace BlitTest;

namespace {

std::set<std::pair<int, int>> Changed(const Canvas& c, uint32_t background)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y) != background)
                out.insert({x, y});
    return out;
}

} // namespace

TEST(FillKernel, TranslucentFillOverTransparentAndOpaque)
{
    for (auto fill : {FillRectRef, FillRect}) {
        Canvas c(8, 2);
        for (int x = 0; x < 8; ++x)
            c.At(x, 1) = 0xFF204060;
        fill(c.T(), Rect(0, 0, 8, 2), Rgba(200, 100, 7, 128));
        // Over transparent black: alpha 128, each channel (c * 255) >> 8.
        EXPECT_EQ(c.At(3, 0), 0x80C76306u);
        // Over opaque: alpha 255, (fill * 128 + pixel * 128) >> 8.
        uint32_t r = (200 * 128 + 0x20 * 128) >> 8, g = (100 * 128 + 0x40 * 128) >> 8,
                 b = (7 * 128 + 0x60 * 128) >> 8;
        EXPECT_EQ(c.At(5, 1), 0xFF000000u | r << 16 | g << 8 | b);
    }
}

TEST(FillKernel, OpaqueSetsAndAlphaZeroLeaves)
{
    Canvas c(5, 3, 1, 0x12345678);
    FillRect(c.T(), Rect(1, 1, 3, 1), Rgba(1, 2, 3, 255));
    EXPECT_EQ(c.At(1, 1), 0xFF010203u);
    EXPECT_EQ(c.At(3, 1), 0xFF010203u);
    EXPECT_EQ(c.At(4, 1), 0x12345678u);
    EXPECT_EQ(c.At(1, 0), 0x12345678u);
    FillRect(c.T(), Rect(0, 0, 5, 3), Rgba(9, 9, 9, 0));
    EXPECT_EQ(c.At(0, 0), 0x12345678u);
    EXPECT_TRUE(c.GuardIntact());
}

TEST(FillKernel, FastMatchesReferenceOnRandomDestinations)
{
    std::mt19937 rng(7);
    for (AlphaKind kind : {AlphaKind::Opaque, AlphaKind::Mixed, AlphaKind::Noise}) {
        for (int trial = 0; trial < 20; ++trial) {
            Canvas a(37, 9, 2);
            FillRandom(a, rng, kind);
            Canvas b = a;
            Rgba col(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, 1 + rng() % 255);
            Rect r(int(rng() % 5), int(rng() % 3), 1 + int(rng() % 32), 1 + int(rng() % 6));
            FillRectRef(a.T(), r, col);
            FillRect(b.T(), r, col);
            ASSERT_EQ(a.px, b.px) << "trial " << trial;
        }
    }
}

TEST(FillKernel, FastMatchesReferenceWhenOpaqueAndTranslucentRowsMix)
{
    // The fast fill takes its opaque form per group of pixels whose destinations are all opaque.
    std::mt19937 rng(70);
    for (int trial = 0; trial < 30; ++trial) {
        Canvas a(45, 12, 1);
        FillRandom(a, rng, AlphaKind::Opaque);
        for (int y = 0; y < a.height; ++y)
            if ((y + trial) % 3 == 1)
                a.At(int(rng() % 45), y) &= 0x7FFFFFFF;
        Canvas b = a;
        const Rgba col(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, 1 + rng() % 254);
        const Rect r(int(rng() % 4), int(rng() % 3), 9 + int(rng() % 33), 1 + int(rng() % 9));
        FillRectRef(a.T(), r, col);
        FillRect(b.T(), r, col);
        ASSERT_EQ(a.px, b.px) << trial;
    }
}

TEST(FillKernel, TranslucentFillAgreesWithPixmanOverOnOpaque)
{
    std::mt19937 rng(11);
    Canvas ours(64, 16);
    FillRandom(ours, rng, AlphaKind::Opaque);
    std::vector<uint32_t> theirs = ours.px;
    const Rgba col(250, 120, 30, 100);
    FillRect(ours.T(), Rect(0, 0, 64, 16), col);

    pixman_image_t* dst = Wrap(PIXMAN_x8r8g8b8, theirs, 64, 16);
    pixman_color_t pc;
    // pixman takes premultiplied 16-bit channels.
    pc.red = uint16_t(((250 * 100) / 255) * 257);
    pc.green = uint16_t(((120 * 100) / 255) * 257);
    pc.blue = uint16_t(((30 * 100) / 255) * 257);
    pc.alpha = uint16_t(100 * 257);
    pixman_image_t* solid = pixman_image_create_solid_fill(&pc);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, 64, 16);
    pixman_image_unref(solid);
    pixman_image_unref(dst);
    for (size_t i = 0; i < theirs.size(); ++i)
        ASSERT_LE(MaxChannelDiff(ours.px[i] & 0xFFFFFF, theirs[i] & 0xFFFFFF), 2) << i;
}

TEST(LineKernel, OpaqueWhiteWritesFEAndTranslucentLeavesAlpha255)
{
    Canvas c(10, 10);
    DrawLine(c.T(), 0, 0, 9, 5, Rgba(255, 255, 255, 255), 0, nullptr);
    EXPECT_EQ(c.At(0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(c.At(9, 5), 0xFFFEFEFEu);

    // Every walk touches each pixel once; with a translucent colour the alpha still ends at 255.
    for (int mode : {0, 1}) {
        Canvas t(10, 10, 0, 0x00102030);
        DrawLine(t.T(), 1, 8, 7, 2, Rgba(90, 200, 10, 77), mode, StandardSaturationTable());
        auto changed = Changed(t, 0x00102030);
        ASSERT_EQ(changed.size(), 7u);
        // Worked by hand: normal c' = ((((77 * c + 128) >> 8) * 255) + 127) >> 8 = 27, 60, 3 added to
        // (d * 179 + 127) >> 8 = 11, 22, 34; additive k' = 77 * c / 255 = 27, 60, 3 added to d.
        const uint32_t want = mode == 0 ? 0xFF265225u : 0xFF2B5C33u;
        for (auto [x, y] : changed)
            EXPECT_EQ(t.At(x, y), want) << mode << " at " << x << "," << y;
    }
}

TEST(LineKernel, WalkTable)
{
    using P = std::vector<std::pair<int, int>>;
    struct Case
    {
        double x1, y1, x2, y2;
        int mode;
        P expect;
    };
    const Case cases[] = {
        {0, 0, 4, 2, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {4, 2, 0, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 4, 2, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        // The fractional start moves the normal line's first step; the additive walk ignores it.
        {0, 0.5, 4, 2.5, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {0, 0.5, 4, 2.5, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 2, 4, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {2, 4, 0, 0, 0, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
        {5, 0, 1, 2, 0, {{1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 0}}},
        {3, 0, 0, 3, 0, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    };
    for (const Case& k : cases) {
        Canvas c(8, 8, 2);
        DrawLine(c.T(), k.x1, k.y1, k.x2, k.y2, Rgba(255, 0, 0, 255), k.mode, StandardSaturationTable());
        auto got = Changed(c, 0);
        std::set<std::pair<int, int>> want(k.expect.begin(), k.expect.end());
        EXPECT_EQ(got, want) << k.x1 << "," << k.y1 << " -> " << k.x2 << "," << k.y2 << " mode " << k.mode;
        EXPECT_TRUE(c.GuardIntact());
    }
}

TEST(LineKernel, AdditiveUsesAlphaWeightedColourAndSaturates)
{
    Canvas c(4, 4, 0, 0x40F01010);
    DrawLine(c.T(), 0, 0, 3, 1, Rgba(255, 128, 0, 128), 1, StandardSaturationTable());
    // k' = 128 * c / 255: 128, 64, 0; red saturates, alpha becomes 255.
    EXPECT_EQ(c.At(0, 0), 0xFFFF5010u);
    // Any mode but 0 and 1 draws nothing.
    Canvas d(4, 4);
    DrawLine(d.T(), 0, 0, 3, 1, Rgba(255, 255, 255, 255), 2, StandardSaturationTable());
    EXPECT_TRUE(Changed(d, 0).empty());
}

TEST(SmoothLineKernel, SamePixelBlendedTwiceAndNothingElse)
{
    Canvas c(6, 6);
    DrawSmoothLine(c.T(), 2.2, 3.3, 2.7, 3.8, Rgba(255, 255, 255, 255));
    // f = 0.3 * 0.2 * 65536 -> weight 240, blended twice over transparent black.
    EXPECT_EQ(c.At(2, 3), 0xFEFEFEFEu);
    EXPECT_EQ(Changed(c, 0).size(), 1u);
}

TEST(SmoothLineKernel, DiagonalHitsOnlyTheDiagonal)
{
    Canvas c(12, 12, 0, 0xFF000000);
    DrawSmoothLine(c.T(), 0, 0, 10, 10, Rgba(255, 255, 255, 255));
    auto changed = Changed(c, 0xFF000000);
    EXPECT_EQ(changed.size(), 11u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(c.At(i, i), 0xFFFEFEFEu) << i;
}

TEST(SmoothLineKernel, HalfSlopeWeightsFlatSteepAndLeftward)
{
    // Slope 1/2: the fraction alternates 0 and 0.5, so main pixels get 255 and 127 and the
    // neighbours 0 and 128; the end pixel takes 255 - (f >> 8) of the last f = 0x8000. Over opaque
    // black a weight w gives (255 * w) >> 8; weight 0 leaves the pixel.
    struct Hit
    {
        int along, across;
        uint32_t value;
    };
    const Hit hits[] = {{0, 0, 0xFE}, {1, 0, 0x7E}, {1, 1, 0x7F}, {2, 1, 0xFE}, {3, 1, 0x7E},
                        {3, 2, 0x7F}, {4, 2, 0xFE}, {5, 2, 0x7E}, {5, 3, 0x7F}, {6, 3, 0xFE},
                        {7, 3, 0x7E}, {7, 4, 0x7F}, {8, 4, 0x7E}};
    enum Shape
    {
        Flat,
        Steep,
        Leftward
    };
    for (Shape shape : {Flat, Steep, Leftward}) {
        Canvas c(10, 10, 1, 0xFF000000);
        if (shape == Flat)
            DrawSmoothLine(c.T(), 0, 0, 8, 4, Rgba(255, 255, 255, 255));
        else if (shape == Steep)
            DrawSmoothLine(c.T(), 0, 0, 4, 8, Rgba(255, 255, 255, 255));
        else
            DrawSmoothLine(c.T(), 8, 0, 0, 4, Rgba(255, 255, 255, 255));
        std::set<std::pair<int, int>> want;
        for (const Hit& h : hits) {
            const int x = shape == Flat ? h.along : shape == Steep ? h.across : 8 - h.along;
            const int y = shape == Steep ? h.along : h.across;
            want.insert({x, y});
            EXPECT_EQ(c.At(x, y), 0xFF000000u | h.value * 0x010101u) << shape << " at " << x << "," << y;
        }
        EXPECT_EQ(Changed(c, 0xFF000000), want) << shape;
        EXPECT_TRUE(c.GuardIntact());
    }
}

TEST(SmoothLineKernel, TranslucentColourAndTransparentDestination)
{
    // Over transparent black h = w and l = 255, so a pixel takes alpha w and channels
    // (255 * 255) >> 8 = 254; a colour alpha of 200 first scales every weight by (w * 201) >> 8.
    Canvas c(10, 6);
    DrawSmoothLine(c.T(), 0, 0, 8, 4, Rgba(255, 255, 255, 255));
    EXPECT_EQ(c.At(0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(c.At(1, 0), 0x7FFEFEFEu);
    EXPECT_EQ(c.At(1, 1), 0x80FEFEFEu);
    EXPECT_EQ(c.At(2, 2), 0u); // weight 0 on alpha 0: left alone
    Canvas t(10, 6);
    DrawSmoothLine(t.T(), 0, 0, 8, 4, Rgba(255, 255, 255, 200));
    EXPECT_EQ(t.At(0, 0), 0xC8FEFEFEu); // (255 * 201) >> 8 = 200
    EXPECT_EQ(t.At(1, 0), 0x63FEFEFEu); // (127 * 201) >> 8 = 99
    EXPECT_EQ(t.At(1, 1), 0x64FEFEFEu); // (128 * 201) >> 8 = 100
}

TEST(SmoothLineKernel, NeverWritesOutsideTheImage)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> ux(0, 15.999), uy(0, 9.999);
    for (int i = 0; i < 3000; ++i) {
        Canvas c(16, 10, 3, 0xFF000000);
        double x1 = ux(rng), y1 = uy(rng), x2 = ux(rng), y2 = uy(rng);
        if (i % 3 == 0) {
            // Steep lines ending on the right edge step one column further.
            x1 = 15.9;
            x2 = 14.0 + (i % 7) * 0.3;
        }
        if (x1 == x2 || y1 == y2)
            continue;
        DrawSmoothLine(c.T(), x1, y1, x2, y2, Rgba(255, 255, 255, 200));
        ASSERT_TRUE(c.GuardIntact()) << x1 << "," << y1 << " -> " << x2 << "," << y2;
    }
}

TEST(CoverageSpansKernel, WeightsFromCoverageAndMaskOffset)
{
    Canvas c(6, 3, 1, 0xFF000000);
    // Mask covering x 1..4, y 1..2 (origin 1, 1; rows of 4).
    const uint8_t mask[8] = {0, 255, 128, 7, 9, 9, 9, 9};
    const Span spans[] = {{1, 1, 4}};
    FillCoverageSpans(c.T(), spans, 1, Rgba(255, 255, 255, 255), mask, 1, 1, 4);
    EXPECT_EQ(c.At(1, 1), 0xFF000000u); // (255 * 1) >> 8 = 0: unchanged
    EXPECT_EQ(c.At(2, 1), 0xFFFEFEFEu); // weight 255
    EXPECT_EQ(c.At(3, 1), 0xFF7F7F7Fu); // weight (255 * 129) >> 8 = 128
    EXPECT_EQ(c.At(4, 1), 0xFF060606u); // weight 7
    EXPECT_EQ(c.At(5, 1), 0xFF000000u); // beyond the span
    EXPECT_EQ(c.At(2, 2), 0xFF000000u); // other row
    EXPECT_TRUE(c.GuardIntact());
}
