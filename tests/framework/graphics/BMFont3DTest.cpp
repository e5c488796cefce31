// Scaled bitmap-font glyphs on a display that draws in 3-D: each glyph goes through the renderer
// with its matrix, keeps the Graphics translation (and scale), lands where the descriptor puts
// it, and matches the same text drawn by the software path into a memory image and onto the
// screen of a display in 2-D.
#include "tests/framework/graphics/D3DTestSupport.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"

using namespace Pavo;
using namespace D3DTest;

namespace {

const Rect kScreen(0, 0, 1024, 768);
const std::string kFont = std::string(PAVO_TEST_FONTS) + "/dejavu20.txt";

using DrawText = std::function<void(Graphics&, BMFont&, const Color&)>;

struct Drawn
{
    std::vector<uint32_t> pixels; // 0xRRGGBB
    int primitives = 0;           // what the renderer drew for the text
};

// The text drawn into the screen of a display in 3-D (or 2-D) over opaque black, with a font
// loaded while that display lives (its pages are that display's images).
Drawn DrawOnScreen(const DrawText& draw, const Color& ink, bool is3D = true)
{
    Drawn out;
    Display3D t(32, is3D);
    EXPECT_EQ(t.result, DDInterface::RESULT_OK) << t.dd->mErrorString;
    if (t.result != DDInterface::RESULT_OK)
        return out;
    EXPECT_EQ(t.dd->mScreenImage->DrawsIn3D(), is3D);
    {
        BMFont font(kFont);
        EXPECT_TRUE(font.IsLoaded());
        Graphics g(t.dd->mScreenImage);
        g.mFont = &font;
        g.mColor = Color(0, 0, 0);
        g.FillRectangle(kScreen);
        std::vector<std::string> calls;
        SetDirect3DCallTrace(&calls);
        draw(g, font, ink);
        SetDirect3DCallTrace(nullptr);
        out.primitives = int(std::count_if(calls.begin(), calls.end(),
                                           [](const std::string& l) { return l.rfind("DP", 0) == 0; }));
        out.pixels = t.Pixels();
    }
    return out;
}

// The same text in white through the software path: a memory image, opaque black, whose filtered
// stretch draws the scaled glyphs (it takes no colour, hence white).
std::vector<uint32_t> DrawInSoftware(const DrawText& draw)
{
    BMFont font(kFont);
    EXPECT_TRUE(font.IsLoaded());
    MemoryImage dest;
    dest.CreateBlank(kScreen.mWidth, kScreen.mHeight);
    Graphics g(&dest);
    g.mFont = &font;
    g.mColor = Color(0, 0, 0);
    g.FillRectangle(kScreen);
    draw(g, font, Color::White);
    std::vector<uint32_t> out(dest.GetPixels(), dest.GetPixels() + size_t(kScreen.mWidth) * kScreen.mHeight);
    for (uint32_t& p : out)
        p &= 0xFFFFFF;
    return out;
}

struct GlyphPlace
{
    Rect rect;  // the destination rectangle, cut to the clip
    bool whole; // not cut
};

// Where each glyph of `text` (one line, top-left anchored) must land, worked out from the
// descriptor, the text scale and the Graphics state.
std::vector<GlyphPlace> GlyphRects(const BMFont& font, const std::wstring& text, float x, float y, float scale,
                             const Graphics& g, const Rect& clip)
{
    const BMFontDescriptor& d = font.GetDescriptor();
    // Text space, translated, then scaled about the scale origin (a device point).
    auto dx = [&](float v) { return int32_t((v + g.mTransX - g.mScaleOrigX) * g.mScaleX + g.mScaleOrigX); };
    auto dy = [&](float v) { return int32_t((v + g.mTransY - g.mScaleOrigY) * g.mScaleY + g.mScaleOrigY); };
    std::vector<GlyphPlace> places;
    float pen = x;
    int32_t previous = 0;
    for (wchar_t wc : text) {
        const BMFontChar& c = d.mChars.at(int32_t(wc));
        const auto k = c.mKerning.find(previous);
        const int32_t kerning = previous != 0 && k != c.mKerning.end() ? k->second : 0;
        if (c.mWidth > 0 && c.mHeight > 0) {
            const float l = float(c.mXOffset + kerning) * scale + pen, t = float(c.mYOffset) * scale + y;
            const Rect r(dx(l), dy(t), dx(l + float(c.mWidth) * scale) - dx(l), dy(t + float(c.mHeight) * scale) - dy(t));
            const Rect visible = Rect::Intersect(r, clip);
            if (visible.mWidth > 0 && visible.mHeight > 0)
                places.push_back({visible, visible.mWidth == r.mWidth && visible.mHeight == r.mHeight});
        }
        pen += float(c.mXAdvance + kerning) * scale;
        previous = int32_t(wc);
    }
    return places;
}

Rect Union(const std::vector<GlyphPlace>& places)
{
    int x0 = INT_MAX, y0 = INT_MAX, x1 = INT_MIN, y1 = INT_MIN;
    for (const GlyphPlace& place : places) {
        const Rect& r = place.rect;
        x0 = std::min(x0, r.mX);
        y0 = std::min(y0, r.mY);
        x1 = std::max(x1, r.mX + r.mWidth);
        y1 = std::max(y1, r.mY + r.mHeight);
    }
    return places.empty() ? Rect() : Rect(x0, y0, x1 - x0, y1 - y0);
}

// The ink (summed brightness, in full pixels) of a region and its centre of mass.
struct Ink
{
    double mass = 0, x = 0, y = 0;
};

Ink InkIn(const std::vector<uint32_t>& px, const Rect& r)
{
    Ink ink;
    for (int y = std::max(0, r.mY); y < std::min(kScreen.mHeight, r.mY + r.mHeight); ++y)
        for (int x = std::max(0, r.mX); x < std::min(kScreen.mWidth, r.mX + r.mWidth); ++x) {
            const double v = double((px[size_t(y) * kScreen.mWidth + x] >> 8) & 0xFF) / 255;
            ink.mass += v;
            ink.x += v * x;
            ink.y += v * y;
        }
    if (ink.mass > 0) {
        ink.x /= ink.mass;
        ink.y /= ink.mass;
    }
    return ink;
}

// The bounding box of the pixels brighter than the black paper.
Rect InkBox(const std::vector<uint32_t>& px)
{
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < kScreen.mHeight; ++y)
        for (int x = 0; x < kScreen.mWidth; ++x)
            if (ChannelDistance(px[size_t(y) * kScreen.mWidth + x], 0) > 8) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    return x1 < 0 ? Rect() : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

std::string Str(const Rect& r)
{
    return "(" + std::to_string(r.mX) + "," + std::to_string(r.mY) + "," + std::to_string(r.mWidth) + "," +
           std::to_string(r.mHeight) + ")";
}

uint32_t Tinted(uint32_t white, const Color& ink)
{
    auto ch = [&](int shift, int k) { return uint32_t((int((white >> shift) & 0xFF) * k + 127) / 255) << shift; };
    return ch(16, ink.mRed) | ch(8, ink.mGreen) | ch(0, ink.mBlue);
}

// The largest difference of the two images' averages over blocks of n x n pixels, per channel.
int WorstBlockDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int n)
{
    int worst = 0;
    for (int by = 0; by + n <= kScreen.mHeight; by += n)
        for (int bx = 0; bx + n <= kScreen.mWidth; bx += n)
            for (int shift = 0; shift < 24; shift += 8) {
                int sum = 0;
                for (int y = by; y < by + n; ++y)
                    for (int x = bx; x < bx + n; ++x) {
                        const size_t i = size_t(y) * kScreen.mWidth + x;
                        sum += int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
                    }
                worst = std::max(worst, std::abs(sum) / (n * n));
            }
    return worst;
}

struct Case
{
    const char* what;
    std::wstring text;
    float textScale;
    float transX, transY;
    float graphicsScale, originX, originY;
    Rect clip;
};

} // namespace

TEST(BMFont3D, ScaledGlyphsGoThroughTheRendererAtTheTranslatedPlace)
{
    // Positions and sizes come out whole in both paths (the software stretch truncates them). The
    // two filters still place their samples differently: the device at texel centres (so a glyph's
    // outer texels blend with the page around it), the software stretch from the first texel to the
    // last. Glyph edges therefore differ pixel by pixel; each glyph's ink, its centre and the text
    // averaged over small blocks agree.
    const Case cases[] = {
        {"text scale 2, translated", L"AVATAR Wave, Ёж", 2, 37, 23, 1, 0, 0, kScreen},
        {"text scale 1.5 under a Graphics scale 2", L"Wave AV", 1.5f, 61, 140, 2, 10, 20, kScreen},
        {"text scale 3, clipped through a glyph", L"AVA", 3, 200, 300, 1, 0, 0, Rect(230, 330, 70, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float x = 12, y = 9;
        std::vector<GlyphPlace> glyphs;
        auto drawClipped = [&](const Rect& clip) -> DrawText {
            return [&c, &glyphs, clip, x, y](Graphics& g, BMFont& font, const Color& ink) {
                g.mTransX = c.transX;
                g.mTransY = c.transY;
                g.mScaleX = g.mScaleY = c.graphicsScale;
                g.mScaleOrigX = c.originX;
                g.mScaleOrigY = c.originY;
                font.DrawWideText(&g, int32_t(x), int32_t(y), c.text, ink, clip, c.textScale, c.textScale, 0, 0, 0);
                glyphs = GlyphRects(font, c.text, x, y, c.textScale, g, clip);
            };
        };
        const DrawText draw = drawClipped(c.clip);
        const Color ink(240, 200, 60);
        const Drawn white = DrawOnScreen(draw, Color::White), tinted = DrawOnScreen(draw, ink);
        const std::vector<uint32_t> soft = DrawInSoftware(draw);
        ASSERT_EQ(white.pixels.size(), soft.size());
        ASSERT_EQ(tinted.pixels.size(), soft.size());
        ASSERT_GE(glyphs.size(), 3u);
        const std::vector<GlyphPlace> clippedGlyphs = glyphs;
        // Every visible glyph was a primitive of the renderer.
        EXPECT_GE(white.primitives, int(glyphs.size()));
        // Clipped in 3-D: the unclipped text cut to the clip, and nothing outside it.
        if (c.clip.mWidth != kScreen.mWidth) {
            const Drawn whole = DrawOnScreen(drawClipped(kScreen), Color::White);
            int differ = 0, outside = 0;
            for (int py = 0; py < kScreen.mHeight; ++py)
                for (int px = 0; px < kScreen.mWidth; ++px) {
                    const size_t i = size_t(py) * kScreen.mWidth + px;
                    if (c.clip.ContainsXY(px, py))
                        differ += ChannelDistance(white.pixels[i], whole.pixels[i]) > 1;
                    else
                        outside += white.pixels[i] != 0;
                }
            EXPECT_EQ(differ, 0);
            EXPECT_EQ(outside, 0);
            EXPECT_GT(InkIn(whole.pixels, kScreen).mass, InkIn(white.pixels, kScreen).mass * 1.5);
        }

        // The ink sits where the descriptor, the scales and the translation put the glyphs: inside
        // their rectangles (give or take the filter's reach) and reaching their edges, as in software.
        const Rect expected = Union(clippedGlyphs), hardInk = InkBox(white.pixels), softInk = InkBox(soft);
        ASSERT_GT(hardInk.mWidth, 0);
        EXPECT_GE(hardInk.mX, expected.mX - 1) << Str(hardInk) << " in " << Str(expected);
        EXPECT_GE(hardInk.mY, expected.mY - 1) << Str(hardInk) << " in " << Str(expected);
        EXPECT_LE(hardInk.mX + hardInk.mWidth, expected.mX + expected.mWidth + 1) << Str(hardInk);
        EXPECT_LE(hardInk.mY + hardInk.mHeight, expected.mY + expected.mHeight + 1) << Str(hardInk);
        EXPECT_LE(std::abs(hardInk.mX - softInk.mX), 1) << Str(hardInk) << " vs " << Str(softInk);
        EXPECT_LE(std::abs(hardInk.mY - softInk.mY), 1) << Str(hardInk) << " vs " << Str(softInk);
        EXPECT_LE(std::abs(hardInk.mWidth - softInk.mWidth), 2) << Str(hardInk) << " vs " << Str(softInk);
        EXPECT_LE(std::abs(hardInk.mHeight - softInk.mHeight), 2) << Str(hardInk) << " vs " << Str(softInk);

        // Glyph by glyph: about the same amount of ink (the device's fading outer half texel costs
        // some along the outline), centred on the same point. A glyph the clip cuts is left to the
        // clip check above: the software stretch maps a clipped part anew.
        for (const GlyphPlace& place : clippedGlyphs) {
            if (!place.whole)
                continue;
            const Rect& r = place.rect;
            const Rect around(r.mX - 2, r.mY - 2, r.mWidth + 4, r.mHeight + 4);
            const Ink hard = InkIn(white.pixels, around), software = InkIn(soft, around);
            ASSERT_GT(software.mass, 4) << Str(r);
            EXPECT_NEAR(hard.mass, software.mass, 0.12 * software.mass + 0.25 * (r.mWidth + r.mHeight)) << Str(r);
            EXPECT_NEAR(hard.x, software.x, 0.5) << Str(r);
            EXPECT_NEAR(hard.y, software.y, 0.5) << Str(r);
        }
        // Averaged over 8 x 8 blocks the two images are close everywhere.
        EXPECT_LE(WorstBlockDifference(white.pixels, soft, 8), 40);

        // The text colour modulates the glyphs: on black, the tinted text is the white one scaled.
        // On the screen of a display in 2-D the software path stretches the glyphs through a
        // temporary image, then tints them: the memory image's pixels, tinted.
        const Drawn screenWhite = DrawOnScreen(draw, Color::White, false), screenTinted = DrawOnScreen(draw, ink, false);
        EXPECT_EQ(screenWhite.primitives, 0);
        int offColour = 0, offScreen = 0, offScreenColour = 0;
        for (size_t i = 0; i < soft.size(); ++i) {
            offColour += ChannelDistance(tinted.pixels[i], Tinted(white.pixels[i], ink)) > 2;
            offScreen += ChannelDistance(screenWhite.pixels[i], soft[i]) > 2;
            offScreenColour += ChannelDistance(screenTinted.pixels[i], Tinted(soft[i], ink)) > 3;
        }
        EXPECT_EQ(offColour, 0);
        EXPECT_EQ(offScreen, 0);
        EXPECT_EQ(offScreenColour, 0);
    }
}
