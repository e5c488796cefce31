// The shapes of the drawing context end in the right pixels of a memory image.
#include "framework/graphics/Graphics.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// The picture as rows of '.' (untouched) and '#' (the given value); anything else is '?'.
std::vector<std::string> Picture(MemoryImage& image, uint32_t background, uint32_t ink)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.mHeight; ++y) {
        std::string row;
        for (int x = 0; x < image.mWidth; ++x) {
            const uint32_t p = image.GetPixelAt(x, y);
            // A pixel equal to neither value marks a blend or a stray colour.
            row += p == background ? '.' : p == ink ? '#' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

class GraphicsPixelTest : public ::testing::Test
{
protected:
    DefaultImageHost host;
    MemoryImage image{&host};
    void SetUp() override
    {
        std::vector<uint32_t> black(64, 0xFF000000u);
        // Each test starts from an 8x8 opaque black image, so untouched pixels read as '.'.
        image.SetPixels(black.data(), 8, 8, true);
    }
};

TEST_F(GraphicsPixelTest, FillRectangleTranslatedAndClipped)
{
    Graphics g(&image);
    g.mColor = Color(255, 0, 0);
    g.mTransX = 2.7f;
    g.mTransY = -0.5f;
    // x runs from trunc(2.7) = 2 for 3 columns. y runs from trunc(-0.5) = 0, filling rows 0 and 1.
    g.FillRectangle(0, 0, 3, 2);
    g.FillRectangle(4, 6, 10, 10); // device y trunc(5.5) = 5; runs off the right and bottom edges
    EXPECT_EQ(Picture(image, 0xFF000000u, 0xFFFF0000u),
              (std::vector<std::string>{"..###...", "..###...", "........", "........", "........",
                                        "......##", "......##", "......##"}));
}

TEST_F(GraphicsPixelTest, TranslucentFillBlendsOverTheDestination)
{
    Graphics g(&image);
    g.mColor = Color(255, 0, 0, 128);
    g.FillRectangle(0, 0, 1, 1);
    EXPECT_EQ(image.GetPixelAt(0, 0), 0xFF7F0000u); // (255 * 128) >> 8
    EXPECT_EQ(image.GetPixelAt(1, 0), 0xFF000000u);
}

TEST_F(GraphicsPixelTest, OutlineCoversWidthPlusOneColumns)
{
    Graphics g(&image);
    g.mColor = Color::White;
    // Width 4 and height 3 fill columns 1 to 5 and rows 1 to 4, one past each size.
    g.OutlineRectangle(1, 1, 4, 3); // inside the clip: one call
    // Only the top and left edges of this outline land inside the 8x8 image.
    g.OutlineRectangle(5, 5, 4, 4); // reaches past the edge: four clipped fills
    EXPECT_EQ(Picture(image, 0xFF000000u, 0xFFFFFFFFu),
              (std::vector<std::string>{"........", ".#####..", ".#...#..", ".#...#..", ".#####..",
                                        ".....###", ".....#..", ".....#.."}));
}

TEST_F(GraphicsPixelTest, PolygonAndLines)
{
    Graphics g(&image);
    g.mColor = Color::White;
    const Point tri[3] = {{0, 0}, {6, 0}, {0, 6}};
    // Rows shrink from 6 pixels to 1 down to row 5. The vertices (6,0) and (0,6) themselves stay
    // unfilled.
    g.FillPolygon(tri, 3);
    g.DrawLineSegment(-3, 7, 20, 7);
    // The line covers rows 0 to 3; the part above row 0 is clipped.
    g.DrawLineSegment(7, -1, 7, 3);
    EXPECT_EQ(Picture(image, 0xFF000000u, 0xFFFFFFFFu),
              (std::vector<std::string>{"######.#", "#####..#", "####...#", "###....#", "##......",
                                        "#.......", "........", "########"}));
}

TEST_F(GraphicsPixelTest, ClearAreaMakesPixelsTransparent)
{
    Graphics g(&image);
    g.mTransX = 6;
    g.mTransY = 6;
    // The 5x5 area from (6,6) is cut to the 2x2 inside the image, and those pixels become zero.
    g.ClearArea(5, 5);
    EXPECT_EQ(Picture(image, 0xFF000000u, 0x00000000u),
              (std::vector<std::string>{"........", "........", "........", "........", "........",
                                        "........", "......##", "......##"}));
}

} // namespace
