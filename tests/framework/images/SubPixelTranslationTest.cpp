// The sub-pixel blit at angle 0 takes the translated rows' fast path on a memory image and on 5-6-5
// and 32-bit surfaces. It must draw exactly what the rotated walk draws pixel by pixel (the path
// taken with the AVX2 forms off), and on a memory image what the reference rotation draws.
#include "DDImageTestUtil.h"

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

} // namespace SubPixelTranslationTest
