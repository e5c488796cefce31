// The minigames' own pictures under their field's zoom: unzoomed exactly the plain draw, zoomed the
// same picture enlarged about the zoom's origin, as the field's layers and frame are. A close-up's
// drawing is translated by its corner, hundreds of pixels, and the zoom's origin is given on the
// device: each case runs under a translation of a few pixels and under one of a close-up's.
#include "tests/src/game/quest/QuestTestSupport.h"

#include "src/game/minigames/ZoomedDraw.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// The part of the screen the cases draw in, beyond the translation.
constexpr int kZoomW = 200, kZoomH = 160;
constexpr uint32_t kZoomBack = 0xFF203040u;
// The zoom's origin in g's translated space.
constexpr float kOriginX = 100, kOriginY = 80;

struct Translation
{
    float x, y;
};
const Translation kTranslations[] = {{3.5f, 1.25f}, {230.5f, 120.25f}};

struct ZoomShot
{
    std::vector<uint32_t> px;
    Rect box;
};

std::string BoxText(const Rect& r)
{
    return "(" + std::to_string(r.mX) + ", " + std::to_string(r.mY) + ", " + std::to_string(r.mWidth) +
           " x " + std::to_string(r.mHeight) + ")";
}

// What `draw` leaves on a screen wide enough for the translation, under a zoom of `scale` about
// the origin; the box of what differs from the background.
ZoomShot DrawZoomed(const Translation& at, float scale, const std::function<void(Graphics&)>& draw)
{
    const int width = kZoomW + static_cast<int>(at.x), height = kZoomH + static_cast<int>(at.y);
    MemoryImage screen;
    QuestTest::Fill(screen, width, height, kZoomBack);
    Graphics g(&screen);
    g.mTransX = at.x;
    g.mTransY = at.y;
    g.mScaleX = g.mScaleY = scale;
    g.mScaleOrigX = kOriginX + g.mTransX;
    g.mScaleOrigY = kOriginY + g.mTransY;
    draw(g);
    ZoomShot shot{QuestTest::Pixels(screen), Rect()};
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shot.px[size_t(y) * width + x] != kZoomBack) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    shot.box = Rect(left, top, right - left + 1, bottom - top + 1);
    return shot;
}

// The box `rest` zoomed by `scale` about the origin on the device.
Rect ZoomedBox(const Rect& rest, const Translation& at, float scale)
{
    const float ox = kOriginX + at.x, oy = kOriginY + at.y;
    return Rect(int(ox + (rest.mX - ox) * scale), int(oy + (rest.mY - oy) * scale), int(rest.mWidth * scale),
                int(rest.mHeight * scale));
}

::testing::AssertionResult Near(const Rect& got, const Rect& want, int slack)
{
    if (std::abs(got.mX - want.mX) <= slack && std::abs(got.mY - want.mY) <= slack &&
        std::abs(got.mX + got.mWidth - want.mX - want.mWidth) <= slack &&
        std::abs(got.mY + got.mHeight - want.mY - want.mHeight) <= slack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << BoxText(got) << " for " << BoxText(want);
}

// A 30 x 12 bar, opaque.
struct Bar
{
    Bar()
    {
        std::vector<uint32_t> pixels(30 * 12, 0xFFE0A040u);
        image.SetPixels(pixels.data(), 30, 12, true);
    }
    MemoryImage image;
};

// Each zoomed draw against the plain one: unzoomed the same pixels; barely zoomed it goes through
// the transformed draw, whose edges may reach up to `barelySlack` pixels further; zoomed, the
// barely zoomed box enlarged about the origin.
void ExpectZoomsAboutTheOrigin(const std::function<void(Graphics&)>& zoomed,
                               const std::function<void(Graphics&)>& plain, int barelySlack)
{
    for (const Translation& at : kTranslations) {
        SCOPED_TRACE("translated by " + std::to_string(at.x) + ", " + std::to_string(at.y));
        const ZoomShot rest = DrawZoomed(at, 1, zoomed);
        EXPECT_EQ(rest.px, DrawZoomed(at, 1, plain).px) << "unzoomed it is the plain draw";
        ASSERT_GT(rest.box.mWidth, 10);
        const Rect barely = DrawZoomed(at, 1.0001f, zoomed).box;
        EXPECT_TRUE(Near(barely, rest.box, barelySlack));
        for (float scale : {0.6f, 1.5f}) {
            SCOPED_TRACE(scale);
            EXPECT_TRUE(Near(DrawZoomed(at, scale, zoomed).box, ZoomedBox(barely, at, scale), 2));
        }
    }
}

} // namespace

// A bar turned by `angle` about (8, 6) at (70.25, 50.5): the dials, knobs, plate and hairpin.
TEST(ZoomedDraw, TurnedPicturesZoomAboutTheOrigin)
{
    Bar bar;
    for (double angle : {0.0, 0.7, -2.2}) {
        SCOPED_TRACE(angle);
        // The rotated blit covers up to a few pixels less on the turned sides.
        ExpectZoomsAboutTheOrigin(
            [&](Graphics& g) { DrawImageRotatedInZoom(g, &bar.image, 70.25f, 50.5f, 8, 6, nullptr, angle); },
            [&](Graphics& g) { g.DrawImageRotatedAbout(&bar.image, 70.25f, 50.5f, 8, 6, nullptr, angle); },
            4);
    }
}

// The spy glass's ticks and frame (sub-pixel pictures) and its lens (a fan of textured triangles
// whose corners the zoom moves).
TEST(ZoomedDraw, SubpixelPicturesAndTrianglesZoomAboutTheOrigin)
{
    Bar bar;
    ExpectZoomsAboutTheOrigin([&](Graphics& g) { DrawImageSubpixelInZoom(g, &bar.image, 60.25f, 40.5f); },
                              [&](Graphics& g) { g.DrawImageSubpixel(&bar.image, 60.25f, 40.5f); }, 1);
    auto fan = [&](Graphics& g, bool zoomed) {
        const float cx = 70.5f, cy = 50.25f;
        for (int i = 0; i < 6; ++i) {
            TexturedVertex corners[3];
            for (int k = 0; k < 3; ++k) {
                const double a = (i + k - 1) * M_PI / 3;
                const float x = k == 0 ? cx : cx + static_cast<float>(std::sin(a) * 25);
                const float y = k == 0 ? cy : cy + static_cast<float>(std::cos(a) * 25);
                corners[k] = TexturedVertex{x, y, (x - 45) / 30, (y - 25) / 12, 0};
                if (zoomed)
                    ZoomPoint(g, corners[k].x, corners[k].y);
            }
            g.DrawTexturedTriangle(&bar.image, corners);
        }
    };
    ExpectZoomsAboutTheOrigin([&](Graphics& g) { fan(g, true); }, [&](Graphics& g) { fan(g, false); }, 1);
}

// A window's clip (the music box's cylinder and strip): unzoomed the plain clip, zoomed the same
// rectangle enlarged about the origin, widened to whole pixels.
TEST(ZoomedDraw, ClipsZoomAboutTheOrigin)
{
    const Rect window(40, 30, 50, 20);
    for (const Translation& at : kTranslations) {
        SCOPED_TRACE("translated by " + std::to_string(at.x) + ", " + std::to_string(at.y));
        MemoryImage screen;
        QuestTest::Fill(screen, kZoomW + static_cast<int>(at.x), kZoomH + static_cast<int>(at.y), kZoomBack);
        Graphics g(&screen);
        g.mTransX = at.x;
        g.mTransY = at.y;
        Graphics plain(g);
        plain.SetClip(window.mX, window.mY, window.mWidth, window.mHeight);
        SetClipInZoom(g, window);
        EXPECT_EQ(BoxText(g.mClipRect), BoxText(plain.mClipRect));
        for (float scale : {0.6f, 1.5f}) {
            SCOPED_TRACE(scale);
            g.mScaleX = g.mScaleY = scale;
            g.mScaleOrigX = kOriginX + g.mTransX;
            g.mScaleOrigY = kOriginY + g.mTransY;
            SetClipInZoom(g, window);
            const float ox = kOriginX + at.x, oy = kOriginY + at.y;
            auto zoomed = [scale](float v, float origin) { return origin + (v - origin) * scale; };
            const int left = int(std::floor(zoomed(at.x + window.mX, ox)));
            const int top = int(std::floor(zoomed(at.y + window.mY, oy)));
            const int right = int(std::ceil(zoomed(at.x + window.mX + window.mWidth, ox)));
            const int bottom = int(std::ceil(zoomed(at.y + window.mY + window.mHeight, oy)));
            EXPECT_EQ(BoxText(g.mClipRect), BoxText(Rect(left, top, right - left, bottom - top)));
        }
    }
}
