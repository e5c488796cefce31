// System fonts over the GDI text stand-in, with every face mapped to DejaVu Sans: the size asked
// for, measuring with the anchors, clones, and text drawn into memory images and onto surface pixels,
// translucent text at several alphas.
#include "platform/win32/FreeTypeReference.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/DDImageTestUtil.h"
#include "tests/framework/graphics/D3DTestSupport.h"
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

// Points PAVO_FONT_FILE at DejaVu Sans before each test and unsets it afterwards, so every SysFont
// made inside a test renders from that file. The host lets the MemoryImages in these tests be
// created.
class SysFontTest : public ::testing::Test
{
protected:
    DefaultImageHost host;
    void SetUp() override { setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1); }
    void TearDown() override { unsetenv("PAVO_FONT_FILE"); }
};

// A 5- or 6-bit channel widened to 8 bits.
int Widen(uint32_t v, int bits)
{
    // Repeats the top bits into the freed low bits. A 5-bit 31 becomes 248|7 = 255 and a 6-bit 63
    // becomes 252|3 = 255, while 0 stays 0.
    return static_cast<int>(v << (8 - bits) | v >> (2 * bits - 8));
}

// If GetObjectA fails, the zero-filled struct comes back, so checks fail on zeros instead of
// reading garbage.
LOGFONTA LogFontOf(const SysFont& font)
{
    LOGFONTA lf{};
    GetObjectA(font.mHFont, sizeof lf, &lf);
    return lf;
}

} // namespace

TEST_F(SysFontTest, AsksForTheCharacterHeightOfThePointSize)
{
    // The expectations below show that the third argument selects bold and the fifth selects
    // underline.
    SysFont font("Arial Unicode MS", 12, true, false, true);
    const LOGFONTA lf = LogFontOf(font);
    EXPECT_EQ(lf.lfHeight, -16); // 12 pt at 96 dots per inch
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(lf.lfOutPrecision, OUT_TT_PRECIS);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "Arial Unicode MS");
    // Metrics must match the DejaVu file rendered at 16 pixels, the height the font asked for,
    // whatever face name was requested.
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 16);
    EXPECT_EQ(font.Ascent(), reference.mAscent);
    EXPECT_EQ(font.Height(), reference.mAscent + reference.mDescent);
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.mFace, "Arial Unicode MS");

    // The three-argument form reads the screen's resolution.
    SysFont screen("Tahoma", 10, RUSSIAN_CHARSET);
    // 10 pt at 96 dots per inch is 13.33 pixels, requested as -13.
    EXPECT_EQ(LogFontOf(screen).lfHeight, -13);
    EXPECT_EQ(LogFontOf(screen).lfWeight, FW_NORMAL);
    EXPECT_EQ(LogFontOf(screen).lfCharSet, RUSSIAN_CHARSET);
    // With 120 set, the three-argument form gets 12*120/72 = 20 pixels. The five-argument form
    // stays at 16, so only the three-argument form reads this resolution.
    PavoSetLogPixelsY(120);
    SysFont large("Tahoma", 12, ANSI_CHARSET);
    SysFont fixed("Tahoma", 12, false, false, false);
    PavoSetLogPixelsY(0);
    EXPECT_EQ(LogFontOf(large).lfHeight, -20);
    EXPECT_EQ(LogFontOf(fixed).lfHeight, -16);
}

TEST_F(SysFontTest, MeasuresWithTheAnchorsAndClones)
{
    // 15*96/72 = 20.
    SysFont font("Tahoma", 15, false, false, false); // 20 pixels
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 20);
    const float width = static_cast<float>(reference.Width(U"Wave"));
    const float height = static_cast<float>(reference.mAscent + reference.mDescent);
    struct Case
    {
        int32_t horizontal, vertical;
        float x, y;
    };
    // Horizontal anchor 2 moves x left by the full width and 6 by half of it. Vertical 6 and 8
    // move y up by half and by the full height, and 24 moves it up by the ascent. For example,
    // anchor 8 gives y = 50 - height.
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
    // Horizontal scale 2 doubles the width, which is then truncated to int.
    EXPECT_EQ(font.WideTextWidth(L"Wave", 2, 1, 0), static_cast<int32_t>(2 * width));
    // The pair V, A gives the same advance as V alone, so no kerning is applied.
    EXPECT_EQ(font.WideCharWidthAfter(L'V', L'A'), font.WideCharWidth(L'V'));
    // A newline starts a second line, so "a\nb" is twice the single-line height.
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
    // The clone has an empty mFace but its own HFONT at the same -20 height, so it measures the
    // same.
    EXPECT_EQ(copy->mFace, "");
    EXPECT_NE(copy->mHFont, font.mHFont);
    EXPECT_EQ(LogFontOf(*copy).lfHeight, -20);
    EXPECT_EQ(copy->WideTextWidth(L"Wave", 1, 1, 0), static_cast<int32_t>(width));
}

// The colour's alpha scales the coverage, as it scales a bitmap font's glyphs.
constexpr uint32_t kAlphas[] = {255, 254, 192, 128, 48, 1};

TEST_F(SysFontTest, BlackTextIntoMemoryHasCoverageTimesTheColoursAlphaAsAlpha)
{
    SysFont font("Tahoma", 15, false, false, false);
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 20);
    const std::u32string codes = U"Wave, Привет";
    const int width = reference.Width(codes);
    const int height = reference.mAscent + reference.mDescent;
    // Coverage values from 0 to 255, width columns by ascent plus descent rows, used as the
    // expected shape of every draw below.
    const std::vector<uint8_t> coverage = reference.Render(codes, width);

    for (const uint32_t alpha : kAlphas) {
        SCOPED_TRACE("alpha " + std::to_string(alpha));
        MemoryImage image(&host);
        image.CreateBlank(width + 20, height + 20);
        Graphics g(&image);
        g.mFont = &font;
        // Black ink, so the only signal is alpha: the expected value is coverage*alpha/255. For
        // example, coverage 100 at alpha 48 gives 4800/255 = 18.
        g.mColor = Color(0, 0, 0, static_cast<int32_t>(alpha));
        g.DrawText(L"Wave, Привет", 5, 7 + font.Ascent());
        int inked = 0;
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x) {
                const uint32_t p = image.GetPixelAt(x, y);
                // The text starts at x 5 with its baseline at 7 plus the ascent, so the cell top
                // is y 7; subtracting these maps each pixel to its coverage index.
                const int rx = x - 5, ry = y - 7;
                const int covered = rx >= 0 && rx < width && ry >= 0 && ry < height
                                        ? coverage[static_cast<size_t>(ry) * width + rx]
                                        : 0;
                if (covered == 0) {
                    ASSERT_EQ(p, 0u) << x << "," << y; // untouched: fully transparent
                    continue;
                }
                ASSERT_NEAR(static_cast<int>(p >> 24), covered * static_cast<int>(alpha) / 255, 2) << x << "," << y;
                ASSERT_EQ(p & 0xFFFFFFu, 0u) << x << "," << y;
                inked += (p >> 24) != 0;
            }
        // At alpha 1 a pixel reaches alpha 1 only where coverage is near full, so a single inked
        // pixel is enough.
        EXPECT_GT(inked, alpha > 1 ? 100 : 0);
    }
}

// Onto opaque surface images of 16 and 32 bits, and onto the screen of a display drawing in 3-D:
// the surface's device context draws opaque text, translucent text goes through an off-screen
// render; either way each pixel is the background blended with the ink by coverage times alpha.
TEST_F(SysFontTest, TextOnSurfaceImagesBlendsByCoverageTimesTheColoursAlpha)
{
    SysFont font("Tahoma", 15, false, false, false);
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 20);
    const std::u32string codes = U"Wave, Привет";
    const int width = reference.Width(codes);
    const int height = reference.mAscent + reference.mDescent;
    const std::vector<uint8_t> coverage = reference.Render(codes, width);
    const int imageW = width + 20, imageH = height + 20;
    const Color background(200, 40, 96), ink(16, 232, 160);
    const auto draw = [&](Image* dest, uint32_t alpha) {
        Graphics g(dest);
        g.mFont = &font;
        g.mColor = Color(ink.mRed, ink.mGreen, ink.mBlue, static_cast<int32_t>(alpha));
        g.DrawText(L"Wave, Привет", 5, 7 + font.Ascent());
    };
    // Each pixel of the top left imageW x imageH of what was drawn into, as 0xRRGGBB; 16-bit pixels
    // widened by bit repetition.
    const auto expectBlend = [&](const std::vector<uint32_t>& pixels, int pitch, bool is16, uint32_t alpha) {
        // Splits a 0xRRGGBB pixel into red, green and blue.
        const auto channels = [](uint32_t p) {
            return std::vector<int>{static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                    static_cast<int>(p & 0xFF)};
        };
        // The background as the surface holds it (five or six bits of each channel in 16 bits).
        const std::vector<int> back = channels(pixels[0]);
        // The surface's top-left pixel lies outside the text cell, which starts at (5,7), so it
        // gives the background as stored.
        const int inks[3] = {ink.mRed, ink.mGreen, ink.mBlue};
        // A 16-bit surface keeps five or six bits of each channel, and its blits blend colour
        // already cut to them: about two and a half steps of the channel.
        const int tolerances16[3] = {21, 11, 21};
        int inked = 0;
        for (int y = 0; y < imageH; ++y)
            for (int x = 0; x < imageW; ++x) {
                const std::vector<int> got = channels(pixels[static_cast<size_t>(y) * pitch + x]);
                const int rx = x - 5, ry = y - 7;
                const int covered = rx >= 0 && rx < width && ry >= 0 && ry < height
                                        ? coverage[static_cast<size_t>(ry) * width + rx]
                                        : 0;
                // k is the blend weight from 0 to 1. For example, coverage 255 at alpha 128 gives
                // 0.502, so green is expected at 40 + (232-40)*0.502 ≈ 136.
                const double k = covered * static_cast<double>(alpha) / (255.0 * 255.0);
                for (int c = 0; c < 3; ++c) {
                    const double expected = back[c] + (inks[c] - back[c]) * k;
                    ASSERT_NEAR(got[c], expected, is16 ? tolerances16[c] : 3) << x << "," << y << " channel " << c;
                }
                // Counts pixels that differ from the background in any channel.
                inked += got != back;
            }
        // -1 leaves the count unchecked below alpha 48. At alpha 1 a channel moves at most
        // (232-40)/255 ≈ 0.75, which can round away.
        EXPECT_GT(inked, alpha >= 48 ? 100 : -1);
    };

    for (const char* layout : {"32", "565"}) {
        const bool is565 = std::string(layout) == "565";
        DDTest::TestDisplay display(layout);
        for (const uint32_t alpha : kAlphas) {
            SCOPED_TRACE(std::string(layout) + " alpha " + std::to_string(alpha));
            // A fresh image per alpha, filled with the opaque background in ARGB.
            auto image = display.Image(std::vector<uint32_t>(static_cast<size_t>(imageW) * imageH,
                                                             background.ToARGB()),
                                       imageW, imageH);
            ASSERT_TRUE(image->CreateSurfaceFromPixels());
            draw(image.get(), alpha);
            // The null bits confirm that the pixels moved to the surface and the text was drawn
            // there, not in memory.
            ASSERT_EQ(image->mBits, nullptr) << "the text went onto the surface";
            std::vector<uint32_t> pixels = DDTest::SurfacePixels(image->mSurface);
            ASSERT_EQ(pixels.size(), static_cast<size_t>(imageW) * imageH);
            if (is565)
                for (uint32_t& p : pixels)
                    p = static_cast<uint32_t>(Widen(p >> 11 & 31, 5) << 16 | Widen(p >> 5 & 63, 6) << 8 |
                                              Widen(p & 31, 5));
            // The surface is read back at the image's size, so each row is imageW pixels long.
            expectBlend(pixels, imageW, is565, alpha);
        }
    }
    for (const int bits : {32, 16}) {
        D3DTest::Display3D display(bits);
        ASSERT_EQ(display.result, DDInterface::RESULT_OK);
        for (const uint32_t alpha : kAlphas) {
            SCOPED_TRACE("3-D " + std::to_string(bits) + " alpha " + std::to_string(alpha));
            // The screen keeps the previous alpha's text, so the area is refilled with the
            // background before each draw.
            Graphics fill(display.dd->mScreenImage);
            fill.mColor = background;
            fill.FillRectangle(0, 0, imageW, imageH);
            draw(display.dd->mScreenImage, alpha);
            // The screen's pixels are read with rows 1024 pixels apart.
            expectBlend(display.Pixels(), 1024, bits == 16, alpha);
        }
    }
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
            // Only fully opaque pixels are checked. Edge pixels with partial coverage carry
            // blended alpha and are skipped.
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
    // Empty text must leave the blank image all zero.
    empty.DrawText(L"", 2, 20);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(untouched.GetPixelAt(x, y), 0u);
    // A Graphics with no image draws nothing, but it still measures wrapped text. The width fits
    // "words" plus one pixel, so "two words" splits into two lines. The height is two line
    // advances less one extra line spacing.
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
    // Clears the 5-6-5 canvas, draws "Mil" through a surface DC, and returns the left edge, the
    // right edge (exclusive) and the top row of the nonzero pixels.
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
                    // 0xF81F masks the red and blue fields of a 5-6-5 pixel, so lit pixels may set
                    // green bits only.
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
    // Doubling the scale roughly doubles the extent measured from x 13, within 4 pixels.
    EXPECT_NEAR(doubled[1] - 13, 2 * (plain[1] - 13), 4);
    const std::vector<int> clipped = extent(1, Rect(0, 0, 20, height));
    // Clipping to width 20 keeps every lit pixel left of x 20.
    EXPECT_LE(clipped[1], 20);
}
