// Rotated (and sub-pixel) bilinear drawing into a raw buffer.
#include <gtest/gtest.h>

#include <cmath>

#include "BlitTestUtil.h"
#include "framework/images/BlitKernelsDetail.h"

using namespace Pavo;
using namespace Pavo::Blit;
using namespace BlitTest;

namespace {

const Rgba kRotateWhite(255, 255, 255, 255);

using RotateFn = bool (*)(const Target&, const Source&, const Rect&, float, float, const Rect&, const Rgba&,
                          int, double, float, float, const uint8_t*);
const RotateFn kBoth[] = {BlitRotatedRef, BlitRotated};

} // namespace

TEST(RotateKernel, BoundsAreTheTurnedBoxCutByTheClip)
{
    RectD b;
    ASSERT_TRUE(ComputeRotatedBounds(10, 20, Rect(0, 0, 30, 10), Rect(0, 0, 100, 100), b, 0, 0, 0.0));
    EXPECT_EQ(b, RectD(10, 20, 30, 10));
    // A quarter turn about the top-left corner maps (w, 0) to (0, -w) in this sense of rotation.
    ASSERT_TRUE(ComputeRotatedBounds(50, 50, Rect(0, 0, 30, 10), Rect(0, 0, 100, 100), b, 0, 0, M_PI / 2));
    EXPECT_NEAR(b.mX, 50, 1e-4);
    EXPECT_NEAR(b.mY, 20, 1e-4);
    EXPECT_NEAR(b.mWidth, 10, 1e-4);
    EXPECT_NEAR(b.mHeight, 30, 1e-4);
    EXPECT_FALSE(ComputeRotatedBounds(200, 200, Rect(0, 0, 30, 10), Rect(0, 0, 100, 100), b, 0, 0, 0.3));
}

TEST(RotateKernel, AngleZeroAtIntegerPosition)
{
    Canvas src(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            src.At(x, y) = 0xFF000000u | uint32_t(40 * x + 20) << 16 | uint32_t(50 * y + 10) << 8 | 0x80;
    for (RotateFn rotate : kBoth) {
        Canvas dst(8, 8, 1, 0x00000000);
        ASSERT_TRUE(rotate(dst.T(), src.S(), Rect(0, 0, 5, 4), 2, 3, Rect(0, 0, 8, 8), kRotateWhite, 0, 0.0, 0, 0,
                           StandardSaturationTable()));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // Only the top-left texel weighs in (fx = fy = 1), with weight 254 of 255: written
                // opaque (A > 250) with (c * 254) >> 8. The limits leave out the last row and
                // column only; the first column and row are kept.
                const uint32_t p = src.At(x, y);
                const uint32_t want = x <= 3 && y <= 2
                                          ? 0xFF000000u | (((p >> 16 & 0xFF) * 254) >> 8) << 16 |
                                                (((p >> 8 & 0xFF) * 254) >> 8) << 8 |
                                                (((p & 0xFF) * 254) >> 8)
                                          : 0u;
                EXPECT_EQ(dst.At(x + 2, y + 3), want) << x << "," << y;
            }
        EXPECT_TRUE(dst.GuardIntact());
    }
}

TEST(RotateKernel, OutsideTheClipDrawsNothing)
{
    Canvas src(6, 6, 0, 0xFFFFFFFF);
    for (RotateFn rotate : kBoth) {
        Canvas dst(10, 10, 0, 0x11223344);
        EXPECT_FALSE(rotate(dst.T(), src.S(), Rect(0, 0, 6, 6), 20, 20, Rect(0, 0, 10, 10), kRotateWhite, 0, 0.4, 3,
                            3, StandardSaturationTable()));
        for (uint32_t p : dst.px)
            EXPECT_EQ(p, 0x11223344u);
    }
}

TEST(RotateKernel, TranslucentBlendAndAdditiveKeepsAlpha)
{
    Canvas src(6, 6, 0, 0x80FF0000);
    for (RotateFn rotate : kBoth) {
        Canvas over(10, 10, 0, 0xFF0000FF);
        rotate(over.T(), src.S(), Rect(0, 0, 6, 6), 1.5f, 1.5f, Rect(0, 0, 10, 10), kRotateWhite, 0, 0.0, 0, 0,
               StandardSaturationTable());
        // Half-way between texels with alpha 128: weights 31, 31, 31, 32, A = 125, S_R = 124;
        // over an opaque destination T = 256: blue (254 * 131) / 256 = 129.
        EXPECT_EQ(over.At(4, 4), 0xFF7C0081u);

        Canvas add(10, 10, 0, 0x30102030);
        rotate(add.T(), src.S(), Rect(0, 0, 6, 6), 1.5f, 1.5f, Rect(0, 0, 10, 10), kRotateWhite, 1, 0.0, 0, 0,
               StandardSaturationTable());
        EXPECT_EQ(add.At(4, 4), 0x308C2030u);
        EXPECT_EQ(add.At(0, 0), 0x30102030u);
    }
}

TEST(RotateKernel, ColourFactorsTDivisionAndAdditiveTintWorkedByHand)
{
    // A uniform source (alpha 128, R 255, G 128, B 64) sampled half-way between texels: weights 31,
    // 31, 31, 32 (A = 125; sums R 31875, G 16000, B 8000). A colour in normal mode first scales the
    // weights by kA >> 8 (24, 24, 24, 25: A = 97) and then the sums by kc + 1; additive mode weighs
    // the colour by its alpha (k' = 200, 100, 50) and keeps the destination alpha.
    Canvas src(6, 6, 0, 0x80FF8040);
    const Rgba tint(255, 128, 64, 200);
    struct Case
    {
        Rgba colour;
        int mode;
        uint32_t dest, want;
    };
    const Case cases[] = {
        // T = 256 over opaque: channel (((d * 255) >> 8) * (256 - A) + 256 * S) / 256.
        {kRotateWhite, 0, 0xFF0000FF, 0xFF7C3EA0},
        // S_R = (24735 * 256) >> 16 = 96, S_G = (48 * 129) >> 8 = 24, S_B = (24 * 65) >> 8 = 6.
        {tint, 0, 0xFF0000FF, 0xFF6018A3},
        // Destination alpha 64: T = 256 - ((192 * 131) >> 8) = 158, alpha T - 1.
        {kRotateWhite, 0, 0x40204060, 0x9DCF7146},
        // Additive white adds S = 124, 62, 31.
        {kRotateWhite, 1, 0x30102030, 0x308C5E4F},
        // Additive tint: red (124 * 200) >> 8 = 96, green (16000 * 100) >> 16 = 24, blue (8000 * 50) >> 16
        // = 6.
        {tint, 1, 0x30102030, 0x30703836},
    };
    for (RotateFn rotate : kBoth)
        for (const Case& k : cases) {
            Canvas dst(10, 10, 0, k.dest);
            rotate(dst.T(), src.S(), Rect(0, 0, 6, 6), 1.5f, 1.5f, Rect(0, 0, 10, 10), k.colour, k.mode, 0.0,
                   0, 0, StandardSaturationTable());
            EXPECT_EQ(dst.At(4, 4), k.want) << std::hex << k.dest << " mode " << k.mode;
        }
}

TEST(RotateKernel, NeverSamplesOutsideTheSourceRectangle)
{
    // Inside the source rectangle every pixel is green; the rest of the image is red. No red may
    // reach the destination, whatever the angle, centre, position, colour or mode.
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> pos(-20, 40), ang(-7, 7);
    for (int trial = 0; trial < 400; ++trial) {
        const int iw = 24, ih = 20;
        Canvas img(iw, ih, 0, 0xFFFF0000);
        const int rw = 2 + int(rng() % 15), rh = 2 + int(rng() % 12);
        const int rx = trial % 4 == 0 ? 0 : trial % 4 == 1 ? iw - rw : int(rng() % (iw - rw + 1));
        const int ry = trial % 3 == 0 ? 0 : trial % 3 == 1 ? ih - rh : int(rng() % (ih - rh + 1));
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                img.At(rx + x, ry + y) = (rng() % 2 ? 0xFF00FF00u : 0x8000C000u);
        Source s{img.px.data() + ry * iw + rx, iw};
        const float x = pos(rng), y = pos(rng), cx = float(rng() % 10), cy = float(rng() % 10);
        const double angle = trial % 10 == 0 ? 0.0 : ang(rng);
        const Rgba col = trial % 2 ? kRotateWhite : Rgba(255, 255, 255, 200);
        const int mode = trial % 5 == 0 ? 1 : 0;
        for (RotateFn rotate : kBoth) {
            Canvas dst(32, 32, 2, 0xFF000000);
            rotate(dst.T(), s, Rect(rx, ry, rw, rh), x, y, Rect(0, 0, 32, 32), col, mode, angle, cx, cy,
                   StandardSaturationTable());
            for (int yy = 0; yy < 32; ++yy)
                for (int xx = 0; xx < 32; ++xx)
                    ASSERT_EQ(dst.At(xx, yy) & 0xFF0000, 0u)
                        << "trial " << trial << " at " << xx << "," << yy;
            ASSERT_TRUE(dst.GuardIntact());
        }
    }
}

TEST(RotateKernel, FastMatchesReference)
{
    std::mt19937 rng(4242);
    std::uniform_real_distribution<float> pos(-10, 30), ang(-4, 4);
    for (int trial = 0; trial < 120; ++trial) {
        Canvas src(30, 25);
        FillRandom(src, rng,
                   trial % 3 == 0   ? AlphaKind::Opaque
                   : trial % 3 == 1 ? AlphaKind::Noise
                                    : AlphaKind::Runs);
        Canvas dst(40, 40, 1);
        FillRandom(dst, rng, trial % 2 ? AlphaKind::Opaque : AlphaKind::Mixed);
        const Rect sr(int(rng() % 5), int(rng() % 5), 2 + int(rng() % 24), 2 + int(rng() % 19));
        const Rgba col =
            trial % 4 == 0 ? kRotateWhite : Rgba(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, rng() & 0xFF);
        const double angle = trial % 6 == 0 ? 0.0 : ang(rng);
        const float x = pos(rng), y = pos(rng), cx = float(rng() % 12), cy = float(rng() % 12);
        const Rect clip(int(rng() % 6), int(rng() % 6), 30 + int(rng() % 5), 30 + int(rng() % 5));
        const int mode = trial % 3 == 2 ? 1 : 0;
        Canvas a = dst;
        BlitRotatedRef(a.T(), src.S(sr.mX, sr.mY), sr, x, y, clip, col, mode, angle, cx, cy,
                       StandardSaturationTable());
        for (bool avx2 : {false, true}) {
            Canvas b = dst;
            Detail::AllowAvx2(avx2);
            BlitRotated(b.T(), src.S(sr.mX, sr.mY), sr, x, y, clip, col, mode, angle, cx, cy,
                        StandardSaturationTable());
            Detail::AllowAvx2(true);
            ASSERT_EQ(a.px, b.px) << "trial " << trial << " avx2 " << avx2;
        }
    }
}

// Long rows (many groups of eight) over a destination of every alpha, at angles that walk the
// source in every direction, plain and tinted: the wide form against the reference.
TEST(RotateKernel, WideRowsMatchTheReference)
{
    std::mt19937 rng(77);
    const AlphaKind kinds[] = {AlphaKind::Opaque, AlphaKind::Noise, AlphaKind::Runs};
    const double angles[] = {0.26, -0.26, 1.9, -2.8, 3.1};
    const Rgba colours[] = {kRotateWhite, Rgba(200, 90, 255, 160), Rgba(255, 255, 255, 1)};
    int trial = 0;
    for (AlphaKind kind : kinds)
        for (double angle : angles)
            for (const Rgba& col : colours) {
                Canvas src(97, 61);
                FillRandom(src, rng, kind);
                Canvas dst(160, 160, 1);
                FillRandom(dst, rng, trial % 2 ? AlphaKind::Mixed : AlphaKind::Noise);
                Canvas a = dst, b = dst;
                BlitRotatedRef(a.T(), src.S(), Rect(0, 0, 97, 61), 30.5f, 45.25f, Rect(0, 0, 160, 160), col, 0,
                               angle, 48, 30, StandardSaturationTable());
                BlitRotated(b.T(), src.S(), Rect(0, 0, 97, 61), 30.5f, 45.25f, Rect(0, 0, 160, 160), col, 0,
                            angle, 48, 30, StandardSaturationTable());
                ASSERT_EQ(a.px, b.px) << "trial " << trial;
                ASSERT_TRUE(b.GuardIntact());
                ++trial;
            }
}

// pixman samples a destination pixel centre (X + 0.5) through the inverse transform and puts
// texel centres at i + 0.5; the transform below lines that up with our integer sample points.
TEST(RotateKernel, AgreesWithPixmanBilinearInTheInterior)
{
    std::mt19937 rng(15);
    const int sw = 60, sh = 40, dw = 90, dh = 90;
    Canvas src(sw, sh), ours(dw, dh);
    // Smooth content: bilinear filters of different precision stay close on it.
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            src.At(x, y) =
                0xFF000000u | uint32_t(4 * x) << 16 | uint32_t(6 * y) << 8 | uint32_t((2 * x + 3 * y) % 256);
    FillRandom(ours, rng, AlphaKind::Opaque);
    std::vector<uint32_t> theirs = ours.px, pre = src.px;
    const Canvas before = ours;
    const double angle = 15 * M_PI / 180;
    const float x = 12.25f, y = 20.5f, cx = 30, cy = 20;
    BlitRotated(ours.T(), src.S(), Rect(0, 0, sw, sh), x, y, Rect(0, 0, dw, dh), kRotateWhite, 0, angle, cx, cy,
                StandardSaturationTable());

    const double c = std::cos(float(angle)), s = std::sin(float(angle));
    const double tx = c * (-0.5 - cx - x) - s * (-0.5 - cy - y) + cx + 0.5;
    const double ty = s * (-0.5 - cx - x) + c * (-0.5 - cy - y) + cy + 0.5;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-s);
    t.matrix[0][2] = pixman_double_to_fixed(tx);
    t.matrix[1][0] = pixman_double_to_fixed(s);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(ty);
    pixman_image_t* ps = Wrap(PIXMAN_a8r8g8b8, pre, sw, sh);
    pixman_image_t* pd = Wrap(PIXMAN_x8r8g8b8, theirs, dw, dh);
    pixman_image_set_transform(ps, &t);
    pixman_image_set_filter(ps, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_composite32(PIXMAN_OP_OVER, ps, nullptr, pd, 0, 0, 0, 0, 0, 0, dw, dh);
    pixman_image_unref(ps);
    pixman_image_unref(pd);

    int compared = 0;
    for (int yy = 1; yy < dh - 1; ++yy)
        for (int xx = 1; xx < dw - 1; ++xx) {
            // Interior: this pixel and its neighbours were all drawn by us.
            bool interior = true;
            for (int k = -1; k <= 1 && interior; ++k)
                for (int m = -1; m <= 1 && interior; ++m)
                    interior = ours.At(xx + m, yy + k) != before.At(xx + m, yy + k);
            if (!interior)
                continue;
            ++compared;
            ASSERT_LE(MaxChannelDiff(ours.At(xx, yy) & 0xFFFFFF, theirs[yy * dw + xx] & 0xFFFFFF), 4)
                << xx << "," << yy;
        }
    EXPECT_GT(compared, 1500);
}

// Translations (angle 0, or one too small to move a 16.16 step): every pixel of a row shares its
// fractions, which the fast form draws with the row's weights and neighbouring taps. Every alpha
// kind, colour and mode, whole and fractional offsets, positions off every edge and clips cutting
// every side, over opaque and mixed destinations, wide and narrow sources, against the reference.
TEST(RotateKernel, TranslationsMatchTheReference)
{
    std::mt19937 rng(2024);
    const AlphaKind kinds[] = {AlphaKind::Opaque, AlphaKind::Noise, AlphaKind::Runs};
    // Alpha 252 at a whole offset puts an opaque source's alpha sum at 250, the last one blended.
    const Rgba colours[] = {kRotateWhite,
                            Rgba(200, 90, 255, 160),
                            Rgba(128, 128, 128, 255),
                            Rgba(255, 255, 255, 3),
                            Rgba(255, 255, 255, 252),
                            Rgba(255, 255, 255, 254)};
    // Offsets: both fractional, whole x, whole y, both whole, just past whole (fraction 1 / 65536).
    const float fractions[][2] = {{0.37f, 0.81f}, {0, 0.5f}, {0.25f, 0}, {0, 0}, {1.0f / 65536, 0.999f}};
    // A custom table (a dimming ramp) keeps additive blits off the saturating-add form.
    uint8_t dim[512];
    for (int i = 0; i < 512; ++i)
        dim[i] = uint8_t(std::min(i, 255) * 3 / 4);
    int trial = 0;
    for (AlphaKind kind : kinds)
        for (const Rgba& colour : colours)
            for (int mode : {0, 1})
                for (const auto& frac : fractions) {
                    const int sw = trial % 7 == 0 ? 2 : 2 + int(rng() % 45), sh = 2 + int(rng() % 20);
                    Canvas src(sw + 3, sh + 2);
                    FillRandom(src, rng, kind);
                    const Rect sr(int(rng() % 4), int(rng() % 3), sw, sh);
                    const int dw = 56, dh = 36;
                    Canvas dst(dw, dh, 2);
                    FillRandom(dst, rng, trial % 2 ? AlphaKind::Opaque : AlphaKind::Mixed);
                    // Whole part anywhere from off the left / top edge to off the right / bottom one.
                    const float x = float(int(rng() % (dw + sw)) - sw) + frac[0];
                    const float y = float(int(rng() % (dh + sh)) - sh) + frac[1];
                    const Rect clip = trial % 3 == 0 ? Rect(0, 0, dw, dh)
                                                     : Rect(int(rng() % 12), int(rng() % 8),
                                                            dw - int(rng() % 24), dh - int(rng() % 16));
                    const double angle = trial % 5 == 4 ? 1e-6 : 0.0;
                    const uint8_t* sat = mode == 1 && trial % 4 == 3 ? dim : StandardSaturationTable();
                    Canvas want = dst;
                    BlitRotatedRef(want.T(), src.S(sr.mX, sr.mY), sr, x, y, clip, colour, mode, angle, 0, 0,
                                   sat);
                    for (bool avx2 : {true, false}) {
                        Canvas got = dst;
                        Detail::AllowAvx2(avx2);
                        BlitRotated(got.T(), src.S(sr.mX, sr.mY), sr, x, y, clip, colour, mode, angle, 0, 0,
                                    sat);
                        Detail::AllowAvx2(true);
                        ASSERT_EQ(want.px, got.px) << "trial " << trial << " avx2 " << avx2;
                        ASSERT_TRUE(got.GuardIntact());
                    }
                    ++trial;
                }
}

// Long translated rows over the whole destination, as the scene's layers draw: opaque runs through
// every translucent kind, the weights of each offset, against the reference row by row.
TEST(RotateKernel, LongTranslatedRowsMatchTheReference)
{
    std::mt19937 rng(31);
    const AlphaKind kinds[] = {AlphaKind::Opaque, AlphaKind::Runs, AlphaKind::Mixed};
    const float offsets[][2] = {{0, 0}, {3.5f, 7.25f}, {-5.125f, 2}, {11, -3.75f}};
    for (AlphaKind kind : kinds)
        for (const auto& at : offsets)
            for (const Rgba& colour : {kRotateWhite, Rgba(90, 200, 30, 230)}) {
                Canvas src(203, 77);
                FillRandom(src, rng, kind);
                Canvas dst(211, 80, 1);
                FillRandom(dst, rng, AlphaKind::Opaque);
                Canvas want = dst, got = dst;
                BlitRotatedRef(want.T(), src.S(), Rect(0, 0, 203, 77), at[0], at[1], Rect(0, 0, 211, 80),
                               colour, 0, 0.0, 0, 0, StandardSaturationTable());
                BlitRotated(got.T(), src.S(), Rect(0, 0, 203, 77), at[0], at[1], Rect(0, 0, 211, 80), colour,
                            0, 0.0, 0, 0, StandardSaturationTable());
                for (int y = 0; y < 80; ++y)
                    for (int x = 0; x < 211; ++x)
                        ASSERT_EQ(want.At(x, y), got.At(x, y))
                            << x << "," << y << " offset " << at[0] << "," << at[1];
                ASSERT_TRUE(got.GuardIntact());
            }
}
