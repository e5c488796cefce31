// The widget's text helpers drawn with a bitmap font generated from DejaVu Sans and with a system
// font over the file fc-match names, compared pixel for pixel with the same text drawn straight
// through the graphics; the digit helper with a strip made by ImageMagick, compared cell by cell.
#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"
#include "framework/widgets/Widget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Pavo;

namespace {

constexpr int32_t W = 240;
constexpr int32_t H = 60;

std::vector<uint32_t> TextPixelsOf(MemoryImage& image)
{
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + size_t(image.mWidth) * size_t(image.mHeight));
}

// The file fontconfig picks for a family, as the system-font stand-in would be pointed at it.
std::string FcMatchFile(const char* family)
{
    std::string command = std::string("fc-match -f '%{file}' '") + family + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string file;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        file.append(buffer, n);
    return pclose(pipe) == 0 ? file : "";
}

class WidgetText : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        if (std::string(GetParam()) == "bitmap") {
            mFont = std::make_unique<BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        } else {
            const std::string file = FcMatchFile("DejaVu Sans");
            ASSERT_TRUE(std::filesystem::exists(file)) << "fc-match named no font file";
            setenv("PAVO_FONT_FILE", file.c_str(), 1);
            mFont = std::make_unique<SysFont>("Arial Unicode MS", 14, false, false, false);
        }
        ASSERT_TRUE(mFont->IsLoaded());
        mDrawn.CreateBlank(W, H);
        mReference.CreateBlank(W, H);
        mWidget.SetBounds(0, 0, 200, 40);
    }

    // A graphics over the image with the font and a colour, as a widget's Draw receives it.
    std::unique_ptr<Graphics> Over(MemoryImage& image)
    {
        auto g = std::make_unique<Graphics>(&image);
        g->mFont = mFont.get();
        g->mColor = Color(30, 90, 200, 255);
        g->mTransX = 7;
        g->mTransY = 3;
        return g;
    }

    void TearDown() override { unsetenv("PAVO_FONT_FILE"); }

    std::unique_ptr<Font> mFont;
    MemoryImage mDrawn;
    MemoryImage mReference;
    Widget mWidget;
};

} // namespace

TEST_P(WidgetText, CenteredTextAndItsRectangle)
{
    const std::wstring text = L"Wave Привет";
    auto g = Over(mDrawn);
    const int32_t w = mFont->WideTextWidth(text, 1, 1, 0);
    ASSERT_GT(w, 20);
    const Rect r = mWidget.DrawCenteredText(*g, 30, text);
    const int32_t x = (200 - w) / 2;
    EXPECT_EQ(Rect(x, 30 - mFont->Ascent(), w, mFont->Height()), r);

    auto ref = Over(mReference);
    ref->DrawText(text, x, 30);
    EXPECT_EQ(TextPixelsOf(mReference), TextPixelsOf(mDrawn));
    EXPECT_NE(TextPixelsOf(mDrawn), std::vector<uint32_t>(size_t(W) * H, 0u)); // something was drawn

    // Wider than the widget: the offset is truncated toward zero.
    mWidget.SetBounds(0, 0, w - 3, 40);
    EXPECT_EQ(-1, mWidget.DrawCenteredText(*g, 30, text).mX);

    // No font: nothing drawn, an empty rectangle.
    g->mFont = nullptr;
    EXPECT_EQ(Rect(), mWidget.DrawCenteredText(*g, 30, text));
}

TEST_P(WidgetText, ShadowIsDrawnFirstAndWidensTheRectangle)
{
    const std::wstring text = L"Shadow";
    const Color textColor(250, 240, 10, 255);
    const Color shadowColor(0, 0, 0, 160);
    const int32_t w = mFont->WideTextWidth(text, 1, 1, 0);
    const int32_t x = (200 - w) / 2;
    struct
    {
        Point offset;
        Rect expected;
    } cases[] = {
        {Point(2, 3), Rect(x, 30 - mFont->Ascent(), w + 2, mFont->Height() + 3)},
        {Point(-2, -1), Rect(x - 2, 29 - mFont->Ascent(), w + 2, mFont->Height() + 1)},
    };
    for (const auto& c : cases) {
        mDrawn.CreateBlank(W, H);
        mReference.CreateBlank(W, H);
        auto g = Over(mDrawn);
        EXPECT_EQ(c.expected,
                  mWidget.DrawCenteredTextWithShadow(*g, 30, text, textColor, shadowColor, c.offset));
        EXPECT_EQ(textColor, g->mColor); // the graphics keeps the last colour

        auto ref = Over(mReference);
        ref->mColor = shadowColor;
        ref->DrawText(text, x + c.offset.mX, 30 + c.offset.mY);
        ref->mColor = textColor;
        ref->DrawText(text, x, 30);
        EXPECT_EQ(TextPixelsOf(mReference), TextPixelsOf(mDrawn)) << c.offset.mX;
    }
}

TEST_P(WidgetText, ColouredWritersSwitchEscapesOnForTheCallOnly)
{
    const std::wstring text = L"plain ^FF2020^red^oldclr^ again";
    for (bool escapesBefore : {false, true}) {
        mDrawn.CreateBlank(W, H);
        mReference.CreateBlank(W, H);
        auto g = Over(mDrawn);
        g->mColorEscapes = escapesBefore;
        const int32_t width = mWidget.WriteColoredLine(*g, text, 0, 25, 220, 0, true, 0, -1);
        EXPECT_EQ(escapesBefore, g->mColorEscapes);

        auto ref = Over(mReference);
        ref->mColorEscapes = true;
        EXPECT_EQ(ref->WriteColoredText(text, 0, 25, 220, 0, true, 0, -1, -1), width);
        EXPECT_EQ(TextPixelsOf(mReference), TextPixelsOf(mDrawn));
        // The escape really took effect: the escaped text is narrower than the raw one.
        ref->mColorEscapes = false;
        EXPECT_LT(width, ref->MeasureTextWidth(text));
    }

    // A part of the text, right-aligned.
    mDrawn.CreateBlank(W, H);
    mReference.CreateBlank(W, H);
    auto g = Over(mDrawn);
    const int32_t part = mWidget.WriteColoredLine(*g, text, 0, 25, 220, 1, true, 6, 14);
    auto ref = Over(mReference);
    EXPECT_EQ(ref->WriteColoredText(text, 0, 25, 220, 1, true, 6, 14, -1), part);
    EXPECT_EQ(TextPixelsOf(mReference), TextPixelsOf(mDrawn));
}

TEST_P(WidgetText, WrappedTextAndItsHeight)
{
    const std::wstring text = L"Pick the ^20C020^green^oldclr^ key from under the mat and open the door";
    const Rect box(0, 0, 120, 50);
    auto g = Over(mDrawn);
    g->mColorEscapes = false;
    mWidget.WriteColoredWrappedText(*g, box, text, -1, -1);
    EXPECT_FALSE(g->mColorEscapes);
    auto ref = Over(mReference);
    ref->WriteWrappedText(text, box, -1, -1, nullptr);
    EXPECT_EQ(TextPixelsOf(mReference), TextPixelsOf(mDrawn));

    const int32_t height = mWidget.MeasureWrappedText(*ref, 120, text, -1);
    EXPECT_EQ(ref->MeasureWrappedTextHeight(120, text, -1, nullptr), height);
    EXPECT_GE(height, 3 * mFont->LineAdvance()); // it wraps
    EXPECT_EQ(ref->MeasureWrappedTextHeight(120, text, 30, nullptr),
              mWidget.MeasureWrappedText(*ref, 120, text, 30));
}

INSTANTIATE_TEST_SUITE_P(Fonts, WidgetText, ::testing::Values("bitmap", "system"));

namespace {

// Cell i is filled with its own colour and carries a white dot i pixels from its left edge, so a
// wrong cell, a shifted cell or a mirrored one all show. 125 wide: the cell width truncates to 12.
std::unique_ptr<MemoryImage> MakeDigitStrip(const std::filesystem::path& file)
{
    std::string command = "convert -size 125x9 xc:none";
    for (int i = 0; i < 10; ++i) {
        char colour[16];
        std::snprintf(colour, sizeof colour, "#%02X%02X%02X", 20 + i * 20, 200 - i * 15, 40 + i * 9);
        command += " -fill '" + std::string(colour) + "' -draw 'rectangle " + std::to_string(i * 12) + ",0 " +
                   std::to_string(i * 12 + 11) + ",8'";
        command += " -fill white -draw 'point " + std::to_string(i * 12 + i) + ",2'";
    }
    command += " PNG32:'" + file.string() + "'";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadPng(file.c_str()));
    if (!decoded || !decoded->mBits)
        return nullptr;
    auto strip = std::make_unique<MemoryImage>();
    strip->SetPixels(decoded->mBits, decoded->mWidth, decoded->mHeight, true);
    return strip;
}

} // namespace

TEST(WidgetDigits, DigitsAreCutFromTheStripCellByCell)
{
    const auto dir = std::filesystem::temp_directory_path() / ("pavo-digits-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto strip = MakeDigitStrip(dir / "digits.png");
    std::filesystem::remove_all(dir);
    ASSERT_NE(nullptr, strip) << "ImageMagick could not make the digit strip";
    ASSERT_EQ(125, strip->mWidth);
    const int32_t cell = 12;

    struct
    {
        int32_t value;
        int32_t spacing;
        std::vector<int> digits;
    } cases[] = {
        {0, 0, {0}},
        {7, 3, {7}},
        {4096, 2, {4, 0, 9, 6}},
        {1234567890, -1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}},
        {2147483647, 0, {2, 1, 4, 7, 4, 8, 3, 6, 4, 7}},
    };
    Widget widget;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        MemoryImage screen;
        screen.CreateBlank(140, 20);
        const uint32_t background = 0xFF0A0B0Cu;
        for (int32_t i = 0; i < 140 * 20; ++i)
            screen.GetPixels()[i] = background;
        Graphics g(&screen);
        g.mTransX = 1;
        g.mTransY = 2;
        widget.DrawDigitNumber(g, c.value, 2, 3, strip.get(), c.spacing);

        // Each digit's cell shows exactly that cell of the strip, and nothing is drawn between or
        // after the cells (where the spacing leaves a gap).
        int32_t left = 3;
        for (size_t k = 0; k < c.digits.size(); ++k) {
            const bool lastOverlapped = c.spacing < 0 && k + 1 < c.digits.size();
            for (int32_t y = 0; y < 9; ++y) {
                for (int32_t x = 0; x < cell - (lastOverlapped ? -c.spacing : 0); ++x)
                    ASSERT_EQ(strip->GetPixelAt(c.digits[k] * cell + x, y),
                              screen.GetPixelAt(left + x, 5 + y))
                        << "digit " << k << " at " << x << "," << y;
            }
            if (c.spacing > 0) {
                EXPECT_EQ(background, screen.GetPixelAt(left + cell, 5));
            }
            left += cell + c.spacing;
        }
        EXPECT_EQ(background, screen.GetPixelAt(left - c.spacing, 5));
        EXPECT_EQ(background, screen.GetPixelAt(3, 4));
        EXPECT_EQ(background, screen.GetPixelAt(3, 14));
    }

    // A null strip draws nothing.
    MemoryImage screen;
    screen.CreateBlank(4, 4);
    Graphics g(&screen);
    widget.DrawDigitNumber(g, 5, 0, 0, nullptr, 0);
}
