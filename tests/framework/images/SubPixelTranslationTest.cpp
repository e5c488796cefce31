// The sub-pixel blit at angle 0 takes the translated rows' fast path on a memory image and on 5-6-5
// and 32-bit surfaces. It must draw exactly what the rotated walk draws pixel by pixel (the path
// taken with the AVX2 forms off), and on a memory image what the reference rotation draws. Onto a
// 32-bit surface the rows go in one pass, checked row length by row length against the reference.
#include "DDImageTestUtil.h"
#include "SurfaceTestUtil.h"

#include <random>

#include "framework/images/BlitKernels.h"
#include "framework/images/BlitKernelsDetail.h"
#include "framework/images/BlitSource.h"
#include "framework/images/SurfaceKernelsDetail.h"

using namespace Pavo;
using namespace DDTest;

namespace SubPixelTranslationTest {

constexpr int kW = 48, kH = 32;

struct Case
{
    const char* name;
    float x, y;
    Rect srcRect; // inside the 24 x 14 source
    Rect clip;
};

// Whole and fractional offsets, the picture cut by the clip and by the destination on each side.
const Case kCases[] = {
    {"whole", 5, 6, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"fractional", 5.25f, 6.5f, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"fractional x only", 7.75f, 3, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"fractional y only", 2, 9.375f, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"part of the source", 11.5f, 4.25f, Rect(3, 2, 17, 9), Rect(0, 0, kW, kH)},
    {"past the left edge", -6.5f, 4.25f, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"past the top edge", 9, -5.75f, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"past the right edge", 31.25f, 8, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"past the bottom edge", 10.5f, 23.5f, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"clip on the left and top", 4.5f, 3.25f, Rect(0, 0, 24, 14), Rect(9, 7, 39, 25)},
    {"clip on the right and bottom", 14, 12, Rect(0, 0, 24, 14), Rect(0, 0, 30, 20)},
    {"clip inside, fractional", 8.625f, 6.125f, Rect(0, 0, 24, 14), Rect(12, 9, 11, 6)},
    // A memory image draws whole-pixel positions in one pass: the walk's block and edges together.
    {"whole, part of the source", 11, 4, Rect(3, 2, 17, 9), Rect(0, 0, kW, kH)},
    {"whole, past the left edge", -6, 4, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"whole, past the top edge", 9, -5, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"whole, past the right edge", 31, 8, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"whole, past the bottom edge", 10, 23, Rect(0, 0, 24, 14), Rect(0, 0, kW, kH)},
    {"whole, clip inside", 8, 6, Rect(0, 0, 24, 14), Rect(12, 9, 11, 6)},
    {"whole, one column", 5, 6, Rect(7, 0, 1, 14), Rect(0, 0, kW, kH)},
    {"whole, one row", 5, 6, Rect(0, 5, 24, 1), Rect(0, 0, kW, kH)},
    {"whole, source rectangle past the picture", 3, 2, Rect(18, 9, 10, 8), Rect(0, 0, kW, kH)},
};

struct Look
{
    const char* name;
    bool opaque;
    Color colour;
    int32_t mode;
};

const Look kLooks[] = {
    {"opaque white", true, Color(255, 255, 255, 255), DRAWMODE_NORMAL},
    {"alpha white", false, Color(255, 255, 255, 255), DRAWMODE_NORMAL},
    {"alpha tinted", false, Color(200, 90, 240, 170), DRAWMODE_NORMAL},
    {"opaque faded", true, Color(255, 255, 255, 120), DRAWMODE_NORMAL},
    {"additive white", false, Color(255, 255, 255, 255), DRAWMODE_ADDITIVE},
    {"additive tinted", true, Color(60, 200, 130, 210), DRAWMODE_ADDITIVE},
};

std::vector<uint32_t> Random(int n, uint32_t seed, bool opaque)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(static_cast<size_t>(n));
    for (uint32_t& p : px) {
        p = rng();
        if (opaque)
            p |= 0xFF000000u;
        else if (rng() % 5 == 0)
            p &= 0x00FFFFFFu; // clear pixels among the translucent ones
    }
    return px;
}

// Draws with the translated rows' fast path (fast) or with every row through the rotated walk. The
// fast path needs AVX2; where it does not run both draws take the walk.
template <class Draw>
void WithFastPath(bool fast, Draw draw)
{
    Blit::Detail::AllowAvx2(fast);
    Surface::Detail::AllowAvx2(fast);
    draw();
    Blit::Detail::AllowAvx2(true);
    Surface::Detail::AllowAvx2(true);
}

TEST(SubPixelTranslation, MemoryImageMatchesTheRotatedWalk)
{
    uint32_t seed = 1;
    for (const Look& look : kLooks)
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(look.name) + ", " + c.name);
            const std::vector<uint32_t> px = Random(24 * 14, ++seed, look.opaque), back = Random(kW * kH, ++seed, false);
            MemoryImage src, fast, walk;
            src.SetPixels(px.data(), 24, 14, true);
            fast.SetPixels(back.data(), kW, kH, true);
            walk.SetPixels(back.data(), kW, kH, true);
            WithFastPath(true, [&] { fast.BlitImageSubPixel(&src, c.x, c.y, c.srcRect, c.clip, look.colour, look.mode); });
            WithFastPath(false, [&] { walk.BlitImageSubPixel(&src, c.x, c.y, c.srcRect, c.clip, look.colour, look.mode); });
            const std::vector<uint32_t> got(fast.GetPixels(), fast.GetPixels() + kW * kH);
            ASSERT_EQ(got, std::vector<uint32_t>(walk.GetPixels(), walk.GetPixels() + kW * kH));
            EXPECT_NE(got, back) << "the case draws something";

            // Off the whole pixels the blit is the rotation by 0 alone: the reference kernel's bytes.
            if (c.x == std::floor(c.x) && c.y == std::floor(c.y))
                continue;
            std::vector<uint32_t> want = back, scratch;
            const Blit::Source s = Blit::ReadSource(src, c.srcRect, scratch);
            Blit::BlitRotatedRef(Blit::Target{want.data(), kW, kW, kH}, s, c.srcRect, c.x, c.y,
                                 Rect::Intersect(c.clip, Rect(0, 0, kW, kH)), Blit::Rgba::From(look.colour), look.mode,
                                 0.0, 0, 0, Blit::StandardSaturationTable());
            ASSERT_EQ(got, want);
        }
}

TEST(SubPixelTranslation, SurfacesMatchTheRotatedWalk)
{
    for (const char* layout : {"565", "32"}) {
        TestDisplay d(layout);
        uint32_t seed = 100;
        for (const Look& look : kLooks)
            for (const Case& c : kCases) {
                SCOPED_TRACE(std::string(layout) + ", " + look.name + ", " + c.name);
                // Opaque destinations keep the drawing on the surface.
                const std::vector<uint32_t> px = Random(24 * 14, ++seed, look.opaque), back = Random(kW * kH, ++seed, true);
                auto src = d.Memory(px, 24, 14);
                auto fast = d.Image(back, kW, kH), walk = d.Image(back, kW, kH);
                ASSERT_TRUE(fast->CreateSurfaceFromPixels());
                ASSERT_TRUE(walk->CreateSurfaceFromPixels());
                const std::vector<uint32_t> before = SurfacePixels(fast->mSurface);
                WithFastPath(true,
                             [&] { fast->BlitImageSubPixel(src.get(), c.x, c.y, c.srcRect, c.clip, look.colour, look.mode); });
                WithFastPath(false,
                             [&] { walk->BlitImageSubPixel(src.get(), c.x, c.y, c.srcRect, c.clip, look.colour, look.mode); });
                ASSERT_NE(fast->mSurface, nullptr) << "drawn on the surface";
                ASSERT_NE(walk->mSurface, nullptr);
                const std::vector<uint32_t> got = SurfacePixels(fast->mSurface);
                ASSERT_EQ(got, SurfacePixels(walk->mSurface));
                EXPECT_NE(got, before) << "the case draws something";
            }
    }
}

// The kernel level, row by row: rows of every length from 1 to 40 (the tails below eight, the exact
// groups and the groups with a tail), sources of one alpha throughout (0, 1 and 255 at the edges of
// the weights, 128, 254) or of mixed alphas, destinations of every alpha, white and tinted colours at
// alpha 255, 128 and 0, both modes, whole-pixel positions (one tap) and fractional ones (two and four
// taps), rows cut by the clip and by the surface's edges. The fast form, and on 32 bits the two-pass
// form it replaced, must give the reference's bytes.
TEST(SubPixelTranslation, RowsOfEveryLengthMatchTheReference)
{
    using SurfaceTest::Surf;
    std::mt19937 rng(808);
    const int kAlphas[] = {0, 1, 128, 254, 255, -1 /* random */, -2 /* a mix of the others */};
    const Blit::Rgba kColours[] = {{255, 255, 255, 255}, {255, 255, 255, 128}, {255, 255, 255, 0},
                                   {200, 90, 30, 255},   {60, 180, 250, 128},  {90, 200, 120, 0}};
    const uint32_t kBackAlphas[] = {0xFF000000u, 0x00000000u, 0x80000000u, 0x01000000u};
    // (x, y) offsets from a whole-pixel position: one tap, the right column, the row below, all four.
    const float kFractions[][2] = {{0, 0}, {0, 0}, {0.5f, 0}, {0, 0.25f}, {0.625f, 0.375f}};
    const int mixed[] = {0, 1, 128, 254, 255};
    int trial = 0, drawn = 0;
    for (const char* layout : {"x8r8g8b8", "x8b8g8r8", "r5g6b5"}) {
        const SurfaceTest::Display d(SurfaceTest::Layout(layout));
        for (int n = 1; n <= 40; ++n)
            for (int alpha : kAlphas)
                for (const Blit::Rgba& colour : kColours)
                    for (int mode : {0, 1}) {
                        // n + 1 columns and 3 rows: the walk leaves out the last of each.
                        BlitTest::Canvas src(n + 1, 3);
                        for (uint32_t& p : src.px) {
                            const int a = alpha == -1   ? int(rng() & 0xFF)
                                          : alpha == -2 ? mixed[rng() % 5]
                                                        : alpha;
                            p = uint32_t(a) << 24 | (rng() & 0xFFFFFF);
                        }
                        const int dw = 48, dh = 4;
                        Surf back(dw, dh, d.format.bpp);
                        for (int y = 0; y < dh; ++y)
                            for (int x = 0; x < dw; ++x)
                                back.Set(x, y, (rng() & 0x00FFFFFF) | kBackAlphas[(x + y + trial) % 4]);
                        const auto& frac = kFractions[trial % 5];
                        // Anywhere inside (twice), off the left edge, off the right edge, clipped on both
                        // sides.
                        const int place = trial / 5 % 5;
                        const int x0 = place == 2   ? -int(rng() % 5)
                                       : place == 3 ? dw - n + int(rng() % 5)
                                                    : int(rng() % (dw - n));
                        const Rect clip = place == 4
                                              ? Rect(x0 + 1 + int(rng() % 3), 0, std::max(1, n - 4), dh)
                                              : Rect(0, 0, dw, dh);
                        const float x = float(x0) + frac[0], y = 1 + frac[1];
                        SCOPED_TRACE(std::string(layout) + " n " + std::to_string(n) + " alpha " +
                                     std::to_string(alpha) + " colour " + std::to_string(colour.r) + "," +
                                     std::to_string(colour.a) + " mode " + std::to_string(mode) + " trial " +
                                     std::to_string(trial));
                        Surf want = back;
                        Surface::BlitRotatedRef(want.T(), d.format, src.S(), Rect(0, 0, n + 1, 3), x, y, clip,
                                                colour, mode, 0.0, 0, 0);
                        drawn += want == back ? 0 : 1;
                        for (bool onePass : {true, false}) {
                            Surf got = back;
                            Surface::Detail::AllowOnePassShift(onePass);
                            Surface::BlitRotated(got.T(), d.format, src.S(), Rect(0, 0, n + 1, 3), x, y, clip,
                                                 colour, mode, 0.0, 0, 0);
                            Surface::Detail::AllowOnePassShift(true);
                            ASSERT_TRUE(got.GuardIntact()) << "one pass " << onePass;
                            for (int yy = 0; yy < dh; ++yy)
                                for (int xx = 0; xx < dw; ++xx)
                                    ASSERT_EQ(got.Get(xx, yy), want.Get(xx, yy))
                                        << "at " << xx << "," << yy << " one pass " << onePass << " over "
                                        << std::hex << back.Get(xx, yy);
                        }
                        ++trial;
                    }
    }
    EXPECT_GT(drawn, trial / 3) << "many cases draw something";
}

} // namespace SubPixelTranslationTest
