// What the image operations of the drawing context hand their destination, and the pixels they give
// on a memory image.
#include "RecordingImage.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using namespace Pavo;
using PavoTest::RecordingImage;
using Calls = std::vector<std::string>;

namespace {

// Every expected call that leaves colourizing off carries this string as its tint, so most
// expectations below build on it.
const std::string kWhite = "rgba(255,255,255,255)";

// A source image of the given size (only its size matters to the recorder).
Image SourceImage(int32_t width, int32_t height)
{
    // No pixels are loaded. The expected call strings name the source only by these two fields, as
    // in img10x10.
    Image image;
    image.mWidth = width;
    image.mHeight = height;
    return image;
}

} // namespace

TEST(GraphicsImageTest, DrawImageAtClipsToTheVisiblePart)
{
    RecordingImage dest(100, 100);
    Image src = SourceImage(10, 10);
    Graphics g(&dest);
    // At x = -5 the first five source columns fall left of the clip, so the blit starts at device
    // 0 with source rect (5,0,5,10).
    g.DrawImageAt(&src, -5, 0);
    g.mTransX = 95.9f; // device x trunc(95.9 + 0) = 95: five columns fit
    g.mColorizeImages = true;
    g.mColor = Color(1, 2, 3, 4);
    g.mDrawMode = 1;
    // Device y 92 leaves eight of the ten rows inside the 100-high destination, giving source rect
    // (0,0,5,8). The colour and draw mode set above appear in this call only.
    g.DrawImageAt(&src, 0, 92);
    // Device x trunc(95.9 + 10) = 105 lies past the 100-wide destination, so this call adds
    // nothing to mCalls.
    g.DrawImageAt(&src, 10, 0); // entirely outside
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImage img10x10 0,0 (5,0,5,10) " + kWhite + " 0",
                                  "BlitImage img10x10 95,92 (0,0,5,8) rgba(1,2,3,4) 1"}));
}

TEST(GraphicsImageTest, ScaledGraphicsStretchesAboutTheScaleOrigin)
{
    struct Case
    {
        float originX, originY;
        std::string dest;
    };
    // Each case maps the point as origin + (point - origin) * scale. With origin (0,0), (3,4)
    // becomes (6,8); with origin (3,4) it stays (3,4). The 10x10 source becomes 20x20 in both.
    for (const Case& c : {Case{0, 0, "(6,8,20,20)"}, Case{3, 4, "(3,4,20,20)"}}) {
        RecordingImage dest(100, 100);
        Image src = SourceImage(10, 10);
        Graphics g(&dest);
        g.mScaleX = g.mScaleY = 2;
        g.mScaleOrigX = c.originX;
        g.mScaleOrigY = c.originY;
        g.mFastStretch = true;
        g.DrawImageAt(&src, 3, 4);
        EXPECT_EQ(dest.mCalls,
                  (Calls{"BlitImageStretched img10x10 " + c.dest + " (0,0,10,10) (0,0,100,100) " + kWhite + " 0 1"}));
    }
}

TEST(GraphicsImageTest, PartsPastTheImageEdgeDrawNothingOnlyForPartAndMirrored)
{
    RecordingImage dest(100, 100);
    Image src = SourceImage(10, 10);
    Graphics g(&dest);
    // Rect(5,0,10,10) reaches column 15 of a 10-wide source, so no call is recorded.
    g.DrawImagePart(&src, 0, 0, Rect(5, 0, 10, 10));
    // Rows 5 to 14 run past the 10-high source, so the mirrored part is dropped the same way.
    g.DrawImagePartMirrored(&src, 0, 0, Rect(0, 5, 10, 10));
    EXPECT_TRUE(dest.mCalls.empty());
    // The stretched part is not checked against the source size: its source rect (5,0,10,10)
    // reaches the recorder as given.
    g.DrawImagePartStretched(&src, Rect(1, 2, 3, 4), Rect(5, 0, 10, 10));
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImageStretched img10x10 (1,2,3,4) (5,0,10,10) (0,0,100,100) " + kWhite + " 0 0"}));
}

TEST(GraphicsImageTest, MirroredPartTakesTheOppositeColumns)
{
    RecordingImage dest(100, 100);
    Image src = SourceImage(10, 10);
    Graphics g(&dest);
    // Mirrored, the three columns off the left edge would show source columns 7 to 9, so dropping
    // them leaves source rect (0,0,7,10).
    g.DrawImagePartMirrored(&src, -3, 0, Rect(0, 0, 10, 10));
    // Five columns and two rows fit at (95,98). Mirroring puts source columns 9 down to 5 there,
    // so the source rect starts at column 5: (5,0,5,2).
    g.DrawImageMirrored(&src, 95, 98);
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImageMirrored img10x10 0,0 (0,0,7,10) " + kWhite + " 0",
                                  "BlitImageMirrored img10x10 95,98 (5,0,5,2) " + kWhite + " 0"}));
}

TEST(GraphicsImageTest, StretchedSubpixelRotatedAndTrianglesPassTheTranslation)
{
    RecordingImage dest(100, 100);
    Image src = SourceImage(10, 8);
    Graphics g(&dest);
    g.mTransX = 10.5f;
    g.mTransY = 20.25f;
    g.mLinearBlend = true;
    // Integer paths truncate the translated position: trunc(1 + 10.5) = 11 and trunc(2 + 20.25) =
    // 22.
    g.DrawImageStretched(&src, 1, 2, 30, 40);
    // The first rect is the destination, translated to trunc(10.5) = 10 and trunc(20.25) = 20; the
    // second is the source. The final flag picks the plain or the mirrored stretched call.
    g.DrawImagePartStretchedMirrored(&src, Rect(0, 0, 5, 5), Rect(1, 1, 2, 2), false);
    g.DrawImagePartStretchedMirrored(&src, Rect(0, 0, 5, 5), Rect(1, 1, 2, 2), true);
    // The sub-pixel path keeps the fractions: 10.5 + 0.25 = 10.75 and 20.25 + 0.5 = 20.75.
    g.DrawImageSubpixel(&src, 0.25f, 0.5f);
    // A null part means the whole 10x8 source. The position is translated exactly, to
    // (11.5,22.25), while the centre (3,4) reaches the recorder untranslated.
    g.DrawImageRotatedAbout(&src, 1, 2, 3, 4, nullptr, 0.5);
    const Rect part(1, 2, 3, 4);
    // With a part, its rect (1,2,3,4) replaces the whole source in the recorded call.
    g.DrawImageRotatedAbout(&src, 1, 2, 3, 4, &part, -1);
    TexturedVertex v[3] = {{0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {0, 1, 0, 1, 0}};
    g.DrawTexturedTriangle(&src, v);
    const std::string clip = " (0,0,100,100) " + kWhite + " 0";
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImageStretched img10x8 (11,22,30,40) (0,0,10,8)" + clip + " 0",
                                  "BlitImageStretched img10x8 (10,20,5,5) (1,1,2,2)" + clip + " 0",
                                  "BlitImageStretchedMirrored img10x8 (10,20,5,5) (1,1,2,2)" + clip + " 0",
                                  "BlitImageSubPixel img10x8 10.75,20.75 (0,0,10,8)" + clip,
                                  "BlitImageRotated img10x8 11.5,22.25 (0,0,10,8)" + clip + " 0.5 3,4",
                                  "BlitImageRotated img10x8 11.5,22.25 (1,2,3,4)" + clip + " -1 3,4",
                                  "BlitTexturedTriangles img10x8 1" + clip + " 10.5,20.25 1"}));
    // The vertices stay in the caller's coordinates.
    ASSERT_EQ(dest.mVertices.size(), 3u);
    // The translation is passed on as its own pair, 10.5,20.25, instead of being added to each
    // vertex.
    EXPECT_EQ(dest.mVertices[1].x, 1.0f);
}

TEST(GraphicsImageTest, TransformedDrawChoosesItsPath)
{
    Image src = SourceImage(10, 10);
    const std::string tail = " (0,0,100,100) " + kWhite + " 0";
    struct Case
    {
        const char* name;
        DrawTransform transform;
        bool subpixel;
        bool in3D;
        std::string expected;
    };
    // An identity drawn centred at (50,50) puts the 10x10 part's top-left at (45,45), so it goes
    // to the plain blit.
    DrawTransform identity;
    DrawTransform rotated;
    // A pure rotation goes to the rotated blit, with the part's centre (5,5) as pivot and the
    // angle 0.5.
    rotated.Rotate(0.5f);
    DrawTransform rotatedScaled = rotated;
    // Rotation combined with scale fits none of the specialised blits and falls to the general
    // transformed one.
    rotatedScaled.Scale(2, 2);
    DrawTransform mirrored;
    mirrored.Scale(-1, 1);
    DrawTransform mirroredTall;
    // A mirror with a height of 2 becomes a stretched mirrored blit: 10 wide and 20 high, centred
    // at (50,50), so at (45,40).
    mirroredTall.Scale(-1, 2);
    DrawTransform doubled;
    // Doubling without rotation becomes a stretched blit of 20x20 centred at (50,50), so at
    // (40,40).
    doubled.Scale(2, 2);
    const Case cases[] = {
        {"identity", identity, false, false, "BlitImage img10x10 45,45 (0,0,10,10) " + kWhite + " 0"},
        {"identity sub-pixel", identity, true, false, "BlitImageSubPixel img10x10 45.5,45.5 (0,0,10,10)" + tail},
        {"identity sub-pixel in 3-D", identity, true, true,
         "BlitImageTransformed img10x10 50,50 [1,0,0;0,1,0]" + tail + " (0,0,10,10) 0"},
        {"rotation", rotated, false, false, "BlitImageRotated img10x10 45,45 (0,0,10,10)" + tail + " 0.5 5,5"},
        {"rotation sub-pixel", rotated, true, false,
         "BlitImageRotated img10x10 45.5,45.5 (0,0,10,10)" + tail + " 0.5 5,5"},
        {"rotation and scale", rotatedScaled, false, false, ""},
        {"mirror", mirrored, false, false, "BlitImageMirrored img10x10 45,45 (0,0,10,10) " + kWhite + " 0"},
        {"mirror and double height", mirroredTall, false, false,
         "BlitImageStretchedMirrored img10x10 (45,40,10,20) (0,0,10,10)" + tail + " 0"},
        {"double", doubled, false, false, "BlitImageStretched img10x10 (40,40,20,20) (0,0,10,10)" + tail + " 0"},
    };
    for (const Case& c : cases) {
        RecordingImage dest(100, 100);
        // With mIn3D set, even the identity sub-pixel draw takes the transformed path, with its
        // matrix printed as [1,0,0;0,1,0].
        dest.mIn3D = c.in3D;
        Graphics g(&dest);
        g.DrawImagePartTransformed(&src, c.transform, Rect(0, 0, 10, 10), 50, 50, c.subpixel);
        ASSERT_EQ(dest.mCalls.size(), 1u) << c.name;
        // An empty expectation marks the case whose matrix is not spelled out. For it only the
        // call kind, the source and the centre 50,50 are compared.
        if (c.expected.empty())
            EXPECT_EQ(dest.mCalls[0].rfind("BlitImageTransformed img10x10 50,50 ", 0), 0u) << dest.mCalls[0];
        else
            EXPECT_EQ(dest.mCalls[0], c.expected) << c.name;
    }
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // The whole-image wrappers give the same calls as the part draws with Rect(0,0,10,10) in the
    // identity and identity sub-pixel cases.
    g.DrawImageTransformed(&src, identity, 50, 50);
    g.DrawImageTransformedSubpixel(&src, identity, 50, 50);
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImage img10x10 45,45 (0,0,10,10) " + kWhite + " 0",
                                  "BlitImageSubPixel img10x10 45.5,45.5 (0,0,10,10)" + tail}));
}

TEST(GraphicsImageTest, ScaledSubpixelScalesTheClipAboutTheOrigin)
{
    RecordingImage dest(100, 100);
    Image src = SourceImage(10, 10);
    Graphics g(&dest);
    g.SetClip(10, 10, 20, 20);
    // Unscaled, the draw stays a sub-pixel blit at (3.5,4.5) under the clip as set.
    g.DrawImagePartScaledSubpixel(&src, 3, 4, Rect(0, 0, 10, 10));
    g.mScaleX = g.mScaleY = 2;
    // Scaled by 2, the matrix carries the scale and the scaled centre of the 10x10 part: (3 + 5) *
    // 2 = 16 and (4 + 5) * 2 = 18. The clip goes to (20,20) and 41x41.
    g.DrawImagePartScaledSubpixel(&src, 3, 4, Rect(0, 0, 10, 10));
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImageSubPixel img10x10 3.5,4.5 (0,0,10,10) (10,10,20,20) " + kWhite + " 0",
                                  "BlitImageTransformed img10x10 0,0 [2,0,16;0,2,18] (20,20,41,41) " + kWhite +
                                      " 0 (0,0,10,10) 0"}));
    // The scaled clip exists only for that call; the context's own clip is left as it was.
    EXPECT_EQ(PavoTest::Str(g.mClipRect), "(10,10,20,20)");
}

TEST(GraphicsImageTest, SectorCutsIntoOctantTriangles)
{
    Image src = SourceImage(10, 10);
    const double pi = std::numbers::pi;
    struct Case
    {
        double start, end, rotation;
        size_t triangles;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A quarter turn spans two octants and anything from a full turn up, 7 pi included, gives
    // eight. Empty, reversed, infinite and NaN ranges give none. -2 pi to -1.5 pi counts like 0 to
    // pi / 2. 1e300 + 1 equals 1e300 in double, so that range is empty. pi / 8 to 3 pi / 8 crosses
    // the octant edge at pi / 4, so it gives two.
    const Case cases[] = {
        {0, pi / 2, 0, 2},      {0, 2 * pi, 0, 8},       {0, 7 * pi, 0, 8},       {1, 1, 0, 0},
        {1, 0.5, 0, 0},         {inf, 1, 0, 0},          {0, std::nan(""), 0, 0}, {-2 * pi, -1.5 * pi, 0, 2},
        {1e300, 1e300 + 1, 0, 0}, {pi / 8, pi / 8 + pi / 4, 0, 2},
    };
    for (const Case& c : cases) {
        RecordingImage dest(100, 100);
        Graphics g(&dest);
        g.DrawImageSector(&src, c.start, c.end, c.rotation, Rect(0, 0, 10, 10), Rect(0, 0, 40, 20));
        EXPECT_EQ(dest.mCalls.size(), c.triangles) << c.start << " " << c.end;
    }

    // The upper-left quarter: octant 0 runs from the top middle to the top-left corner, octant 1 on
    // down to the left middle; both end at the centre, texture taken unturned.
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.mColorizeImages = true;
    g.mColor = Color(0x80402010u);
    g.DrawImageSector(&src, 0, pi / 2, 0, Rect(0, 0, 10, 10), Rect(0, 0, 40, 20));
    ASSERT_EQ(dest.mVertices.size(), 6u);
    // Texture coordinates follow the box proportionally: x / 40 and y / 20 into the 10x10 source
    // rect, so the centre (20,10) takes (0.5,0.5).
    const float expected[6][4] = {{20, 0, 0.5f, 0}, {0, 0, 0, 0},     {20, 10, 0.5f, 0.5f},
                                  {0, 0, 0, 0},     {0, 10, 0, 0.5f}, {20, 10, 0.5f, 0.5f}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(dest.mVertices[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(dest.mVertices[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(dest.mVertices[i].u, expected[i][2]) << i;
        EXPECT_FLOAT_EQ(dest.mVertices[i].v, expected[i][3]) << i;
        // The colour's packed value reaches the vertices as given.
        EXPECT_EQ(dest.mVertices[i].color, 0x80402010u);
    }

    // A partial octant ends where the ray leaves the box: 22.5 degrees from up meets the top edge at
    // tan(22.5 degrees) of the half width to the left.
    RecordingImage partial(100, 100);
    Graphics gp(&partial);
    gp.DrawImageSector(&src, pi / 8, pi / 4, 0, Rect(0, 0, 10, 10), Rect(0, 0, 40, 40));
    ASSERT_EQ(partial.mVertices.size(), 3u);
    // In the 40x40 box the half width is 20, so the ray at pi / 8 meets the top edge at x = 20 -
    // 20 * tan(pi / 8), about 11.72.
    EXPECT_NEAR(partial.mVertices[0].x, 20 - 20 * std::tan(pi / 8), 1e-4);
    EXPECT_NEAR(partial.mVertices[0].y, 0, 1e-4);
    // The end angle pi / 4 is the octant's own end, the top-left corner, so the second vertex sits
    // at x = 0.
    EXPECT_NEAR(partial.mVertices[1].x, 0, 1e-4);
}

TEST(GraphicsImageTest, OctantCorners)
{
    // Octant k starts at the top middle and runs through the left side first. Each entry is a unit
    // step from the centre, with y pointing down.
    const float corners[9][2] = {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, 0}};
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Graphics::GetOctantCorner(k), Vector2F(corners[k][0], corners[k][1])) << k;
    // An index outside 0 to 7, here -1, gives (0,0).
    EXPECT_EQ(Graphics::GetOctantCorner(-1), Vector2F(0, 0));
}

TEST(GraphicsImageTest, GridTilesEdgesAndMiddleUnderNarrowedClips)
{
    RecordingImage dest(200, 200);
    Image src = SourceImage(30, 30);
    Graphics g(&dest);
    // The 30x30 source splits into 10x10 thirds. The 95x40 box leaves a 75-wide middle, which
    // takes 8 tiles of 10 with the last one 5 wide, and a 20-high middle, which takes 2 rows.
    g.DrawImageGrid(Rect(0, 0, 95, 40), &src);
    // Four corners, eight pieces each for top and bottom, two each for left and right, 8 x 2 middle
    // pieces; the eighth column is cut by the narrowed clip at x = 85.
    EXPECT_EQ(dest.mCalls.size(), 4u + 16u + 4u + 16u);
    int cut = 0;
    for (const std::string& call : dest.mCalls)
        if (call.find("BlitImage img30x30 80,") == 0 && call.find(" (10,") != std::string::npos &&
            call.find(",5,10) ") != std::string::npos)
            ++cut;
    // A piece at device x 80 with source x 10 and size 5x10 is a cut tile of the top band, the
    // bottom band or one of the two middle rows.
    EXPECT_EQ(cut, 2 + 2); // top, bottom and two middle rows
    EXPECT_EQ(dest.mCalls[0], "BlitImage img30x30 0,0 (0,0,10,10) " + kWhite + " 0");
    // The top-right corner goes at 95 - 10 = 85 and takes source columns 20 to 29.
    EXPECT_EQ(dest.mCalls[1], "BlitImage img30x30 85,0 (20,0,10,10) " + kWhite + " 0");
    // The narrowed clips used for cut tiles are undone once the grid is drawn.
    EXPECT_EQ(PavoTest::Str(g.mClipRect), "(0,0,200,200)");

    // A 2 x 2 source: no corners, the middle is the whole source and tiles the box.
    RecordingImage small(200, 200);
    Image tiny = SourceImage(2, 2);
    Graphics gs(&small);
    // With a 2x2 source each third is under one pixel, so the middle (0,0,2,2) tiles the 4x4 box
    // four times.
    gs.DrawImageGrid(Rect(0, 0, 4, 4), &tiny);
    Calls whole;
    for (const std::string& call : small.mCalls)
        if (call.find("(0,0,2,2)") != std::string::npos)
            whole.push_back(call);
    EXPECT_EQ(whole.size(), 4u);
}

TEST(GraphicsImageTest, GridWithBordersWithoutMiddleDrawsOnlyCorners)
{
    RecordingImage dest(200, 200);
    Image src = SourceImage(30, 30);
    Graphics g(&dest);
    // Border widths 15 left and right, 10 top and bottom leave a middle of 30 - 15 - 15 = 0
    // columns. The side bands are 10 high and fill 60 - 20 = 40 rows in four pieces each.
    g.DrawImageGridWithBorders(Rect(0, 0, 30, 30), Rect(0, 0, 60, 60), &src, Rect(15, 10, 15, 10));
    // Four corners and the left and right bands; the top, bottom and middle bands have no width.
    int corners = 0, sides = 0;
    for (const std::string& call : dest.mCalls) {
        if (call.find("BlitImage img30x30 ") != 0)
            continue;
        // Corners are the 10-high pieces whose source rect is neither side band, (0,10,15,10) or
        // (15,10,15,10).
        if (call.find(",10) ") != std::string::npos && call.find("(0,10,15,10)") == std::string::npos &&
            call.find("(15,10,15,10)") == std::string::npos)
            ++corners;
        else
            ++sides;
    }
    EXPECT_EQ(corners, 4);
    EXPECT_EQ(sides, 2 * 4);
    EXPECT_EQ(dest.mCalls.size(), 12u);
}

TEST(GraphicsImageTest, GridSubpixelLeavesTheMiddleUntouched)
{
    DefaultImageHost host;
    MemoryImage dest(&host);
    dest.CreateBlank(30, 30);
    MemoryImage src(&host);
    std::vector<uint32_t> red(9 * 9, 0xFFFF0000u);
    src.SetPixels(red.data(), 9, 9, true);
    Graphics g(&dest);
    g.DrawImageGridSubpixel(Rect(0, 0, 9, 9), Rect(0, 0, 30, 30), &src);
    // Thirds of the 9x9 source are 3 pixels, so the middle spans device pixels 3 to 26, and all of
    // them must stay zero.
    for (int y = 3; y < 27; ++y)
        for (int x = 3; x < 27; ++x)
            ASSERT_EQ(dest.GetPixelAt(x, y), 0u) << x << "," << y;
    // Corners and border pieces (placed half a pixel on, as every sub-pixel part is).
    for (const Point p : {Point(1, 1), Point(16, 1), Point(1, 16), Point(28, 16), Point(16, 28), Point(28, 28)})
        EXPECT_EQ(dest.GetPixelAt(p.mX, p.mY) >> 24, 0xFFu) << p.mX << "," << p.mY;
}

TEST(GraphicsImageTest, PixelsOfAClippedTintedDraw)
{
    DefaultImageHost host;
    MemoryImage dest(&host);
    dest.CreateBlank(8, 4);
    MemoryImage src(&host);
    const uint32_t pixels[4] = {0xFFFFFFFFu, 0xFF808080u, 0xFFFFFFFFu, 0xFF000000u};
    src.SetPixels(pixels, 2, 2, true);
    Graphics g(&dest);
    g.mColorizeImages = true;
    g.mColor = Color(255, 0, 0);
    g.SetClip(0, 0, 7, 4);
    // The 2x2 source at (6,1) covers columns 6 and 7, but the 7-wide clip keeps only column 6.
    g.DrawImageAt(&src, 6, 1);
    // White tinted red stays opaque red (the kernel's own rounding), black stays black.
    EXPECT_EQ(dest.GetPixelAt(6, 1) & 0xFF00FFFFu, 0xFF000000u);
    // Red keeps at least 250 of 255 after the kernel's rounding; green, blue and alpha are checked
    // exactly above.
    EXPECT_GE((dest.GetPixelAt(6, 1) >> 16) & 0xFF, 250u);
    EXPECT_EQ(dest.GetPixelAt(7, 1), 0u); // clipped
    // Source row two starts with white too, so its tinted pixel matches row one's.
    EXPECT_EQ(dest.GetPixelAt(6, 2), dest.GetPixelAt(6, 1));
    EXPECT_EQ(dest.GetPixelAt(5, 1), 0u);
}

// A sector takes the context's colour once, as the whole image drawn with it does: over a backdrop,
// a sector of a tinted, half-transparent draw gives the plain draw's pixels inside it (the triangle
// path may round a step or two off the blit's) and leaves the backdrop outside. Taken twice, the
// tint would darken the green and blue by a third and more and the backdrop show through more.
TEST(GraphicsImageTest, ASectorTakesTheContextsColourOnce)
{
    constexpr int kSize = 16;
    DefaultImageHost host;
    MemoryImage src(&host);
    const std::vector<uint32_t> solid(kSize * kSize, 0xFF40C0F0u); // one colour: no sampling differences
    src.SetPixels(solid.data(), kSize, kSize, true);
    const std::vector<uint32_t> backdrop(kSize * kSize, 0xFF204060u);
    auto drawn = [&](auto draw) {
        auto dest = std::make_unique<MemoryImage>(&host);
        dest->SetPixels(backdrop.data(), kSize, kSize, true);
        Graphics g(dest.get());
        g.mColorizeImages = true;
        // A half-transparent tint, so that applying it twice would visibly change both the colour
        // and how much backdrop shows through.
        g.mColor = Color(255, 160, 96, 160);
        draw(g);
        return dest;
    };
    const auto plain = drawn([&](Graphics& g) { g.DrawImageAt(&src, 0, 0); });
    auto near = [](uint32_t got, uint32_t want) -> ::testing::AssertionResult {
        for (int shift : {24, 16, 8, 0}) {
            const int a = static_cast<int>((got >> shift) & 0xFF);
            const int b = static_cast<int>((want >> shift) & 0xFF);
            // Each channel may differ by up to 2, the rounding that separates the triangle path
            // from the blit.
            if (std::abs(a - b) > 2) {
                char text[64];
                std::snprintf(text, sizeof text, "%08X is not near %08X", got, want);
                return ::testing::AssertionFailure() << text;
            }
        }
        return ::testing::AssertionSuccess();
    };
    // If the plain draw left the backdrop as it was, the comparisons below could not tell one tint
    // from two.
    ASSERT_NE(plain->GetPixelAt(4, 4), backdrop[0]);
    const Rect whole(0, 0, kSize, kSize);
    struct Case
    {
        const char* what;
        double end;
        int drawnUpTo; // columns [0, drawnUpTo) lie inside the sector, with a column of edge beside
    };
    const double pi = std::numbers::pi;
    // Half a turn from up through the left side covers columns 0 to 7. Column 7 is the edge, and
    // only pixels from column 9 on must show the backdrop.
    for (const Case& c : {Case{"whole turn", 2 * pi, kSize}, Case{"left half", pi, kSize / 2 - 1}}) {
        SCOPED_TRACE(c.what);
        const auto sector = drawn([&](Graphics& g) { g.DrawImageSector(&src, 0, c.end, 0, whole, whole); });
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (x < c.drawnUpTo)
                    ASSERT_TRUE(near(sector->GetPixelAt(x, y), plain->GetPixelAt(x, y))) << x << "," << y;
                else if (x > c.drawnUpTo + 1)
                    ASSERT_EQ(sector->GetPixelAt(x, y), backdrop[0]) << x << "," << y;
            }
    }
}

TEST(GraphicsImageTest, PartMatrixPassesTheStateToTheMatrixBlit)
{
    RecordingImage dest(100, 100);
    Image src = SourceImage(10, 10);
    Graphics g(&dest);
    g.mTransX = 5;
    g.mTransY = 7;
    g.SetClip(1, 2, 30, 40);
    g.mColor = Color(10, 20, 30, 40);
    g.mDrawMode = DRAWMODE_ADDITIVE;
    g.mLinearBlend = true;
    Matrix3x3 m;
    Matrix3x3::PreScale(m, 2, 2);
    // Translation (5,7) moves the position to (6.5,9.5) and the clip to (6,9,30,40). The matrix is
    // passed unchanged.
    g.DrawImagePartMatrix(&src, m, Rect(2, 3, 4, 5), 1.5f, 2.5f);
    // Colourizing off: white; on: the colour.
    g.mColorizeImages = true;
    g.mLinearBlend = false;
    g.DrawImagePartMatrix(&src, m, Rect(2, 3, 4, 5), 0, 0);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_EQ(dest.mCalls[0], "BlitImageTransformed img10x10 6.5,9.5 [2,0,0;0,2,0] (6,9,30,40) " + kWhite +
                                  " 1 (2,3,4,5) 1");
    EXPECT_EQ(dest.mCalls[1], "BlitImageTransformed img10x10 5,7 [2,0,0;0,2,0] (6,9,30,40) " +
                                  PavoTest::Str(Color(10, 20, 30, 40)) + " 1 (2,3,4,5) 0");
}

TEST(GraphicsImageTest, CellGeometryOfAStrip)
{
    Image strip = SourceImage(100, 30);
    strip.mNumCols = 4;
    strip.mNumRows = 3;
    // Cell size is the image size divided by the counts: 100 / 4 = 25 and 30 / 3 = 10, so cell
    // (3,2) starts at (75,20).
    EXPECT_EQ(strip.GetCellWidth(), 25);
    EXPECT_EQ(strip.GetCellHeight(), 10);
    EXPECT_EQ(PavoTest::Str(strip.GetCellRect(3, 2)), "(75,20,25,10)");
    // No columns or rows: one cell the size of the image, never a division by zero.
    strip.mNumCols = 0;
    strip.mNumRows = 0;
    EXPECT_EQ(PavoTest::Str(strip.GetCellRect(0, 0)), "(0,0,100,30)");
    strip.mWidth = 103;
    strip.mNumCols = 4;
    strip.mNumRows = 1;
    // 103 / 4 truncates to 25, so cell 1 starts at 25 and is 25 wide.
    EXPECT_EQ(PavoTest::Str(strip.GetCellRect(1, 0)), "(25,0,25,30)");
}
