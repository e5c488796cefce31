// Stretch clipping, the nearest stretch and the filtered stretch.
#include <gtest/gtest.h>

#include "BlitTestUtil.h"
#include "framework/images/BlitKernelsDetail.h"

using namespace Pavo;
using namespace Pavo::Blit;
using namespace BlitTest;

TEST(StretchKernel, ClipTable)
{
    struct Case
    {
        Rect clip, dest, src;
        bool ok;
        Rect outDest;
        RectD outSrc, outSrcMirrored;
    };
    const Case cases[] = {
        // Unclipped.
        {Rect(0, 0, 200, 200), Rect(10, 10, 100, 50), Rect(0, 0, 50, 25), true, Rect(10, 10, 100, 50),
         RectD(0, 0, 50, 25), RectD(0, 0, 50, 25)},
        // Left 10 columns cut: the source starts 5 in, or stays at 0 from the mirrored edge.
        {Rect(10, 0, 200, 200), Rect(0, 0, 100, 50), Rect(0, 0, 50, 25), true, Rect(10, 0, 90, 50),
         RectD(5, 0, 45, 25), RectD(0, 0, 45, 25)},
        // Right and bottom cut, source offset.
        {Rect(0, 0, 60, 20), Rect(0, 0, 100, 50), Rect(4, 6, 50, 25), true, Rect(0, 0, 60, 20),
         RectD(4, 6, 30, 10), RectD(24, 6, 30, 10)},
        // Outside the clip.
        {Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), Rect(0, 0, 5, 5), false, Rect(0, 0, 0, 0), RectD(), RectD()},
        // Outside the clip with scales whose products round below one: the source size left over is
        // a rounding residue above zero, but nothing of the destination is left to draw.
        {Rect(0, 0, 10, 10), Rect(20, 20, 49, 49), Rect(0, 0, 1, 1), false, Rect(0, 0, 0, 0), RectD(),
         RectD()},
    };
    for (const Case& k : cases) {
        RectD s, sm;
        Rect d, dm;
        EXPECT_EQ(ClipStretchRects(k.clip, k.dest, k.src, s, d), k.ok);
        EXPECT_EQ(ClipStretchRectsMirrored(k.src, k.clip, k.dest, sm, dm), k.ok);
        if (!k.ok)
            continue;
        EXPECT_EQ(d, k.outDest);
        EXPECT_EQ(dm, k.outDest);
        EXPECT_EQ(s, k.outSrc);
        EXPECT_EQ(sm, k.outSrcMirrored);
    }
}

TEST(StretchKernel, NearestDoubleWidthRepeatsColumnsFromSourceX)
{
    Canvas src(6, 1);
    for (int x = 0; x < 6; ++x)
        src.At(x, 0) = 0xFF000000u | uint32_t(10 * (x + 1)) << 16;
    for (auto stretch : {StretchNearestRef, StretchNearest}) {
        Canvas dst(8, 2);
        stretch(dst.T(), Rect(0, 0, 8, 2), src.S(), 6, 1, RectD(2, 0, 4, 1), Rgba(255, 255, 255, 255));
        // Over transparent black with l = 255 a channel becomes (c * 255) >> 8.
        const uint32_t want[8] = {29, 29, 39, 39, 49, 49, 59, 59};
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(dst.At(x, 0), 0xFF000000u | want[x] << 16) << x;
            EXPECT_EQ(dst.At(x, 1), dst.At(x, 0));
        }
    }
}

TEST(StretchKernel, NearestWithColourDrawsTintedLikeTheColourisedBlit)
{
    std::mt19937 rng(8);
    Canvas src(9, 4), dst(9, 4);
    FillRandom(src, rng, AlphaKind::Noise);
    FillRandom(dst, rng, AlphaKind::Noise);
    const Rgba tint(200, 100, 50, 220);
    Canvas a = dst, b = dst;
    StretchNearest(a.T(), Rect(0, 0, 9, 4), src.S(), 9, 4, RectD(0, 0, 9, 4), tint);
    BlitColorizedRef(b.T(), 0, 0, src.S(), 9, 4, tint);
    EXPECT_EQ(a.px, b.px);
    EXPECT_NE(a.px, dst.px);
}

TEST(StretchKernel, NearestFastMatchesReference)
{
    std::mt19937 rng(31);
    for (int trial = 0; trial < 60; ++trial) {
        const int sw = 1 + int(rng() % 30), sh = 1 + int(rng() % 12);
        Canvas src(sw, sh, 1), dst(40, 20, 2);
        FillRandom(src, rng, trial % 2 ? AlphaKind::Runs : AlphaKind::Noise);
        FillRandom(dst, rng, AlphaKind::Mixed);
        const Rect d(int(rng() % 5), int(rng() % 5), 1 + int(rng() % 35), 1 + int(rng() % 15));
        const RectD s(double(rng() % 100) / 37.0, double(rng() % 50) / 29.0, 0.5 + double(rng() % 300) / 11.0,
                      0.5 + double(rng() % 100) / 9.0);
        const Rgba col =
            trial % 3 ? Rgba(255, 255, 255, 255) : Rgba(rng() & 0xFF, rng() & 0xFF, 40, rng() & 0xFF);
        Canvas a = dst, b = dst;
        StretchNearestRef(a.T(), d, src.S(), sw, sh, s, col);
        StretchNearest(b.T(), d, src.S(), sw, sh, s, col);
        ASSERT_EQ(a.px, b.px) << trial;
        ASSERT_TRUE(b.GuardIntact());
    }
}

TEST(StretchKernel, FilteredFastMatchesReference)
{
    std::mt19937 rng(404);
    for (int trial = 0; trial < 150; ++trial) {
        const int sw = 1 + int(rng() % 40), sh = 1 + int(rng() % 30);
        Canvas src(sw, sh);
        FillRandom(src, rng, trial % 2 ? AlphaKind::Noise : AlphaKind::Runs);
        Canvas dst(50, 40, 2);
        FillRandom(dst, rng, AlphaKind::Mixed);
        const Rect d(int(rng() % 4), int(rng() % 4), 1 + int(rng() % 45), 1 + int(rng() % 35));
        // Some source rectangles start left of or above the image.
        const double sx = double(rng() % 200) / 23.0 - 1.5, sy = double(rng() % 150) / 31.0 - 1.0;
        const RectD s(std::min(sx, sw - 0.5), std::min(sy, sh - 0.5), 0.25 + double(rng() % 400) / 9.0,
                      0.25 + double(rng() % 300) / 11.0);
        // White, faded out, half faded, grey and tinted (the exit pictures, the scene's cross-fade).
        const Rgba colours[] = {Rgba(255, 255, 255, 255), Rgba(255, 255, 255, 0), Rgba(255, 255, 255, 128),
                                Rgba(90, 90, 90, 255), Rgba(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, rng() & 0xFF)};
        const Rgba col = colours[trial % 5];
        Canvas a = dst, b = dst;
        StretchFilteredRef(a.T(), d, src.S(), sw, sh, s, col);
        StretchFiltered(b.T(), d, src.S(), sw, sh, s, col);
        ASSERT_EQ(a.px, b.px) << "trial " << trial;
        ASSERT_TRUE(b.GuardIntact());
        if (col.a == 0) {
            ASSERT_EQ(b.px, dst.px) << "trial " << trial;
        }
    }
}

TEST(StretchKernel, FilteredUnscaledMatchesReference)
{
    // Pieces drawn at their own size (the scale rounds their size back): whole source offsets,
    // pieces touching the image's edges, and near misses (a fraction in, or a column past the
    // image) that must take the general filter.
    std::mt19937 rng(515);
    for (int trial = 0; trial < 300; ++trial) {
        const int sw = 1 + int(rng() % 40), sh = 1 + int(rng() % 30);
        Canvas src(sw, sh, 1);
        FillRandom(src, rng,
                   trial % 3 == 0   ? AlphaKind::Noise
                   : trial % 3 == 1 ? AlphaKind::Runs
                                    : AlphaKind::Mixed);
        Canvas dst(50, 40, 2);
        FillRandom(dst, rng, AlphaKind::Mixed);
        const int w = 1 + int(rng() % sw), h = 1 + int(rng() % sh);
        double sx = double(rng() % (sw - w + 1)), sy = double(rng() % (sh - h + 1));
        switch (trial % 5) {
        case 3:
            sx += double(1 + rng() % 7) / 8.0;
            break;
        case 4:
            sy = double(sh - h + 1);
            break;
        default:
            break;
        }
        const Rect d(int(rng() % 6), int(rng() % 6), w, h);
        const RectD s(sx, sy, w, h);
        // White, and colours through which pieces are drawn as a popup appears: a faded grey,
        // channels and alpha at their ends, any colour.
        const Rgba colours[] = {Rgba(255, 255, 255, 255), Rgba(128, 128, 128, 140), Rgba(255, 0, 255, 1),
                                Rgba(0, 255, 0, 255),     Rgba(255, 255, 255, 128),
                                Rgba(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, rng() & 0xFF)};
        const Rgba col = trial % 2 == 0 ? colours[0] : colours[trial / 2 % 6];
        Canvas a = dst;
        StretchFilteredRef(a.T(), d, src.S(), sw, sh, s, col);
        for (bool avx2 : {true, false}) {
            Detail::AllowAvx2(avx2);
            Canvas b = dst;
            StretchFiltered(b.T(), d, src.S(), sw, sh, s, col);
            Detail::AllowAvx2(true);
            ASSERT_EQ(a.px, b.px) << "trial " << trial << (avx2 ? "" : " without AVX2");
            ASSERT_TRUE(b.GuardIntact());
        }
    }
}

TEST(StretchKernel, FilteredKeepsUniformColourWhenShrinkingAndGrowing)
{
    Canvas src(16, 12, 0, 0xFF4080C0);
    for (Rect d : {Rect(0, 0, 8, 6), Rect(0, 0, 5, 7), Rect(0, 0, 32, 24), Rect(0, 0, 23, 5)}) {
        Canvas dst(32, 24, 1, 0xFF000000);
        StretchFiltered(dst.T(), d, src.S(), 16, 12, RectD(0, 0, 16, 12), Rgba(255, 255, 255, 255));
        for (int y = 0; y < d.mHeight; ++y)
            for (int x = 0; x < d.mWidth; ++x)
                // The weights are truncated, so uneven ratios lose a few levels.
                ASSERT_LE(MaxChannelDiff(dst.At(x, y), 0xFF4080C0), 6)
                    << d.mWidth << "x" << d.mHeight << " " << x << "," << y;
        if (d.mWidth < 32) {
            EXPECT_EQ(dst.At(d.mWidth, 0), 0xFF000000u);
        }
        if (d.mHeight < 24) {
            EXPECT_EQ(dst.At(0, d.mHeight), 0xFF000000u);
        }
        EXPECT_TRUE(dst.GuardIntact());
    }
}

TEST(StretchKernel, FilteredWeightsWorkedByHand)
{
    using StretchFn = void (*)(const Target&, const Rect&, const Source&, int, int, const RectD&, const Rgba&);
    const Rgba white(255, 255, 255, 255);
    for (StretchFn stretch : {StretchFilteredRef, StretchFiltered}) {
        // Shrink 4 -> 2: each source column lands on one buffer column with (int)(0.5 * 257) = 128
        // (the split steps give it 128 and 0), the single row with 256. Red sums 100 and 455, green
        // 30 and 70, alpha 256: >> 16 gives 50, 227; 15, 35; alpha 128. Over alpha 128 the new alpha
        // is 128 + 127 * 128 / 255 = 191 and a channel (128 * c) >> 8 (the sums are not premultiplied).
        Canvas shrinkSrc(4, 1);
        const uint32_t red[4] = {0, 100, 200, 255}, green[4] = {10, 20, 30, 40};
        for (int x = 0; x < 4; ++x)
            shrinkSrc.At(x, 0) = 0x80000000u | red[x] << 16 | green[x] << 8;
        Canvas shrunk(2, 1, 1, 0x80000000);
        stretch(shrunk.T(), Rect(0, 0, 2, 1), shrinkSrc.S(), 4, 1, RectD(0, 0, 4, 1), white);
        EXPECT_EQ(shrunk.At(0, 0), 0xBF190700u);
        EXPECT_EQ(shrunk.At(1, 0), 0xBF711100u);
        EXPECT_TRUE(shrunk.GuardIntact());

        // Grow 2 -> 4: step 1/3, weights of the left pixel 257, 171, 85 and then 257 on the last
        // column (paired with itself). Red 200 on the right gives sums >> 16 of 0, 67, 134, 200,
        // drawn over opaque black as (255 * c) >> 8.
        Canvas growSrc(2, 1);
        growSrc.At(0, 0) = 0xFF000000;
        growSrc.At(1, 0) = 0xFFC80000;
        Canvas grown(4, 1, 1, 0xFF000000);
        stretch(grown.T(), Rect(0, 0, 4, 1), growSrc.S(), 2, 1, RectD(0, 0, 2, 1), white);
        const uint32_t want[4] = {0xFF000000, 0xFF420000, 0xFF850000, 0xFFC70000};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(grown.At(x, 0), want[x]) << x;
        EXPECT_TRUE(grown.GuardIntact());
    }
}

TEST(StretchKernel, FilteredColourWorkedByHand)
{
    // The grow of the test above (red sums 0, 67, 134, 200 at coverage 255) under a colour: the
    // coverage becomes a * kA / 255 and each channel c * kC / 255, then the same blend.
    using StretchFn = void (*)(const Target&, const Rect&, const Source&, int, int, const RectD&, const Rgba&);
    Canvas growSrc(2, 1);
    growSrc.At(0, 0) = 0xFF000000;
    growSrc.At(1, 0) = 0xFFC80000;
    struct Case
    {
        Rgba colour;
        uint32_t dest;
        uint32_t want[4];
    };
    const Case cases[] = {
        // Half faded: coverage 128 over opaque black, (128 * c) >> 8.
        {Rgba(255, 255, 255, 128), 0xFF000000, {0xFF000000, 0xFF210000, 0xFF430000, 0xFF640000}},
        // Red at half: c * 128 / 255 = 0, 33, 67, 100, then (255 * c) >> 8.
        {Rgba(128, 255, 255, 255), 0xFF000000, {0xFF000000, 0xFF200000, 0xFF420000, 0xFF630000}},
        // Green and blue taken away leave red as white does.
        {Rgba(255, 0, 0, 255), 0xFF0000FF, {0xFF000000, 0xFF420000, 0xFF850000, 0xFFC70000}},
        // Faded out: nothing changes, over opaque or clear pixels.
        {Rgba(255, 255, 255, 0), 0xFF000040, {0xFF000040, 0xFF000040, 0xFF000040, 0xFF000040}},
        {Rgba(90, 10, 200, 0), 0x00123456, {0x00123456, 0x00123456, 0x00123456, 0x00123456}},
    };
    for (StretchFn stretch : {StretchFilteredRef, StretchFiltered})
        for (const Case& c : cases) {
            Canvas grown(4, 1, 1, c.dest);
            stretch(grown.T(), Rect(0, 0, 4, 1), growSrc.S(), 2, 1, RectD(0, 0, 2, 1), c.colour);
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(grown.At(x, 0), c.want[x]) << x << " colour " << c.colour.r << "," << c.colour.g << ","
                                                     << c.colour.b << "," << c.colour.a;
            EXPECT_TRUE(grown.GuardIntact());
        }
    // Unscaled, whole pixels (the fast path's own case): a faded-out piece leaves the destination.
    Canvas piece(3, 2, 0, 0xFF8040C0), dst(3, 2, 1, 0xFF000040);
    StretchFiltered(dst.T(), Rect(0, 0, 3, 2), piece.S(), 3, 2, RectD(0, 0, 3, 2), Rgba(255, 255, 255, 0));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.At(x, y), 0xFF000040u);
}

TEST(StretchKernel, FilteredHalfAveragesAChecker)
{
    Canvas src(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            src.At(x, y) = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
    Canvas dst(4, 4, 0, 0xFF000000);
    StretchFiltered(dst.T(), Rect(0, 0, 4, 4), src.S(), 8, 8, RectD(0, 0, 8, 8), Rgba(255, 255, 255, 255));
    for (uint32_t p : dst.px)
        EXPECT_LE(MaxChannelDiff(p, 0xFF7F7F7F), 2);
}

TEST(StretchKernel, FilteredGrowReadsWithinTheRow)
{
    // The last source column's right neighbour is itself, never the next row's first pixel nor
    // the guard word after the image.
    std::vector<uint32_t> img = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFF0000FF,
                                 0xFF0000FF, 0xFF0000FF, 0x4BEEFADE};
    Source s{img.data(), 3};
    for (double sy : {0.0, 1.0}) {
        Canvas dst(7, 1, 0, 0x00000000);
        StretchFilteredRef(dst.T(), Rect(0, 0, 7, 1), s, 3, 2, RectD(0.5, sy, 2.6, 1), Rgba(255, 255, 255, 255));
        const uint32_t want = sy == 0.0 ? 0xFFFE0000 : 0xFF0000FE;
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(dst.At(x, 0), want) << sy << " " << x;
    }
}

TEST(StretchKernel, FilteredTransparentSourceLeavesTheDestination)
{
    // A transparent source leaves the destination as it was.
    Canvas src(10, 10, 0, 0x00FFFFFF);
    Canvas dst(5, 5, 0, 0x80102030);
    StretchFiltered(dst.T(), Rect(0, 0, 5, 5), src.S(), 10, 10, RectD(0, 0, 10, 10), Rgba(255, 255, 255, 255));
    for (uint32_t p : dst.px)
        EXPECT_EQ(p, 0x80102030u);
}
