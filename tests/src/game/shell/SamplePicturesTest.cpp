// The sample game's pictures. Every text of the game reads against what is drawn behind it: at least 4.5 : 1
// by WCAG's relative-luminance contrast, for every pixel under the text's box in the generated pictures. A
// text place is the box the game writes in (a placeholder layer, a button's caption band, a fixed rectangle),
// the layers the screen draws under it, and the colours the text takes there (the fonts are white, or white
// with a dark rim, so the drawing colour is the text's colour). Words painted into pictures (the menu's
// buttons, the logos) are checked where they stand: their ink against the face around them, in English and in
// the Russian pictures. And the cut scenes show pictures of what happens, not a few coloured boxes.
#include "framework/graphics/Color.h"
#include "framework/resources/ImageLib.h"
#include "framework/widgets/UiColors.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/ShellColors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

const std::string kGameDir = std::string(PAVO_GAME_DIR) + "/";
constexpr double kLeastContrast = 4.5;

double LinearChannel(uint32_t value)
{
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t r, uint32_t g, uint32_t b)
{
    return 0.2126 * LinearChannel(r) + 0.7152 * LinearChannel(g) + 0.0722 * LinearChannel(b);
}

double Luminance(const Color& c)
{
    return Luminance(c.mRed, c.mGreen, c.mBlue);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

struct TextBox
{
    int32_t x = 0, y = 0, w = 0, h = 0;
};

// A picture of a layer set, placed where its layer stands.
struct Placed
{
    std::string name;
    int32_t x = 0, y = 0;
    std::unique_ptr<ImageLib::Image> image;
};

Placed Load(const std::string& folder, const std::string& name)
{
    GuiLayout layout(kGameDir + folder, false);
    Placed placed;
    placed.name = name;
    const GuiLayer* layer = layout.FindLayer(name);
    EXPECT_NE(layer, nullptr) << folder << name;
    if (!layer)
        return placed;
    placed.x = layer->mX;
    placed.y = layer->mY;
    placed.image.reset(ImageLib::ReadPng((kGameDir + folder + name + ".png").c_str()));
    EXPECT_TRUE(placed.image && placed.image->GetBits()) << folder << name;
    return placed;
}

TextBox BoxOf(const std::string& folder, const std::string& name)
{
    const Placed p = Load(folder, name);
    if (!p.image)
        return {};
    return {p.x, p.y, p.image->GetWidth(), p.image->GetHeight()};
}

// Where a button writes its caption: its face's middle, a line of the caption font high.
TextBox CaptionBand(const std::string& folder, const std::string& face)
{
    constexpr int32_t kLine = 22;
    const TextBox b = BoxOf(folder, face);
    return {b.x + 12, b.y + (b.h - kLine) / 2, b.w - 24, kLine};
}

struct TextPlace
{
    std::string what;
    std::string folder;
    std::vector<std::string> behind; // drawn in this order, over black
    TextBox box;
    std::vector<Color> inks;
};

// The worst contrast of the inks against the layers composited under the box.
double WorstContrast(const TextPlace& place, std::string& where)
{
    std::vector<Placed> layers;
    for (const std::string& name : place.behind)
        layers.push_back(Load(place.folder, name));
    double worst = 21;
    for (int32_t y = place.box.y; y < place.box.y + place.box.h; ++y)
        for (int32_t x = place.box.x; x < place.box.x + place.box.w; ++x) {
            double r = 0, g = 0, b = 0;
            for (const Placed& layer : layers) {
                if (!layer.image)
                    continue;
                const int32_t u = x - layer.x, v = y - layer.y;
                if (u < 0 || v < 0 || u >= layer.image->GetWidth() || v >= layer.image->GetHeight())
                    continue;
                const uint32_t p = layer.image->GetBits()[v * layer.image->GetWidth() + u];
                const double a = (p >> 24) / 255.0;
                r = r * (1 - a) + (p >> 16 & 0xFF) * a;
                g = g * (1 - a) + (p >> 8 & 0xFF) * a;
                b = b * (1 - a) + (p & 0xFF) * a;
            }
            const double back =
                Luminance(static_cast<uint32_t>(std::lround(r)), static_cast<uint32_t>(std::lround(g)),
                          static_cast<uint32_t>(std::lround(b)));
            for (const Color& ink : place.inks) {
                const double c = Contrast(Luminance(ink), back);
                if (c < worst) {
                    worst = c;
                    where = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                }
            }
        }
    return worst;
}

Color Scaled(const Color& c, int32_t factor)
{
    return Color(c.mRed * factor / 255, c.mGreen * factor / 255, c.mBlue * factor / 255, 255);
}

std::vector<TextPlace> ShellPlaces()
{
    const Color text = ShellTextColor, light = ShellHighlightColor;
    std::vector<TextPlace> places;
    auto add = [&](const std::string& what, const std::string& folder, std::vector<std::string> behind,
                   TextBox box, std::vector<Color> inks) {
        places.push_back({what, "data/gui/" + folder + "/", std::move(behind), box, std::move(inks)});
    };
    auto inBox = [](const std::string& folder, const std::string& name) {
        return BoxOf("data/gui/" + folder + "/", name);
    };
    auto caption = [](const std::string& folder, const std::string& face) {
        return CaptionBand("data/gui/" + folder + "/", face);
    };

    add("the exit question", "exit", {"back"}, inBox("exit", "text"), {text});
    for (const char* face :
         {"buttons/yes/yes_in", "buttons/yes/yes_ac", "buttons/no/no_in", "buttons/no/no_ac"})
        add(std::string("the exit caption on ") + face, "exit", {"back", face}, caption("exit", face),
            {text});

    add("the in-game menu's title", "ingamemenu", {"_back"}, inBox("ingamemenu", "menu"), {text});
    for (const char* face : {"resume/resume_in", "resume/resume_ac", "options/options_in",
                             "options/options_ac", "mainmenu/mainmenu_in", "mainmenu/mainmenu_ac"})
        add(std::string("the in-game menu's caption on ") + face, "ingamemenu", {"_back", face},
            caption("ingamemenu", face), {text});

    for (const char* place : {"placeholders/options", "placeholders/sound", "placeholders/music",
                              "placeholders/ambient", "placeholders/cursor", "placeholders/changemode"})
        add(std::string("the options' ") + place, "options", {"frame"}, inBox("options", place), {text});
    for (const char* face : {"buttons/changemode/changemode_in", "buttons/changemode/changemode_ac"})
        add(std::string("the options' caption on ") + face, "options", {"frame", face},
            caption("options", face), {light});
    add("the options' back caption", "options", {"frame", "buttons/close/close_in"},
        caption("options", "buttons/close/close_in"), {text});

    add("the profile screen's head", "profiles", {"frame"}, inBox("profiles", "placeholders/profile"),
        {text});
    add("the profile screen's hint", "profiles", {"frame"}, inBox("profiles", "placeholders/select"), {text});
    for (int i = 0; i < 5; ++i) {
        const std::string entry = "profiles/profile" + std::to_string(i) + "/";
        const TextBox b = inBox("profiles", entry + "profile_in");
        // The name from (38, 15) and the time played above the bottom, inside the entry's rim.
        const TextBox names{b.x + 38, b.y + 12, b.w - 70, b.h - 20};
        add("a chosen profile's name", "profiles", {"frame", entry + "profile_ac"}, names, {light});
        add("another profile's name", "profiles", {"frame", entry + "profile_in"}, names,
            {Scaled(light, 204)});
    }
    for (const char* face :
         {"buttons/create/create_in", "buttons/create/create_ac", "buttons/delete/delete_in",
          "buttons/delete/delete_ac", "buttons/rename/rename_in", "buttons/rename/rename_ac"})
        add(std::string("the profile screen's caption on ") + face, "profiles", {"frame", face},
            caption("profiles", face), {light});
    for (const char* face : {"buttons/close/close_in", "buttons/close/close_ac"})
        add(std::string("the profile screen's caption on ") + face, "profiles", {"frame", face},
            caption("profiles", face), {text});

    add("the name dialog's message", "dialog", {"back"}, inBox("dialog", "dialog"), {light});
    add("the name being typed", "dialog", {"back", "profile_bar"}, inBox("dialog", "profile_name"), {light});
    for (const char* face : {"buttons/ok/ok_in", "buttons/ok/ok_ac"})
        add(std::string("the name dialog's caption on ") + face, "dialog", {"back", "left_button", face},
            caption("dialog", face), {text});
    for (const char* face : {"buttons/close/close_in", "buttons/close/close_ac"})
        add(std::string("the name dialog's caption on ") + face, "dialog", {"back", "right_button", face},
            caption("dialog", face), {text});

    add("the trash and tutorial text", "closeup_trash", {"back"}, inBox("closeup_trash", "placeholders/text"),
        {light});

    for (const char* design : {"1", "2"})
        for (const char* side : {"left", "right"}) {
            const std::string page = std::string("book_new/pages/") + design + (side[0] == 'l' ? "/1" : "/2");
            for (const char* kind : {"date_", "text_", "number_"})
                add(std::string("the diary's ") + kind + side + " on pages " + design, "notebook",
                    {"book_new/_back", page}, inBox("notebook", kind + std::string(side)), {text});
        }
    for (const char* face : {"buttons/close/close_in", "buttons/close/close_ac"})
        add(std::string("the diary's caption on ") + face, "notebook", {"book_new/_back", face},
            caption("notebook", face), {text});

    for (const char* face : {"close/close_in", "close/close_ac", "close/close_dn"})
        add(std::string("a close-up's caption on ") + face, "ramka", {"bottom", face}, caption("ramka", face),
            {text});
    for (const char* face : {"skip/skip_in", "skip/skip_ac", "skip/skip_dn"})
        add(std::string("a close-up's caption on ") + face, "ramka", {"up", face}, caption("ramka", face),
            {text});

    // The bubble is its picture stretched round the text: the text lies on its middle.
    const TextBox bubble = inBox("interface", "bubble");
    add("the message bubble", "interface", {"bubble"},
        {bubble.x + 14, bubble.y + 12, bubble.w - 28, bubble.h - 24}, {ToolTipLight});

    // The find list and the count of objects left (both in the game ini's notepad colour, 3a2410).
    const Color list(0x3a, 0x24, 0x10, 255);
    add("the find list", "hog_interface", {"bench_base", "bench", "interface", "notepad"},
        {120, 600, 784, 150}, {list});
    add("the count of objects left", "hog_interface", {"bench_base", "bench", "counter"}, {12, 712, 96, 40},
        {list});

    // The credits scroll their white text over the whole screen.
    add("the credits", "credits", {"back"}, {0, 60, 1024, 708}, {Color(255, 255, 255, 255)});

    // The main menu writes the player's name round (512, 230), between the plaque and the buttons.
    add("the player's name", "main_menu", {"_back", "_back2"}, {432, 204, 160, 30}, {light});
    return places;
}

std::vector<TextPlace> LogoAndScenePlaces()
{
    std::vector<TextPlace> places;
    // The title writes "skip" in grey across the bottom, at y 750, over each logo as it fades.
    for (const char* logo : {"logo1", "logo2"})
        places.push_back({std::string("the title's skip line over ") + logo,
                          "logo/images/",
                          {logo},
                          {0, 734, 1024, 24},
                          {Color(128, 128, 128, 255)}});
    // Text layers write from the top of their picture in the scenes' default dark brown (a cabinet's
    // label may take two lines).
    const Color ink(0x2B, 0x0E, 0x00, 255);
    const TextBox sign = BoxOf("data/scenes/hall/", "room/sign");
    places.push_back({"the hall's sign",
                      "data/scenes/hall/",
                      {"room/back", "room/sign"},
                      {sign.x + 4, sign.y + 2, sign.w - 8, 24},
                      {ink}});
    for (const char* cabinet : {"safe", "buro", "door_lock", "lock15", "puzzle", "gorelka", "spy_glass",
                                "musicbox", "chain", "mummy"})
        for (const char* state : {"", "_locked"}) {
            const std::string name = std::string("room/") + cabinet + state;
            if (std::string(cabinet) == "safe" && state[0])
                continue;
            const TextBox b = BoxOf("data/scenes/workshop/", name);
            places.push_back({"the workshop's label on " + name,
                              "data/scenes/workshop/",
                              {"room/back", "room/shelf", name},
                              {b.x + 10, b.y + 6, b.w - 24, 40},
                              {ink}});
        }
    return places;
}

TEST(SampleText, EveryTextOfTheGameStandsOutFromWhatIsBehindIt)
{
    std::vector<TextPlace> places = ShellPlaces();
    for (TextPlace& place : LogoAndScenePlaces())
        places.push_back(std::move(place));
    for (const TextPlace& place : places) {
        ASSERT_GT(place.box.w, 0) << place.what;
        std::string where;
        const double worst = WorstContrast(place, where);
        EXPECT_GE(worst, kLeastContrast) << place.what << ": " << worst << " : 1 at " << where;
    }
}

// A picture with words: where it is and the ink its words are painted in.
struct Worded
{
    std::string folder; // relative to the program folder (and to its "lang_ru/")
    std::string layer;
    uint32_t ink;
};

std::vector<Worded> WordedPictures()
{
    constexpr uint32_t kDark = 0x2A1606, kGold = 0xF8DC90;
    std::vector<Worded> pictures;
    for (const char* button : {"play", "here", "options", "credits", "exit"})
        for (const char* face : {"_in", "_ac", "_dn"})
            pictures.push_back({"data/gui/main_menu/", std::string("buttons/") + button + face, kDark});
    pictures.push_back({"data/gui/main_menu/", "title", kGold});
    pictures.push_back({"data/gui/interface/", "menu/menu_in", kDark});
    pictures.push_back({"data/gui/interface/", "menu/menu_gl", kDark});
    pictures.push_back({"data/gui/hog_interface/", "menu/menu_in", kDark});
    pictures.push_back({"data/gui/hog_interface/", "menu/menu_gl", kDark});
    pictures.push_back({"data/gui/closeup_trash/", "close/close_in", kDark});
    pictures.push_back({"data/gui/closeup_trash/", "close/close_ac", kDark});
    pictures.push_back({"data/gui/credits/", "logos", kGold});
    pictures.push_back({"logo/images/", "logo1", 0xF4ECDC});
    pictures.push_back({"logo/images/", "logo2", kGold});
    return pictures;
}

// The pixels painted in the ink (give or take a little), their bounding box, and the worst contrast
// of the ink against the picture in a band a few pixels round that box.
struct Ink
{
    int32_t count = 0;
    TextBox box;
    double worstAround = 21;
};

Ink FindInk(const ImageLib::Image& image, uint32_t ink)
{
    const int32_t w = image.GetWidth(), h = image.GetHeight();
    const uint32_t* bits = image.GetBits();
    auto near = [&](uint32_t p) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>(p >> shift & 0xFF) - static_cast<int>(ink >> shift & 0xFF)) > 20)
                return false;
        return (p >> 24) == 0xFF;
    };
    Ink found;
    int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (near(bits[y * w + x])) {
                ++found.count;
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (found.count == 0)
        return found;
    found.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    const double inkLuminance = Luminance(ink >> 16 & 0xFF, ink >> 8 & 0xFF, ink & 0xFF);
    // The ring from 3 to 5 pixels outside the words: what the letters stand on, not their edges.
    for (int32_t y = y0 - 5; y <= y1 + 5; ++y)
        for (int32_t x = x0 - 5; x <= x1 + 5; ++x) {
            const bool inner = x >= x0 - 2 && x <= x1 + 2 && y >= y0 - 2 && y <= y1 + 2;
            if (inner || x < 0 || y < 0 || x >= w || y >= h)
                continue;
            const uint32_t p = bits[y * w + x];
            if ((p >> 24) < 0xFF)
                continue;
            found.worstAround =
                std::min(found.worstAround,
                         Contrast(inkLuminance, Luminance(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF)));
        }
    return found;
}

TEST(SampleText, ButtonsAndLogosCarryTheirWordsInBothLanguages)
{
    for (const Worded& picture : WordedPictures()) {
        const std::string english = kGameDir + picture.folder + picture.layer + ".png";
        const std::string russian = kGameDir + "lang_ru/" + picture.folder + picture.layer + ".png";
        std::unique_ptr<ImageLib::Image> en(ImageLib::ReadPng(english.c_str()));
        std::unique_ptr<ImageLib::Image> ru(ImageLib::ReadPng(russian.c_str()));
        ASSERT_TRUE(en && en->GetBits()) << english;
        ASSERT_TRUE(ru && ru->GetBits()) << russian << ": no Russian picture";
        ASSERT_EQ(en->GetWidth(), ru->GetWidth()) << picture.layer;
        ASSERT_EQ(en->GetHeight(), ru->GetHeight()) << picture.layer;
        const Ink enInk = FindInk(*en, picture.ink), ruInk = FindInk(*ru, picture.ink);
        for (const Ink* ink : {&enInk, &ruInk}) {
            const char* language = ink == &enInk ? "English" : "Russian";
            // Words, not a speck: a few hundred pixels of ink across a good part of the face.
            EXPECT_GT(ink->count, 60) << picture.folder << picture.layer << " (" << language << "): no words";
            EXPECT_GT(ink->box.w, en->GetWidth() / 8)
                << picture.folder << picture.layer << " (" << language << ")";
            EXPECT_GE(ink->worstAround, kLeastContrast)
                << picture.folder << picture.layer << " (" << language << "): the words' contrast";
        }
        // Each language its own words.
        const size_t pixels = static_cast<size_t>(en->GetWidth()) * en->GetHeight();
        EXPECT_FALSE(std::equal(en->GetBits(), en->GetBits() + pixels, ru->GetBits()))
            << picture.layer << ": the same picture in both languages";
    }
}

// A movie's pictures: for each whole-picture paint (a new picture), the rectangles painted over it
// and their colours.
struct MoviePicture
{
    int rectangles = 0;
    std::set<std::string> colours;
};

std::vector<MoviePicture> MoviePictures(const std::string& path)
{
    std::ifstream in(path);
    std::vector<MoviePicture> pictures;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string command, colour;
        words >> command >> colour;
        if (command != "paint")
            continue;
        std::string x;
        if (!(words >> x)) {
            pictures.push_back({});
            pictures.back().colours.insert(colour);
        } else if (!pictures.empty()) {
            ++pictures.back().rectangles;
            pictures.back().colours.insert(colour);
        }
    }
    return pictures;
}

TEST(SampleMoviePictures, EveryCutSceneShowsPaintedPictures)
{
    for (const char* movie : {"intro", "letter", "flame", "mov_22", "final"}) {
        const std::vector<MoviePicture> pictures = MoviePictures(kGameDir + "res/movies/" + movie + ".dat");
        int shown = 0;
        for (const MoviePicture& picture : pictures) {
            // A plain fill is the black a movie ends in; every other picture is painted.
            if (picture.rectangles == 0)
                continue;
            ++shown;
            EXPECT_GT(picture.rectangles, 1000) << movie;
            EXPECT_GT(picture.colours.size(), 100u) << movie;
        }
        EXPECT_GE(shown, 1) << movie;
    }
}

} // namespace
