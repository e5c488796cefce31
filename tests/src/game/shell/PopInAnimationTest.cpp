#include "ShellTestSupport.h"

#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/ground/ShellColors.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>

using namespace Pavo;
using namespace ShellTest;

TEST(PopInAnimation, ScaleAndColourAtTheStatedPoints)
{
    struct Row
    {
        float t;
        float scale;
        Color colour;
    };
    // Exact float32 values: the curve is computed in 32-bit floats throughout.
    const Row table[] = {
        {0.0f, 0.0f, Color(100, 100, 100, 0)},
        {0.5f, 0.99776363372802734f, Color(177, 177, 177, 127)},
        {0.8f, 1.2f, Color(224, 224, 224, 204)},
        {1.0f, 1.0f, Color(255, 255, 255, 255)},
        // Settling over 0.19999998807907104 (1 - 0.8 in floats), not 0.2.
        {0.9f, 1.1000000238418579f, Color(239, 239, 239, 229)},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.t);
        EXPECT_EQ(PopInScale(row.t), row.scale);
        EXPECT_EQ(PopInColor(row.t), row.colour);
    }
    // Between the points: growing to the overshoot, then settling.
    EXPECT_LT(PopInScale(0.7f), PopInScale(0.79f));
    EXPECT_GT(PopInScale(0.9f), 1.0f);
    EXPECT_LT(PopInScale(0.9f), 1.2f);
    // Out of range progress clamps the colour instead of wrapping it.
    EXPECT_EQ(PopInColor(-1.0f), Color(0, 0, 0, 0));
    EXPECT_EQ(PopInColor(2.0f), Color(255, 255, 255, 255));
}

TEST(PopInAnimation, TransformScalesAboutTheCentreAndWidensTheClip)
{
    struct Row
    {
        float t;
        float scale;
        Rect clip;
    };
    // A 400 x 300 clip at (500, 400): at 1.2 it grows by 481 x 361, at 0.5 (and at 0) by its own size.
    const float half = [] {
        float t = 0.0f;
        for (float lo = 0.0f, hi = 0.8f; hi - lo > 1e-7f;) {
            t = (lo + hi) / 2;
            (PopInScale(t) < 0.5f ? lo : hi) = t;
        }
        return t;
    }();
    ASSERT_NEAR(PopInScale(half), 0.5f, 1e-6f);
    ASSERT_LT(PopInScale(half) * 400.0f, 201.0f);
    const Row table[] = {
        {0.8f, 1.2f, Rect(260, 220, 881, 661)},
        {half, PopInScale(half), Rect(300, 250, 800, 600)},
        {0.0f, 0.0f, Rect(300, 250, 800, 600)},
        {1.0f, 1.0f, Rect(300, 250, 801, 601)},
    };
    MemoryImage target;
    target.CreateBlank(2000, 1500);
    for (const Row& row : table) {
        SCOPED_TRACE(row.t);
        Graphics g(&target);
        g.mTransX = 480;
        g.mTransY = 390;
        g.SetClip(20, 10, 400, 300);
        ASSERT_EQ(g.mClipRect, Rect(500, 400, 400, 300));
        ApplyPopInTransform(g, row.t, 400, 300);
        EXPECT_EQ(g.mClipRect, row.clip);
        EXPECT_EQ(g.mScaleX, row.scale);
        EXPECT_EQ(g.mScaleY, row.scale);
        EXPECT_EQ(g.mScaleOrigX, 680.0f);
        EXPECT_EQ(g.mScaleOrigY, 540.0f);
        EXPECT_TRUE(g.mColorizeImages);
        EXPECT_EQ(g.mColor, PopInColor(row.t));
    }
}

namespace {

constexpr uint32_t kBack = 0xFF102030u;

struct Drawn
{
    std::vector<uint32_t> pixels;
    Rect changed;
};

// Draws a 20 x 10 popup at (50, 40) of a 120 x 90 target and reports the pixels that changed.
Drawn DrawPopup(float t, const std::function<void(Graphics&, MemoryImage&)>& draw, bool opaque = false)
{
    MemoryImage target;
    Fill(target, 120, 90, kBack);
    MemoryImage picture;
    Fill(picture, 20, 10, 0xFFE0C040u);
    Graphics g(&target);
    g.mTransX = 50;
    g.mTransY = 40;
    g.SetClip(0, 0, 20, 10);
    ApplyPopInTransform(g, t, 20, 10);
    if (opaque)
        g.mColor = Color(255, 255, 255, 255);
    draw(g, picture);
    Drawn out;
    const uint32_t* bits = target.GetPixels();
    out.pixels.assign(bits, bits + 120 * 90);
    int x0 = 120, y0 = 90, x1 = -1, y1 = -1;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            if (bits[y * 120 + x] != kBack) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    out.changed = x1 < 0 ? Rect() : Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    return out;
}

} // namespace

TEST(PopInAnimation, DrawingGrowsFromNothing)
{
    BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    const std::function<void(Graphics&, MemoryImage&)> draws[] = {
        [](Graphics& g, MemoryImage& p) { g.DrawImageAt(&p, 0, 0); },
        [](Graphics& g, MemoryImage& p) { g.DrawImagePart(&p, 0, 0, Rect(0, 0, 20, 10)); },
        [](Graphics& g, MemoryImage& p) { g.DrawImagePartScaledSubpixel(&p, 0, 0, Rect(0, 0, 20, 10)); },
        [&](Graphics& g, MemoryImage&) {
            g.mFont = &font;
            g.DrawText(L"Hello", 0, 10);
        },
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        SCOPED_TRACE(i);
        // Closed: scale 0 and alpha 0; even at full alpha a scale of 0 covers nothing.
        EXPECT_EQ(DrawPopup(0.0f, draws[i]).changed, Rect());
        EXPECT_EQ(DrawPopup(0.0f, draws[i], true).changed, Rect());
        // Open: the picture where it stands. The sub-pixel path goes through the triangle
        // rasterizer, which samples the edges and modulates the colour, so it is only checked for
        // drawing inside the popup.
        const Drawn open = DrawPopup(1.0f, draws[i]);
        if (i < 2) {
            EXPECT_EQ(open.changed, Rect(50, 40, 20, 10));
            EXPECT_EQ(open.pixels[45 * 120 + 60], 0xFFE0C040u);
        } else if (i == 2) {
            EXPECT_TRUE(Rect::Intersect(open.changed, Rect(50, 40, 20, 10)) == open.changed);
            EXPECT_GE(open.changed.mWidth, 18);
        } else {
            EXPECT_NE(open.changed, Rect());
        }
    }
    // At the overshoot the picture is 1.2 times its size about the popup's centre (60, 45), and the
    // widened clip lets it show whole.
    EXPECT_EQ(DrawPopup(0.8f, draws[0], true).changed, Rect(48, 39, 24, 12));
}

TEST_F(ShellFixture, PopupLayoutsDrawNothingWhenClosed)
{
    RecordingApp app;
    GuiLayout layout(LayerSet("painted"), true);
    ASSERT_EQ(layout.mLayers.size(), 4u);
    for (float t : {0.0f, 1.0f}) {
        const Drawn drawn = DrawPopup(t, [&](Graphics& g, MemoryImage&) { layout.Draw(g); });
        EXPECT_EQ(drawn.changed == Rect(), t == 0.0f) << t;
    }
}

TEST(ShellColors, Values)
{
    EXPECT_EQ(ShellTextColor, Color(43, 14, 0, 255));
    EXPECT_EQ(ShellHighlightColor, Color(255, 243, 152, 255));
}
