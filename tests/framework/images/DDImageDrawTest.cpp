// Where DDImage drawing lands, observed through the stand-in: the surface routines (memory
// copies dropped, surface changed), the memory routines (pixels kept, surface untouched), and the
// Blt shortcuts (seen by making the stand-in's Blt fail).
#include "DDImageTestUtil.h"

#include "framework/graphics/Matrix3x3.h"

using namespace Pavo;
using namespace DDTest;

namespace {

// Builds n pixels that all hold the one ARGB value; the tests use it for uniform sources and
// backgrounds.
std::vector<uint32_t> Solid(uint32_t argb, int n)
{
    return std::vector<uint32_t>(size_t(n), argb);
}

} // namespace

// A fully opaque image takes the surface route: the fill lands on a surface made on demand, and
// the ARGB copy is dropped.
TEST(DDImageDispatch, OpaqueImageFillsOnItsSurface)
{
    TestDisplay d("565");
    auto img = d.Image(Solid(0xFF000000, 16), 4, 4);
    img->FillRectangle(Rect(1, 1, 2, 2), Color(255, 255, 255), DRAWMODE_NORMAL);
    ASSERT_NE(img->mSurface, nullptr);
    EXPECT_EQ(img->mBits, nullptr) << "the surface holds the only current picture";
    const auto px = SurfacePixels(img->mSurface);
    // Rect(1, 1, 2, 2) covers columns 1 to 2 of rows 1 to 2, so index 5 (row 1, column 1) is
    // inside and white, which is 0xFFFF in 5-6-5; index 0 stays black.
    EXPECT_EQ(px[5], 0xFFFFu);
    EXPECT_EQ(px[0], 0u);
    // Read back when the pixels are needed again.
    EXPECT_EQ(img->GetPixels()[5], 0xFFF8FCF8u);
}

// One pixel with zero alpha is enough to send the fill, the line and the blit through the memory
// routines instead of the surface.
TEST(DDImageDispatch, TransparentPixelSendsDrawingToMemory)
{
    TestDisplay d("32");
    std::vector<uint32_t> px = Solid(0xFF000000, 16);
    px[0] = 0x00000000;
    auto img = d.Image(px, 4, 4);
    // The surface is made first so the test can see that software drawing throws it away.
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    // Snapshot of the surface before drawing, to show later that the green never reached it.
    const auto before = SurfacePixels(img->mSurface);
    img->FillRectangle(Rect(1, 1, 2, 2), Color(255, 255, 255), DRAWMODE_NORMAL);
    img->DrawLineSegment(0, 3, 3, 0, Color(255, 0, 0), DRAWMODE_NORMAL);
    auto src = d.Memory(Solid(0xFF00FF00, 4), 2, 2);
    // The 2x2 green source lands at (2, 2) and covers indices 10, 11, 14 and 15; the red line from
    // (0, 3) to (3, 0) passes through 12, 9, 6 and 3, so 15 is touched by the blit alone.
    img->BlitImage(src.get(), 2, 2, Rect(0, 0, 2, 2), Color::White, DRAWMODE_NORMAL);
    // Drawn into the ARGB pixels; a software change drops the (now stale) surface.
    ASSERT_NE(img->mBits, nullptr);
    EXPECT_EQ(img->mSurface, nullptr);
    EXPECT_EQ(img->mBits[0], 0x00000000u) << "the transparent pixel keeps its alpha";
    // Alpha stays 0xFF and red and blue stay 0. The next check lets green land at 0xFE or 0xFF to
    // allow for rounding in the blend.
    EXPECT_EQ(img->mBits[15] & 0xFFFF00FF, 0xFF000000u);
    EXPECT_GE((img->mBits[15] >> 8) & 0xFF, 0xFEu);
    // The surface copy of pixel 15 was black before drawing, so the green checked above can only
    // have come from the memory pixels.
    EXPECT_EQ(before[15], 0u);
}

// Every destination pixel has alpha 0x80, so both transformed routines must draw in memory and
// leave uncovered pixels with their own alpha.
TEST(DDImageDispatch, TransformedOntoTranslucentImageKeepsItsAlpha)
{
    TestDisplay d("32");
    std::vector<uint32_t> px = Solid(0x80000000, 64);
    auto img = d.Image(px, 8, 8);
    auto src = d.Memory(Solid(0xFFFFFFFF, 16), 4, 4);
    Matrix3x3 m;
    // With the identity matrix the 4x4 white source is placed by the 4, 4 arguments. The test
    // expects pixel (4, 4) inside the quad and (0, 0) outside it.
    img->BlitImageTransformed(src.get(), 4, 4, m, Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, Rect(0, 0, 4, 4),
                              false);
    ASSERT_NE(img->mBits, nullptr) << "drawn in memory, not on the surface";
    EXPECT_EQ(img->mBits[0] >> 24, 0x80u) << "pixels outside the quad keep their alpha";
    // Inside the quad, the opaque white source replaces the translucent black completely.
    EXPECT_EQ(img->mBits[4 * 8 + 4], 0xFFFFFFFFu);
    TexturedVertex v[3] = {{0, 0, 0, 0, 0xFFFFFFFF}, {8, 0, 1, 0, 0xFFFFFFFF}, {0, 8, 0, 1, 0xFFFFFFFF}};
    // The triangle is expected not to reach the bottom-right pixel 63, so that pixel must keep
    // alpha 0x80 after the textured path too.
    img->BlitTexturedTriangles(src.get(), v, 1, Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, 0, 0, false);
    ASSERT_NE(img->mBits, nullptr);
    EXPECT_EQ(img->mBits[63] >> 24, 0x80u);
}

TEST(DDImageDispatch, TransformedOntoOpaqueImageDrawsOnTheSurface)
{
    // The same transformed blit onto an opaque image must draw on the surface in each of the three
    // layouts the rasterizer handles.
    for (const char* layout : {"565", "555", "32"}) {
        TestDisplay d(layout);
        auto img = d.Image(Solid(0xFF000000, 64), 8, 8);
        auto src = d.Memory(Solid(0xFFFFFFFF, 16), 4, 4);
        Matrix3x3 m;
        img->BlitImageTransformed(src.get(), 4, 4, m, Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL,
                                  Rect(0, 0, 4, 4), false);
        ASSERT_NE(img->mSurface, nullptr) << layout;
        EXPECT_EQ(img->mBits, nullptr) << layout;
        const auto px = SurfacePixels(img->mSurface);
        // White is non-zero in every layout, so a non-zero value at (4, 4) shows the quad reached
        // the surface.
        EXPECT_NE(px[4 * 8 + 4], 0u) << layout;
        EXPECT_EQ(px[0], 0u) << layout;
    }
}

// A surface in a 16-bit layout other than 5-6-5 or 5-5-5 still receives the transformed blit, via
// a temporary image whose result is copied in.
TEST(DDImageDispatch, OtherSixteenBitLayoutDrawsTransformedThroughATemporaryImage)
{
    TestDisplay d("565");
    // A 4-4-4 surface handed in from outside: no rasterizer kernel writes it.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = 8;
    desc.dwHeight = 8;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    // These masks give red, green and blue four bits each and leave the top four bits unused.
    desc.ddpfPixelFormat.dwRBitMask = 0x0F00;
    desc.ddpfPixelFormat.dwGBitMask = 0x00F0;
    desc.ddpfPixelFormat.dwBBitMask = 0x000F;
    IDirectDrawSurface* s = nullptr;
    ASSERT_EQ(d.dd->CreateSurfaceLocked(&desc, &s), DD_OK);
    DDImage img(d.dd.get());
    // SetSurface takes a reference of its own, as the SetSurface test checks, so the creator's
    // reference is given back at once.
    img.SetSurface(s);
    s->Release();
    // Both alpha flags are cleared so the image counts as opaque, like the images in the opaque
    // test above.
    img.ForceAlphaFlags(false, false);
    auto src = d.Memory(Solid(0xFFFFFFFF, 16), 4, 4);
    Matrix3x3 m;
    img.BlitImageTransformed(src.get(), 4, 4, m, Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, Rect(0, 0, 4, 4),
                             false);
    const auto px = SurfacePixels(img.mSurface);
    // Masking with 0x0FFF checks only the three 4-bit channels; the unused top bits may hold
    // anything.
    EXPECT_EQ(px[4 * 8 + 4] & 0x0FFF, 0x0FFFu) << "the quad's inside is white";
    EXPECT_EQ(px[0], 0u);
}

// Only a plain white colour may take the Blt shortcut; alpha 254 must go the per-pixel way. A
// failing Blt shows which way was taken.
TEST(DDImageDispatch, BltShortcutOnlyForWhiteOpaqueSurfaceImages)
{
    TestDisplay d("32");
    auto src = d.Image(Solid(0xFF00FF00, 4), 2, 2);
    ASSERT_TRUE(src->CreateSurfaceFromPixels());
    struct Case
    {
        Color colour;
        bool shortcut;
    };
    for (const Case& c : {Case{Color::White, true}, Case{Color(255, 255, 255, 254), false}}) {
        auto dst = d.Image(Solid(0xFF000000, 16), 4, 4);
        ASSERT_TRUE(dst->CreateSurfaceFromPixels());
        // With Blt failing, the shortcut draws nothing and the run path still draws.
        EnvSetting fail("PAVO_DDRAW_FAIL", "Blt:DDERR_SURFACELOST");
        dst->BlitImage(src.get(), 1, 1, Rect(0, 0, 2, 2), c.colour, DRAWMODE_NORMAL);
        const auto px = SurfacePixels(dst->mSurface);
        // Index 5 is (1, 1), where the source's top-left lands. It stays black only when the
        // failed shortcut was tried.
        EXPECT_EQ(px[5] != 0, !c.shortcut) << "alpha " << int(c.colour.mAlpha);
        if (c.shortcut) {
            EXPECT_NE(dst->mBits, nullptr) << "nothing drawn by a failed Blt: the memory copies stay";
        }
        if (!c.shortcut) {
            // The green 0xFF00 is scaled by alpha 254: 65280 * 254 >> 8 = 64770 = 0xFD02, masked
            // to the green field to give 0xFD00.
            EXPECT_EQ(px[5], 0u + ((0xFF00u * 254) >> 8 & 0xFF00u)) << "tinted by alpha 254";
        }
    }
    // The shortcut proper: the source's pixels arrive through Blt.
    auto dst = d.Image(Solid(0xFF000000, 16), 4, 4);
    // With Blt working, the green source pixel is copied unchanged to (1, 1), and the
    // destination's memory copies are dropped because its surface changed.
    dst->BlitImage(src.get(), 1, 1, Rect(0, 0, 2, 2), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixels(dst->mSurface)[5], 0x00FF00u);
    EXPECT_EQ(dst->mBits, nullptr);
}

TEST(DDImageDispatch, ShortcutKeepsAHeldLock)
{
    TestDisplay d("32");
    auto src = d.Image(Solid(0xFF00FF00, 4), 2, 2);
    ASSERT_TRUE(src->CreateSurfaceFromPixels());
    auto dst = d.Image(Solid(0xFF000000, 16), 4, 4);
    // The lock is taken before the blit, so the shortcut must leave it in place rather than
    // release it.
    ASSERT_TRUE(dst->LockDrawSurface());
    dst->BlitImage(src.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, DRAWMODE_NORMAL);
    // The count is still the single lock taken above, so the shortcut neither added an unmatched
    // lock nor released this one.
    EXPECT_EQ(dst->mLockCount, 1);
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // The DirectDraw used here refuses a second lock on a locked surface, which proves the surface
    // is still held.
    EXPECT_EQ(dst->mSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY) << "locked again";
    // The pointer saved by LockDrawSurface still reads the surface; the blit at (0, 0) put the
    // green pixel first.
    const uint32_t* first = static_cast<const uint32_t*>(dst->mLockedSurfaceDesc.lpSurface);
    EXPECT_EQ(first[0], 0x00FF00u);
    dst->UnlockDrawSurface();
}

TEST(DDImageDispatch, DrawModes)
{
    TestDisplay d("565");
    auto src = d.Memory(Solid(0xFFFFFFFF, 4), 2, 2);
    auto img = d.Image(Solid(0xFF000000, 16), 4, 4);
    // The surface exists from the start, so the additive checks below read values drawn on it.
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    // Mode 2 has no surface routine: nothing drawn, memory copies kept.
    img->BlitImage(src.get(), 0, 0, Rect(0, 0, 2, 2), Color(255, 0, 0, 128), DRAWMODE_SOLID);
    EXPECT_EQ(SurfacePixels(img->mSurface)[0], 0u);
    EXPECT_NE(img->mBits, nullptr);
    // A line in mode 2 is drawn like mode 0.
    img->DrawLineSegment(0, 0, 3, 3, Color(255, 255, 255), DRAWMODE_SOLID);
    // Pixel 0 lies on the diagonal from (0, 0) to (3, 3), so a non-zero value shows the solid-mode
    // line was drawn.
    EXPECT_NE(SurfacePixels(img->mSurface)[0], 0u);
    // Additive blit and fill saturate.
    img->BlitImage(src.get(), 2, 2, Rect(0, 0, 2, 2), Color::White, DRAWMODE_ADDITIVE);
    img->FillRectangle(Rect(0, 3, 1, 1), Color(255, 255, 255), DRAWMODE_ADDITIVE);
    const auto px = SurfacePixels(img->mSurface);
    EXPECT_EQ(px[15], 0xFFFFu);
    EXPECT_EQ(px[12], 0xFFFFu);
}

// Axis-aligned lines with fractional ends are drawn as one-pixel-wide fills. Both ends are
// truncated, both are included, and swapped ends give the same span.
TEST(DDImageDispatch, StraightLinesBecomeFills)
{
    TestDisplay d("32");
    auto img = d.Image(Solid(0xFF000000, 64), 8, 8);
    img->DrawLineSegment(5.7, 3, 2.2, 3, Color(255, 255, 255), DRAWMODE_NORMAL);
    img->DrawLineSegment(1, 6.9, 1, 4.1, Color(255, 255, 255), DRAWMODE_NORMAL);
    const auto px = SurfacePixels(img->mSurface);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Worked case: the horizontal line runs from 5.7 to 2.2, which truncates to columns 2
            // through 5 on row 3. The vertical line runs from 6.9 to 4.1, giving rows 4 through 6
            // in column 1.
            const bool on = (y == 3 && x >= 2 && x <= 5) || (x == 1 && y >= 4 && y <= 6);
            EXPECT_EQ(px[size_t(y * 8 + x)] != 0, on) << x << "," << y;
        }
}

TEST(DDImageDispatch, CoverageSpans)
{
    TestDisplay d("32");
    auto img = d.Image(Solid(0xFF000000, 16), 4, 4);
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    const uint8_t cov[4] = {255, 255, 255, 255};
    // A span on row 1 starting at column 0 and four pixels long, so its first pixel is surface
    // index 4.
    Span span{1, 0, 4};
    img->FillCoverageSpans(&span, 0, Color(255, 0, 0), DRAWMODE_NORMAL, cov, 0, 1, 4, 0);
    // A zero count changes nothing: the memory copies stay and the span's x is left as it was.
    EXPECT_NE(img->mBits, nullptr) << "count 0 draws nothing";
    EXPECT_EQ(span.mX, 0);
    img->FillCoverageSpans(&span, 1, Color(255, 0, 0), DRAWMODE_NORMAL, cov, 0, 1, 4, 0);
    // One span with full coverage is drawn on the surface, which drops the memory copies.
    EXPECT_EQ(img->mBits, nullptr);
    // Full coverage: a = (256 * 255) >> 8 = 255 of the packed colour (0xFE red).
    EXPECT_EQ(SurfacePixels(img->mSurface)[4], ((0xFE0000u * 255) >> 8) & 0xFF0000u);
}

// A rotated blit onto an opaque image draws on its surface. On an image marked mNoLock, every
// routine tried here leaves the surface untouched.
TEST(DDImageDispatch, RotationOnTheSurfaceAndNothingOnTheVideoMemoryScreen)
{
    TestDisplay d("565");
    auto src = d.Memory(Solid(0xFFFFFFFF, 16), 4, 4);
    auto img = d.Image(Solid(0xFF000000, 64), 8, 8);
    img->BlitImageRotated(src.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, 0.0, 0,
                          0);
    EXPECT_EQ(img->mBits, nullptr);
    // Drawing the source marks it as drawn.
    EXPECT_TRUE(src->mDrawn);
    // At angle 0 the 4x4 white source placed at (2, 2) covers (2, 2), which is white 0xFFFF in
    // 5-6-5.
    EXPECT_EQ(SurfacePixels(img->mSurface)[2 * 8 + 2], 0xFFFFu);

    auto screen = d.Image(Solid(0xFF000000, 64), 8, 8);
    ASSERT_TRUE(screen->CreateSurfaceFromPixels());
    // With mNoLock set, the rotated blit, the fill, the line and the plain blit below must all
    // leave the 64 pixels black.
    screen->mNoLock = true;
    screen->BlitImageRotated(src.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, 0.3,
                             0, 0);
    screen->FillRectangle(Rect(0, 0, 8, 8), Color(255, 255, 255), DRAWMODE_NORMAL);
    screen->DrawLineSegment(0, 0, 7, 5, Color(255, 255, 255), DRAWMODE_NORMAL);
    screen->BlitImage(src.get(), 0, 0, Rect(0, 0, 4, 4), Color(1, 2, 3), DRAWMODE_NORMAL);
    EXPECT_EQ(SurfacePixels(screen->mSurface), std::vector<uint32_t>(64, 0u));
}

// On a surface too, a sub-pixel blit at a whole-pixel position draws the source's last column
// and row: as the rotated blit of the source with them repeated once more.
TEST(DDImageDispatch, SubPixelAtAWholePixelDrawsTheLastColumnAndRowOnTheSurface)
{
    for (const char* kind : {"565", "32"}) {
        SCOPED_TRACE(kind);
        TestDisplay d(kind);
        std::vector<uint32_t> px(12);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = 0xFF000000u | uint32_t(0x20 * (i % 4) + 0x30) << 16 | uint32_t(0x18 * i) << 8 | 0x40;
        std::vector<uint32_t> padded;
        // The padded copy is 5x4: column 4 repeats column 3 and row 3 repeats row 2, through
        // min(x, 3) and min(y, 2).
        for (int y = 0; y <= 3; ++y)
            for (int x = 0; x <= 4; ++x)
                padded.push_back(px[size_t(std::min(y, 2)) * 4 + std::min(x, 3)]);
        auto src = d.Memory(px, 4, 3);
        auto wide = d.Memory(padded, 5, 4);
        auto got = d.Image(Solid(0xFF000000, 64), 8, 8);
        auto want = d.Image(Solid(0xFF000000, 64), 8, 8);
        // The sub-pixel blit at whole position (4, 5) must match the rotated blit of the padded
        // source at the same position, pixel for pixel.
        got->BlitImageSubPixel(src.get(), 4, 5, Rect(0, 0, 4, 3), Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL);
        want->BlitImageRotated(wide.get(), 4, 5, Rect(0, 0, 5, 4), Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL,
                               0.0, 0, 0);
        ASSERT_NE(got->mSurface, nullptr);
        const std::vector<uint32_t> pixels = SurfacePixels(got->mSurface);
        EXPECT_EQ(pixels, SurfacePixels(want->mSurface));
        // The destination's last column and row (7) are the source's last ones.
        EXPECT_NE(pixels[7 * 8 + 7], 0u);
        EXPECT_NE(pixels[7 * 8 + 4], 0u);
    }
}

TEST(DDImageDispatch, MirroredAndStretched)
{
    TestDisplay d("32");
    // A blue pixel, then a green one.
    std::vector<uint32_t> px = {0xFF0000FF, 0xFF00FF00};
    auto src = d.Memory(px, 2, 1);
    auto img = d.Image(Solid(0xFF000000, 8), 4, 2);
    // The mirrored blit swaps them on row 0: green at index 0, blue at index 1.
    img->BlitImageMirrored(src.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, DRAWMODE_NORMAL);
    // The last argument true gives the unfiltered stretch. Two pixels widened to four on row 1
    // become blue, blue, green, green at indices 4 to 7.
    img->BlitImageStretched(src.get(), Rect(0, 1, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 2), Color::White,
                            DRAWMODE_NORMAL, true);
    const auto out = SurfacePixels(img->mSurface);
    EXPECT_EQ(out[0] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(out[1] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(out[4] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(out[5] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(out[6] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(out[7] & 0xFFFFFF, 0x00FF00u);
    // The filtered stretch goes through a temporary image and the blit.
    auto img2 = d.Image(Solid(0xFF000000, 8), 4, 2);
    // With the last argument false the stretch is the filtered one.
    img2->BlitImageStretched(src.get(), Rect(0, 0, 4, 2), Rect(0, 0, 2, 1), Rect(0, 0, 4, 2), Color::White,
                             DRAWMODE_NORMAL, false);
    EXPECT_EQ(img2->mBits, nullptr);
    EXPECT_NE(SurfacePixels(img2->mSurface)[0], 0u);
}

// Copying a DDImage as an Image keeps the size and column count but not the file path or the drawn
// flag.
TEST(DDImageDispatch, ImageCopyConstructorCopiesGeometryNotPath)
{
    TestDisplay d("32");
    auto img = d.Image(Solid(0xFF000000, 6), 3, 2);
    img->mFilePath = "x.png";
    img->mNumCols = 3;
    img->mDrawn = true;
    // Only the Image part is copied, so the copy is a plain Image.
    const Image copy(*img);
    EXPECT_EQ(copy.mWidth, 3);
    EXPECT_EQ(copy.mNumCols, 3);
    EXPECT_TRUE(copy.mFilePath.empty());
    EXPECT_FALSE(copy.mDrawn);
}
