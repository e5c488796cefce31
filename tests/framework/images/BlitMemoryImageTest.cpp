// Blits, stretches, transformed and rotated blits drawn into memory images.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "framework/graphics/Matrix3x3.h"
#include "framework/images/BlitKernels.h"
#include "framework/images/BlitSource.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

using namespace Pavo;

namespace {

void Set(MemoryImage& img, int w, int h, const std::vector<uint32_t>& px)
{
    img.SetPixels(px.data(), w, h, true);
}

void Fill(MemoryImage& img, int w, int h, uint32_t v)
{
    Set(img, w, h, std::vector<uint32_t>(size_t(w) * h, v));
}

std::vector<uint32_t> Pixels(MemoryImage& img)
{
    const uint32_t* p = img.GetPixels();
    return std::vector<uint32_t>(p, p + size_t(img.mWidth) * img.mHeight);
}

uint32_t At(MemoryImage& img, int x, int y)
{
    return img.GetPixels()[y * img.mWidth + x];
}

std::vector<uint32_t> RandomPixels(int n, uint32_t seed, bool opaque)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(n);
    for (uint32_t& p : px) {
        const uint32_t k = rng() % 4;
        const uint32_t a = opaque || k == 0 ? 255 : k == 1 ? 0 : rng() & 0xFF;
        p = a << 24 | (rng() & 0xFFFFFF);
    }
    return px;
}

const Color kWhite(255, 255, 255, 255);

} // namespace

// A host whose saturation table wraps (i & 0xFF), so that a sum taken through it shows.
class WrappingHost : public DefaultImageHost
{
public:
    WrappingHost()
    {
        for (int i = 0; i < 512; ++i)
            mTable[i] = static_cast<uint8_t>(i & 0xFF);
    }
    const uint8_t* GetSaturationTable() const override { return mTable; }

private:
    uint8_t mTable[512];
};

TEST(BlitMemoryImage, AdditiveRoutinesTakeTheHostsSaturationTable)
{
    WrappingHost host;
    MemoryImage src(&host), blitted(&host), lined(&host), turned(&host);
    Fill(src, 4, 4, 0xFF202020);
    for (MemoryImage* d : {&blitted, &lined, &turned})
        Fill(*d, 4, 4, 0xFFF0F0F0);
    // 0xF0 + 0x20 wraps to 0x10.
    blitted.BlitImage(&src, 0, 0, Rect(0, 0, 4, 4), kWhite, DRAWMODE_ADDITIVE);
    EXPECT_EQ(At(blitted, 0, 0), 0xFF101010u);
    // 0xF0 + 255 wraps to 0xEF.
    lined.DrawLineSegment(0, 0, 3, 1, kWhite, DRAWMODE_ADDITIVE);
    EXPECT_EQ(At(lined, 0, 0), 0xFFEFEFEFu);
    // The top-left texel alone with weight 254 adds (0x20 * 254) >> 8 = 31: 0xF0 + 31 wraps to 0x0F.
    turned.BlitImageRotated(&src, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), kWhite, DRAWMODE_ADDITIVE, 0.0, 0,
                            0);
    EXPECT_EQ(At(turned, 1, 1), 0xFF0F0F0Fu);
}

TEST(BlitMemoryImage, OpaqueDestinationTakesTheRunPath)
{
    MemoryImage src, dst;
    Set(src, 2, 1, {0x80FF0000, 0x00FFFFFF});
    Fill(dst, 2, 1, 0xFF102030);
    dst.BlitImage(&src, 0, 0, Rect(0, 0, 2, 1), kWhite, DRAWMODE_NORMAL);
    // Opaque result: R = (0x10 * 128 + 255 * 128) >> 8 and the destination alpha stays 255.
    EXPECT_EQ(At(dst, 0, 0), 0xFF871018u);
    EXPECT_EQ(At(dst, 1, 0), 0xFF102030u);
    EXPECT_TRUE(src.mDrawn);
}

// Blits onto a destination known opaque keep its alpha flags without a rescan; the flags must then
// say what a rescan of the pixels would, whatever the blit, and the next white blit's pixels are
// those of a copy drawn with rescans (flags dropped before every blit).
TEST(BlitMemoryImage, AlphaFlagsKeptAcrossBlitsMatchARescan)
{
    struct Case
    {
        const char* mName;
        uint32_t mDestination;
    };
    const Case cases[] = {{"opaque", 0xFF203040u}, {"translucent", 0x80203040u}, {"clear", 0x00000000u}};
    const Color grey(200, 200, 200, 128), red(255, 0, 0, 90);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        MemoryImage src, kept, rescanned;
        Set(src, 16, 16, RandomPixels(256, 7, false));
        Fill(kept, 32, 32, c.mDestination);
        Fill(rescanned, 32, 32, c.mDestination);
        struct Step
        {
            int x, y;
            Color color;
            int32_t mode;
        };
        const Step steps[] = {{0, 0, kWhite, DRAWMODE_NORMAL},   {8, 4, grey, DRAWMODE_NORMAL},
                              {20, 20, kWhite, DRAWMODE_ADDITIVE}, {-4, 10, red, DRAWMODE_NORMAL},
                              {10, 12, red, DRAWMODE_ADDITIVE},   {6, 6, kWhite, DRAWMODE_NORMAL},
                              {24, -6, kWhite, DRAWMODE_NORMAL}};
        for (const Step& step : steps) {
            rescanned.mAlphaStale = true;
            kept.BlitImage(&src, step.x, step.y, Rect(0, 0, 16, 16), step.color, step.mode);
            rescanned.BlitImage(&src, step.x, step.y, Rect(0, 0, 16, 16), step.color, step.mode);
            ASSERT_EQ(Pixels(kept), Pixels(rescanned));
            const bool alpha = kept.mHasAlpha, trans = kept.mHasTrans, stale = kept.mAlphaStale;
            kept.mAlphaStale = true;
            kept.UpdateAlphaFlags();
            if (!stale) {
                EXPECT_EQ(alpha, kept.mHasAlpha);
                EXPECT_EQ(trans, kept.mHasTrans);
            }
            // Once a white blit has scanned an opaque destination, it stays known opaque.
            if (c.mDestination >> 24 == 255 && &step != &steps[0]) {
                EXPECT_FALSE(stale);
            }
        }
    }
}

TEST(BlitMemoryImage, TranslucentDestinationTakesTheOverBlend)
{
    MemoryImage src, dst;
    Set(src, 1, 1, {0x80C86432});
    Fill(dst, 1, 1, 0x00000000);
    dst.BlitImage(&src, 0, 0, Rect(0, 0, 1, 1), kWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(At(dst, 0, 0), 0x80C76331u);
}

TEST(BlitMemoryImage, GreyColourDarkensAndModesAreChosen)
{
    MemoryImage src, dst;
    Fill(src, 2, 2, 0xFFFFFFFF);
    Fill(dst, 2, 2, 0xFF000000);
    dst.BlitImage(&src, 0, 0, Rect(0, 0, 2, 2), Color(128, 128, 128, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(At(dst, 1, 1), 0xFF7E7F7Eu);

    // Draw mode 2 draws nothing on a memory image and leaves the change counter, but the source
    // still counts as drawn.
    MemoryImage other;
    Fill(other, 2, 2, 0xFF000000);
    const uint32_t count = other.mChangeCount;
    src.mDrawn = false;
    other.BlitImage(&src, 0, 0, Rect(0, 0, 2, 2), kWhite, DRAWMODE_SOLID);
    EXPECT_TRUE(src.mDrawn);
    EXPECT_EQ(other.mChangeCount, count);
    EXPECT_EQ(At(other, 0, 0), 0xFF000000u);
}

TEST(BlitMemoryImage, AdditiveAddsTransparentColourWithoutPartialAlpha)
{
    MemoryImage src, dst;
    Set(src, 2, 1, {0x00102030, 0xFF010101});
    Fill(dst, 2, 1, 0x40010101);
    dst.BlitImage(&src, 0, 0, Rect(0, 0, 2, 1), kWhite, DRAWMODE_ADDITIVE);
    EXPECT_EQ(At(dst, 0, 0), 0x40112131u);
    EXPECT_EQ(At(dst, 1, 0), 0x40020202u);

    // With partial alpha the source is weighted by it: the transparent pixel adds nothing.
    MemoryImage soft, dst2;
    Set(soft, 2, 1, {0x00102030, 0x80F0F0F0});
    Fill(dst2, 2, 1, 0x40010101);
    dst2.BlitImage(&soft, 0, 0, Rect(0, 0, 2, 1), kWhite, DRAWMODE_ADDITIVE);
    EXPECT_EQ(At(dst2, 0, 0), 0x40010101u);
    EXPECT_EQ(At(dst2, 1, 0), 0x40797979u);
}

TEST(BlitMemoryImage, PalettisedSourceDrawsLikeItsPixels)
{
    std::vector<uint32_t> px(48);
    for (int i = 0; i < 48; ++i)
        px[i] = (i % 3 == 0 ? 0x80FF8000u : i % 3 == 1 ? 0xFF00FF00u : 0x00000000u);
    const std::vector<uint32_t> back = RandomPixels(100, 3, true);
    for (int mode : {0, 1}) {
        MemoryImage plain, pal, a, b;
        Set(plain, 8, 6, px);
        Set(pal, 8, 6, px);
        ASSERT_TRUE(pal.ConvertToPalette());
        Set(a, 10, 10, back);
        Set(b, 10, 10, back);
        a.BlitImage(&plain, 1, 2, Rect(1, 1, 6, 5), Color(200, 100, 255, 230), mode);
        b.BlitImage(&pal, 1, 2, Rect(1, 1, 6, 5), Color(200, 100, 255, 230), mode);
        EXPECT_EQ(Pixels(a), Pixels(b));
        EXPECT_TRUE(pal.IsPalettized());
    }
}

TEST(BlitMemoryImage, RectanglesReachingPastEitherImageAreCut)
{
    MemoryImage src, dst;
    Fill(src, 4, 4, 0xFFFF0000);
    Fill(dst, 5, 5, 0xFF000000);
    // Source column 0 lands at x = 1 + 2 = 3.
    dst.BlitImage(&src, 1, 3, Rect(-2, 0, 8, 8), kWhite, 0);
    EXPECT_EQ(At(dst, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(At(dst, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(At(dst, 2, 3), 0xFF000000u);
    EXPECT_EQ(At(dst, 4, 2), 0xFF000000u);
    EXPECT_EQ(dst.mBits[25], MemoryImage::GUARD_WORD);
}

TEST(BlitMemoryImage, LeftClippedDestinationTakesTheSourceColumnsThatLand)
{
    // Every source column differs, so a clip that keeps the wrong columns shows.
    MemoryImage src, dst;
    Set(src, 6, 2,
        {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006, 0xFF000011, 0xFF000012,
         0xFF000013, 0xFF000014, 0xFF000015, 0xFF000016});
    Fill(dst, 4, 2, 0xFF000000);
    // Source column 1 would land at x = -2: columns 3, 4 and 5 land at 0, 1 and 2; row 1 at y = -1
    // is cut, so source row 1 lands on destination row 0.
    dst.BlitImage(&src, -2, -1, Rect(1, 0, 5, 2), kWhite, 0);
    EXPECT_EQ(Pixels(dst), (std::vector<uint32_t>{0xFF000014, 0xFF000015, 0xFF000016, 0xFF000000, 0xFF000000,
                                                  0xFF000000, 0xFF000000, 0xFF000000}));
}

TEST(BlitMemoryImage, RectanglesAtTheIntegerLimitsClipWithoutOverflow)
{
    // Source 4 x 4, destination 5 x 5.
    MemoryImage src, dst;
    Fill(src, 4, 4, 0xFFFF0000);
    Fill(dst, 5, 5, 0xFF000000);
    constexpr int kMin = INT32_MIN, kMax = INT32_MAX;
    struct Case
    {
        Rect rect;
        int x, y;
        bool drawn;
        Rect clipped; // when drawn
        int cx, cy;
    } cases[] = {
        {Rect(kMin, kMin, kMax, kMax), 0, 0, false, {}, 0, 0},
        {Rect(kMin + 5, 0, kMax, 4), 0, 0, false, {}, 0, 0},
        {Rect(kMin + 5, 0, kMax, 4), kMin + 6, 0, true, Rect(0, 0, 4, 4), 1, 0},
        {Rect(0, 0, kMax, kMax), kMax, 0, false, {}, 0, 0},
        {Rect(0, 0, kMax, kMax), kMin, kMin, false, {}, 0, 0},
        {Rect(0, 0, 4, 4), kMin + 5, kMax, false, {}, 0, 0},
        {Rect(kMax, kMax, kMax, kMax), 0, 0, false, {}, 0, 0},
        {Rect(-3, -1, kMax, kMax), -1, 0, true, Rect(0, 0, 3, 4), 2, 1},
        {Rect(2, 1, 2, 3), -1, 3, true, Rect(3, 1, 1, 2), 0, 3},
        {Rect(0, 0, -5, 4), 0, 0, false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.mX << "," << c.rect.mY << "," << c.rect.mWidth << ","
                                        << c.rect.mHeight << " at " << c.x << "," << c.y);
        Rect r = c.rect;
        int x = c.x, y = c.y;
        ASSERT_EQ(Blit::ClipBlit(src, dst, r, x, y), c.drawn);
        if (c.drawn) {
            EXPECT_EQ(r, c.clipped);
            EXPECT_EQ(x, c.cx);
            EXPECT_EQ(y, c.cy);
        }
        // The whole operation at the same extremes: nothing outside the destination changes.
        MemoryImage d;
        Fill(d, 5, 5, 0xFF000000);
        d.BlitImage(&src, c.x, c.y, c.rect, kWhite, 0);
        d.BlitImage(&src, c.x, c.y, c.rect, kWhite, 1);
        d.BlitImage(&src, c.x, c.y, c.rect, Color(128, 128, 128, 255), 0);
        EXPECT_EQ(d.mBits[25], MemoryImage::GUARD_WORD);
        int red = 0;
        for (uint32_t p : Pixels(d))
            red += p != 0xFF000000u;
        EXPECT_EQ(red, c.drawn ? c.clipped.mWidth * c.clipped.mHeight : 0);
    }
}

TEST(BlitMemoryImage, NonMemorySourceDrawsNothing)
{
    Image plain;
    MemoryImage dst;
    Fill(dst, 2, 2, 0xFF000000);
    const uint32_t count = dst.mChangeCount;
    dst.BlitImage(&plain, 0, 0, Rect(0, 0, 1, 1), kWhite, 0);
    dst.BlitImageStretched(&plain, Rect(0, 0, 2, 2), Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), kWhite, 0, true);
    dst.BlitImageRotated(&plain, 0, 0, Rect(0, 0, 1, 1), Rect(0, 0, 2, 2), kWhite, 0, 0.5, 0, 0);
    EXPECT_TRUE(plain.mDrawn);
    EXPECT_EQ(dst.mChangeCount, count);
}

TEST(StretchMemoryImage, OutsideTheClipLeavesTheCounterButSetsDrawn)
{
    MemoryImage src, dst;
    Fill(src, 4, 4, 0xFFFFFFFF);
    Fill(dst, 8, 8, 0xFF000000);
    const uint32_t count = dst.mChangeCount;
    for (bool fast : {true, false}) {
        dst.BlitImageStretched(&src, Rect(10, 10, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), kWhite, 0, fast);
        // A scale of 1 / 49 leaves a rounding residue in the clipped source size.
        dst.BlitImageStretched(&src, Rect(10, 10, 49, 49), Rect(0, 0, 1, 1), Rect(0, 0, 8, 8), kWhite, 0,
                               fast);
    }
    EXPECT_TRUE(src.mDrawn);
    EXPECT_EQ(dst.mChangeCount, count);
}

TEST(StretchMemoryImage, FilteredTakesTheColourNotTheMode)
{
    // The exit picture's stretch: the colour (alpha and tint) shows as the reference kernel draws it,
    // faded out it leaves the destination; the draw mode changes nothing.
    const std::vector<uint32_t> px = RandomPixels(64, 9, false), back = RandomPixels(144, 10, false);
    MemoryImage src;
    Set(src, 8, 8, px);
    for (Color c : {kWhite, Color(10, 20, 30, 40), Color(255, 255, 255, 128), Color(255, 255, 255, 0)}) {
        std::vector<uint32_t> want = back;
        RectD s;
        Rect d;
        ASSERT_TRUE(Blit::ClipStretchRects(Rect(0, 0, 12, 12), Rect(1, 1, 11, 5), Rect(0, 0, 8, 8), s, d));
        Blit::StretchFilteredRef(Blit::Target{want.data(), 12, 12, 12}, d, Blit::Source{px.data(), 8}, 8, 8, s,
                                 Blit::Rgba::From(c));
        if (c.mAlpha == 0) {
            EXPECT_EQ(want, back);
        } else {
            EXPECT_NE(want, back);
        }
        for (int mode : {0, 1}) {
            MemoryImage dst;
            Set(dst, 12, 12, back);
            dst.BlitImageStretched(&src, Rect(1, 1, 11, 5), Rect(0, 0, 8, 8), Rect(0, 0, 12, 12), c, mode, false);
            EXPECT_EQ(Pixels(dst), want) << c.mRed << "," << c.mGreen << "," << c.mBlue << "," << c.mAlpha
                                         << " mode " << mode;
        }
    }
}

TEST(StretchMemoryImage, NearestWithColourDrawsTinted)
{
    MemoryImage src, white, tinted;
    Fill(src, 2, 2, 0xFFFFFFFF);
    Fill(white, 4, 4, 0xFF000000);
    Fill(tinted, 4, 4, 0xFF000000);
    white.BlitImageStretched(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), kWhite, 0, true);
    tinted.BlitImageStretched(&src, Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4),
                              Color(255, 0, 0, 255), 0, true);
    EXPECT_EQ(At(white, 3, 3), 0xFFFEFEFEu);
    EXPECT_EQ(At(tinted, 3, 3), 0xFFFD0000u); // (255 * 255 * 255) >> 16
}

TEST(StretchMemoryImage, StretchClipsAgainstTheClipRectangle)
{
    MemoryImage src, dst;
    std::vector<uint32_t> px(4);
    for (int i = 0; i < 4; ++i)
        px[i] = 0xFF000000u | uint32_t(40 * (i + 1)) << 16;
    Set(src, 4, 1, px);
    Fill(dst, 8, 1, 0x00000000);
    // Twice the width, left half clipped away: columns 2 and 3 of the source, twice each.
    dst.BlitImageStretched(&src, Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(4, 0, 4, 1), kWhite, 0, true);
    const uint32_t want[8] = {0, 0, 0, 0, 119, 119, 159, 159};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(At(dst, x, 0), want[x] ? 0xFF000000u | want[x] << 16 : 0u) << x;
}

TEST(TransformMemoryImage, MatrixAndTrianglesReachTheRasterizer)
{
    MemoryImage src, dst;
    Fill(src, 4, 4, 0xFF00FF00);
    Fill(dst, 16, 16, 0xFF000000);
    const uint32_t count = dst.mChangeCount;
    dst.BlitImageTransformed(&src, 8, 8, Matrix3x3(), Rect(0, 0, 16, 16), kWhite, 0, Rect(0, 0, 4, 4), false);
    EXPECT_TRUE(src.mDrawn);
    EXPECT_EQ(dst.mChangeCount, count + 1);
    // Centred on (8, 8): pixels 6..9 take the source.
    EXPECT_EQ(At(dst, 7, 7) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(At(dst, 3, 3), 0xFF000000u);

    MemoryImage tri;
    Fill(tri, 16, 16, 0xFF000000);
    const TexturedVertex v[3] = {{0, 0, 0, 0, 0}, {16, 0, 1, 0, 0}, {0, 16, 0, 1, 0}};
    tri.BlitTexturedTriangles(&src, v, 1, Rect(0, 0, 16, 16), kWhite, 0, 0, 0, false);
    EXPECT_EQ(At(tri, 2, 2) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(At(tri, 14, 14), 0xFF000000u);
}

TEST(RotateMemoryImage, SubPixelIsRotationByZero)
{
    const std::vector<uint32_t> px = RandomPixels(100, 21, false), back = RandomPixels(400, 22, false);
    MemoryImage src, a, b;
    Set(src, 10, 10, px);
    Set(a, 20, 20, back);
    Set(b, 20, 20, back);
    a.BlitImageSubPixel(&src, 3.25f, 4.5f, Rect(1, 1, 8, 8), Rect(0, 0, 20, 20), Color(200, 255, 255, 255),
                        0);
    b.BlitImageRotated(&src, 3.25f, 4.5f, Rect(1, 1, 8, 8), Rect(0, 0, 20, 20), Color(200, 255, 255, 255), 0,
                       0.0, 0, 0);
    EXPECT_EQ(Pixels(a), Pixels(b));
    EXPECT_NE(Pixels(a), back);
}

// At a whole-pixel position the sub-pixel blit draws every pixel of the source rectangle, the
// last column and row too: as the rotated blit draws the source with its last column and row
// repeated once more (whose extra texels get no weight there). Translucent and opaque sources,
// both modes, a clip through the edges, a source rectangle inside a larger image.
TEST(RotateMemoryImage, SubPixelAtAWholePixelDrawsTheLastColumnAndRow)
{
    struct Case
    {
        const char* name;
        bool opaque;
        int32_t mode;
        Rect srcRect;
        float x, y;
        Rect clip;
    };
    const Case cases[] = {
        {"opaque whole image", true, 0, Rect(0, 0, 10, 10), 3, 4, Rect(0, 0, 20, 20)},
        {"translucent, tinted", false, 0, Rect(0, 0, 10, 10), 3, 4, Rect(0, 0, 20, 20)},
        {"additive", false, 1, Rect(0, 0, 10, 10), 3, 4, Rect(0, 0, 20, 20)},
        {"part of the image", false, 0, Rect(2, 1, 6, 7), 5, 2, Rect(0, 0, 20, 20)},
        {"clip through the first column and row", false, 0, Rect(0, 0, 10, 10), 3, 4, Rect(5, 6, 8, 8)},
        {"clip short of the last column and row", false, 0, Rect(0, 0, 10, 10), 3, 4, Rect(0, 0, 12, 13)},
        {"at the destination's edge", true, 0, Rect(0, 0, 10, 10), 10, 10, Rect(0, 0, 20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> px = RandomPixels(100, 31, c.opaque), back = RandomPixels(400, 32, false);
        const Color colour = c.opaque ? Color(255, 255, 255, 255) : Color(200, 180, 255, 230);
        MemoryImage src, got;
        Set(src, 10, 10, px);
        Set(got, 20, 20, back);
        got.BlitImageSubPixel(&src, c.x, c.y, c.srcRect, c.clip, colour, c.mode);

        // The source rectangle with its last column and row repeated, through the rotated blit.
        const Rect& r = c.srcRect;
        std::vector<uint32_t> padded(size_t(r.mWidth + 1) * (r.mHeight + 1));
        for (int y = 0; y <= r.mHeight; ++y)
            for (int x = 0; x <= r.mWidth; ++x)
                padded[size_t(y) * (r.mWidth + 1) + x] =
                    px[size_t(r.mY + std::min(y, r.mHeight - 1)) * 10 + r.mX + std::min(x, r.mWidth - 1)];
        MemoryImage wide, want;
        Set(wide, r.mWidth + 1, r.mHeight + 1, padded);
        Set(want, 20, 20, back);
        want.BlitImageRotated(&wide, c.x, c.y, Rect(0, 0, r.mWidth + 1, r.mHeight + 1), c.clip, colour, c.mode, 0.0,
                              0, 0);
        EXPECT_EQ(Pixels(got), Pixels(want));
        // The last column and row are drawn where the clip lets them.
        const int lastX = int(c.x) + r.mWidth - 1, lastY = int(c.y) + r.mHeight - 1;
        int changedColumn = 0, changedRow = 0;
        for (int i = 0; i < 20; ++i) {
            changedColumn += At(got, lastX, i) != back[size_t(i) * 20 + lastX] ? 1 : 0;
            changedRow += At(got, i, lastY) != back[size_t(lastY) * 20 + i] ? 1 : 0;
        }
        EXPECT_EQ(changedColumn > 0, c.clip.ContainsXY(lastX, c.clip.mY));
        EXPECT_EQ(changedRow > 0, c.clip.ContainsXY(c.clip.mX, lastY));
    }

    // Off the whole pixels nothing changes: the walk's own limits hold on both sides.
    const std::vector<uint32_t> px = RandomPixels(100, 33, true), back = RandomPixels(400, 34, false);
    MemoryImage src, a, b;
    Set(src, 10, 10, px);
    Set(a, 20, 20, back);
    Set(b, 20, 20, back);
    a.BlitImageSubPixel(&src, 3.0f, 4.5f, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), kWhite, 0);
    b.BlitImageRotated(&src, 3.0f, 4.5f, Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), kWhite, 0, 0.0, 0, 0);
    EXPECT_EQ(Pixels(a), Pixels(b));
}

// The edge strips live in buffers of the drawing thread: two threads drawing sources of different
// sizes at whole pixels at once each get what the same draws give one after the other.
TEST(RotateMemoryImage, SubPixelEdgesOnTwoThreadsMatchOneThread)
{
    struct Side
    {
        int w, h;
        std::vector<uint32_t> px, back;
        MemoryImage src, alone, together;
    };
    Side sides[2];
    for (int k = 0; k < 2; ++k) {
        Side& s = sides[k];
        s.w = k ? 37 : 9;
        s.h = k ? 5 : 23;
        s.px = RandomPixels(s.w * s.h, 40 + k, false);
        s.back = RandomPixels(48 * 48, 50 + k, false);
        Set(s.src, s.w, s.h, s.px);
        Set(s.alone, 48, 48, s.back);
        Set(s.together, 48, 48, s.back);
    }
    auto draw = [](Side& s, MemoryImage& dst) {
        for (int i = 0; i < 2000; ++i)
            dst.BlitImageSubPixel(&s.src, float(i % 11), float(i % 7), Rect(0, 0, s.w, s.h),
                                  Rect(0, 0, 48, 48), Color(255, 200, 255, 40), i % 3 == 0 ? 1 : 0);
    };
    for (Side& s : sides)
        draw(s, s.alone);
    // Both threads start drawing together.
    std::atomic<int> ready{0};
    auto together = [&](Side& s) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        draw(s, s.together);
    };
    std::thread other([&] { together(sides[1]); });
    together(sides[0]);
    other.join();
    for (Side& s : sides)
        EXPECT_EQ(Pixels(s.together), Pixels(s.alone));
}

TEST(RotateMemoryImage, OutsideTheClipLeavesTheCounter)
{
    MemoryImage src, dst;
    Fill(src, 6, 6, 0xFFFFFFFF);
    Fill(dst, 10, 10, 0xFF000000);
    const uint32_t count = dst.mChangeCount;
    dst.BlitImageRotated(&src, 30, 30, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), kWhite, 0, 0.7, 3, 3);
    EXPECT_EQ(dst.mChangeCount, count);
    EXPECT_TRUE(src.mDrawn);
    dst.BlitImageRotated(&src, 2, 2, Rect(0, 0, 6, 6), Rect(0, 0, 10, 10), kWhite, 0, 0.7, 3, 3);
    EXPECT_EQ(dst.mChangeCount, count + 1);
}

TEST(RotateMemoryImage, PalettisedAndCutSourceRectangles)
{
    std::vector<uint32_t> px(64);
    for (int i = 0; i < 64; ++i)
        px[i] = i % 2 ? 0xFFFF0000u : 0x80008000u;
    const std::vector<uint32_t> back = RandomPixels(400, 5, true);
    MemoryImage plain, pal, a, b;
    Set(plain, 8, 8, px);
    Set(pal, 8, 8, px);
    ASSERT_TRUE(pal.ConvertToPalette());
    Set(a, 20, 20, back);
    Set(b, 20, 20, back);
    a.BlitImageRotated(&plain, 5, 5, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), kWhite, 0, 0.4, 4, 4);
    b.BlitImageRotated(&pal, 5, 5, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), kWhite, 0, 0.4, 4, 4);
    EXPECT_EQ(Pixels(a), Pixels(b));
    EXPECT_NE(Pixels(a), back);

    // A source rectangle reaching past the image draws what lies inside it, where it would be.
    MemoryImage c, d;
    Set(c, 20, 20, back);
    Set(d, 20, 20, back);
    c.BlitImageRotated(&plain, 5, 5, Rect(-3, -2, 14, 12), Rect(0, 0, 20, 20), kWhite, 0, 0.4, 7, 6);
    d.BlitImageRotated(&plain, 8, 7, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), kWhite, 0, 0.4, 4, 4);
    EXPECT_EQ(Pixels(c), Pixels(d));
}
