// Drawing into the display's 3-D draw surface: each operation of a surface image lands in the
// renderer (observed in the device's call trace and the pixels), the Blt shortcut keeps a held
// lock, and surface images that are not the draw surface draw in memory while the display is in 3-D.
#include "tests/framework/graphics/D3DTestSupport.h"

#include <cmath>

#include "framework/graphics/Matrix3x3.h"
#include "framework/images/MemoryImage.h"

using namespace Pavo;
using namespace D3DTest;

namespace {

// Draws keeps only lines starting with "DP", one per primitive drawn. rfind with position 0 is a
// prefix test.
struct ImageTrace
{
    std::vector<std::string> lines;
    ImageTrace() { SetDirect3DCallTrace(&lines); }
    ~ImageTrace() { SetDirect3DCallTrace(nullptr); }
    std::vector<std::string> Draws() const
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind("DP", 0) == 0)
                out.push_back(l);
        return out;
    }
};

std::vector<uint32_t> Solid(int w, int h, uint32_t argb)
{
    // w * h pixels of one ARGB colour; the size is computed in size_t.
    return std::vector<uint32_t>(size_t(w) * h, argb);
}

using Strings = std::vector<std::string>;

} // namespace

TEST(DDImage3D, FillsLinesAndPolygonsGoToTheRenderer)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    DDImage& screen = *t.dd->mScreenImage;
    ASSERT_TRUE(screen.DrawsIn3D());
    ImageTrace trace;
    screen.FillRectangle(Rect(5, 5, 10, 10), Color(255, 0, 0), 0);
    screen.DrawLineSegment(20, 20, 30, 25, Color(0, 255, 0), 0);
    screen.DrawSmoothLine(20, 30, 30, 35, Color(0, 255, 0), 0);
    const Point tri[3] = {Point(50, 50), Point(60, 50), Point(50, 60)};
    EXPECT_TRUE(screen.FillPolygon3D(tri, 3, Rect(0, 0, 1024, 768), Color(0, 0, 255), 0, 0, 0, false));
    // One primitive per call, in the order of the calls.
    EXPECT_EQ(trace.Draws(), (Strings{"DP 5 4", "DP 3 3", "DP 3 3", "DP 6 3"}));
    const auto px = t.Pixels();
    // Pixels reads back without alpha, row by row, 1024 wide.
    EXPECT_EQ(px[size_t(5) * 1024 + 5], 0xFF0000u);
    EXPECT_EQ(px[size_t(51) * 1024 + 51], 0x0000FFu);
}

TEST(DDImage3D, BlitTakesTheBltShortcutOnlyForOpaqueWhiteNormal)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    DDImage& screen = *t.dd->mScreenImage;
    DDImage opaque(t.dd.get());
    // Every pixel has alpha FF, so the image is opaque, which is one of the shortcut's three
    // conditions.
    opaque.SetPixels(Solid(8, 8, 0xFF123456).data(), 8, 8, true);
    ASSERT_NE(opaque.GetOrCreateSurface(), nullptr);
    ImageTrace trace;
    // One Blt, no primitive (the 3-D draw surface is never locked by its image, so there is no
    // lock to give up around it).
    EXPECT_FALSE(screen.LockDrawSurface());
    screen.BlitImage(&opaque, 100, 100, Rect(0, 0, 8, 8), Color::White, 0);
    EXPECT_TRUE(trace.Draws().empty());
    // (107, 107) is the last pixel of the 8 x 8 image drawn at (100, 100).
    EXPECT_EQ(t.Pixels()[size_t(107) * 1024 + 107], 0x123456u);
    // An almost-white colour, an additive draw and a translucent source go through the renderer.
    screen.BlitImage(&opaque, 120, 100, Rect(0, 0, 8, 8), Color(255, 255, 255, 254), 0);
    screen.BlitImage(&opaque, 140, 100, Rect(0, 0, 8, 8), Color::White, 1);
    DDImage glass(t.dd.get());
    glass.SetPixels(Solid(8, 8, 0x80FFFFFF).data(), 8, 8, true);
    screen.BlitImage(&glass, 160, 100, Rect(0, 0, 8, 8), Color::White, 0);
    EXPECT_EQ(trace.Draws(), (Strings{"DP 5 4", "DP 5 4", "DP 5 4"}));
    const auto px = t.Pixels();
    // Half-alpha white over black gives about 0x80 per channel; a distance of 1 allows for
    // rounding.
    EXPECT_LE(ChannelDistance(px[size_t(104) * 1024 + 164], 0x808080), 1);
}

TEST(DDImage3D, SubPixelBlitDependsOnHowMuchIsClipped)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    DDImage& screen = *t.dd->mScreenImage;
    auto img = std::make_unique<MemoryImage>();
    img->SetPixels(Solid(16, 16, 0xC0FF8000).data(), 16, 16, true);
    ImageTrace trace;
    // The same image and position three times, changing only the clip. The image spans
    // 10.25..26.25, so the 18 x 18 clip cuts off its right and bottom, and the clip at (500, 500)
    // misses it entirely.
    screen.BlitImageSubPixel(img.get(), 10.25f, 10.5f, Rect(0, 0, 16, 16), Rect(0, 0, 1024, 768), Color::White, 0);
    screen.BlitImageSubPixel(img.get(), 10.25f, 10.5f, Rect(0, 0, 16, 16), Rect(0, 0, 18, 18), Color::White, 0);
    screen.BlitImageSubPixel(img.get(), 10.25f, 10.5f, Rect(0, 0, 16, 16), Rect(500, 500, 8, 8), Color::White, 0);
    // Whole: a strip at the position; partly clipped: a clipped fan; invisible: nothing.
    EXPECT_EQ(trace.Draws(), (Strings{"DP 5 4", "DP 6 4"}));
}

TEST(DDImage3D, RotationStretchAndTransformUseTheMatrixPath)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    DDImage& screen = *t.dd->mScreenImage;
    // Left half red, right half blue, so two pixels are enough to read the orientation of each
    // draw.
    std::vector<uint32_t> px(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + x] = x < 16 ? 0xFFFF0000 : 0xFF0000FF;
    auto img = std::make_unique<MemoryImage>();
    img->SetPixels(px.data(), 32, 16, true);
    const Rect all(0, 0, 1024, 768);
    ImageTrace trace;
    // A quarter turn about the image's own corner: red half above the blue half.
    const double quarter = std::acos(-1.0) / 2;
    screen.BlitImageRotated(img.get(), 200, 200, Rect(0, 0, 32, 16), all, Color::White, 0, quarter, 0, 0);
    // Twice the size into (300, 300): red covers x 300..331 and blue covers 332..363.
    screen.BlitImageStretched(img.get(), Rect(300, 300, 64, 32), Rect(0, 0, 32, 16), all, Color::White, 0, true);
    Matrix3x3 m;
    // Scaled by 2 to 64 wide and centred on x 500: red covers 468..499 and blue 500..531.
    Matrix3x3::PreScale(m, 2.0f, 2.0f);
    screen.BlitImageTransformed(img.get(), 500, 500, m, all, Color::White, 0, Rect(0, 0, 32, 16), false);
    // Mirrored at 600: blue covers x 600..615 and red covers 616..631.
    screen.BlitImageMirrored(img.get(), 600, 100, Rect(0, 0, 32, 16), Color::White, 0);
    EXPECT_EQ(trace.Draws(), (Strings{"DP 5 4", "DP 5 4", "DP 5 4", "DP 5 4"}));
    const auto out = t.Pixels();
    auto at = [&](int x, int y) { return out[size_t(y) * 1024 + x]; };
    // The rotation maps (x, y) to (x cos + y sin, -x sin + y cos): the picture turns upward.
    EXPECT_EQ(at(205, 195), 0xFF0000u);
    EXPECT_EQ(at(205, 180), 0x0000FFu);
    EXPECT_EQ(at(310, 310), 0xFF0000u);
    EXPECT_EQ(at(350, 310), 0x0000FFu);
    EXPECT_EQ(at(500 - 20, 500), 0xFF0000u) << "transformed draws are centred on their position";
    EXPECT_EQ(at(500 + 20, 500), 0x0000FFu);
    EXPECT_EQ(at(603, 105), 0x0000FFu) << "mirrored: blue on the left";
    EXPECT_EQ(at(628, 105), 0xFF0000u);
}

TEST(DDImage3D, TrianglesAreClippedAndCoverageSpansGoThroughAnImage)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    DDImage& screen = *t.dd->mScreenImage;
    auto img = std::make_unique<MemoryImage>();
    img->SetPixels(Solid(8, 8, 0xFFFFFFFF).data(), 8, 8, true);
    // The triangle covers 100 x 100, but the 20 x 20 clip keeps only its corner.
    const TexturedVertex tri[3] = {{0, 0, 0, 0, 0}, {100, 0, 1, 0, 0}, {0, 100, 0, 1, 0}};
    screen.BlitTexturedTriangles(img.get(), tri, 1, Rect(0, 0, 20, 20), Color::White, 0, 0, 0, false);
    auto px = t.Pixels();
    EXPECT_EQ(px[size_t(10) * 1024 + 10], 0xFFFFFFu);
    EXPECT_EQ(px[size_t(10) * 1024 + 30], 0u) << "outside the clip";

    // With mX as the second field, the spans cover x 400..403 on row 300 and 402..404 on row 301.
    // The 8-wide mask has its (0, 0) at (400, 300), so (403, 301) reads 127 and comes out about
    // half green. (401, 301) lies before the second span and stays black.
    const Span spans[2] = {{300, 400, 4}, {301, 402, 3}};
    const uint8_t coverage[2 * 8] = {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 127, 127, 127, 0, 0, 0};
    ImageTrace trace;
    // A count of zero draws nothing.
    screen.FillCoverageSpans(spans, 0, Color(0, 255, 0), 0, coverage, 400, 300, 8, 0);
    EXPECT_TRUE(trace.Draws().empty());
    screen.FillCoverageSpans(spans, 2, Color(0, 255, 0), 0, coverage, 400, 300, 8, 0);
    EXPECT_EQ(trace.Draws(), Strings{"DP 5 4"}) << "one image for all spans";
    EXPECT_EQ(spans[0].mX, 400) << "the caller's spans are left as they were";
    px = t.Pixels();
    EXPECT_LE(ChannelDistance(px[size_t(300) * 1024 + 403], 0x00FF00), 1);
    EXPECT_LE(ChannelDistance(px[size_t(301) * 1024 + 403], 0x008000), 1);
    EXPECT_EQ(px[size_t(301) * 1024 + 401], 0u);
}

TEST(DDImage3D, OtherSurfaceImagesDrawInMemoryWhileTheDisplayIsIn3D)
{
    Display3D t(32);
    ASSERT_EQ(t.result, DDInterface::RESULT_OK);
    // A second surface image on the same display; only the screen image draws through the
    // renderer.
    DDImage other(t.dd.get());
    other.SetPixels(Solid(16, 16, 0xFF000000).data(), 16, 16, true);
    ASSERT_NE(other.GetOrCreateSurface(), nullptr);
    ImageTrace trace;
    other.FillRectangle(Rect(0, 0, 4, 4), Color(255, 0, 0), 0);
    EXPECT_TRUE(trace.Draws().empty());
    EXPECT_FALSE(other.DrawsIn3D());
    EXPECT_NE(other.mBits, nullptr) << "drawn into its memory pixels";
    EXPECT_EQ(other.GetPixelAt(2, 2), 0xFFFF0000u);
}
