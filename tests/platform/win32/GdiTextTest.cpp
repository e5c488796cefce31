// The GDI text stand-in: fonts and their metrics, memory DCs with DIB sections, and text drawn into
// 32-bit and 16-bit pixels, checked against FreeType's own rendering of DejaVu Sans.
#include "platform/win32/FreeTypeReference.h"
#include "platform/win32/GdiTextInternal.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinSurfaceDC.h"
#include "tests/support/Pixels565.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every face maps to DejaVu Sans while a test runs, so glyph pixels are reproducible.
class GdiTextTest : public ::testing::Test
{
protected:
    // The mapping is set for each test, and TearDown removes it so it ends with that test.
    void SetUp() override { setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1); }
    void TearDown() override { unsetenv("PAVO_FONT_FILE"); }
};

// Only height, weight, italic and face vary. The other fields are fixed, so two fonts differ only
// where a test asks.
HFONT MakeFont(int height, int weight = FW_NORMAL, bool italic = false, const char* face = "Tahoma")
{
    return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                       ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
}

// A memory DC with a top-down 32-bit section of the given size selected, filled white.
struct Canvas
{
    // Initialized before the constructor body, which needs this DC to create and select the
    // section.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = nullptr;
    uint32_t* bits = nullptr;
    HGDIOBJ old = nullptr;
    int width, height;

    Canvas(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A negative height makes the section top-down, so bits[y * width + x] is row y counted
        // from the top.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* p = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        // The previous bitmap is kept so the destructor can select it back.
        old = SelectObject(dc, bitmap);
        const RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // Puts the original bitmap back, so the section is no longer selected when it is deleted.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

} // namespace

TEST(GdiMulDivTest, RoundsHalfAwayFromZero)
{
    struct Case
    {
        int a, b, c, expected;
    };
    // MulDiv computes a*b/c with a wide intermediate and rounds half away from zero. 12*96/72 is
    // exactly 16, and 10*96/72 = 13.33 gives 13. 5/2 = 2.5 gives 3, and -2.5 gives -3. A zero
    // divisor or a result outside int gives -1, as INT_MAX*4/2 does. INT_MAX*2/2 still fits
    // because the product is not truncated first.
    const Case cases[] = {{12, 96, 72, 16}, {12, 120, 72, 20}, {10, 96, 72, 13}, {5, 1, 2, 3}, {-5, 1, 2, -3},
                          {5, -1, 2, -3},   {7, 1, 0, -1},     {INT_MAX, 4, 2, -1}, {INT_MAX, 2, 2, INT_MAX}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST_F(GdiTextTest, FontsKeepTheirDescriptionAndMetricsFollowTheFont)
{
    HFONT font = MakeFont(-16, FW_BOLD, true, "Arial Unicode MS");
    ASSERT_NE(font, nullptr);
    LOGFONTA lf{};
    // 60 is sizeof(LOGFONTA): the whole structure is copied when the buffer is large enough, and a
    // 10-byte buffer gets nothing.
    ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), 60);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "Arial Unicode MS");
    EXPECT_EQ(GetObjectA(font, 10, &lf), 0);

    HFONT copy = CreateFontIndirectA(&lf);
    LOGFONTA again{};
    GetObjectA(copy, sizeof again, &again);
    // The round trip through CreateFontIndirectA must keep every byte of the description.
    EXPECT_EQ(std::memcmp(&lf, &again, sizeof lf), 0);

    // A negative height is the em size: metrics come from the font's Windows ascent and descent.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    EXPECT_NE(old, nullptr);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    // PAVO_FONT_FILE maps the face to DejaVu Sans whatever its requested name, so the reference
    // loads that file at the same 16-pixel em.
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 16);
    EXPECT_EQ(tm.tmAscent, reference.mAscent);
    EXPECT_EQ(tm.tmDescent, reference.mDescent);
    EXPECT_EQ(tm.tmHeight, reference.mAscent + reference.mDescent);
    // Internal leading is the part of the cell beyond the em, so with a 16-pixel em it is tmHeight
    // - 16.
    EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 16);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);

    // A positive height is the cell height.
    HFONT cell = MakeFont(tm.tmHeight);
    SelectObject(dc, cell);
    TEXTMETRICA cellMetrics{};
    GetTextMetricsA(dc, &cellMetrics);
    EXPECT_EQ(cellMetrics.tmHeight, tm.tmHeight);

    // A selected font cannot be deleted; stock objects are never deleted.
    EXPECT_FALSE(DeleteObject(cell));
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(cell));
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(copy));
    // Deleting a stock object reports success but leaves it usable, as the next line checks.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(GetStockObject(WHITE_BRUSH), nullptr);
    // font was already deleted, so its handle is no longer valid.
    EXPECT_FALSE(DeleteObject(font));
    DeleteDC(dc);
}

TEST_F(GdiTextTest, TextOutMatchesFreeTypeRendering)
{
    const std::wstring text = L"Hey, Wave! Привет";
    const std::u32string codes = U"Hey, Wave! Привет";
    PavoTest::FreeTypeReference reference(PAVO_DEJAVU_SANS, 20);
    // Four spare columns on the right keep the last glyph's overhang inside the canvas.
    const int width = reference.Width(codes) + 4;
    const int height = reference.mAscent + reference.mDescent;
    const std::vector<uint8_t> coverage = reference.Render(codes, width);

    Canvas canvas(width, height);
    HFONT font = MakeFont(-20);
    SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(0, 0, 0));
    // In transparent mode the white fill stays under the text, so with black text each channel
    // should be 255 minus FreeType's coverage.
    ASSERT_TRUE(TextOutW(canvas.dc, 0, 0, text.data(), static_cast<int>(text.size())));
    int inked = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = canvas.bits[y * width + x];
            const int expected = 255 - coverage[static_cast<size_t>(y) * width + x];
            // Blue must match the reference to within 1. Red must equal blue, so the antialiasing
            // stays grey with no per-channel variation.
            ASSERT_NEAR(static_cast<int>(p & 0xFF), expected, 1) << x << "," << y;
            ASSERT_EQ((p >> 16) & 0xFF, p & 0xFF);
            // Counting clearly dark pixels guards against both sides drawing nothing and still
            // agreeing.
            inked += expected < 128;
        }
    EXPECT_GT(inked, 100);

    // The width DT_CALCRECT measures is the sum of the advances; lines are tmHeight apart.
    RECT r{0, 0, 0, 0};
    std::wstring two = text + L"\r\nab";
    // With DT_CALCRECT the return value is the text height. Two lines tmHeight apart give 2 *
    // height, and right becomes the longer line's sum of advances, which is width - 4.
    EXPECT_EQ(DrawTextExW(canvas.dc, two.data(), -1, &r, DT_CALCRECT | DT_NOPREFIX, nullptr), 2 * height);
    EXPECT_EQ(r.right, width - 4);
    EXPECT_EQ(r.bottom, 2 * height);
    std::wstring prefixed = L"a&&b&c";
    RECT withPrefix{0, 0, 0, 0};
    RECT plain{0, 0, 0, 0};
    std::wstring expected = L"a&bc";
    // Without DT_NOPREFIX, && measures as one literal & and the lone & before c is dropped, so
    // a&&b&c must measure like a&bc.
    DrawTextExW(canvas.dc, prefixed.data(), -1, &withPrefix, DT_CALCRECT, nullptr);
    DrawTextExW(canvas.dc, expected.data(), -1, &plain, DT_CALCRECT | DT_NOPREFIX, nullptr);
    EXPECT_EQ(withPrefix.right, plain.right);
    // Selecting a stock font releases the test font, so DeleteObject can succeed.
    SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(font);
}

TEST_F(GdiTextTest, SixteenBitPixelsClipAndWorldTransform)
{
    // A 5-6-5 surface: red text, clipped to the left half.
    const int width = 120, height = 30;
    PavoTest::Pixels565 canvas565(width, height);
    std::vector<uint16_t>& pixels = canvas565.pixels;
    const PavoDCTarget& target = canvas565.target;
    HDC dc = PavoCreateSurfaceDC(target);
    HFONT font = MakeFont(-20);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 0, 0));
    // The clip becomes the rectangle from 0 to 40 over the full height. A single rectangle reports
    // SIMPLEREGION.
    EXPECT_EQ(IntersectClipRect(dc, 0, 0, 40, height), SIMPLEREGION);
    // Eight Ms starting at x 2 run well past x 40, so the clip has to cut them.
    TextOutW(dc, 2, 2, L"MMMMMMMM", 8);
    bool red = false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint16_t p = pixels[static_cast<size_t>(y) * width + x];
            if (x >= 40) {
                ASSERT_EQ(p, 0) << x << "," << y;
            }
            // 0x07FF covers the green and blue bits of 5-6-5. With red text on a zero background,
            // only the top five bits may be set.
            ASSERT_EQ(p & 0x07FF, 0) << "only red is drawn";
            // 0xF800 is full red, reached only where coverage is complete.
            red = red || p == 0xF800;
        }
    EXPECT_TRUE(red);
    // Intersecting 50..60 with the current 0..40 clip leaves nothing, so the result is NULLREGION.
    EXPECT_EQ(IntersectClipRect(dc, 50, 0, 60, 10), NULLREGION);
    PavoDeleteSurfaceDC(dc);

    // A world transform of scale 2 doubles the inked extent; it needs the advanced mode.
    auto inkedWidth = [&](float scale) {
        // Each call starts from a cleared buffer and a new DC, so no earlier transform or ink
        // carries over.
        std::fill(pixels.begin(), pixels.end(), 0);
        HDC surface = PavoCreateSurfaceDC(target);
        SelectObject(surface, font);
        SetTextColor(surface, RGB(255, 255, 255));
        SetBkMode(surface, TRANSPARENT);
        const XFORM xf{scale, 0, 0, scale, 0, 0};
        // A new DC is in the compatible graphics mode, where SetWorldTransform fails. It takes
        // effect only after GM_ADVANCED is set.
        EXPECT_FALSE(SetWorldTransform(surface, &xf));
        SetGraphicsMode(surface, GM_ADVANCED);
        EXPECT_TRUE(SetWorldTransform(surface, &xf));
        TextOutW(surface, 0, 0, L"ii", 2);
        // right ends as one past the rightmost inked column in any row.
        int right = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (pixels[static_cast<size_t>(y) * width + x] != 0)
                    right = std::max(right, x + 1);
        SelectObject(surface, GetStockObject(DEFAULT_GUI_FONT));
        PavoDeleteSurfaceDC(surface);
        return right;
    };
    const int single = inkedWidth(1);
    // The tolerance of 3 allows for hinting and rounding that do not scale exactly.
    EXPECT_NEAR(inkedWidth(2), 2 * single, 3);
    DeleteObject(font);
}

// Measured widths come from the size the face is drawn at, whatever size measured the text before:
// the opaque background of a line spans the advances at the line's scale.
TEST_F(GdiTextTest, MeasuredWidthsFollowTheScaleTheFaceIsDrawnAt)
{
    const int width = 400, height = 60;
    PavoTest::Pixels565 canvas565(width, height);
    std::vector<uint16_t>& pixels = canvas565.pixels;
    const PavoDCTarget& target = canvas565.target;
    HFONT font = MakeFont(-20);
    wchar_t text[] = L"Lanternmoor";
    // Measures in a new DC with no transform, so the result is the width at scale 1.
    auto calcWidth = [&] {
        HDC dc = PavoCreateSurfaceDC(target);
        SelectObject(dc, font);
        RECT r{0, 0, 0, 0};
        EXPECT_GT(DrawTextExW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX, nullptr), 0);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        PavoDeleteSurfaceDC(dc);
        return static_cast<int>(r.right);
    };
    auto backgroundWidth = [&](float scale) {
        std::fill(pixels.begin(), pixels.end(), 0);
        HDC dc = PavoCreateSurfaceDC(target);
        SelectObject(dc, font);
        SetTextColor(dc, RGB(255, 0, 0));
        // OPAQUE fills the cell behind the text with the DC background colour. The buffer starts
        // at 0, so white 0xFFFF marks the filled span.
        SetBkMode(dc, OPAQUE);
        SetGraphicsMode(dc, GM_ADVANCED);
        const XFORM xf{scale, 0, 0, scale, 0, 0};
        EXPECT_TRUE(SetWorldTransform(dc, &xf));
        TextOutW(dc, 0, 0, text, static_cast<int>(wcslen(text)));
        int right = 0;
        // Scans only row 0, the top of the cell, and keeps the last white column as the right edge
        // of the background.
        for (int x = 0; x < width; ++x)
            if (pixels[x] == 0xFFFF)
                right = x + 1;
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        PavoDeleteSurfaceDC(dc);
        return right;
    };
    // The calls alternate scales. A measurement at scale 1 after drawing at 2, and a draw at 1.5
    // after measuring, would each show a face left sized by the call before.
    const int measured = calcWidth();
    ASSERT_GT(measured, 40);
    EXPECT_EQ(backgroundWidth(1), measured);
    EXPECT_NEAR(backgroundWidth(2), 2 * measured, 4);
    EXPECT_EQ(calcWidth(), measured);
    EXPECT_NEAR(backgroundWidth(1.5f), 1.5 * measured, 4);
    EXPECT_EQ(backgroundWidth(1), measured);
    DeleteObject(font);
}

// Kept glyphs draw what rendering every glyph afresh draws, bit for bit: a sequence of draws that
// changes size, stretch, weight and slant between them, measures in between (which sizes the face
// at scale 1), repeats earlier sizes and passes more code points than the font keeps at once.
TEST_F(GdiTextTest, KeptGlyphsDrawWhatFreshRenderingDraws)
{
    struct Draw
    {
        HFONT font;
        float scaleX, scaleY;
        const wchar_t* text;
    };
    HFONT plain = MakeFont(-18);
    HFONT boldItalic = MakeFont(-18, FW_BOLD, true);
    std::wstring many;
    // One draw of 4200 consecutive code points from U+0020 onward.
    for (wchar_t c = 0x20; c < 0x20 + 4200; ++c)
        many += c;
    // Later entries repeat earlier text, font and scale, so a pass with the cache on can reuse
    // glyphs both before and after the large draw.
    const std::vector<Draw> draws = {
        {plain, 1, 1, L"Found: 3 of 12"}, {plain, 1, 1, L"Found: 3 of 12"}, {plain, 1.5f, 1, L"Found"},
        {plain, 1, 1, L"Found: 4 of 12"}, {plain, 2, 2, L"Привет"},      {boldItalic, 1, 1, L"Hey, Wave!"},
        {plain, 1, 1, many.c_str()},      {plain, 1, 1, L"Found: 4 of 12"}, {plain, 2, 2, L"Привет"},
    };
    const int width = 640, height = 48;
    auto render = [&](bool kept) {
        // Switches glyph keeping for the whole process. It is set back to enabled once all three
        // passes are done.
        Pavo::Platform::SetGlyphCacheEnabled(kept);
        std::vector<uint32_t> frames;
        Canvas canvas(width, height);
        for (const Draw& d : draws) {
            SelectObject(canvas.dc, d.font);
            // Measuring sizes the face at scale 1 between draws at other scales.
            RECT r{0, 0, 0, 0};
            std::wstring text = d.text;
            DrawTextExW(canvas.dc, text.data(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE, nullptr);
            const RECT all{0, 0, width, height};
            // Each frame is repainted white, so no frame carries ink from an earlier draw.
            FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            SetBkMode(canvas.dc, TRANSPARENT);
            SetTextColor(canvas.dc, RGB(20, 90, 160));
            SetGraphicsMode(canvas.dc, GM_ADVANCED);
            // The 0.5 x offset puts glyph origins on half pixels. A scaleX that differs from
            // scaleY stretches the text horizontally.
            const XFORM xf{d.scaleX, 0, 0, d.scaleY, 0.5f, 0};
            SetWorldTransform(canvas.dc, &xf);
            TextOutW(canvas.dc, 3, 2, text.data(), static_cast<int>(text.size()));
            // Copies the whole frame, so every draw can be compared after the passes end.
            frames.insert(frames.end(), canvas.bits, canvas.bits + width * height);
        }
        SelectObject(canvas.dc, GetStockObject(DEFAULT_GUI_FONT));
        return frames;
    };
    // The first pass, with keeping off, is the reference. The second fills the cache, and the
    // third draws from what is already kept.
    const std::vector<uint32_t> fresh = render(false);
    const std::vector<uint32_t> kept = render(true);
    // Drawn again from glyphs kept by the first pass.
    const std::vector<uint32_t> again = render(true);
    Pavo::Platform::SetGlyphCacheEnabled(true);
    const size_t frame = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < draws.size(); ++i) {
        const auto begin = static_cast<ptrdiff_t>(i * frame), end = static_cast<ptrdiff_t>((i + 1) * frame);
        EXPECT_TRUE(std::equal(kept.begin() + begin, kept.begin() + end, fresh.begin() + begin)) << "draw " << i;
        EXPECT_TRUE(std::equal(again.begin() + begin, again.begin() + end, fresh.begin() + begin)) << "draw " << i;
        const auto inked = [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; };
        // Each frame must have more than 20 non-white pixels, so the equality checks compare real
        // text rather than empty frames.
        EXPECT_GT(std::count_if(fresh.begin() + begin, fresh.begin() + end, inked), 20) << "draw " << i << " inks";
    }
    DeleteObject(plain);
    DeleteObject(boldItalic);
}

TEST_F(GdiTextTest, SectionsAndFills)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2; // bottom-up
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    // A positive biHeight makes this section bottom-up. biCompression is left at zero from the
    // value-initialized info.
    HBITMAP bottomUp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bottomUp, nullptr);
    HGDIOBJ stock = SelectObject(dc, bottomUp);
    ASSERT_NE(stock, nullptr);
    const RECT topRow{0, 0, 3, 1};
    FillRect(dc, &topRow, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    // The top row of a bottom-up section is its last row in memory; the alpha byte stays 0.
    EXPECT_EQ(p[3], 0x00FFFFFFu);
    // The other row was never filled and stays 0.
    EXPECT_EQ(p[0], 0u);
    EXPECT_EQ(SelectObject(dc, stock), bottomUp);
    EXPECT_TRUE(DeleteObject(bottomUp));

    info.bmiHeader.biBitCount = 16;
    // A 16-bit BI_RGB section is refused, and bits is set to null.
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 32;
    // 2^20 by 2^20 pixels at 4 bytes each is 4 TiB, which creation refuses.
    info.bmiHeader.biWidth = 1 << 20;
    info.bmiHeader.biHeight = -(1 << 20);
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    // The handle is gone after the first DeleteDC, so the second call fails.
    EXPECT_FALSE(DeleteDC(dc));
}

TEST(GdiFaceTest, FaceNamesResolveToInstalledFontsWithCyrillic)
{
    // Clears the test mapping, so faces resolve to installed fonts.
    unsetenv("PAVO_FONT_FILE");
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // The empty face name must resolve to a font too, in both weights.
    for (const char* face : {"Arial Unicode MS", "Tahoma", "Arial", ""}) {
        for (const bool bold : {false, true}) {
            const std::string file = Pavo::Platform::ResolveFontFile(face, bold, false);
            ASSERT_FALSE(file.empty()) << face;
            FT_Face ft = nullptr;
            ASSERT_EQ(FT_New_Face(library, file.c_str(), 0, &ft), 0) << file;
            // 0x416 is a Cyrillic capital letter. A zero glyph index means the file has no glyph
            // for it.
            EXPECT_NE(FT_Get_Char_Index(ft, 0x416), 0u) << face << " -> " << file << " lacks Cyrillic";
            EXPECT_NE(FT_Get_Char_Index(ft, 'W'), 0u) << file;
            FT_Done_Face(ft);
        }
        // And the font made from it measures Cyrillic text.
        HFONT font = MakeFont(-16, FW_NORMAL, false, face);
        ASSERT_NE(font, nullptr) << face;
        HDC dc = CreateCompatibleDC(nullptr);
        SelectObject(dc, font);
        RECT r{0, 0, 0, 0};
        std::wstring text = L"Привет, мир";
        // DT_CALCRECT returns the text height, which equals bottom because top starts at 0.
        EXPECT_EQ(DrawTextExW(dc, text.data(), -1, &r, DT_CALCRECT | DT_NOPREFIX, nullptr), r.bottom);
        EXPECT_GT(r.right, 50) << face;
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DeleteDC(dc);
        DeleteObject(font);
    }
    // The test setting maps every face to one file.
    setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1);
    // Even a bold italic request comes back as the one mapped file.
    EXPECT_EQ(Pavo::Platform::ResolveFontFile("Tahoma", true, true), PAVO_DEJAVU_SANS);
    unsetenv("PAVO_FONT_FILE");
    FT_Done_FreeType(library);
}
