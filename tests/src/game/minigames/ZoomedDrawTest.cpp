// The minigames' turned pictures under their field's zoom: unzoomed exactly the rotated draw, zoomed
// the same picture enlarged about the zoom's origin, as the field's layers and frame are.
#include "tests/src/game/quest/QuestTestSupport.h"

#include "src/game/minigames/ZoomedDraw.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kZoomW = 200, kZoomH = 160;
constexpr uint32_t kZoomBack = 0xFF203040u;

struct TurnedShot
{
    std::vector<uint32_t> px;
    Rect box;
};

// A 30 x 12 bar, opaque, turned by `angle` about (8, 6) at (70.25, 50.5), under a zoom of `scale`
// about (100, 80) of g's translated space, g translated by (3.5, 1.25).
TurnedShot DrawTurnedBar(double angle, float scale, bool zoomed)
{
    std::vector<uint32_t> bar(30 * 12, 0xFFE0A040u);
    MemoryImage image;
    image.SetPixels(bar.data(), 30, 12, true);
    MemoryImage screen;
    QuestTest::Fill(screen, kZoomW, kZoomH, kZoomBack);
    Graphics g(&screen);
    g.mTransX = 3.5f;
    g.mTransY = 1.25f;
    g.mScaleX = g.mScaleY = scale;
    g.mScaleOrigX = 100 + g.mTransX;
    g.mScaleOrigY = 80 + g.mTransY;
    if (zoomed)
        DrawImageRotatedInZoom(g, &image, 70.25f, 50.5f, 8, 6, nullptr, angle);
    else
        g.DrawImageRotatedAbout(&image, 70.25f, 50.5f, 8, 6, nullptr, angle);
    TurnedShot shot{QuestTest::Pixels(screen), Rect()};
    int left = kZoomW, top = kZoomH, right = -1, bottom = -1;
    for (int y = 0; y < kZoomH; ++y)
        for (int x = 0; x < kZoomW; ++x)
            if (shot.px[size_t(y) * kZoomW + x] != kZoomBack) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    shot.box = Rect(left, top, right - left + 1, bottom - top + 1);
    return shot;
}

} // namespace

TEST(ZoomedDraw, TurnedPicturesZoomAboutTheOrigin)
{
    auto near = [](const Rect& got, const Rect& want, int slack) {
        return std::abs(got.mX - want.mX) <= slack && std::abs(got.mY - want.mY) <= slack &&
               std::abs(got.mX + got.mWidth - want.mX - want.mWidth) <= slack &&
               std::abs(got.mY + got.mHeight - want.mY - want.mHeight) <= slack;
    };
    for (double angle : {0.0, 0.7, -2.2}) {
        SCOPED_TRACE(angle);
        const TurnedShot rest = DrawTurnedBar(angle, 1, true);
        EXPECT_EQ(rest.px, DrawTurnedBar(angle, 1, false).px) << "unzoomed it is the rotated draw";
        ASSERT_GT(rest.box.mWidth, 10);
        // Barely zoomed it goes through the transformed draw, whose edges reach up to a few pixels
        // further than the rotated blit's on the turned sides.
        const Rect barely = DrawTurnedBar(angle, 1.0001f, true).box;
        EXPECT_TRUE(near(barely, rest.box, 4));
        for (float scale : {0.6f, 1.5f}) {
            SCOPED_TRACE(scale);
            const Rect got = DrawTurnedBar(angle, scale, true).box;
            const float ox = 103.5f, oy = 81.25f; // the origin on the device
            const Rect want(int(ox + (barely.mX - ox) * scale), int(oy + (barely.mY - oy) * scale),
                            int(barely.mWidth * scale), int(barely.mHeight * scale));
            EXPECT_TRUE(near(got, want, 2));
        }
    }
}
