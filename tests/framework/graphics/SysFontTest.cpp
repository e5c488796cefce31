// System fonts over the GDI text stand-in, with every face mapped to DejaVu Sans: the size asked
// for, measuring with the anchors, clones, and text drawn into memory images and onto surface pixels.
#include "platform/win32/FreeTypeReference.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinSurfaceDC.h"
#include "tests/support/Pixels565.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

class SysFontTest : public ::testing::Test
{
protected:
    DefaultImageHost host;
    void SetUp() override { setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1); }
    void TearDown() override { unsetenv("PAVO_FONT_FILE"); }
};

LOGFONTA LogFontOf(const SysFont& font)
{
    LOGFONTA lf{};
    GetObjectA(font.mHFont, sizeof lf, &lf);
    return lf;
}

} // namespace

TEST_F(SysFontTest, AsksForTheCharacterHeightOfThePointSize)
{
    SysFont font("Arial Unicode MS", 12, true, false, true);
    const LOGFONTA lf = LogFontOf(font);
    EXPECT_EQ(lf.lfHeight, -16); // 12 pt at 96 dots per inch
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "Arial Unicode MS");
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 16);
    EXPECT_EQ(font.Ascent(), reference.mAscent);
    EXPECT_EQ(font.Height(), reference.mAscent + reference.mDescent);
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.mFace, "Arial Unicode MS");

    // The three-argument form reads the screen's resolution.
    SysFont screen("Tahoma", 10, RUSSIAN_CHARSET);
    EXPECT_EQ(LogFontOf(screen).lfHeight, -13);
    EXPECT_EQ(LogFontOf(screen).lfWeight, FW_NORMAL);
    EXPECT_EQ(LogFontOf(screen).lfCharSet, RUSSIAN_CHARSET);
    PavoSetLogPixelsY(120);
    SysFont large("Tahoma", 12, ANSI_CHARSET);
    SysFont fixed("Tahoma", 12, false, false, false);
    PavoSetLogPixelsY(0);
    EXPECT_EQ(LogFontOf(large).lfHeight, -20);
    EXPECT_EQ(LogFontOf(fixed).lfHeight, -16);
}

TEST_F(SysFontTest, MeasuresWithTheAnchorsAndClones)
{
    SysFont font("Tahoma", 15, false, false, false); // 20 pixels
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 20);
    const float width = static_cast<float>(reference.Width(U"Wave"));
    const float height = static_cast<float>(reference.mAscent + reference.mDescent);
    struct Case
    {
        int32_t horizontal, vertical;
        float x, y;
    };
    const Case cases[] = {{0, 0, 10, 50},
                          {2, 0, 10 - width, 50},
                          {6, 0, 10 - width / 2, 50},
                          {0, 6, 10, 50 - height / 2},
                          {0, 8, 10, 50 - height},
                          {0, 24, 10, 50 - static_cast<float>(reference.mAscent)}};
    for (const Case& c : cases) {
        const RectF r = font.MeasureWideText(L"Wave", 10, 50, 1, 1, 7, c.horizontal, c.vertical);
        EXPECT_FLOAT_EQ(r.mX, c.x) << c.horizontal << "/" << c.vertical;
        EXPECT_FLOAT_EQ(r.mY, c.y) << c.horizontal << "/" << c.vertical;
        EXPECT_FLOAT_EQ(r.mWidth, width);
        EXPECT_FLOAT_EQ(r.mHeight, height);
    }
    EXPECT_EQ(font.WideTextWidth(L"Wave", 2, 1, 0), static_cast<int32_t>(2 * width));
    EXPECT_EQ(font.WideCharWidthAfter(L'V', L'A'), font.WideCharWidth(L'V'));
    EXPECT_EQ(font.MeasureWideText(L"a\nb", 0, 0, 1, 1, 0, 0, 0).mHeight, 2 * height);
    EXPECT_EQ(font.TextWidth("Wave", 1, 1, 0), static_cast<int32_t>(width));
    const std::wstring cyrillic = L"Привет, мир";
    EXPECT_EQ(font.WideTextWidth(cyrillic, 1, 1, 0), reference.Width(U"Привет, мир"));

    std::unique_ptr<Font> clone(font.Clone());
    auto* copy = dynamic_cast<SysFont*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsLoaded());
    EXPECT_EQ(copy->Height(), font.Height());
    EXPECT_EQ(copy->Ascent(), font.Ascent());
    EXPECT_EQ(copy->mFace, "");
    EXPECT_NE(copy->mHFont, font.mHFont);
    EXPECT_EQ(LogFontOf(*copy).lfHeight, -20);
    EXPECT_EQ(copy->WideTextWidth(L"Wave", 1, 1, 0), static_cast<int32_t>(width));
}

TEST_F(SysFontTest, BlackTextIntoMemoryHasCoverageAsAlpha)
{
    SysFont font("Tahoma", 15, false, false, false);
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 20);
    const std::u32string codes = U"Wave, Привет";
    const int width = reference.Width(codes);
    const int height = reference.mAscent + reference.mDescent;
    const std::vector<uint8_t> coverage = reference.Render(codes, width);

    MemoryImage image(&host);
    image.CreateBlank(width + 20, height + 20);
    Graphics g(&image);
    g.mFont = &font;
    g.mColor = Color(0, 0, 0);
    g.DrawText(L"Wave, Привет", 5, 7 + font.Ascent());
    int inked = 0;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x) {
            const uint32_t p = image.GetPixelAt(x, y);
            const int rx = x - 5, ry = y - 7;
            const int expected = rx >= 0 && rx < width && ry >= 0 && ry < height
                                     ? coverage[static_cast<size_t>(ry) * width + rx]
                                     : 0;
            if (expected == 0) {
                ASSERT_EQ(p, 0u) << x << "," << y; // untouched: fully transparent
                continue;
            }
            ASSERT_NEAR(static_cast<int>(p >> 24), expected, 2) << x << "," << y;
            ASSERT_EQ(p & 0xFFFFFFu, 0u) << x << "," << y;
            ++inked;
        }
    EXPECT_GT(inked, 100);
}

TEST_F(SysFontTest, ColouredTextKeepsItsColourAndEmptyDrawsNothing)
{
    SysFont font("Tahoma", 15, false, false, false);
    MemoryImage image(&host);
    image.CreateBlank(200, 40);
    Graphics g(&image);
    g.mFont = &font;
    g.mColor = Color(200, 100, 50);
    g.DrawText(L"Mil", 2, 30);
    int solid = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint32_t p = image.GetPixelAt(x, y);
            if ((p >> 24) == 255) {
                ++solid;
                // Within the blend's own rounding of an opaque pixel.
                EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 1) << x << "," << y;
                EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 1) << x << "," << y;
                EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 1) << x << "," << y;
            }
        }
    EXPECT_GT(solid, 20);

    // Nothing is drawn for empty text, nor into a Graphics without an image.
    MemoryImage untouched(&host);
    untouched.CreateBlank(50, 30);
    Graphics empty(&untouched);
    empty.mFont = &font;
    empty.DrawText(L"", 2, 20);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(untouched.GetPixelAt(x, y), 0u);
    Graphics none;
    none.mFont = &font;
    none.DrawText(L"text", 0, 10);
    EXPECT_EQ(none.WriteWrappedText(L"two words", Rect(0, 0, font.WideTextWidth(L"words", 1, 1, 0) + 1, 0), -1, -1,
                                    nullptr),
              2 * font.LineAdvance() - font.ExtraLineSpacing());
}

TEST_F(SysFontTest, SurfaceWayDrawsThroughTheDeviceContext)
{
    SysFont font("Tahoma", 15, false, false, false);
    const int width = 200, height = 60;
    PavoTest::Pixels565 canvas565(width, height);
    std::vector<uint16_t>& pixels = canvas565.pixels;
    const PavoDCTarget& target = canvas565.target;
    auto extent = [&](float scale, const Rect& clip) {
        std::fill(pixels.begin(), pixels.end(), 0);
        HDC dc = PavoCreateSurfaceDC(target);
        font.DrawWideTextToDC(dc, 10, 5 + font.Ascent(), L"Mil", Color(0, 255, 0, 7), clip, scale, scale, 0, 0, 24,
                              3, 0);
        PavoDeleteSurfaceDC(dc);
        int left = width, right = 0, top = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (const uint16_t p = pixels[static_cast<size_t>(y) * width + x]) {
                    EXPECT_EQ(p & 0xF81F, 0) << "only green";
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                }
        return std::vector<int>{left, right, top};
    };
    const std::vector<int> plain = extent(1, Rect(0, 0, width, height));
    // Anchored at the baseline: the cell top is at y 5, the translation moves x by 3.
    EXPECT_GE(plain[0], 13);
    EXPECT_LE(plain[0], 15);
    EXPECT_GE(plain[2], 5);
    const std::vector<int> doubled = extent(2, Rect(0, 0, width, height));
    EXPECT_NEAR(doubled[1] - 13, 2 * (plain[1] - 13), 4);
    const std::vector<int> clipped = extent(1, Rect(0, 0, 20, height));
    EXPECT_LE(clipped[1], 20);
}
