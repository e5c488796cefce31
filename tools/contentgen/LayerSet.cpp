/*
 * Turns layer-set descriptions (text files with one layer per line) into a folder of PNG pictures
 * and a layers.ini index. WriteLayerSet reads every description through ReadDescription, which
 * appends index lines and collects PendingLayer records. Only after all of them are read does
 * WritePictures paint each layer, because a cutout= may name a layer from a later line or a later
 * part. Paint picks the painter from the look name, with a seed hashed from the layer name. Holes
 * are then cleared, and words from the language texts are drawn. With onlyWords set, only layers
 * that carry words are repainted, and no index is written.
 */
#include "tools/contentgen/LayerSet.h"

#include "tools/contentgen/Files.h"
#include "tools/contentgen/Paint.h"
#include "tools/contentgen/Words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace ContentGen {

namespace {

// One layer line's painting parameters, filled from the line's words by ReadDescription; the
// defaults below apply wherever the line gives nothing.
struct LayerLook
{
    // Matched against the names in Paint; an unknown name makes WritePicture fail.
    std::string look;
    // Width and height are both held to 1..4096 by ReadDescription.
    int width = 0;
    int height = 0;
    // The first bare #rrggbb on the line sets colour, and the second sets `second`.
    uint32_t colour = 0x8A6A40;
    uint32_t second = 0x3A2A18;
    // Read with atoi from opacity=N and written to the index as given; the haze and drumshade
    // looks divide it by 255.
    int opacity = 255;
    // cut=x,y,w,h: the part at (x, y) of a w x h picture (looks picture, picture_detail, valley);
    // cell=col,row,cols,rows: a jigsaw piece of a picture of cols x rows cells (look jigsaw).
    int cut[4] = {0, 0, 0, 0};
    // The default is one cell of a 1 x 1 grid. Several looks also read cell[0] or cell[1] as a
    // stage or variant number.
    int cell[4] = {0, 0, 1, 1};
    // words=section.key, ink=#rrggbb, wordbox=x,y,w,h (a zero width: the picture's middle).
    std::string words;
    // Used for button marks, the track outline and the words.
    uint32_t ink = 0x2A1606;
    int wordBox[4] = {0, 0, 0, 0};
};

// The 32-bit FNV-1a hash, so a layer's seed, and with it its grain, depends only on its name.
uint32_t NameSeed(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name)
        h = (h ^ c) * 16777619u;
    return h;
}

// Scales each of the three 8-bit channels and truncates: 0x8A6A40 at 0.5 gives 0x45, 0x35 and
// 0x20, so 0x453520.
uint32_t Darker(uint32_t rgb, double factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(((rgb >> shift) & 0xFF) * factor) << shift;
    return out;
}

// A raised body: its shadow, a gradient from the colour down to a darker shade, grain over it and
// an outline in the second colour. `gloss` draws between the grain and the outline.
struct Body
{
    // Adds the body's path to a cairo context. PaintBody calls it a second time for the outline,
    // because the path is cleared after the fill.
    Shape shape;
    // top and bottom are the gradient's y range; shade is the Darker factor for the bottom colour.
    double top, bottom, shade;
    double shadowOffset;
    int shadowRadius;
    double grainScale, grainStrength, outline;
};

// Each step draws over the one before, so the outline ends on top of the grain and gloss.
// cairo_new_path drops whatever path the fill leaves, so the grain starts from an empty path.
void PaintBody(Canvas& c, const LayerLook& l, uint32_t seed, const Body& b, const Shape& gloss = nullptr)
{
    cairo_t* cr = c.Cr();
    DropShadow(c, b.shape, b.shadowOffset, b.shadowOffset * 1.3, b.shadowRadius, 0.45);
    b.shape(cr);
    FillVertical(cr, b.top, b.bottom, l.colour, Darker(l.colour, b.shade));
    cairo_new_path(cr);
    AddGrain(c, seed, b.grainScale, b.grainStrength);
    if (gloss)
        gloss(cr);
    b.shape(cr);
    SetColour(cr, l.second);
    cairo_set_line_width(cr, b.outline);
    cairo_stroke(cr);
}

void PaintPanel(Canvas& c, const LayerLook& l, uint32_t seed)
{
    // The body is 8 px smaller than the canvas and inset by 2, which leaves room for the shadow's
    // 3 px offset. On a 200 x 100 canvas that is a 192 x 92 rectangle, shaded from y 2 down to y
    // 94.
    const double h = l.height - 8;
    const Shape shape = [&](cairo_t* s) { RoundedRect(s, 2, 2, l.width - 8, h, 10); };
    PaintBody(c, l, seed, {shape, 2, 2 + h, 0.6, 3, 3, 12, 0.12, 2.5});
}

void PaintButton(Canvas& c, const LayerLook& l, uint32_t seed)
{
    // A radius of half the body's height gives round ends: height 44 gives a radius of 20.
    const double r = (l.height - 4) / 2.0;
    const Shape shape = [&](cairo_t* s) { RoundedRect(s, 1, 1, l.width - 4, l.height - 4, r); };
    // The gloss over the upper half.
    const Shape gloss = [&](cairo_t* cr) {
        RoundedRect(cr, 5, 3, l.width - 12, (l.height - 4) * 0.45, r * 0.8);
        FillVertical(cr, 3, 3 + (l.height - 4) * 0.45, 0xFFFFFF, l.colour, 0.35);
        cairo_new_path(cr);
    };
    // A light face darkens less toward its bottom, so a dark caption reads across it.
    const bool light = RelativeLuminance(l.colour) > 0.35;
    // A light face gets the softer shade of 0.8 and half the grain strength.
    PaintBody(c, l, seed, {shape, 1, l.height - 3.0, light ? 0.8 : 0.55, 1.5, 2, 6, light ? 0.04 : 0.08, 1.5},
              gloss);
}

void PaintFrame(Canvas& c, const LayerLook& l, uint32_t seed)
{
    cairo_t* cr = c.Cr();
    // The band is an eighth of the shorter side, but never under 4: 200 x 120 gives 15.
    const double band = std::max(4.0, std::min(l.width, l.height) / 8.0);
    // Under even-odd filling, the outer and inner rounded rectangles together leave only the ring
    // between them.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    RoundedRect(cr, 0, 0, l.width, l.height, band);
    RoundedRect(cr, band, band, l.width - 2 * band, l.height - 2 * band, band / 2);
    FillVertical(cr, 0, l.height, l.colour, Darker(l.colour, 0.5));
    cairo_new_path(cr);
    AddGrain(c, seed, 5, 0.15);
    // Going back to winding keeps the studs, and any later fill, from being cut by the even-odd
    // rule.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Studs at the corners.
    for (int i = 0; i < 4; ++i) {
        // i % 2 picks the right side and i / 2 the bottom, so i 0..3 covers all four corners; each
        // stud sits in the middle of the band.
        cairo_arc(cr, i % 2 ? l.width - band / 2 : band / 2, i / 2 ? l.height - band / 2 : band / 2, band / 3,
                  0, 2 * M_PI);
        SetColour(cr, l.second);
        cairo_fill(cr);
    }
}

// Returns false only for an unknown look name, which leaves the canvas unpainted.
bool Paint(Canvas& c, const LayerLook& l, uint32_t seed)
{
    cairo_t* cr = c.Cr();
    if (l.look == "solid") {
        cairo_rectangle(cr, 0, 0, l.width, l.height);
        SetColour(cr, l.colour);
        cairo_fill(cr);
    } else if (l.look == "halves") {
        cairo_rectangle(cr, 0, 0, l.width / 2, l.height);
        SetColour(cr, l.colour);
        cairo_fill(cr);
        // The right half takes whatever the left leaves, so odd widths are covered: 101 splits
        // into 50 and 51.
        cairo_rectangle(cr, l.width / 2, 0, l.width - l.width / 2, l.height);
        SetColour(cr, l.second);
        cairo_fill(cr);
    } else if (l.look == "panel") {
        PaintPanel(c, l, seed);
    } else if (l.look == "fade") {
        // The colour along the top edge, clearing toward the bottom: what scrolls under it fades out.
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, l.height);
        // Unpacks 0xRRGGBB into cairo's 0..1 channels.
        const double r = ((l.colour >> 16) & 255) / 255.0, g = ((l.colour >> 8) & 255) / 255.0,
                     b = (l.colour & 255) / 255.0;
        cairo_pattern_add_color_stop_rgba(fade, 0, r, g, b, 1);
        cairo_pattern_add_color_stop_rgba(fade, 1, r, g, b, 0);
        cairo_rectangle(cr, 0, 0, l.width, l.height);
        cairo_set_source(cr, fade);
        cairo_fill(cr);
        cairo_pattern_destroy(fade);
    } else if (l.look == "track") {
        // A slider's groove: the slider cuts it into thirds (two caps and a middle it repeats), so it
        // changes only from top to bottom between the rounded ends.
        RoundedRect(cr, 0.5, 0.5, l.width - 1.0, l.height - 1.0, (l.height - 1.0) / 2);
        FillVertical(cr, 0, l.height, l.colour, l.second);
        RoundedRect(cr, 0.5, 0.5, l.width - 1.0, l.height - 1.0, (l.height - 1.0) / 2);
        SetColour(cr, l.ink);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    } else if (l.look == "button") {
        PaintButton(c, l, seed);
    } else if (l.look == "button<" || l.look == "button>" || l.look == "button^" || l.look == "buttonv" ||
               l.look == "buttond" || l.look == "buttonx") {
        // A button with a mark in the ink.
        PaintButton(c, l, seed);
        // The look's last character selects the mark: <, >, ^, v, d or x.
        PaintMark(c, l.look.back(), l.ink);
    } else if (l.look == "board") {
        PaintBoard(c, l.colour, l.second, seed);
    } else if (l.look == "logo") {
        PaintLogo(c, l.cell[0], l.colour, l.second, seed);
    } else if (l.look == "manor") {
        PaintManor(c, l.colour, l.second, seed, l.cut);
    } else if (l.look == "plaque") {
        PaintPlaque(c, l.colour, l.second, seed);
    } else if (l.look == "chest") {
        PaintChest(c, l.cell[0] == 1, l.colour, seed);
    } else if (l.look == "chestcloseup") {
        PaintChestCloseUp(c, l.cell[0] == 1, l.colour, seed);
    } else if (l.look == "seaview") {
        PaintSeaView(c, l.colour, l.second, seed);
    } else if (l.look == "windowframe") {
        PaintWindowFrame(c, l.colour, l.second, seed);
    } else if (l.look == "nightwindow") {
        PaintNightWindow(c, l.colour, l.second, seed);
    } else if (l.look == "letter") {
        PaintLetterSheet(c, l.colour, l.second, seed);
    } else if (l.look == "doorway") {
        PaintDoorway(c, l.colour, l.second, seed);
    } else if (l.look == "portrait") {
        PaintPortrait(c, l.colour, l.second, seed);
    } else if (l.look == "pinned") {
        PaintPinnedNote(c, l.colour, l.second, seed);
    } else if (l.look == "cabinet") {
        PaintCabinet(c, l.cell[0], l.colour, l.second, seed);
    } else if (l.look == "moorview") {
        PaintMoorView(c, l.colour, l.second, seed);
    } else if (l.look == "clouds") {
        PaintClouds(c, l.colour, seed);
    } else if (l.look == "library") {
        PaintLibraryRoom(c, l.colour, l.second, seed, l.cut);
    } else if (l.look == "fire") {
        PaintFire(c, l.cell[0], seed);
    } else if (l.look == "candle") {
        PaintCandle(c, l.cell[0]);
    } else if (l.look == "wallclock") {
        PaintWallClock(c, l.cell[0]);
    } else if (l.look == "pendulum") {
        PaintPendulum(c, l.cell[0]);
    } else if (l.look == "foundbook" || l.look == "foundbook_lying") {
        PaintFoundBook(c, l.colour, l.second, seed, l.look == "foundbook");
    } else if (l.look == "goblet") {
        PaintGoblet(c, l.colour, l.second);
    } else if (l.look == "globe") {
        PaintGlobe(c, l.colour, l.second, seed);
    } else if (l.look == "feather") {
        PaintFeather(c, l.colour, l.second);
    } else if (l.look == "scroll") {
        PaintScroll(c, l.colour, l.second);
    } else if (l.look == "mask") {
        PaintMask(c, l.colour, l.second, seed);
    } else if (l.look == "frame") {
        PaintFrame(c, l, seed);
    } else if (l.look == "wood") {
        PaintWood(c, l.colour, l.second, seed);
    } else if (l.look == "paper") {
        PaintPaper(c, l.colour, seed);
    } else if (l.look == "glow") {
        PaintGlow(c, l.colour);
    } else if (l.look == "disc") {
        PaintDisc(c, l.colour, l.second);
    } else if (l.look == "backdrop") {
        PaintBackdrop(c, l.colour, l.second, seed);
    } else if (l.look == "haze") {
        PaintHaze(c, l.colour, l.opacity / 255.0, seed);
    } else if (l.look == "lighthaze") {
        PaintHaze(c, l.colour, l.opacity / 255.0, seed, true);
    } else if (l.look == "wall") {
        PaintStoneWall(c, l.colour, l.second, seed);
    } else if (l.look == "planks") {
        PaintPlanks(c, l.colour, l.second, seed);
    } else if (l.look == "night") {
        PaintNightSky(c, l.colour, l.second, seed);
    } else if (l.look == "key") {
        PaintKey(c, l.colour, l.second);
    } else if (l.look == "lantern") {
        PaintLantern(c, l.colour, l.second);
    } else if (l.look == "sheet") {
        PaintSheet(c, l.colour, l.second, seed);
    } else if (l.look == "book") {
        PaintBook(c, l.colour, l.second, seed);
    } else if (l.look == "quill") {
        PaintQuill(c, l.colour, l.second);
    } else if (l.look == "padlock") {
        PaintPadlock(c, l.colour, l.second);
    } else if (l.look == "bookshelf") {
        PaintBookshelf(c, l.colour, l.second, seed);
    } else if (l.look == "lectern") {
        PaintLectern(c, l.colour, l.second, seed);
    } else if (l.look == "archdoor") {
        PaintArchedDoor(c, l.colour, l.second, seed);
    } else if (l.look == "stairway") {
        PaintStairway(c, l.colour, l.second, seed);
    } else if (l.look == "metaldisc") {
        PaintMetalDisc(c, l.colour, l.second, seed);
    } else if (l.look == "dial") {
        PaintDial(c, l.colour, l.second, seed);
    } else if (l.look == "lamp") {
        PaintLamp(c, l.colour, l.second, seed, -1);
    } else if (l.look.size() == 6 && l.look.compare(0, 5, "lamp_") == 0 && l.look[5] >= '0' &&
               l.look[5] <= '9') {
        // lamp_0 to lamp_9 pass the digit; plain "lamp" passes -1.
        PaintLamp(c, l.colour, l.second, seed, l.look[5] - '0');
    } else if (l.look == "ring") {
        PaintRing(c, l.colour, l.second, seed);
    } else if (l.look == "hairpin") {
        PaintHairpin(c, l.colour, l.second, seed);
    } else if (l.look == "needle") {
        PaintNeedle(c, l.colour, l.second);
    } else if (l.look == "picture" || l.look == "picture_detail") {
        // A zero width or height in cut= means the whole picture is the size of the layer.
        PaintPictureCut(c, l.colour, l.second, l.cut[2] ? l.cut[2] : l.width, l.cut[3] ? l.cut[3] : l.height, l.cut[0],
                        l.cut[1], l.look == "picture_detail");
    } else if (l.look == "valley") {
        PaintValleyCut(c, l.colour, l.second, l.cut[2] ? l.cut[2] : l.width, l.cut[3] ? l.cut[3] : l.height, l.cut[0],
                       l.cut[1]);
    } else if (l.look == "jigsaw") {
        // The canvas is the cell with a fifth of it as margin on each side.
        const int cellW = l.width * 5 / 7;
        // Width is the cell plus two fifths, so cellW is width * 5 / 7, and the height loses the
        // same margin: a 140 x 140 canvas gives a 100 x 100 cell.
        PaintJigsawPiece(c, l.colour, l.second, l.cell[2], l.cell[3], l.cell[0], l.cell[1], cellW,
                         l.height - (l.width - cellW));
    } else if (l.look == "keybow") {
        PaintKeyBow(c, l.colour, l.second);
    } else if (l.look == "lensring") {
        PaintLensRing(c, l.colour, l.second);
    } else if (l.look == "glare") {
        PaintGlare(c);
    } else if (l.look == "ticks") {
        PaintTicks(c, l.colour);
    } else if (l.look == "burner") {
        // cell=stage,kind: kind 0 the burner, 1 its shadow, 2 its hit mask.
        PaintBurner(c, l.cell[0], l.cell[1], l.colour, l.second, seed);
    } else if (l.look == "flask") {
        PaintFlaskPart(c, l.cell[1], l.colour, l.second);
    } else if (l.look == "spiritlamp") {
        PaintSpiritLamp(c, l.cell[1], l.colour, l.second);
    } else if (l.look == "chaincoil") {
        PaintChainCoil(c, l.colour, l.second, seed);
    } else if (l.look == "chainlink") {
        PaintChainLink(c, l.colour, l.second);
    } else if (l.look == "wallhook") {
        PaintWallHook(c, l.colour, l.second);

    } else if (l.look.size() == 6 && l.look.compare(0, 5, "note_") == 0 && l.look[5] >= '1' &&
               l.look[5] <= '7') {
        // note_1 to note_7 become indices 0 to 6.
        PaintNote(c, l.look[5] - '1', l.colour);
    } else if (l.look == "drum") {
        PaintDrum(c, l.colour, l.second, 5);
    } else if (l.look == "drumshade") {
        PaintDrumShade(c, l.colour, l.opacity / 255.0);
    } else if (l.look == "drumlines") {
        PaintDrumLines(c, l.colour, 7);
    } else if (l.look == "notepegs") {
        PaintNotePegs(c, l.colour);
    } else if (l.look == "lever") {
        PaintLever(c, l.colour, l.second);

    } else if (l.look == "mummy" || l.look == "mummy_awake") {
        PaintMummy(c, l.colour, l.second, seed, l.look == "mummy_awake");
    } else if (l.look == "mummycat") {
        PaintMummyCat(c, l.colour, l.second, seed);
    } else if (l.look == "sarcophagus") {
        PaintSarcophagus(c, l.colour, l.second, seed);
    } else if (l.look == "crossbow") {
        PaintCrossbow(c, l.colour, l.second);
    } else {
        return false;
    }
    return true;
}

// Takes only '#' followed by six characters, all of which strtoul must use up: "#8a6a40" gives
// 0x8A6A40.
bool ParseColour(const std::string& word, uint32_t& colour)
{
    if (word.size() != 7 || word[0] != '#')
        return false;
    char* end = nullptr;
    colour = static_cast<uint32_t>(std::strtoul(word.c_str() + 1, &end, 16));
    return *end == '\0';
}

// Margin around a cut-out layer and the rounding of the hole: wide enough that the hole's smoothed
// edge and rounded corners stay outside the layer's rectangle.
constexpr double kCutOutMargin = 4;
constexpr double kCutOutRadius = 6;

// A layer line's picture, written beside the index.
bool WritePicture(const std::string& folder, const std::string& name, const LayerLook& look,
                  const std::vector<std::array<double, 4>>& holes, const Words* words)
{
    // The name may hold subfolders, which is why the parent folder is created.
    const std::filesystem::path path = std::filesystem::path(folder) / (name + ".png");
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "pavo_contentgen: cannot create %s: %s\n", path.parent_path().c_str(),
                     error.message().c_str());
        return false;
    }
    Canvas canvas(look.width, look.height);
    if (!Paint(canvas, look, NameSeed(name))) {
        std::fprintf(stderr, "pavo_contentgen: unknown look \"%s\" of layer %s\n", look.look.c_str(),
                     name.c_str());
        return false;
    }
    // Holes are cleared before the words are drawn, so words that cross a hole stay whole.
    for (const auto& hole : holes)
        CutOut(canvas, hole[0], hole[1], hole[2], hole[3], kCutOutRadius, 3);
    if (!look.words.empty()) {
        // Looks the key up only when texts were given; the default iterator is never used, because
        // the check below fails first.
        const auto text = words ? words->texts.find(look.words) : decltype(words->texts.end()){};
        if (!words || text == words->texts.end()) {
            std::fprintf(stderr, "pavo_contentgen: layer %s: no text \"%s\"%s%s\n", name.c_str(),
                         look.words.c_str(), words ? " in the language " : " (no language given)",
                         words ? words->language.c_str() : "");
            return false;
        }
        // The middle of the picture: a button's face inside its rim.
        double box[4] = {look.width * 0.1, look.height * 0.2, look.width * 0.8, look.height * 0.6};
        if (look.wordBox[2] > 0)
            std::copy(look.wordBox, look.wordBox + 4, box);
        std::string why;
        if (!PaintWords(canvas, text->second, look.ink, box[0], box[1], box[2], box[3], box[3] * 0.8, why)) {
            std::fprintf(stderr, "pavo_contentgen: layer %s (%s): %s\n", name.c_str(),
                         words->language.c_str(), why.c_str());
            return false;
        }
    }
    return SaveRgba(canvas, path.string());
}

// A layer line read, its picture written once the whole set is known (a cut-out may name a layer
// of a later line).
struct PendingLayer
{
    std::string name;
    LayerLook look;
    // The layer's position; WritePictures uses it to place another layer's hole in this picture's
    // coordinates.
    long x = 0;
    long y = 0;
    std::vector<std::string> cutouts;
    // "path:line" of the description line, for error messages.
    std::string where;
};

// Writes every pending picture, with the holes its cut-outs name cleared through it.
bool WritePictures(const std::string& folder, const std::vector<PendingLayer>& layers, const Words* words,
                   bool onlyWords)
{
    for (const PendingLayer& layer : layers) {
        if (onlyWords && layer.look.words.empty())
            continue;
        std::vector<std::array<double, 4>> holes;
        for (const std::string& name : layer.cutouts) {
            // The first layer with that name is used. If that first match is this layer itself,
            // the cutout fails even when a later layer has the same name.
            auto found = std::find_if(layers.begin(), layers.end(),
                                      [&](const PendingLayer& other) { return other.name == name; });
            if (found == layers.end() || &*found == &layer) {
                std::fprintf(stderr, "%s: cutout names no other layer of the set: %s\n", layer.where.c_str(),
                             name.c_str());
                return false;
            }
            // The hole is the other layer's rectangle in this layer's coordinates, widened by the
            // margin on each side. With the other layer at (120, 40), 50 x 30, and this one at
            // (100, 20), the hole is (16, 16), 58 x 38.
            holes.push_back({static_cast<double>(found->x - layer.x) - kCutOutMargin,
                             static_cast<double>(found->y - layer.y) - kCutOutMargin,
                             found->look.width + 2 * kCutOutMargin, found->look.height + 2 * kCutOutMargin});
        }
        if (!WritePicture(folder, layer.name, layer.look, holes, words))
            return false;
    }
    return true;
}

// Appends the index lines of one description to `index` and its layers to `layers`. A part (every
// description after the first) joins the first one's section and may not open its own.
bool ReadDescription(const std::string& descriptionPath, bool isPart, std::string& index, bool& haveSection,
                     std::vector<PendingLayer>& layers)
{
    std::ifstream in(descriptionPath);
    if (!in) {
        std::fprintf(stderr, "pavo_contentgen: cannot read %s\n", descriptionPath.c_str());
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Dropping the '\r' lets CRLF descriptions parse the same way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string first;
        // Blank lines and lines whose first word starts with '#' are skipped.
        if (!(words >> first) || first[0] == '#')
            continue;
        auto fail = [&](const char* what) {
            std::fprintf(stderr, "%s:%d: %s\n", descriptionPath.c_str(), number, what);
            return false;
        };
        if (first[0] == '[') {
            if (isPart)
                return fail("a part of a layer set has no section of its own");
            // A section line goes into the index as it stands.
            index += line + "\r\n";
            haveSection = true;
            continue;
        }
        if (!haveSection) {
            // Entries before any section line go under an implied [layers].
            index += "[layers]\r\n";
            haveSection = true;
        }
        if (first == "raw") {
            std::string name, value;
            // "raw name rest" goes into the index as "name=rest" and paints no picture.
            if (!(words >> name))
                return fail("raw needs a layer name");
            std::getline(words >> std::ws, value);
            index += name + "=" + value + "\r\n";
            continue;
        }
        LayerLook look;
        long x = 0, y = 0, depth = 0;
        // For example "door 10 20 0 panel 64 32" indexes as "door=10 20 64 32 0 255 0".
        if (!(words >> x >> y >> depth >> look.look >> look.width >> look.height) || look.width < 1 ||
            look.height < 1 || look.width > 4096 || look.height > 4096)
            return fail("expected: layer x y depth look width height [#rrggbb [#rrggbb]] [opacity=N]");
        int& opacity = look.opacity;
        int colours = 0;
        PendingLayer pending;
        // Options may come in any order. The first bare colour sets colour and the second sets
        // `second`; a third fails.
        for (std::string word; words >> word;) {
            if (word.rfind("opacity=", 0) == 0)
                opacity = std::atoi(word.c_str() + 8);
            else if (word.rfind("cutout=", 0) == 0) {
                std::istringstream names(word.substr(7));
                // Empty names are skipped, so "cutout=a,,b" gives a and b. Several cutout= words
                // add to the same list.
                for (std::string name; std::getline(names, name, ',');)
                    if (!name.empty())
                        pending.cutouts.push_back(name);
                if (pending.cutouts.empty())
                    return fail("cutout= names one or more layers, separated by commas");
            } else if (word.rfind("words=", 0) == 0) {
                look.words = word.substr(6);
                if (look.words.find('.') == std::string::npos)
                    return fail("words=<section>.<key>");
            } else if (word.rfind("ink=", 0) == 0) {
                if (!ParseColour(word.substr(4), look.ink))
                    return fail("bad ink colour (ink=#rrggbb)");
            } else if (word.rfind("cut=", 0) == 0 || word.rfind("cell=", 0) == 0 ||
                       word.rfind("wordbox=", 0) == 0) {
                // word[1] being 'u' marks cut=; after that, a leading 'c' is cell= and anything
                // else is wordbox=.
                int* values = word[1] == 'u' ? look.cut : word[0] == 'c' ? look.cell : look.wordBox;
                if (std::sscanf(word.c_str() + word.find('=') + 1, "%d,%d,%d,%d", &values[0], &values[1], &values[2],
                                &values[3]) != 4)
                    return fail("cut=x,y,w,h, cell=col,row,cols,rows and wordbox=x,y,w,h take four numbers");
            } else if (!ParseColour(word, colours++ == 0 ? look.colour : look.second) || colours > 2)
                return fail("bad colour (#rrggbb, at most two)");
        }
        pending.name = first;
        pending.look = look;
        pending.x = x;
        pending.y = y;
        // Kept for the error messages WritePictures gives when a cutout cannot be found.
        pending.where = descriptionPath + ":" + std::to_string(number);
        layers.push_back(std::move(pending));
        // x, y, the picture's size, a blend mode, the opacity and the depth, as the layer export
        // writes them.
        index += first + "=" + std::to_string(x) + " " + std::to_string(y) + " " +
                 std::to_string(look.width) + " " + std::to_string(look.height) + " 0 " +
                 std::to_string(opacity) + " " + std::to_string(depth) + "\r\n";
    }
    return true;
}

} // namespace

bool WriteLayerSet(const std::string& descriptionPath, const std::string& folder)
{
    // One description becomes a set with no parts.
    return WriteLayerSet(std::vector<std::string>{descriptionPath}, folder);
}

bool WriteLayerSet(const std::vector<std::string>& descriptionPaths, const std::string& folder)
{
    // Without language texts, a layer with words= fails in WritePicture.
    return WriteLayerSet(descriptionPaths, folder, nullptr, false);
}

bool WriteLayerSet(const std::vector<std::string>& descriptionPaths, const std::string& folder,
                   const Words* words, bool onlyWords)
{
    std::error_code error;
    // The error is not checked here; WritePicture creates each picture's folder again and reports
    // any failure.
    std::filesystem::create_directories(folder, error);
    std::string index;
    bool haveSection = false;
    std::vector<PendingLayer> layers;
    for (size_t i = 0; i < descriptionPaths.size(); ++i)
        if (!ReadDescription(descriptionPaths[i], i > 0, index, haveSection, layers))
            return false;
    if (!WritePictures(folder, layers, words, onlyWords))
        return false;
    // With onlyWords, nothing is written after the pictures, and layers.ini stays as it was.
    return onlyWords || WriteWholeFile(folder + "/layers.ini", index);
}

} // namespace ContentGen
