// The generated layouts of the program folder hold every layer the game looks up in them, each
// with its picture, in the arrangement the code relies on (frame margins, pool places, the lamp
// row), and the HUD has a portrait for every cluster of the game ini.
#include "framework/resources/ImageLib.h"
#include "framework/resources/IniFile.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/shell/GameBoard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

const std::string kGame = std::string(PAVO_GAME_DIR) + "/";

struct LayoutLayers
{
    const char* folder;
    std::vector<std::string> layers;
};

const GuiLayer& Require(const GuiLayout& layout, const std::string& name)
{
    static const GuiLayer none{};
    const GuiLayer* layer = layout.FindLayer(name);
    EXPECT_NE(layer, nullptr) << layout.mFolder << name;
    if (!layer)
        return none;
    EXPECT_TRUE(std::filesystem::exists(layout.mFolder + name + ".png")) << layout.mFolder << name;
    return *layer;
}

TEST(SampleLayouts, EveryLayerTheGameLooksUpIsThereWithItsPicture)
{
    const LayoutLayers kLayouts[] = {
        {"loading", {"back", "line", "lamp"}},
        {"ramka",
         {"up", "bottom", "frame", "close/close_in", "close/close_ac", "close/close_dn", "skip/skip_in", "skip/skip_ac",
          "skip/skip_dn"}},
        {"closeup_trash",
         {"dark", "back", "bottom", "placeholders/text", "placeholders/item", "close/close_in", "close/close_ac"}},
        {"notebook",
         {"frame", "book_new/_back", "book_new/pages/1/1", "book_new/pages/1/2", "book_new/pages/2/1",
          "book_new/pages/2/2", "date_left", "date_right", "text_left", "text_right", "number_left", "number_right",
          "buttons/close/close_in", "buttons/close/close_ac", "buttons/arrow_left/arrow_left_in",
          "buttons/arrow_left/arrow_left_ac", "buttons/arrow_right/arrow_right_in",
          "buttons/arrow_right/arrow_right_ac"}},
        {"interface",
         {"interface", "menu/menu_in", "menu/menu_gl", "book/book_in", "book/book_gl", "progress/progress_empty",
          "progress/progress_full", "bubble", "compass/back", "compass/back2", "compass/innercircle",
          "compass/outercircle", "compass/arrow", "compass/dot", "compass/_glass", "inventory/inventory",
          "inventory/place", "inventory/lowarrow", "inventory/lowerline", "inventory/1", "inventory/2",
          "animated_faces/_glass_02"}},
    };
    for (const LayoutLayers& entry : kLayouts) {
        GuiLayout layout(kGame + "data/gui/" + entry.folder + "/", false);
        ASSERT_FALSE(layout.mLayers.empty()) << entry.folder;
        for (const std::string& name : entry.layers)
            Require(layout, name);
    }
}

TEST(SampleLayouts, TheHudHasAPortraitForEveryCluster)
{
    IniFile ini;
    ini.Load(kGame + "res/game.ini");
    std::vector<std::string> clusters;
    ini.GetKeyNames("clusters", clusters);
    GuiLayout layout(kGame + "data/gui/interface/", false);
    for (const std::string& cluster : clusters)
        for (const char* part : {"face_neutral", "face_happy", "face_mad", "face_surprise", "_back_01", "ab"})
            Require(layout, "animated_faces/" + cluster + "/" + part);
}

// The alpha of a layer's picture at a screen point (0 outside the picture).
uint32_t AlphaAt(const GuiLayer& layer, const ImageLib::Image& image, int32_t x, int32_t y)
{
    x -= layer.mX;
    y -= layer.mY;
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
        return 0;
    return image.GetBits()[y * image.GetWidth() + x] >> 24;
}

// Index entries are "x y width height blend opacity depth": the arrangement the screens derive
// their geometry from.
TEST(SampleLayouts, FrameMarginsPoolPlacesAndLampRowFitTogether)
{
    GuiLayout frame(kGame + "data/gui/ramka/", false);
    const GuiLayer& up = Require(frame, "up");
    const GuiLayer& border = Require(frame, "frame");
    const GuiLayer& bottom = Require(frame, "bottom");
    // The skip strip sits above the border and the close strip below it: positive margins.
    EXPECT_LT(up.mY, border.mY);
    EXPECT_GT(bottom.mY, border.mY);

    GuiLayout hud(kGame + "data/gui/interface/", false);
    const GuiLayer& panel = Require(hud, "inventory/inventory");
    const GuiLayer& first = Require(hud, "inventory/1");
    const GuiLayer& second = Require(hud, "inventory/2");
    EXPECT_EQ(first.mY, second.mY);
    EXPECT_GT(second.mX, first.mX);
    EXPECT_GE(first.mX, panel.mX);
    EXPECT_GE(first.mY, panel.mY);

    std::filesystem::path index = kGame + "data/gui/loading/layers.ini";
    IniFile ini;
    ini.Load(index.string());
    std::vector<std::string> line, lamp;
    ini.GetValueList("loading", "line", line);
    ini.GetValueList("loading", "lamp", lamp);
    ASSERT_EQ(line.size(), 1u);
    ASSERT_EQ(lamp.size(), 1u);
    // A whole number of lamps fills the row.
    const int lineWidth = std::stoi(line[0].substr(line[0].find(' ', line[0].find(' ') + 1)));
    const int lampWidth = std::stoi(lamp[0].substr(lamp[0].find(' ', lamp[0].find(' ') + 1)));
    ASSERT_GT(lampWidth, 0);
    EXPECT_EQ(lineWidth % lampWidth, 0);
    EXPECT_GE(lineWidth / lampWidth, 20);
}

// The HUD's frame lies above the pool, the compass and the portrait (its priority is the HUD's): it
// must be see-through where they are, or the pool could be neither seen nor reached.
TEST(SampleLayouts, TheHudFrameLetsThePoolAndTheWidgetsUnderItShowThrough)
{
    GuiLayout hud(kGame + "data/gui/interface/", false);
    const GuiLayer& frame = Require(hud, "interface");
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadPng((hud.mFolder + "interface.png").c_str()));
    ASSERT_TRUE(image && image->GetBits());
    auto alphaAt = [&](int32_t x, int32_t y) { return AlphaAt(frame, *image, x, y); };
    // The centre of each layer that must show through (the pool's places, its arrow, the compass,
    // the portrait), and a point of the frame that is solid.
    for (const char* name : {"inventory/1", "inventory/2", "inventory/lowarrow", "compass/back2",
                             "animated_faces/manor/face_neutral"}) {
        const GuiLayer& layer = Require(hud, name);
        int32_t width = 0;
        int32_t height = 0;
        std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadPng((hud.mFolder + name + ".png").c_str()));
        if (picture) {
            width = picture->GetWidth();
            height = picture->GetHeight();
        }
        EXPECT_EQ(alphaAt(layer.mX + width / 2, layer.mY + height / 2), 0u) << name;
    }
    EXPECT_GT(alphaAt(frame.mX + 100, frame.mY + 4), 0u);
}

// The menu button and the progress bar reach over the frame's band and are drawn before it: the
// frame has a hole over every pixel of theirs, and around the holes it stays drawn. The compass lies
// whole in the frame's opening, none of it under the band.
TEST(SampleLayouts, TheHudFrameHasHolesForTheMenuButtonAndTheProgressBar)
{
    GuiLayout hud(kGame + "data/gui/interface/", false);
    const GuiLayer& frameLayer = Require(hud, "interface");
    std::unique_ptr<ImageLib::Image> frame(ImageLib::ReadPng((hud.mFolder + "interface.png").c_str()));
    ASSERT_TRUE(frame && frame->GetBits());
    auto frameAlpha = [&](int32_t x, int32_t y) { return AlphaAt(frameLayer, *frame, x, y); };
    for (const char* name : {"menu/menu_in", "menu/menu_gl", "progress/progress_empty", "progress/progress_full",
                             "compass/back", "compass/_glass"}) {
        const GuiLayer& layer = Require(hud, name);
        std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadPng((hud.mFolder + name + ".png").c_str()));
        ASSERT_TRUE(picture && picture->GetBits()) << name;
        int32_t covered = 0;
        int32_t hidden = 0;
        for (int32_t y = 0; y < picture->GetHeight(); ++y)
            for (int32_t x = 0; x < picture->GetWidth(); ++x) {
                if ((picture->GetBits()[y * picture->GetWidth() + x] >> 24) == 0)
                    continue;
                const bool overFrameArea = layer.mX + x < frameLayer.mX + frame->GetWidth() &&
                                           layer.mY + y < frameLayer.mY + frame->GetHeight();
                covered += overFrameArea;
                hidden += frameAlpha(layer.mX + x, layer.mY + y) != 0;
            }
        EXPECT_GT(covered, 0) << name << " lies outside the frame: nothing to check";
        EXPECT_EQ(hidden, 0) << name << ": pixels under the frame";
    }
    // The band stays solid beside the holes: right of the progress bar's ends above and below it,
    // and left of the menu button.
    const GuiLayer& bar = Require(hud, "progress/progress_empty");
    const GuiLayer& menu = Require(hud, "menu/menu_in");
    const int32_t rightBand = frameLayer.mX + frame->GetWidth() - 6;
    EXPECT_GT(frameAlpha(rightBand, bar.mY - 12), 0u);
    EXPECT_GT(frameAlpha(rightBand, bar.mY + 26), 0u);
    EXPECT_GT(frameAlpha(menu.mX - 20, frameLayer.mY + frame->GetHeight() - 6), 0u);
}

// The pool's panel slides down when the pointer has left it: up or down, every one of its five
// places lies whole on the screen, on the panel (which takes the pointer there), and the HUD's frame,
// drawn over the pool, covers none of it. A player sees what the pool holds and can reach it.
TEST(SampleLayouts, ThePoolsPlacesShowWholeOnTheScreenUpAndDown)
{
    GuiLayout hud(kGame + "data/gui/interface/", false);
    const GuiLayer& frameLayer = Require(hud, "interface");
    const GuiLayer& panelLayer = Require(hud, "inventory/inventory");
    const GuiLayer& first = Require(hud, "inventory/1");
    const GuiLayer& second = Require(hud, "inventory/2");
    std::unique_ptr<ImageLib::Image> frame(ImageLib::ReadPng((hud.mFolder + "interface.png").c_str()));
    std::unique_ptr<ImageLib::Image> panel(ImageLib::ReadPng((hud.mFolder + "inventory/inventory.png").c_str()));
    std::unique_ptr<ImageLib::Image> place(ImageLib::ReadPng((hud.mFolder + "inventory/1.png").c_str()));
    ASSERT_TRUE(frame && frame->GetBits() && panel && panel->GetBits() && place);
    const int32_t w = place->GetWidth();
    const int32_t h = place->GetHeight();
    const int32_t gap = second.mX - first.mX - w;
    const int32_t screenHeight = 768;
    for (const int32_t slide : {0, GameBoard::kPoolSlideDistance}) {
        for (int32_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(testing::Message() << "slid " << slide << ", place " << i + 1);
            const int32_t x0 = first.mX + i * (w + gap);
            const int32_t y0 = first.mY + slide;
            EXPECT_GE(y0, 0);
            EXPECT_LE(y0 + h, screenHeight) << "below the screen's edge";
            int32_t covered = 0;
            int32_t offPanel = 0;
            for (int32_t y = y0; y < std::min(y0 + h, screenHeight); ++y)
                for (int32_t x = x0; x < x0 + w; ++x) {
                    covered += AlphaAt(frameLayer, *frame, x, y) != 0;
                    // The pool takes the pointer where its panel's pixel has an alpha of 21 or more.
                    offPanel += AlphaAt(panelLayer, *panel, x, y - slide) < 21;
                }
            EXPECT_EQ(covered, 0) << "pixels under the HUD's frame";
            EXPECT_EQ(offPanel, 0) << "pixels where the pool takes no pointer";
        }
    }
}

// The pool's arrow is drawn before the panel and does not slide. A player finds the pool by it while
// the panel is down, so every pixel of it shows then: none under the slid-down panel, none under the
// HUD's frame (drawn over the pool), none below the screen's edge.
TEST(SampleLayouts, ThePoolsArrowShowsWhileThePanelIsDown)
{
    GuiLayout hud(kGame + "data/gui/interface/", false);
    const GuiLayer& frameLayer = Require(hud, "interface");
    const GuiLayer& panelLayer = Require(hud, "inventory/inventory");
    const GuiLayer& arrowLayer = Require(hud, "inventory/lowarrow");
    std::unique_ptr<ImageLib::Image> frame(ImageLib::ReadPng((hud.mFolder + "interface.png").c_str()));
    std::unique_ptr<ImageLib::Image> panel(
        ImageLib::ReadPng((hud.mFolder + "inventory/inventory.png").c_str()));
    std::unique_ptr<ImageLib::Image> arrow(
        ImageLib::ReadPng((hud.mFolder + "inventory/lowarrow.png").c_str()));
    ASSERT_TRUE(frame && frame->GetBits() && panel && panel->GetBits() && arrow && arrow->GetBits());
    const int32_t slide = GameBoard::kPoolSlideDistance;
    const int32_t screenHeight = 768;
    int32_t drawn = 0;
    int32_t underPanel = 0;
    int32_t underFrame = 0;
    int32_t offScreen = 0;
    for (int32_t y = arrowLayer.mY; y < arrowLayer.mY + arrow->GetHeight(); ++y)
        for (int32_t x = arrowLayer.mX; x < arrowLayer.mX + arrow->GetWidth(); ++x) {
            if (AlphaAt(arrowLayer, *arrow, x, y) == 0)
                continue;
            ++drawn;
            underPanel += AlphaAt(panelLayer, *panel, x, y - slide) != 0;
            underFrame += AlphaAt(frameLayer, *frame, x, y) != 0;
            offScreen += y >= screenHeight;
        }
    EXPECT_GT(drawn, 40 * 16 / 2);
    EXPECT_EQ(underPanel, 0) << "pixels of the arrow under the slid-down panel";
    EXPECT_EQ(underFrame, 0) << "pixels of the arrow under the HUD's frame";
    EXPECT_EQ(offScreen, 0) << "pixels of the arrow below the screen";
    // Raised, the panel covers it (the arrow is drawn first), so it shows only while it is needed.
    int32_t shownOverRaised = 0;
    for (int32_t y = arrowLayer.mY; y < arrowLayer.mY + arrow->GetHeight(); ++y)
        for (int32_t x = arrowLayer.mX; x < arrowLayer.mX + arrow->GetWidth(); ++x)
            shownOverRaised +=
                AlphaAt(arrowLayer, *arrow, x, y) != 0 && AlphaAt(panelLayer, *panel, x, y) < 255;
    EXPECT_EQ(shownOverRaised, 0) << "pixels of the arrow showing beside the raised panel";
}

} // namespace
