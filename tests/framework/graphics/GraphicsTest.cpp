/*
 * Checks the Graphics drawing context against RecordingImage, which logs each call it receives as
 * a string in mCalls and keeps the spans and polygon it was handed. Each test builds a Graphics on
 * a fresh image, sets public fields such as mColor, mTransX or the clip directly, then calls a
 * drawing method and compares the log. A recorded string ends with the colour in rgba form and the
 * draw mode, so translation, clipping and colour can all be read from one line. The polygon tests
 * rebuild a pixel grid from the spans and compare it with an independent pixel-centre test.
 */
#include "RecordingImage.h"

#include "framework/graphics/Graphics.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace Pavo;
using PavoTest::RecordingImage;
using Calls = std::vector<std::string>;

namespace {

// The default colour as RecordingImage prints it; InitialState shows that a new context starts as
// opaque black.
const std::string kBlack = "rgba(0,0,0,255)";

TEST(GraphicsTest, NullImageDrawsIntoTheEmptyImage)
{
    // A null destination falls back to gEmptyImage, which is zero pixels wide, so the clip is
    // empty and the draw calls below have nothing to touch; SetClip cannot widen the clip past
    // that destination.
    Graphics g(nullptr);
    EXPECT_EQ(g.mDestImage, &gEmptyImage);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    EXPECT_FALSE(g.mIs3D);
    EXPECT_EQ(gEmptyImage.mWidth, 0);
    EXPECT_EQ(gEmptyImage.mNumRows, 1);
    g.FillRectangle(0, 0, 10, 10);
    g.OutlineRectangle(0, 0, 10, 10);
    g.DrawLineSegment(0, 0, 10, 10);
    const Point tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    g.FillPolygon(tri, 3);
    g.ClearArea(5, 5);
    g.SetClip(0, 0, 100, 100);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
}

TEST(GraphicsTest, InitialState)
{
    RecordingImage image(40, 30);
    image.mIn3D = true;
    Graphics g(&image);
    EXPECT_EQ(g.mDestImage, &image);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 40, 30));
    EXPECT_TRUE(g.mIs3D);
    EXPECT_EQ(g.mColor, Color(0, 0, 0, 255));
    EXPECT_EQ(g.mScaleX, 1.0f);
    EXPECT_EQ(g.mDrawMode, 0);
    EXPECT_TRUE(g.mColorEscapes);
    EXPECT_FALSE(g.mColorizeImages || g.mFastStretch || g.mLinearBlend);
    EXPECT_EQ(g.mFont, nullptr);
    // GetImageColor is white unless mColorizeImages is set, and then it is the current colour.
    EXPECT_EQ(g.GetImageColor(), Color::White);
    g.mColorizeImages = true;
    EXPECT_EQ(g.GetImageColor(), g.mColor);
}

TEST(GraphicsTest, DevicePositionsTruncateTowardZero)
{
    struct Case
    {
        float tx;
        int x;
        int device;
    };
    // The device position is the sum truncated toward zero, not floored: 10.7+0 gives 10, -0.5
    // gives 0, -1.5 gives -1, 0.5-1 = -0.5 gives 0, and 2.25+3 gives 5.
    const Case cases[] = {{10.7f, 0, 10}, {-0.5f, 0, 0}, {-1.5f, 0, -1}, {0.5f, -1, 0}, {2.25f, 3, 5}};
    for (const auto& c : cases) {
        RecordingImage image(100, 100);
        Graphics g(&image);
        g.mTransX = c.tx;
        g.mTransY = c.tx;
        g.FillRectangle(c.x, c.x, 5, 5);
        // The clip cuts off a negative device corner at 0 and shrinks the side by the same amount,
        // so device -1 gives Rect(0,0,4,4).
        const int device = std::max(c.device, 0);
        const int size = 5 - (device - c.device);
        EXPECT_EQ(image.mCalls, Calls{"FillRectangle " + PavoTest::Str(Rect(device, device, size, size)) +
                                      " " + kBlack + " 0"})
            << c.tx;
    }
}

TEST(GraphicsTest, FillRectangleClipsAndSkipsTransparent)
{
    RecordingImage image(20, 20);
    Graphics g(&image);
    g.mColor = Color(1, 2, 3, 0);
    // With zero alpha the call returns before anything reaches the image.
    g.FillRectangle(0, 0, 5, 5);
    EXPECT_TRUE(image.mCalls.empty());

    g.mColor = Color(1, 2, 3, 4);
    g.mDrawMode = 1;
    // Against the 20 x 20 clip, Rect(15,-3,10,10) keeps x 15..20 and y 0..7, which gives
    // (15,0,5,7).
    g.FillRectangle(Rect(15, -3, 10, 10));
    g.FillRectangle(30, 30, 5, 5); // outside: still handed on, empty
    EXPECT_EQ(image.mCalls,
              (Calls{"FillRectangle (15,0,5,7) rgba(1,2,3,4) 1", "FillRectangle (0,0,0,0) rgba(1,2,3,4) 1"}));
}

TEST(GraphicsTest, ClipStaysInsideTheDestination)
{
    RecordingImage image(10, 10);
    Graphics g(&image);
    // SetClip is intersected with the bounds of the destination.
    g.SetClip(-5, -5, 20, 20);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 10, 10));
    g.mTransX = 2;
    // SetClip coordinates are shifted by the translation, so x 0 becomes device x 2.
    g.SetClip(0, 0, 3, 3);
    EXPECT_EQ(g.mClipRect, Rect(2, 0, 3, 3));
    g.IntersectClip(-10, -10, 100, 100);
    EXPECT_EQ(g.mClipRect, Rect(2, 0, 3, 3));
    // IntersectClip is translated too: (1,1) becomes (3,1), and its overlap with (2,0,3,3) is
    // (3,1,2,2).
    g.IntersectClip(1, 1, 100, 100);
    EXPECT_EQ(g.mClipRect, Rect(3, 1, 2, 2));
    g.SetClip(Rect(-2, 0, 10, 10)); // SetClip can grow again, up to the destination
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 10, 10));
}

TEST(GraphicsTest, StateStackAndCopies)
{
    RecordingImage image(50, 50);
    Graphics g(&image);
    g.RestoreState(); // empty: harmless
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 50, 50));

    g.mColor = Color(10, 20, 30, 40);
    // The first save holds the colour with the full clip and no translation; the second holds the
    // translation, mode 1 and the translated clip (5,0,10,10).
    g.SaveState();
    g.mTransX = 5;
    g.mDrawMode = 1;
    g.SetClip(0, 0, 10, 10);
    g.SaveState();
    g.mColor = Color::White;
    g.mFastStretch = true;
    g.RestoreState();
    EXPECT_EQ(g.mColor, Color(10, 20, 30, 40));
    EXPECT_EQ(g.mClipRect, Rect(5, 0, 10, 10));
    EXPECT_FALSE(g.mFastStretch);
    // Popping the older entry restores the translation, the draw mode and the clip together.
    g.RestoreState();
    EXPECT_EQ(g.mTransX, 0.0f);
    EXPECT_EQ(g.mDrawMode, 0);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 50, 50));

    g.SaveState();
    // The copy takes the current state but has its own clip and an empty stack, so narrowing its
    // clip leaves g unchanged.
    Graphics copy(g);
    copy.IntersectClip(0, 0, 4, 4);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 50, 50));
    copy.mColor = Color(1, 1, 1);
    copy.RestoreState(); // the copy's stack starts empty
    EXPECT_EQ(copy.mClipRect, Rect(0, 0, 4, 4));

    std::unique_ptr<Graphics> clone(g.Clone());
    EXPECT_EQ(clone->mColor, g.mColor);
    EXPECT_EQ(clone->mDestImage, &image);
    // CreateGraphicsForImage starts with the clip at the image bounds, as the constructor does.
    std::unique_ptr<Graphics> made(CreateGraphicsForImage(&image));
    EXPECT_EQ(made->mClipRect, Rect(0, 0, 50, 50));
}

TEST(GraphicsTest, ModulateColor)
{
    Graphics g(nullptr);
    g.mColor = Color(128, 255, 0, 128);
    // Channels multiply as fractions of 255: 128 times 128/255 is about 64, 255 times 128/255 is
    // 128, and alpha 128 times 255/255 stays 128.
    g.ModulateColor(Color(128, 128, 128, 255));
    EXPECT_EQ(g.mColor, Color(64, 128, 0, 128));
}

TEST(GraphicsTest, OutlineIsOneCallInsideTheClipElseFourFills)
{
    RecordingImage image(20, 20);
    Graphics g(&image);
    g.mColor = Color::White;
    const std::string w = " rgba(255,255,255,255) 0";

    // When the rectangle lies inside the clip, the image's own OutlineRectangle receives it in one
    // call.
    g.OutlineRectangle(2, 3, 10, 5);
    EXPECT_EQ(image.mCalls, Calls{"OutlineRectangle (2,3,10,5)" + w});

    // Reaching x = 10 with a clip of width 10: four fills, the right column clipped away.
    image.mCalls.clear();
    g.SetClip(0, 0, 10, 10);
    g.OutlineRectangle(0, 0, 10, 5);
    // The outline covers w+1 by h+1 pixels: the top and bottom rows at y 0 and y 5 are clipped to
    // width 10, the left column is at x 0, and the right column at x 10 is clipped to width 0.
    EXPECT_EQ(image.mCalls, (Calls{"FillRectangle (0,0,10,1)" + w, "FillRectangle (0,5,10,1)" + w,
                                   "FillRectangle (0,1,1,4)" + w, "FillRectangle (10,1,0,4)" + w}));

    // Height 1: two rows, side pieces of height 0.
    image.mCalls.clear();
    g.mTransX = -1;
    // With translation -1 the rectangle becomes (0,2,3,1), which lies inside the clip, so it again
    // goes through in one call.
    g.OutlineRectangle(1, 2, 3, 1);
    EXPECT_EQ(image.mCalls, Calls{"OutlineRectangle (0,2,3,1)" + w});
    struct Fills : RecordingImage
    {
        Fills() : RecordingImage(20, 20) {}
        void OutlineRectangle(const Rect& r, const Color& c, int32_t m) override
        {
            // Forwarding to the base Image implementation shows how that implementation breaks the
            // outline into FillRectangle calls, which RecordingImage records.
            Image::OutlineRectangle(r, c, m);
        }
    } fills;
    Graphics gf(&fills);
    gf.mColor = Color::White;
    gf.OutlineRectangle(1, 2, 3, 1);
    // For (1,2,3,1) the rows are w+1 = 4 wide at y 2 and y 3, and the sides fill the h-1 = 0 rows
    // between them.
    EXPECT_EQ(fills.mCalls, (Calls{"FillRectangle (1,2,4,1)" + w, "FillRectangle (1,3,4,1)" + w,
                                   "FillRectangle (1,3,1,0)" + w, "FillRectangle (4,3,1,0)" + w}));

    image.mCalls.clear();
    g.mColor = Color(255, 255, 255, 0);
    // Zero alpha skips the outline entirely, just as it skips fills.
    g.OutlineRectangle(0, 0, 3, 3);
    EXPECT_TRUE(image.mCalls.empty());
}

TEST(GraphicsTest, ClearAreaStartsAtTheTranslation)
{
    RecordingImage image(20, 20);
    Graphics g(&image);
    g.mTransX = 5.9f;
    g.mTransY = 3.2f;
    g.mColor = Color(0, 0, 0, 0); // not used
    // The area starts at the truncated translation (5,3); width 100 is clipped to 20-5 = 15, and
    // no colour is recorded.
    g.ClearArea(100, 4);
    EXPECT_EQ(image.mCalls, Calls{"ClearRectangle (5,3,15,4)"});
}

TEST(GraphicsTest, LineSegmentsAreClippedToTheClip)
{
    struct Case
    {
        int x1, y1, x2, y2;
        const char* expected; // null: invisible
    };
    // Expected ends are device coordinates after clipping to a 10 x 10 clip whose last column and
    // row are 9, so x 10 already lies outside.
    const Case cases[] = {
        {-10, 5, 20, 5, "0,5 9,5"}, {20, 5, -10, 5, "0,5 9,5"}, // ordered by x first
        {10, 0, 10, 9, nullptr},                                // vertical at clip x + width
        {-1, 0, -1, 9, nullptr},                                // vertical left of the clip
        {9, -5, 9, 50, "9,0 9,9"},  {3, 4, 5, 6, "3,4 5,6"},    {-5, -5, 15, 15, "0,0 9,9"},
        {-3, 0, 0, -3, nullptr},    {0, 0, 0, 0, "0,0 0,0"},
    };
    for (const auto& c : cases) {
        RecordingImage image(10, 10);
        Graphics g(&image);
        g.mColor = Color(9, 8, 7, 0); // alpha is not tested for lines
        g.DrawLineSegment(c.x1, c.y1, c.x2, c.y2);
        if (!c.expected) {
            EXPECT_TRUE(image.mCalls.empty()) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        } else {
            EXPECT_EQ(image.mCalls, Calls{std::string("DrawLineSegment ") + c.expected + " rgba(9,8,7,0) 0"})
                << c.x1 << "," << c.y1;
        }
    }

    // Clipping with a slope: a line from (0,20) to (20,0) in a 10 x 10 clip never enters it (x + y = 20).
    RecordingImage image(10, 10);
    Graphics g(&image);
    g.DrawLineSegment(0, 20, 20, 0);
    EXPECT_TRUE(image.mCalls.empty());

    // Translation is added without truncation.
    g.mTransX = 0.5f;
    g.DrawLineSegment(0, 1, 4, 1);
    EXPECT_EQ(image.mCalls, Calls{"DrawLineSegment 0.5,1 4.5,1 " + kBlack + " 0"});

    // Slope after shortening: from (-2,-1) to (8,4), slope 0.5; x clip gives (0,0), then up to (8,4).
    image.mCalls.clear();
    g.mTransX = 0;
    g.SetClip(0, 0, 10, 3);
    g.DrawLineSegment(-2, -1, 8, 4);
    // The clip's last row is y 2, where the line y = x/2 is at x 4, so the end moves from (8,4) to
    // (4,2).
    EXPECT_EQ(image.mCalls, Calls{"DrawLineSegment 0,0 4,2 " + kBlack + " 0"});
}

// Pixel (x, y) is inside when its centre lies inside the polygon (even-odd); samples that sit on an
// edge are reported as ambiguous.
int CentreInside(const std::vector<Point>& poly, double px, double py)
{
    // Casts a ray from the sample point toward +x, and each edge crossing to the right of px flips
    // inside, so an odd count means inside.
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge from the last point to
    // the first is included.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const double xi = poly[i].mX, yi = poly[i].mY, xj = poly[j].mX, yj = poly[j].mY;
        // The half-open comparison counts a vertex that lies exactly at py for only one of its two
        // edges, and it skips horizontal edges, where yi equals yj, so the division below never
        // divides by zero.
        if ((yi > py) != (yj > py)) {
            const double xc = xi + (py - yi) * (xj - xi) / (yj - yi);
            if (std::fabs(xc - px) < 1e-9)
                return -1;
            if (px < xc)
                inside = !inside;
        }
    }
    return inside ? 1 : 0;
}

std::vector<std::vector<bool>> Rasterise(const std::vector<Span>& spans, int w, int h)
{
    // Spans must lie inside w x h; each span marks row mY from mX up to, but not including, mX +
    // mWidth.
    std::vector<std::vector<bool>> grid{size_t(h), std::vector<bool>(size_t(w))};
    for (const auto& s : spans)
        for (int x = s.mX; x < s.mX + s.mWidth; ++x)
            grid[size_t(s.mY)][size_t(x)] = true;
    return grid;
}

TEST(GraphicsTest, FillPolygonOffersThe3DPathFirst)
{
    RecordingImage image(30, 30);
    image.mAccept3D = true;
    Graphics g(&image);
    g.mTransX = 2.9f;
    g.mTransY = -1.5f;
    g.mColor = Color(1, 2, 3, 4);
    g.mDrawMode = 2;
    const Point tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    g.FillPolygon(tri, 3);
    // The 3D path receives the whole polygon in one call with the clip, colour, mode and
    // translation truncated toward zero (2.9 to 2, -1.5 to -1); no spans are produced.
    EXPECT_EQ(image.mCalls, Calls{"FillPolygon3D 3 (0,0,30,30) rgba(1,2,3,4) 2 2,-1 1"});
    EXPECT_EQ(image.mPolygon.size(), 3u);

    image.mCalls.clear();
    // Fewer than three points, or a null point array, draws nothing.
    g.FillPolygon(tri, 2);
    g.FillPolygon(nullptr, 3);
    EXPECT_TRUE(image.mCalls.empty());
}

TEST(GraphicsTest, FillPolygonTriangleSpans)
{
    RecordingImage image(30, 30);
    Graphics g(&image);
    const Point tri[3] = {{0, 0}, {10, 0}, {0, 10}};
    g.FillPolygon(tri, 3);
    ASSERT_EQ(image.mCalls.size(), 2u);
    // Row s has its centre at y s+0.5, where the edge x+y = 10 lies at x 9.5-s, so pixels 0 to 9-s
    // are inside, giving width 10-s.
    EXPECT_EQ(image.mCalls[1], "FillSpans 10 " + kBlack + " 0");
    ASSERT_EQ(image.mSpans.size(), 10u);
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(image.mSpans[size_t(s)].mY, s);
        EXPECT_EQ(image.mSpans[size_t(s)].mX, 0);
        EXPECT_EQ(image.mSpans[size_t(s)].mWidth, 10 - s);
    }

    // With a translation and a clip.
    image.mSpans.clear();
    g.mTransX = 5;
    g.mTransY = 3;
    g.SetClip(0, 0, 100, 100);
    // Translated by (5,3) this becomes the device clip (0,0,8,5); the triangle starts at device
    // row 3, so only rows 3 and 4 remain, each cut at x 8 to width 3.
    g.IntersectClip(-5, -3, 8, 5); // device (0,0,8,5)
    g.FillPolygon(tri, 3);
    ASSERT_EQ(image.mSpans.size(), 2u); // device lines 3 and 4
    EXPECT_EQ(image.mSpans[0].mY, 3);
    EXPECT_EQ(image.mSpans[0].mX, 5);
    EXPECT_EQ(image.mSpans[0].mWidth, 3);
    EXPECT_EQ(image.mSpans[1].mY, 4);
    EXPECT_EQ(image.mSpans[1].mWidth, 3);
}

TEST(GraphicsTest, FillPolygonMatchesPixelCentresForConcaveShapes)
{
    const std::vector<std::vector<Point>> shapes = {
        {{2, 2}, {37, 5}, {20, 18}, {35, 38}, {3, 30}, {14, 17}}, // concave
        {{20, 1},
         {24, 14},
         {38, 15},
         {27, 23},
         {31, 37},
         {20, 28},
         {8, 37},
         {13, 23},
         {1, 15},
         {16, 14}},                                                                   // star
        {{1, 1}, {38, 38}, {38, 1}, {1, 38}},                                         // bow tie
        {{5, 5}, {35, 5}, {35, 35}, {25, 35}, {25, 15}, {15, 15}, {15, 35}, {5, 35}}, // U with flat edges
    };
    for (size_t n = 0; n < shapes.size(); ++n) {
        const auto& poly = shapes[n];
        RecordingImage image(40, 40);
        Graphics g(&image);
        // Pixels whose centre sits on an edge are skipped; every other pixel must agree exactly
        // with CentreInside, and more than 1500 of the 1600 pixels must have been checked.
        g.FillPolygon(poly.data(), int32_t(poly.size()));
        const auto grid = Rasterise(image.mSpans, 40, 40);
        int checked = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const int inside = CentreInside(poly, x + 0.5, y + 0.5);
                if (inside < 0)
                    continue;
                ++checked;
                ASSERT_EQ(grid[size_t(y)][size_t(x)], inside == 1)
                    << "shape " << n << " at " << x << "," << y;
            }
        }
        EXPECT_GT(checked, 1500);
    }
}

TEST(GraphicsTest, FillPolygonStoresAtMost8192Spans)
{
    RecordingImage image(4, 10000);
    Graphics g(&image);
    const Point tall[4] = {{0, 0}, {4, 0}, {4, 10000}, {0, 10000}};
    // The polygon covers 10000 rows, but spans are kept only for the first 8192, the last one at y
    // 8191.
    g.FillPolygon(tall, 4);
    ASSERT_EQ(image.mSpans.size(), 8192u);
    EXPECT_EQ(image.mSpans.back().mY, 8191);
}

TEST(GraphicsTest, PolygonFillsOnTwoThreadsDoNotInterfere)
{
    const Point a[5] = {{0, 0}, {300, 10}, {150, 100}, {290, 290}, {5, 280}};
    const Point b[4] = {{299, 0}, {299, 299}, {0, 299}, {150, 150}};
    RecordingImage refA(300, 300), refB(300, 300);
    // The reference spans are made on this thread alone; each thread then repeats its own fill 50
    // times while the other thread fills at the same time, and it must reproduce those spans
    // exactly.
    Graphics(&refA).FillPolygon(a, 5);
    Graphics(&refB).FillPolygon(b, 4);
    auto run = [](const Point* pts, int n, const RecordingImage* ref) {
        for (int i = 0; i < 50; ++i) {
            RecordingImage image(300, 300);
            Graphics(&image).FillPolygon(pts, n);
            ASSERT_EQ(image.mSpans.size(), ref->mSpans.size());
            for (size_t s = 0; s < image.mSpans.size(); ++s)
                ASSERT_TRUE(image.mSpans[s].mX == ref->mSpans[s].mX &&
                            image.mSpans[s].mWidth == ref->mSpans[s].mWidth);
        }
    };
    std::thread t1(run, a, 5, &refA), t2(run, b, 4, &refB);
    t1.join();
    t2.join();
}

} // namespace
