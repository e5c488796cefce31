// Fills and lines drawn into memory images.
#include <gtest/gtest.h>

#include <vector>

#include "framework/images/MemoryImage.h"

using namespace Pavo;

namespace {

// Builds a w by h picture of the single value v and gives it to the image, so later reads index it
// row-major with width w.
void FillWith(MemoryImage& img, int w, int h, uint32_t v)
{
    std::vector<uint32_t> px(size_t(w) * h, v);
    img.SetPixels(px.data(), w, h, true);
}

// Reads row-major at y * mWidth + x, so x must stay below the width; GetPixels is called on every
// read, after whatever drawing came before.
uint32_t PixelAt(MemoryImage& img, int x, int y)
{
    return img.GetPixels()[y * img.mWidth + x];
}

} // namespace

// The same translucent fill is drawn in normal mode into one image and in additive mode into the
// other, and the two buffers must match. Over transparent black each channel becomes (c * 255) >>
// 8, e.g. 200 gives 199 = 0xC7, with alpha 128.
TEST(FillMemoryImage, FillIgnoresModeAndMarksChanged)
{
    MemoryImage a, b;
    FillWith(a, 6, 4, 0);
    FillWith(b, 6, 4, 0);
    const uint32_t before = a.mChangeCount;
    a.FillRectangle(Rect(1, 1, 3, 2), Color(200, 100, 7, 128), DRAWMODE_NORMAL);
    b.FillRectangle(Rect(1, 1, 3, 2), Color(200, 100, 7, 128), DRAWMODE_ADDITIVE);
    EXPECT_EQ(a.mChangeCount, before + 1);
    EXPECT_EQ(PixelAt(a, 2, 2), 0x80C76306u);
    EXPECT_EQ(PixelAt(a, 0, 0), 0u);
    // 6 * 4 = 24 pixels, so mBits[24] is the first word past the picture.
    EXPECT_EQ(std::vector<uint32_t>(a.mBits, a.mBits + 24), std::vector<uint32_t>(b.mBits, b.mBits + 24));
    // The guard word after the pixels survives.
    EXPECT_EQ(a.mBits[24], MemoryImage::GUARD_WORD);
}

// The rectangle reaches x and y 11 on a 4 by 4 image, so only pixels 2..3 by 2..3 are painted and
// mBits[16] must still hold the guard.
TEST(FillMemoryImage, FillOutsideTheImageIsCut)
{
    MemoryImage a;
    FillWith(a, 4, 4, 0xFF000000);
    a.FillRectangle(Rect(2, 2, 10, 10), Color(1, 2, 3, 255), 0);
    EXPECT_EQ(PixelAt(a, 3, 3), 0xFF010203u);
    EXPECT_EQ(PixelAt(a, 1, 1), 0xFF000000u);
    EXPECT_EQ(a.mBits[16], MemoryImage::GUARD_WORD);
}

// Clearing writes 0 to columns 1..2 of every row instead of blending, and leaves columns 0 and 3
// as they were.
TEST(FillMemoryImage, ClearZeroesTheRectangle)
{
    MemoryImage a;
    FillWith(a, 4, 3, 0xFFFFFFFF);
    a.ClearRectangle(Rect(1, 0, 2, 3));
    EXPECT_EQ(PixelAt(a, 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(a, 1, 1), 0u);
    EXPECT_EQ(PixelAt(a, 2, 2), 0u);
    EXPECT_EQ(PixelAt(a, 3, 0), 0xFFFFFFFFu);
}

// Both end points are included, even when the line runs backwards. For example, x from 5 down to 1
// fills Rect(1, 2, 5, 1). Fractional ends select the pixels they fall in, so y 0.5 to 3.2 covers
// rows 0 to 3.
TEST(FillMemoryImage, AxisLinesAreFillsInEveryMode)
{
    // A horizontal or vertical line, additive or not, is the normal fill of its pixels.
    struct Case
    {
        double x1, y1, x2, y2;
        Rect fill;
    };
    const Case cases[] = {
        {5, 2, 1, 2, Rect(1, 2, 5, 1)},
        {3, 1, 3, 6, Rect(3, 1, 1, 6)},
        {2.7, 0.5, 2.7, 3.2, Rect(2, 0, 1, 4)},
    };
    // Alpha 128 makes any difference between modes show against the opaque 0xFF204060 background.
    const Color colour(255, 0, 0, 128);
    for (const Case& k : cases)
        for (int mode : {0, 1}) {
            for (bool smooth : {false, true}) {
                MemoryImage line, fill;
                FillWith(line, 8, 8, 0xFF204060);
                FillWith(fill, 8, 8, 0xFF204060);
                if (smooth)
                    line.DrawSmoothLine(k.x1, k.y1, k.x2, k.y2, colour, mode);
                else
                    line.DrawLineSegment(k.x1, k.y1, k.x2, k.y2, colour, mode);
                fill.FillRectangle(k.fill, colour, 0);
                EXPECT_EQ(std::vector<uint32_t>(line.mBits, line.mBits + 64),
                          std::vector<uint32_t>(fill.mBits, fill.mBits + 64))
                    << k.x1 << "," << k.y1 << " mode " << mode << " smooth " << smooth;
            }
        }
}

// Opaque white gives channels (255 * 255) >> 8 = 254 = 0xFE, and one line call raises mChangeCount
// by exactly one.
TEST(FillMemoryImage, LinesWriteOpaqueAndMarkChanged)
{
    MemoryImage a;
    FillWith(a, 8, 8, 0);
    const uint32_t before = a.mChangeCount;
    a.DrawLineSegment(0, 0, 7, 3, Color(255, 255, 255, 255), 0);
    EXPECT_EQ(PixelAt(a, 0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(PixelAt(a, 7, 3), 0xFFFEFEFEu);
    EXPECT_EQ(a.mChangeCount, before + 1);

    // A smooth line in additive mode draws nothing, but still counts as a change.
    MemoryImage b;
    FillWith(b, 8, 8, 0x11111111);
    const uint32_t c0 = b.mChangeCount;
    b.DrawSmoothLine(0, 0, 7, 3, Color(255, 255, 255, 255), 1);
    EXPECT_EQ(b.mChangeCount, c0 + 1);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(b.mBits[i], 0x11111111u);

    // In normal mode it draws, anti-aliased.
    b.DrawSmoothLine(0.5, 0.5, 7.5, 3.5, Color(255, 255, 255, 255), 0);
    // Only one pixel near the middle of the line is checked, and only for having changed.
    EXPECT_NE(PixelAt(b, 4, 2), 0x11111111u);
}

// The span {1, 0, 4} covers row 1 from x 0 for four pixels. The coverage bytes line up with that
// row, so coverage 0 leaves (1, 1) alone and coverage 128 gives weight (255 * 129) >> 8 = 128, or
// 0x7F over opaque black.
TEST(FillMemoryImage, CoverageSpans)
{
    MemoryImage a;
    FillWith(a, 4, 2, 0xFF000000);
    const uint8_t coverage[4] = {255, 0, 128, 255};
    const Span spans[] = {{1, 0, 4}};
    a.FillCoverageSpans(spans, 1, Color(255, 255, 255, 255), 0, coverage, 0, 1, 4, 0);
    EXPECT_EQ(PixelAt(a, 0, 1), 0xFFFEFEFEu);
    EXPECT_EQ(PixelAt(a, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(a, 2, 1), 0xFF7F7F7Fu);
    // Row 0 lies outside the span and keeps its black.
    EXPECT_EQ(PixelAt(a, 0, 0), 0xFF000000u);
}
