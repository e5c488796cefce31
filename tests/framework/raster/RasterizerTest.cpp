// The entry points over images: the matrix quad and the triangle list.
#include "framework/raster/Rasterizer.h"

#include "RasterTestUtil.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Pavo;
using RasterTest::Target;

namespace {

const Color kRasterWhite(255, 255, 255, 255);

// A memory image whose pixels cannot be had, like a lost surface.
class LostImage : public MemoryImage
{
public:
    using MemoryImage::MemoryImage;
    uint32_t* GetPixels() override { return nullptr; }
};

class RasterizerTest : public ::testing::Test
{
protected:
    DefaultImageHost host;

    // A w x h image whose texel (x, y) is opaque with red x * 16 and green y * 16.
    void Fill(MemoryImage& image, int w, int h, uint32_t alphaMask = 0xFF000000u)
    {
        std::vector<uint32_t> pixels(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] = alphaMask | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40;
        ASSERT_TRUE(image.SetPixels(pixels.data(), w, h, true));
    }
};

} // namespace

TEST_F(RasterizerTest, IdentityMatrixDrawsEveryTexelOnceAtItsCentre)
{
    MemoryImage image(&host);
    Fill(image, 5, 3);
    const Rect src(1, 0, 3, 3);
    for (bool smooth : {false, true}) {
        Target t(0x888, 16, 12, 0);
        // x - src.width / 2 = 9 and y - src.height / 2 = 6: the texels land on (9..11, 6..8).
        RasterizeMatrixQuad(&image, 10.5f, 7.5f, Matrix3x3(), Rect(0, 0, 16, 12), kRasterWhite, src, t.Bits(),
                            t.Pitch(), 0x888, smooth);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inside = x >= 9 && x < 12 && y >= 6 && y < 9;
                if (!inside) {
                    ASSERT_EQ(t.At(x, y), 0u) << x << "," << y;
                    continue;
                }
                const uint32_t texel = image.GetPixelAt(x - 9 + 1, y - 6);
                // Smooth sampling at a texel centre weighs that texel alone at 254/256.
                auto channel = [&](int shift) {
                    const uint32_t c = (texel >> shift) & 0xFF;
                    return smooth ? (c * 254) >> 8 : c;
                };
                const uint32_t expected = 0xFF000000u | channel(16) << 16 | channel(8) << 8 | channel(0);
                ASSERT_EQ(t.At(x, y), expected) << x << "," << y << (smooth ? " smooth" : "");
            }
    }
}

TEST_F(RasterizerTest, MatrixIsAppliedAroundTheCentre)
{
    // A 2x scale doubles the quad around (x, y); a quarter turn swaps its sides.
    MemoryImage image(&host);
    Fill(image, 4, 2);
    Matrix3x3 scale;
    Matrix3x3::PreScale(scale, 2, 2);
    Target t(0x8888, 20, 20, 0);
    RasterizeMatrixQuad(&image, 10, 10, scale, Rect(0, 0, 20, 20), kRasterWhite, Rect(0, 0, 4, 2), t.Bits(),
                        t.Pitch(), 0x8888, false);
    int drawn = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (t.At(x, y) != 0) {
                ++drawn;
                EXPECT_TRUE(x >= 6 && x < 14 && y >= 8 && y < 12) << x << "," << y;
                EXPECT_EQ(t.At(x, y), image.GetPixelAt((x - 6) / 2, (y - 8) / 2)) << x << "," << y;
            }
    EXPECT_EQ(drawn, 8 * 4);

    Matrix3x3 turn;
    Matrix3x3::PreRotate(turn, 3.14159265f / 2);
    Target r(0x8888, 20, 20, 0);
    RasterizeMatrixQuad(&image, 10, 10, turn, Rect(0, 0, 20, 20), kRasterWhite, Rect(0, 0, 4, 2), r.Bits(),
                        r.Pitch(), 0x8888, false);
    int minX = 99, maxX = -1, minY = 99, maxY = -1;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (r.At(x, y) != 0) {
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
                maxY = std::max(maxY, y);
            }
    EXPECT_EQ(maxX - minX + 1, 2);
    EXPECT_EQ(maxY - minY + 1, 4);
}

TEST_F(RasterizerTest, TextureAlphaFlagsChooseTheKernel)
{
    // One transparent texel: the texture-alpha kernel leaves its pixel, an opaque texture copies.
    MemoryImage image(&host);
    Fill(image, 2, 1);
    image.GetPixels()[0] = 0x00FFFFFF;
    image.MarkPixelsChanged();
    Target t(0x888, 4, 4, 0xFF123456);
    RasterizeMatrixQuad(&image, 1, 0.5f, Matrix3x3(), Rect(0, 0, 4, 4), kRasterWhite, Rect(0, 0, 2, 1), t.Bits(),
                        t.Pitch(), 0x888, false);
    EXPECT_EQ(t.At(0, 0), 0xFF123456u);
    EXPECT_EQ(t.At(1, 0), image.GetPixelAt(1, 0));
    image.GetPixels()[0] = 0xFF000000;
    image.MarkPixelsChanged();
    RasterizeMatrixQuad(&image, 1, 0.5f, Matrix3x3(), Rect(0, 0, 4, 4), kRasterWhite, Rect(0, 0, 2, 1), t.Bits(),
                        t.Pitch(), 0x888, false);
    EXPECT_EQ(t.At(0, 0), 0xFF000000u);
}

TEST_F(RasterizerTest, ColourAlphaZeroDrawsNothing)
{
    // A layer faded out, drawn turned or scaled: every screen keeps its pixels, whatever the
    // texture's alpha and the sampling.
    MemoryImage opaque(&host), soft(&host);
    Fill(opaque, 4, 4);
    Fill(soft, 4, 4, 0x80000000u);
    Matrix3x3 m;
    Matrix3x3::PreScale(m, 1.5f, 1.5f);
    Matrix3x3::PreRotate(m, 0.3f);
    for (int format : {0x8888, 0x888, 0x565, 0x555})
        for (MemoryImage* image : {&opaque, &soft})
            for (bool smooth : {false, true}) {
                const uint32_t fill = format == 0x565 ? 0xF81Fu : format == 0x555 ? 0x7C1Fu : 0xFF000040u;
                Target t(format, 12, 12, fill);
                RasterizeMatrixQuad(image, 6, 6, m, Rect(0, 0, 12, 12), Color(255, 255, 255, 0), Rect(0, 0, 4, 4),
                                    t.Bits(), t.Pitch(), format, smooth);
                for (int y = 0; y < 12; ++y)
                    for (int x = 0; x < 12; ++x)
                        ASSERT_EQ(t.At(x, y), fill) << std::hex << format << std::dec << " " << x << "," << y
                                                    << (smooth ? " smooth" : "") << (image == &soft ? " soft" : "");
            }
}

TEST_F(RasterizerTest, TexturesThatAreNotMemoryImages)
{
    Image plain;
    plain.mWidth = plain.mHeight = 4;
    LostImage lost(&host);
    Fill(lost, 4, 4);
    const TexturedVertex coloured[3] = {{0, 0, 0, 0, 0xFF00FF00}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}};
    const TexturedVertex uncoloured[3] = {{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}};
    Target t(0x888, 8, 8, 0);
    // The matrix quad draws nothing for either.
    RasterizeMatrixQuad(&plain, 4, 4, Matrix3x3(), Rect(0, 0, 8, 8), kRasterWhite, Rect(0, 0, 4, 4), t.Bits(),
                        t.Pitch(), 0x888, false);
    RasterizeMatrixQuad(&lost, 4, 4, Matrix3x3(), Rect(0, 0, 8, 8), kRasterWhite, Rect(0, 0, 4, 4), t.Bits(),
                        t.Pitch(), 0x888, false);
    // A texture without pixels draws nothing; a non-memory image draws the triangles untextured.
    RasterizeTriangleList(&lost, coloured, 1, Rect(0, 0, 8, 8), kRasterWhite, t.Bits(), t.Pitch(), 0x888, 0, 0,
                          false);
    RasterizeTriangleList(&plain, uncoloured, 1, Rect(0, 0, 8, 8), kRasterWhite, t.Bits(), t.Pitch(), 0x888, 0, 0,
                          false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(t.At(x, y), 0u);
    RasterizeTriangleList(&plain, coloured, 1, Rect(0, 0, 8, 8), kRasterWhite, t.Bits(), t.Pitch(), 0x888, 0, 0,
                          false);
    EXPECT_EQ(t.At(0, 0), 0xFF00FF00u);
}

TEST_F(RasterizerTest, TriangleListOffsetsAndVertexColours)
{
    MemoryImage image(&host);
    Fill(image, 1, 1);
    const uint32_t texel = image.GetPixelAt(0, 0);
    const TexturedVertex tris[6] = {
        // Without vertex colours: the texel as it is.
        {0, 0, 0.5f, 0.5f, 0},
        {4, 0, 0.5f, 0.5f, 0},
        {0, 4, 0.5f, 0.5f, 0},
        // One non-zero colour turns vertex colouring on; the zero ones are transparent black.
        {10, 0, 0.5f, 0.5f, 0xFFFFFFFF},
        {14, 0, 0.5f, 0.5f, 0},
        {10, 4, 0.5f, 0.5f, 0},
    };
    Target t(0x888, 20, 10, 0);
    RasterizeTriangleList(&image, tris, 0, Rect(0, 0, 20, 10), kRasterWhite, t.Bits(), t.Pitch(), 0x888, 2, 3,
                          false);
    RasterizeTriangleList(&image, tris, -1, Rect(0, 0, 20, 10), kRasterWhite, t.Bits(), t.Pitch(), 0x888, 2, 3,
                          false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(t.At(x, y), 0u);
    RasterizeTriangleList(&image, tris, 2, Rect(0, 0, 20, 10), kRasterWhite, t.Bits(), t.Pitch(), 0x888, 2, 3,
                          false);
    EXPECT_EQ(t.At(1, 2), 0u);    // moved by (2, 3)
    EXPECT_EQ(t.At(2, 3), texel); // first corner
    // Full vertex colour multiplies by 255/256; toward the transparent corners the texel fades.
    EXPECT_EQ(t.At(12, 3), 0xFF00003Fu);
    EXPECT_LT(t.At(13, 3) & 0xFF, 0x3Fu);
    EXPECT_LT(t.At(14, 3) & 0xFF, t.At(13, 3) & 0xFF);
}

TEST_F(RasterizerTest, TriangleListTransparentVerticesStayTransparent)
{
    // Pixel (1, 6) lies on the edge between the two transparent vertices; the walked colour there
    // rounds to just below 0 and must count as 0: coverage 0 leaves the pixel, untextured or
    // textured.
    MemoryImage image(&host);
    Fill(image, 1, 1);
    const TexturedVertex tri[3] = {
        {7.375f, 10, 0.5f, 0.5f, 0xFFFFFFFF}, {1, 6.375f, 0.5f, 0.5f, 0}, {1, 2.25f, 0.5f, 0.5f, 0}};
    Target untextured(0x888, 16, 16, 0xFF000000);
    RasterizeTriangleList(nullptr, tri, 1, Rect(0, 0, 16, 16), kRasterWhite, untextured.Bits(), untextured.Pitch(),
                          0x888, 0, 0, false);
    EXPECT_EQ(untextured.At(1, 6), 0xFF000000u);
    Target textured(0x888, 16, 16, 0xFF808080);
    RasterizeTriangleList(&image, tri, 1, Rect(0, 0, 16, 16), kRasterWhite, textured.Bits(), textured.Pitch(),
                          0x888, 0, 0, false);
    EXPECT_EQ(textured.At(1, 6), 0xFF808080u);
}
