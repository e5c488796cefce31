// The generated art, measured where a player saw it broken: the chest's light has no edge, the joined
// jigsaw parts leave no pixel of the picture half covered, and the movies' round lights are dithered
// rather than cut into rings.
#include "framework/resources/ImageLib.h"
#include "platform/flash/MovieFile.h"
#include "src/game/ground/GuiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

const std::string kArtGameDir = std::string(PAVO_GAME_DIR) + "/";

std::unique_ptr<ImageLib::Image> ReadArtPicture(const std::string& path)
{
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadPng(path.c_str()));
    EXPECT_TRUE(image && image->GetBits()) << path;
    return image && image->GetBits() ? std::move(image) : nullptr;
}

uint32_t ArtAlpha(const ImageLib::Image& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x] >> 24;
}

// The open chest's light lies over the whole close-up: it must fade to nothing before its picture
// ends, or its rectangle shows as a pale pane over the chest. It still lights the middle.
TEST(SampleArt, TheOpenChestsLightHasNoEdge)
{
    const auto glow = ReadArtPicture(kArtGameDir + "data/scenes/hall/chest/glow_fx.png");
    ASSERT_TRUE(glow);
    const int w = glow->GetWidth(), h = glow->GetHeight();
    uint32_t edge = 0;
    for (int x = 0; x < w; ++x)
        edge = std::max({edge, ArtAlpha(*glow, x, 0), ArtAlpha(*glow, x, h - 1)});
    for (int y = 0; y < h; ++y)
        edge = std::max({edge, ArtAlpha(*glow, 0, y), ArtAlpha(*glow, w - 1, y)});
    EXPECT_EQ(edge, 0u) << "the light's alpha where its picture ends";
    // Nor a step inside it: neighbours differ by a few levels at most.
    uint32_t step = 0;
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            const int a = static_cast<int>(ArtAlpha(*glow, x, y));
            step = std::max<uint32_t>(step, std::abs(a - static_cast<int>(ArtAlpha(*glow, x + 1, y))));
            step = std::max<uint32_t>(step, std::abs(a - static_cast<int>(ArtAlpha(*glow, x, y + 1))));
        }
    EXPECT_LE(step, 4u);
    EXPECT_GE(ArtAlpha(*glow, w / 2, h / 2), 30u) << "no light in the middle";
}

// The jigsaw's parts at their places, as the solved picture shows them joined: every pixel some part
// draws is drawn whole by one of them (a tab's edge half covered by the part that owns it and half
// by the part it fits into lets the board show through as an outline), and where two parts both
// draw a pixel they agree on it.
TEST(SampleArt, JoinedJigsawPartsCoverEveryPixelWhole)
{
    GuiLayout layout(kArtGameDir + "data/scenes/workshop/", false);
    struct Placed
    {
        int x, y;
        std::unique_ptr<ImageLib::Image> image;
    };
    std::vector<Placed> parts;
    int left = 1 << 20, top = 1 << 20, right = 0, bottom = 0;
    for (int i = 1; i <= 6; ++i) {
        const std::string name = "puzzle/parts/0" + std::to_string(i);
        const GuiLayer* layer = layout.FindLayer(name);
        ASSERT_NE(layer, nullptr) << name;
        auto image = ReadArtPicture(layout.mFolder + name + ".png");
        ASSERT_TRUE(image);
        left = std::min(left, layer->mX);
        top = std::min(top, layer->mY);
        right = std::max(right, layer->mX + image->GetWidth());
        bottom = std::max(bottom, layer->mY + image->GetHeight());
        parts.push_back({layer->mX, layer->mY, std::move(image)});
    }
    int drawn = 0, halfCovered = 0, disagree = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            uint32_t most = 0;
            bool any = false;
            uint32_t colour = 0;
            bool haveColour = false;
            for (const Placed& part : parts) {
                const int px = x - part.x, py = y - part.y;
                if (px < 0 || py < 0 || px >= part.image->GetWidth() || py >= part.image->GetHeight())
                    continue;
                const uint32_t pixel = part.image->GetBits()[py * part.image->GetWidth() + px];
                const uint32_t alpha = pixel >> 24;
                any = any || alpha != 0;
                most = std::max(most, alpha);
                if (alpha == 255) {
                    disagree += haveColour && (pixel & 0xFFFFFF) != colour;
                    colour = pixel & 0xFFFFFF;
                    haveColour = true;
                }
            }
            drawn += any;
            halfCovered += any && most != 255;
        }
    EXPECT_EQ(drawn, 6 * 90 * 90) << "the parts together are the picture, each pixel once";
    EXPECT_EQ(halfCovered, 0) << "pixels no part draws whole";
    EXPECT_EQ(disagree, 0) << "pixels two parts draw differently";
}

// A movie's picture as the player paints it: the whole-picture colour, then the rectangles.
std::vector<uint32_t> ArtMoviePicture(const std::string& name, int index, int& width, int& height)
{
    Flash::Movie movie;
    std::string reason;
    const std::string path = kArtGameDir + "res/movies/" + name + ".dat";
    EXPECT_TRUE(Flash::LoadMovieFile(path, movie, reason)) << path << ": " << reason;
    width = movie.width;
    height = movie.height;
    std::vector<uint32_t> picture;
    int wholes = -1;
    for (const Flash::MovieStep& step : movie.steps) {
        if (step.op != Flash::MovieStep::PAINT)
            continue;
        if (!step.hasRect) {
            if (++wholes > index)
                break;
            if (wholes == index)
                picture.assign(static_cast<size_t>(width) * height, step.color);
            continue;
        }
        if (wholes != index)
            continue;
        for (int y = std::max(0, step.y); y < std::min(height, step.y + step.height); ++y)
            for (int x = std::max(0, step.x); x < std::min(width, step.x + step.width); ++x)
                picture[static_cast<size_t>(y) * width + x] = step.color;
    }
    EXPECT_FALSE(picture.empty()) << path << " has no picture " << index;
    return picture;
}

// Where a smooth light is cut into rings of one colour each, the edge between two rings runs on from
// row to row round the light; dithered, the light's steps fall at other places in each row. Of the
// light's small steps (4..10 levels of red) between neighbours of one row within a sector of the
// glow, the share whose edge goes on in the row below, a pixel either way, with the same sign.
// Sectors are chosen where little but the light and its background lies.
TEST(SampleArt, TheMoviesRoundLightsShowNoRings)
{
    struct Glow
    {
        const char* movie;
        int picture;
        double cx, cy, innerRadius, outerRadius, fromDegrees, toDegrees; // y down, 0 degrees right
    };
    const Glow kGlows[] = {
        {"intro", 0, 758.5, 345.6, 40, 230, 180, 240}, // the sun setting behind the moor
        {"letter", 0, 123, 172.8, 30, 300, 120, 240},  // the candle beside the letter
        {"flame", 0, 512.5, 288, 30, 350, 180, 210},   // the burner's flame
        {"final", 0, 388.1, 255.7, 20, 240, 150, 210}, // the lantern lit at the end
    };
    for (const Glow& glow : kGlows) {
        SCOPED_TRACE(glow.movie);
        int w = 0, h = 0;
        const std::vector<uint32_t> picture = ArtMoviePicture(glow.movie, glow.picture, w, h);
        if (picture.empty())
            continue;
        auto red = [&](int x, int y) {
            return static_cast<int>(picture[static_cast<size_t>(y) * w + x] >> 16 & 0xFF);
        };
        auto inSector = [&](int x, int y) {
            const double dx = x + 0.5 - glow.cx, dy = y + 0.5 - glow.cy;
            const double radius = std::hypot(dx, dy);
            double angle = std::atan2(dy, dx) * 180 / M_PI;
            if (angle < 0)
                angle += 360;
            return radius >= glow.innerRadius && radius <= glow.outerRadius && angle >= glow.fromDegrees &&
                   angle < glow.toDegrees;
        };
        int steps = 0, runOn = 0;
        for (int y = std::max(0, static_cast<int>(glow.cy - glow.outerRadius));
             y < std::min(h - 1, static_cast<int>(glow.cy + glow.outerRadius)); ++y)
            for (int x = std::max(1, static_cast<int>(glow.cx - glow.outerRadius));
                 x < std::min(w - 2, static_cast<int>(glow.cx + glow.outerRadius)); ++x) {
                if (!inSector(x, y))
                    continue;
                const int d = red(x + 1, y) - red(x, y);
                if (std::abs(d) < 4 || std::abs(d) > 10)
                    continue;
                ++steps;
                for (int below = x - 1; below <= x + 1; ++below) {
                    const int e = red(below + 1, y + 1) - red(below, y + 1);
                    if (std::abs(e) >= 4 && (e > 0) == (d > 0)) {
                        ++runOn;
                        break;
                    }
                }
            }
        ASSERT_GE(steps, 100) << "too little light in the sector to judge";
        EXPECT_LT(static_cast<double>(runOn) / steps, 0.35) << runOn << " of " << steps << " steps run on";
    }
}

} // namespace
