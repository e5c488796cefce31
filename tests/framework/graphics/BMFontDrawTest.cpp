// Measuring and drawing bitmap fonts: the glyph blits handed to the destination, and the pixels
// drawn with fonts generated from DejaVu Sans.
#include "RecordingImage.h"

#include "framework/app/AppTestSupport.h"
#include "framework/app/PavoAppBase.h"
#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"
#include "framework/resources/PakTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Pavo;
using Calls = std::vector<std::string>;

namespace {

// A page image that only has a size, for the recorder.
Image* SizedPage(const std::string&)
{
    auto* page = new Image;
    page->mWidth = 64;
    page->mHeight = 64;
    return page;
}

// A (10 x 12 glyph, advance 12), V (11 x 12, advance 11, kerning after A -2), space (no glyph,
// advance 5), a glyph on a page that does not exist (id 88, 'X').
const char* kDrawFontText = "info face=\"Test\" size=20\r\n"
                    "common lineHeight=23 base=19 pages=1\r\n"
                    "page id=0 file=\"page.png\"\r\n"
                    "char id=65 x=1 y=2 width=10 height=12 xoffset=1 yoffset=4 xadvance=12 page=0\r\n"
                    "char id=86 x=13 y=2 width=11 height=12 xoffset=0 yoffset=4 xadvance=11 page=0\r\n"
                    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0\r\n"
                    "char id=88 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=6 page=3\r\n"
                    "kerning first=65 second=86 amount=-2\r\n";

class BMFontDrawTest : public ::testing::Test
{
protected:
    PakTest::TempFolder folder;
    PakTest::ScopedPakInterface pak;
    std::unique_ptr<BMFont> font;
    PavoTest::RecordingImage dest{200, 200};
    Graphics g{&dest};

    void SetUp() override
    {
        PakTest::WriteFile("fonts/test.txt", kDrawFontText);
        SetBMFontPageLoader(SizedPage);
        font = std::make_unique<BMFont>("fonts/test.txt");
        SetBMFontPageLoader(nullptr);
        g.mFont = font.get();
    }
};

const std::string kTail = " (0,0,200,200) rgba(10,20,30,255) 0 0";

} // namespace

TEST_F(BMFontDrawTest, MeasuresWithKerningMissingCharactersAndAnchors)
{
    struct Case
    {
        std::wstring text;
        float scaleX;
        int32_t spacing, horizontal, vertical;
        RectF expected;
    };
    const Case cases[] = {
        {L"AV", 1, 0, 0, 0, RectF(100, 50, 21, 23)},
        {L"VA", 1, 0, 0, 0, RectF(100, 50, 23, 23)},
        {L"A?", 1, 0, 0, 0, RectF(100, 50, 11, 23)},   // a missing character counts -1
        {L"AV", 2, 1, 0, 0, RectF(100, 50, 46, 23)},   // (12 + 1 + 9 + 1) x 2
        {L"AA\nAVAA", 1, 0, 6, 0, RectF(77.5f, 50, 45, 46)}, // widths 24 and 45; centre moves x by 22.5
        {L"A", 1, 0, 2, 8, RectF(88, 27, 12, 23)},
        {L"A\nA", 1, 0, 0, 6, RectF(100, 27, 12, 46)},
        {L"A", 1, 0, 0, 24, RectF(100, 50, 12, 23)},
    };
    for (const Case& c : cases) {
        const RectF r = font->MeasureWideText(c.text, 100, 50, c.scaleX, 1, c.spacing, c.horizontal, c.vertical);
        EXPECT_FLOAT_EQ(r.mX, c.expected.mX) << c.text.size();
        EXPECT_FLOAT_EQ(r.mY, c.expected.mY);
        EXPECT_FLOAT_EQ(r.mWidth, c.expected.mWidth);
        EXPECT_FLOAT_EQ(r.mHeight, c.expected.mHeight);
    }
    // The two-line case of different widths: width of the wider, height two line heights.
    EXPECT_EQ(font->WideCharWidthAfter(L'V', L'A'), font->WideCharWidth(L'V'));
    EXPECT_EQ(font->WideTextWidth(L"AV", 2, 1, 0), 42);
}

TEST_F(BMFontDrawTest, DrawsGlyphsAtTheBaselineWithKerning)
{
    g.mColor = Color(10, 20, 30);
    g.DrawText(L"AV A", 10, 40);
    // Tops at 40 - base 19 + yoffset 4 = 25; V moved 2 left by the kerning; the space advances 5.
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImageStretched img64x64 (11,25,10,12) (1,2,10,12)" + kTail,
                                  "BlitImageStretched img64x64 (20,25,11,12) (13,2,11,12)" + kTail,
                                  "BlitImageStretched img64x64 (37,25,10,12) (1,2,10,12)" + kTail}));
    // The colour stays the text colour, colourising and the clip go back.
    EXPECT_FALSE(g.mColorizeImages);
    EXPECT_EQ(g.mColor, Color(10, 20, 30));
}

TEST_F(BMFontDrawTest, MissingCharactersAndMissingPagesStillAdvance)
{
    g.mColor = Color(10, 20, 30);
    g.DrawText(L"A?AXA", 0, 19);
    // A at pen 0, ? moves the pen -1, A at 11, X (page 3 missing) advances 6, A at 29.
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImageStretched img64x64 (1,4,10,12) (1,2,10,12)" + kTail,
                                  "BlitImageStretched img64x64 (12,4,10,12) (1,2,10,12)" + kTail,
                                  "BlitImageStretched img64x64 (30,4,10,12) (1,2,10,12)" + kTail}));
}

TEST_F(BMFontDrawTest, JustifiedLinesScalesAndClip)
{
    const Color red(255, 0, 0);
    // Right-aligned two lines at x = 100: "A" (12) and "AV" (21); lines 23 apart.
    font->DrawWideText(&g, 100, 0, L"A\nAV", red, Rect(0, 0, 50, 200), 1, 1, 0, 2, 0);
    // Scale 2 from DrawWideText: glyph rectangles and advances double.
    font->DrawWideText(&g, 0, 100, L"A", red, Rect(0, 0, 200, 200), 2, 2, 0, 0, 0);
    // The Graphics scale about its origin, with a translation.
    g.mTransX = 10;
    g.mScaleX = g.mScaleY = 2;
    g.mScaleOrigX = 10;
    g.mScaleOrigY = 0;
    font->DrawWideText(&g, 5, 0, L"A", red, Rect(0, 0, 200, 200), 1, 1, 0, 0, 0);
    const std::string tail = " rgba(255,0,0,255) 0 0";
    EXPECT_EQ(dest.mCalls, (Calls{"BlitImageStretched img64x64 (89,4,10,12) (1,2,10,12) (0,0,50,200)" + tail,
                                  "BlitImageStretched img64x64 (80,27,10,12) (1,2,10,12) (0,0,50,200)" + tail,
                                  "BlitImageStretched img64x64 (89,27,11,12) (13,2,11,12) (0,0,50,200)" + tail,
                                  "BlitImageStretched img64x64 (2,108,20,24) (1,2,10,12) (0,0,200,200)" + tail,
                                  "BlitImageStretched img64x64 (22,8,20,24) (1,2,10,12) (0,0,200,200)" + tail}));
    EXPECT_EQ(PavoTest::Str(g.mClipRect), "(0,0,200,200)");
}

TEST_F(BMFontDrawTest, ClonesShareTheDescriptorAndPages)
{
    std::unique_ptr<Font> clone(font->Clone());
    auto* bm = dynamic_cast<BMFont*>(clone.get());
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(&bm->GetDescriptor(), &font->GetDescriptor());
    EXPECT_EQ(bm->GetPages(), font->GetPages());
    EXPECT_EQ(bm->Ascent(), 19);
    EXPECT_TRUE(bm->IsLoaded());
    // The original goes first; the clone still draws from the shared pages.
    font.reset();
    g.mFont = bm;
    g.DrawText(L"A", 0, 19);
    EXPECT_EQ(dest.mCalls.size(), 1u);
}

namespace {

// Pixels of a memory image.
std::vector<uint32_t> PixelsOf(MemoryImage& image)
{
    const uint32_t* bits = image.GetPixels();
    return std::vector<uint32_t>(bits, bits + static_cast<size_t>(image.mWidth) * image.mHeight);
}

class GeneratedFontTest : public ::testing::Test
{
protected:
    DefaultImageHost host;
    PakTest::ScopedPakInterface pak;

    // The page as the tool wrote it, for the reference.
    std::unique_ptr<MemoryImage> LoadPage(const std::string& path)
    {
        std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImage(path.c_str(), false));
        EXPECT_TRUE(decoded && decoded->mBits) << path;
        auto image = std::make_unique<MemoryImage>(&host);
        if (decoded && decoded->mBits)
            image->SetPixels(decoded->mBits, decoded->mWidth, decoded->mHeight, true);
        return image;
    }

    // The text drawn by placing each glyph image where the descriptor says, through the plain blit.
    void DrawReference(MemoryImage& dest, BMFont& font, const std::vector<std::unique_ptr<MemoryImage>>& pages,
                       const std::wstring& text, int32_t x, int32_t baseline, const Color& color)
    {
        const BMFontDescriptor& d = font.GetDescriptor();
        int32_t pen = x;
        int32_t previous = 0;
        for (wchar_t wc : text) {
            const BMFontChar& c = d.mChars.at(static_cast<int32_t>(wc));
            const auto k = c.mKerning.find(previous);
            const int32_t kerning = previous != 0 && k != c.mKerning.end() ? k->second : 0;
            if (c.mWidth > 0 && c.mHeight > 0) {
                const int32_t left = pen + c.mXOffset + kerning;
                const int32_t top = baseline - d.mBase + c.mYOffset;
                const Rect visible = Rect::Intersect(Rect(left, top, c.mWidth, c.mHeight),
                                                     Rect(0, 0, dest.mWidth, dest.mHeight));
                if (visible.mWidth > 0 && visible.mHeight > 0)
                    dest.BlitImage(pages[static_cast<size_t>(c.mPage)].get(), visible.mX, visible.mY,
                                   Rect(c.mX + visible.mX - left, c.mY + visible.mY - top, visible.mWidth,
                                        visible.mHeight),
                                   color, 0);
            }
            pen += c.mXAdvance + kerning;
            previous = static_cast<int32_t>(wc);
        }
    }
    void DrawStretchedReference(MemoryImage& dest, BMFont& font, const std::wstring& text, int32_t x,
                                int32_t baseline, const Color& color, Rect clip = Rect(0, 0, 0, 0))
    {
        if (clip.mWidth == 0)
            clip = Rect(0, 0, dest.mWidth, dest.mHeight);
        const BMFontDescriptor& d = font.GetDescriptor();
        int32_t pen = x;
        int32_t previous = 0;
        for (wchar_t wc : text) {
            const BMFontChar& c = d.mChars.at(static_cast<int32_t>(wc));
            const auto k = c.mKerning.find(previous);
            const int32_t kerning = previous != 0 && k != c.mKerning.end() ? k->second : 0;
            if (c.mWidth > 0 && c.mHeight > 0)
                dest.BlitImageStretched(font.GetPages()[static_cast<size_t>(c.mPage)],
                                        Rect(pen + c.mXOffset + kerning, baseline - d.mBase + c.mYOffset, c.mWidth,
                                             c.mHeight),
                                        Rect(c.mX, c.mY, c.mWidth, c.mHeight), clip, color, 0, true);
            pen += c.mXAdvance + kerning;
            previous = static_cast<int32_t>(wc);
        }
    }
};

} // namespace

TEST_F(GeneratedFontTest, ColouredTextMatchesTheGlyphImagesPlacedByTheDescriptor)
{
    const std::string dir = PAVO_TEST_FONTS;
    for (const std::string name : {"dejavu20", "paged12"}) {
        BMFont font(dir + "/" + name + ".txt");
        ASSERT_TRUE(font.IsLoaded()) << name;
        std::vector<std::unique_ptr<MemoryImage>> pages;
        for (size_t i = 0; i < font.GetDescriptor().mPageNames.size(); ++i)
            pages.push_back(LoadPage(dir + "/" + font.GetDescriptor().mPageNames[i]));
        if (name == "paged12") {
            EXPECT_GT(pages.size(), 2u);
        }

        const std::wstring text = L"AVATAR Wave, Привет мир! Ёж";
        const Color color(40, 160, 220, 255);
        MemoryImage drawn(&host);
        drawn.CreateBlank(400, 40);
        Graphics g(&drawn);
        g.mFont = &font;
        g.mColor = color;
        g.DrawText(text, 3, 28);
        MemoryImage reference(&host);
        reference.CreateBlank(400, 40);
        DrawReference(reference, font, pages, text, 3, 28, color);
        EXPECT_EQ(PixelsOf(drawn), PixelsOf(reference)) << name;

        // The straightforward way the unscaled glyphs stand for: each one through the nearest-pixel
        // stretch at 1:1 with the text colour. The blit the font takes must match it bit for bit.
        MemoryImage stretched(&host);
        stretched.CreateBlank(400, 40);
        DrawStretchedReference(stretched, font, text, 3, 28, color);
        EXPECT_EQ(PixelsOf(drawn), PixelsOf(stretched)) << name;

        // The colour is really there: the inside of a glyph is opaque white tinted by the colour.
        MemoryImage white(&host);
        const uint32_t whitePixel = 0xFFFFFFFFu;
        white.SetPixels(&whitePixel, 1, 1, true);
        MemoryImage tinted(&host);
        tinted.CreateBlank(1, 1);
        tinted.BlitImage(&white, 0, 0, Rect(0, 0, 1, 1), color, 0);
        const uint32_t ink = tinted.GetPixelAt(0, 0);
        EXPECT_NE(ink, whitePixel);
        bool found = false;
        for (uint32_t p : PixelsOf(drawn))
            found = found || p == ink;
        EXPECT_TRUE(found) << name;
        // The Latin kerning of the font shows at 20 pixels: "AV" is narrower than A and V apart.
        if (name == "dejavu20") {
            EXPECT_LT(g.MeasureTextWidth(L"AV"), g.MeasureTextWidth(L"A") + g.MeasureTextWidth(L"V"));
        }
    }
}

// Glyphs cut by the clip and the image edges, over an opaque background and a translucent one, in
// solid and translucent colours: the text's glyphs, drawn together, match the glyph-by-glyph
// stretches bit for bit, and the image is marked changed only when a glyph shows.
TEST_F(GeneratedFontTest, ClippedTextMatchesGlyphByGlyphStretches)
{
    const std::string dir = PAVO_TEST_FONTS;
    const std::wstring text = L"Keeper's lantern: Ёжик, AVATAR";
    std::mt19937 rng(5);
    for (const std::string name : {"dejavu20", "paged12"}) {
        BMFont font(dir + "/" + name + ".txt");
        ASSERT_TRUE(font.IsLoaded()) << name;
        for (const uint32_t alphaBits : {0xFF000000u, 0x5A000000u})
            for (const Color color : {Color(40, 70, 160, 255), Color(90, 90, 90, 255), Color(200, 120, 30, 140)}) {
                std::vector<uint32_t> background(static_cast<size_t>(150) * 30);
                for (uint32_t& p : background)
                    p = alphaBits | (rng() & 0xFFFFFF);
                const Rect clip(7, 3, 120, 20);
                MemoryImage drawn(&host);
                drawn.SetPixels(background.data(), 150, 30, true);
                Graphics g(&drawn);
                g.mFont = &font;
                g.mColor = color;
                g.SetClip(clip);
                const uint32_t before = drawn.mChangeCount;
                g.DrawText(text, -6, 14);
                EXPECT_GT(drawn.mChangeCount, before);
                MemoryImage reference(&host);
                reference.SetPixels(background.data(), 150, 30, true);
                DrawStretchedReference(reference, font, text, -6, 14, color, clip);
                ASSERT_EQ(PixelsOf(drawn), PixelsOf(reference)) << name << " alpha " << (alphaBits >> 24)
                                                                << " colour " << color.mRed;
                const uint32_t after = drawn.mChangeCount;
                g.DrawText(text, 200, 14);
                EXPECT_EQ(drawn.mChangeCount, after) << "a text wholly outside the clip changes nothing";
            }
    }
}

// Russian typography needs guillemets, dashes and the numero sign beside the letters.
TEST_F(GeneratedFontTest, GuillemetsDashesAndNumeroSignAreInked)
{
    BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    ASSERT_TRUE(font.IsLoaded());
    for (int32_t code : {0xAB, 0xBB, 0x2013, 0x2014, 0x2116}) {
        const auto c = font.GetDescriptor().mChars.find(code);
        ASSERT_NE(c, font.GetDescriptor().mChars.end()) << std::hex << code;
        EXPECT_GT(c->second.mWidth, 0) << std::hex << code;
        EXPECT_GT(c->second.mXAdvance, 0) << std::hex << code;
    }
    // The em dash is wider than the en dash, which is wider than the hyphen.
    Graphics measure(nullptr);
    measure.mFont = &font;
    EXPECT_GT(measure.MeasureTextWidth(L"\x2014"), measure.MeasureTextWidth(L"\x2013"));
    EXPECT_GT(measure.MeasureTextWidth(L"\x2013"), measure.MeasureTextWidth(L"-"));
}

// The outlined heading font: each glyph grows by the rim on every side, and drawn in a colour over
// white, its body takes the colour while the rim stays dark. The plain font has no dark pixels.
TEST_F(GeneratedFontTest, OutlinedGlyphsKeepADarkRimUnderTheTint)
{
    const std::string dir = PAVO_TEST_FONTS;
    BMFont plain(dir + "/dejavu20.txt");
    BMFont outlined(dir + "/outlined20.txt");
    ASSERT_TRUE(plain.IsLoaded());
    ASSERT_TRUE(outlined.IsLoaded());
    for (wchar_t wc : std::wstring(L"O\x0416\x2116")) {
        const BMFontChar& p = plain.GetDescriptor().mChars.at(static_cast<int32_t>(wc));
        const BMFontChar& o = outlined.GetDescriptor().mChars.at(static_cast<int32_t>(wc));
        EXPECT_EQ(o.mWidth, p.mWidth + 4);
        EXPECT_EQ(o.mHeight, p.mHeight + 4);
        EXPECT_EQ(o.mXOffset, p.mXOffset - 2);
        EXPECT_EQ(o.mYOffset, p.mYOffset - 2);
        EXPECT_EQ(o.mXAdvance, p.mXAdvance + 2);
    }
    const Color color(220, 60, 40, 255);
    auto draw = [&](BMFont& font) {
        std::vector<uint32_t> white(static_cast<size_t>(80) * 40, 0xFFFFFFFFu);
        MemoryImage image(&host);
        image.SetPixels(white.data(), 80, 40, true);
        Graphics g(&image);
        g.mFont = &font;
        g.mColor = color;
        g.DrawText(L"OH", 6, 30);
        return PixelsOf(image);
    };
    auto count = [](const std::vector<uint32_t>& pixels, auto&& pick) {
        return std::count_if(pixels.begin(), pixels.end(), pick);
    };
    auto dark = [](uint32_t p) { return ((p >> 16) & 0xFF) < 40 && ((p >> 8) & 0xFF) < 40 && (p & 0xFF) < 40; };
    // Fully covered body pixels: the colour itself.
    auto tinted = [](uint32_t p) {
        return ((p >> 16) & 0xFF) >= 210 && ((p >> 8) & 0xFF) >= 50 && ((p >> 8) & 0xFF) <= 70 && (p & 0xFF) <= 50;
    };
    const std::vector<uint32_t> withRim = draw(outlined);
    const std::vector<uint32_t> without = draw(plain);
    EXPECT_GT(count(withRim, dark), 40);
    EXPECT_EQ(count(without, dark), 0);
    EXPECT_GT(count(withRim, tinted), 20);
    EXPECT_GT(count(without, tinted), 20);
}

TEST_F(GeneratedFontTest, PagesLoadFromAPakArchive)
{
    const std::string dir = PAVO_TEST_FONTS;
    PakTest::TempFolder folder;
    std::vector<PakTest::Entry> entries{{"data\\fonts\\paged12.txt", PakTest::ReadFile(dir + "/paged12.txt")}};
    for (const auto& file : std::filesystem::directory_iterator(dir))
        if (file.path().filename().string().rfind("paged12_", 0) == 0)
            entries.push_back({"data\\fonts\\" + file.path().filename().string(), PakTest::ReadFile(file.path())});
    PakTest::WriteArchive("main.pak", entries);
    ASSERT_TRUE(pak->MountArchive("main.pak"));
    ASSERT_FALSE(std::filesystem::exists("data"));

    BMFont font("DATA/Fonts/paged12.txt");
    EXPECT_TRUE(font.IsLoaded());
    ASSERT_EQ(font.GetPages().size(), entries.size() - 1);
    for (Image* page : font.GetPages())
        ASSERT_NE(page, nullptr);
    EXPECT_EQ(font.GetPages()[0]->mWidth, 64);
}

namespace {

// Records the pages the font asks the application for.
class PageRecordingApp : public PavoAppBase
{
public:
    std::vector<std::pair<std::string, bool>> mAsked;
    Image* GetImage(const std::string& path, bool commit) override
    {
        mAsked.emplace_back(path, commit);
        return PavoAppBase::GetImage(path, commit);
    }
};

} // namespace

TEST(BMFontAppTest, PagesComeFromTheApplicationWhenThereIsOne)
{
    AppScratch scratch;
    const std::string dir = PAVO_TEST_FONTS;
    std::filesystem::create_directories("fonts");
    for (const auto& file : std::filesystem::directory_iterator(dir))
        if (file.path().filename().string().rfind("paged12", 0) == 0)
            std::filesystem::copy_file(file.path(), "fonts/" + file.path().filename().string());
    PageRecordingApp app;
    BMFont font("fonts\\paged12.txt");
    ASSERT_FALSE(app.mAsked.empty());
    EXPECT_EQ(app.mAsked.size(), font.GetPages().size());
    EXPECT_EQ(app.mAsked[0], std::make_pair(std::string("fonts\\paged12_0.png"), true));
    for (Image* page : font.GetPages())
        EXPECT_NE(page, nullptr);
}
