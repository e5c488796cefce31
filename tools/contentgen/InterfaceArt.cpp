// Interface pictures: buttons, the dark backdrop, the popup frame, hints, the strike line, the
// loupe and the particle cells (white, so the game can tint them).
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace ContentGen {

namespace {

constexpr uint32_t kInk = 0x2A1808;

// The new sub-path keeps the arc from being joined by a line to any current point.
void RoundButton(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
}

// A brass disc with a cross; `light` brightens it (hover), `pressed` sinks it by a pixel.
void CrossButton(Canvas& c, double cx, double light, bool pressed)
{
    cairo_t* cr = c.Cr();
    // A pressed button drops one pixel and gets no shadow, so it sits flat.
    const double cy = pressed ? 19 : 18;
    if (!pressed)
        DropShadow(c, [cx](cairo_t* s) { RoundButton(s, cx + 1, 19, 15); }, 1, 1, 2, 0.5);
    RoundButton(cr, cx, cy, 15);
    const uint32_t top = light > 0 ? 0xFFE8A8 : 0xE8C070;
    const uint32_t bottom = pressed ? 0x7A4C14 : (light > 0 ? 0xB88030 : 0x9A6420);
    // Pressed reverses the gradient, dark at the top and light at the bottom, so the disc reads as
    // sunk.
    FillVertical(cr, cy - 15, cy + 15, pressed ? bottom : top, pressed ? top : bottom);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 6, cy - 6);
    cairo_line_to(cr, cx + 6, cy + 6);
    cairo_move_to(cr, cx + 6, cy - 6);
    cairo_line_to(cr, cx - 6, cy + 6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4);
    SetColour(cr, 0x5A1A0C);
    cairo_stroke(cr);
}

// Draws a 130 x 34 plate at (4, 4) in its 140 x 44 canvas; over adds a glow and lighter colours.
void SkipButton(Canvas& c, bool over)
{
    cairo_t* cr = c.Cr();
    auto plate = [](cairo_t* s) { RoundedRect(s, 4, 4, 130, 34, 12); };
    DropShadow(c, plate, 2, 3, 3, 0.5);
    if (over) {
        // A warm glow around the lit plate.
        cairo_save(cr);
        // The glow rectangle extends 3 px beyond the plate on every side.
        RoundedRect(cr, 1, 1, 136, 40, 15);
        SetColour(cr, 0xFFD060, 0.35);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    plate(cr);
    FillVertical(cr, 4, 38, over ? 0x8AA8E0 : 0x5A78B0, over ? 0x2E4C88 : 0x1E3462);
    SetColour(cr, over ? 0xFFE8A0 : 0xC8A050);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Grain goes on before the label, so the text stays clear of it. Different seeds give each
    // state its own fixed grain.
    AddGrain(c, over ? 52 : 51, 8, 0.07);
    CentredLabel(cr, "Skip", 20, 69, 21);
    SetColour(cr, over ? 0xFFFFFF : 0xF4E8D0);
    // The label path is kept after filling so a thin dark stroke can outline the letters.
    cairo_fill_preserve(cr);
    SetColour(cr, kInk, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
}

// Draws 2 * points vertices that alternate between outer and inner radius, pi / points apart,
// starting at the top and turned by turn. With points 4, the outer tips fall at 0, 90, 180 and 270
// degrees from the top.
void StarPath(cairo_t* cr, double cx, double cy, int points, double outer, double inner, double turn)
{
    for (int i = 0; i < points * 2; ++i) {
        const double a = turn + i * M_PI / points - M_PI / 2;
        const double r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// White at alpha at the centre, 60 % of that at 0.4 of the radius, and clear at the edge.
void SoftDot(cairo_t* cr, double cx, double cy, double r, double alpha)
{
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.4, 1, 1, 1, alpha * 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

} // namespace

bool WriteButtons(const std::string& dir)
{
    Canvas cross(108, 36);
    // The cross strip holds three 36 px cells: normal, lit and pressed.
    CrossButton(cross, 18, 0, false);
    CrossButton(cross, 54, 1, false);
    CrossButton(cross, 90, 0, true);
    Canvas skip(140, 44);
    SkipButton(skip, false);
    Canvas skipOver(140, 44);
    SkipButton(skipOver, true);
    return SaveRgba(cross, dir + "/button_cross.png") && SaveRgba(skip, dir + "/button_skip.png") &&
           SaveRgba(skipOver, dir + "/button_skip_over.png");
}

bool WriteDarkBack(const std::string& dir)
{
    Canvas c(1024, 768);
    cairo_t* cr = c.Cr();
    // The gradient ends at radius 660, just past the 640 px from the centre to a corner, so it
    // runs its full length across the picture.
    cairo_pattern_t* p = cairo_pattern_create_radial(512, 384, 80, 512, 384, 660);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.10, 0.09, 0.13);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.01, 0.01, 0.02);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    AddGrain(c, 61, 24, 0.25);
    return SaveOpaque(c, dir + "/dark_back.png");
}

bool WriteFieldBorder(const std::string& dir)
{
    Canvas c(400, 300);
    cairo_t* cr = c.Cr();
    // The even-odd rule makes the inner rounded rectangle cut a hole. The border is 24 px wide on
    // every side: outer from 2, inner from 26.
    auto frame = [](cairo_t* s) {
        cairo_set_fill_rule(s, CAIRO_FILL_RULE_EVEN_ODD);
        RoundedRect(s, 2, 2, 396, 296, 18);
        RoundedRect(s, 26, 26, 348, 248, 8);
    };
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    frame(cr);
    FillVertical(cr, 2, 298, 0x8C5A30, 0x4A2C14);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A gilded inner bead and four corner studs.
    RoundedRect(cr, 20, 20, 360, 260, 10);
    SetColour(cr, 0xD8B060);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Each stud sits 14 px in from two edges, in the middle of the 2..26 border band.
    const double studs[4][2] = {{14, 14}, {386, 14}, {14, 286}, {386, 286}};
    for (const auto& s : studs) {
        cairo_arc(cr, s[0], s[1], 6, 0, 2 * M_PI);
        FillVertical(cr, s[1] - 6, s[1] + 6, 0xFFF0B0, 0xA07020);
        SetColour(cr, kInk);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    AddGrain(c, 71, 10, 0.2);
    return SaveRgba(c, dir + "/field_border.png");
}

bool WriteHints(const std::string& dir)
{
    // A glowing orb that swells and settles over six frames.
    Canvas hint(64 * 6, 64);
    for (int f = 0; f < 6; ++f) {
        cairo_t* cr = hint.Cr();
        const double cx = f * 64 + 32;
        // swell = sin(f * pi / 6) gives 0, 0.5, 0.87, 1, 0.87 and 0.5, so the glow grows from
        // radius 20 to 30 and shrinks back.
        const double swell = std::sin(f * M_PI / 6);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, 32, 2, cx, 32, 20 + 10 * swell);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 0.85, 0.4, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.6, 0.1, 0);
        cairo_set_source(cr, p);
        cairo_arc(cr, cx, 32, 31, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // The star turns pi / 12 per frame, and its outer radius goes from 14 to 24 with the
        // swell.
        StarPath(cr, cx, 32, 4, 14 + 10 * swell, 3, f * M_PI / 12);
        SetColour(cr, 0xFFFFF0, 0.8);
        cairo_fill(cr);
    }

    Canvas circle(128, 128);
    {
        cairo_t* cr = circle.Cr();
        // The ring is clear up to radius 40, strongest at 40 + 0.55 * 22 ≈ 52, and clear again at
        // 62. Painting the whole canvas leaves the rest transparent.
        cairo_pattern_t* p = cairo_pattern_create_radial(64, 64, 40, 64, 64, 62);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.9, 0.5, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 0.9, 0.5, 0.9);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.7, 0.2, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }

    // The hint button recharging: a dial that fills over eight frames, four to a row.
    Canvas rech(64 * 4, 64 * 2);
    for (int f = 0; f < 8; ++f) {
        cairo_t* cr = rech.Cr();
        // Frame f lies in column f % 4 and row f / 4; f = 5 has its centre at (96, 96).
        const double cx = (f % 4) * 64 + 32;
        const double cy = (f / 4) * 64 + 32;
        cairo_arc(cr, cx, cy, 26, 0, 2 * M_PI);
        SetColour(cr, 0x201812, 0.8);
        cairo_fill(cr);
        cairo_move_to(cr, cx, cy);
        // The wedge starts at the top and sweeps (f + 1) / 8 of a turn, so frame 7 is a full disc.
        cairo_arc(cr, cx, cy, 24, -M_PI / 2, -M_PI / 2 + 2 * M_PI * (f + 1) / 8);
        cairo_close_path(cr);
        FillVertical(cr, cy - 24, cy + 24, 0xFFE890, 0xD09020);
        // The wedge path is dropped so the rim stroke draws only the circle.
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, 26, 0, 2 * M_PI);
        SetColour(cr, 0xC8A050);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    AddGrain(rech, 81, 6, 0.1);
    return SaveRgba(hint, dir + "/hint.png") && SaveRgba(circle, dir + "/hint_circle.png") &&
           SaveRgba(rech, dir + "/hint_rech.png");
}

bool WriteLine(const std::string& dir)
{
    // A white brush stroke with a ragged edge; the notepad tints it when it strikes a word out.
    Canvas c(256, 20);
    // Pixels are written directly, so cairo is flushed before and told of the change after, at
    // mark_dirty.
    cairo_surface_flush(c.Surface());
    uint8_t* data = cairo_image_surface_get_data(c.Surface());
    const int stride = cairo_image_surface_get_stride(c.Surface());
    for (int x = 0; x < 256; ++x) {
        const double centre = 10 + 2.0 * (Noise(91, x / 40.0, 0) - 0.5);
        const double half = 3.5 + 2.0 * Noise(92, x / 12.0, 0);
        // The stroke narrows to nothing at both ends and reaches full width 16 px in. At x = 8 the
        // taper is 0.5.
        const double taper = std::min(1.0, std::min(x, 255 - x) / 16.0);
        for (int y = 0; y < 20; ++y) {
            // Alpha is the tapered half-width minus the distance from the wandering centre line,
            // plus a half-pixel soft edge. With half * taper = 4, a distance of 3.5 gives 1 and a
            // distance of 4.5 gives 0.
            double a = std::clamp(half * taper - std::fabs(y + 0.5 - centre) + 0.5, 0.0, 1.0);
            a *= 0.75 + 0.25 * Noise(93, x / 3.0, y / 3.0);
            // The same byte v goes into all four bytes of the pixel; with colour equal to alpha in
            // cairo's premultiplied format, that is white at alpha v.
            const uint32_t v = static_cast<uint32_t>(a * 255 + 0.5);
            *reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4) = v * 0x01010101u;
        }
    }
    cairo_surface_mark_dirty(c.Surface());
    return SaveRgba(c, dir + "/line.png");
}

bool WriteLoop(const std::string& dir)
{
    Canvas c(96, 96);
    cairo_t* cr = c.Cr();
    // The shadow disc, radius 44, covers the rim, whose outer edge reaches 41 + 3.
    DropShadow(c, [](cairo_t* s) { cairo_arc(s, 48, 48, 44, 0, 2 * M_PI); }, 3, 3, 3, 0.5);
    cairo_pattern_t* glass = cairo_pattern_create_radial(36, 36, 4, 48, 48, 40);
    cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(glass, 1, 0.6, 0.8, 0.9, 0.25);
    cairo_arc(cr, 48, 48, 40, 0, 2 * M_PI);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    cairo_arc(cr, 48, 48, 41, 0, 2 * M_PI);
    cairo_set_line_width(cr, 6);
    SetColour(cr, 0xC09038);
    cairo_stroke_preserve(cr);
    SetColour(cr, kInk);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A glint.
    cairo_arc(cr, 48, 48, 32, 3.6, 4.4);
    SetColour(cr, 0xFFFFFF, 0.8);
    cairo_set_line_width(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return SaveSplit(c, dir + "/loop.png", dir + "/loop_alpha.png");
}

bool WriteParts(const std::string& dir)
{
    // Eight white particle cells, four to a row: dot, small dot, four- and five-point stars,
    // ring, streak, diamond and a smoke puff.
    Canvas c(128, 64);
    // The cells are 32 px, centred at x 16, 48, 80 and 112 and at y 16 for the top row and 48 for
    // the bottom row.
    cairo_t* cr = c.Cr();
    SoftDot(cr, 16, 16, 15, 1);
    SoftDot(cr, 48, 16, 8, 1);
    StarPath(cr, 80, 16, 4, 15, 3, 0);
    SetColour(cr, 0xFFFFFF);
    cairo_fill(cr);
    // A small soft dot over the four-point star gives it a glowing core.
    SoftDot(cr, 80, 16, 6, 1);
    StarPath(cr, 112, 16, 5, 14, 6, 0);
    SetColour(cr, 0xFFFFFF, 0.9);
    cairo_fill(cr);
    cairo_arc(cr, 16, 48, 11, 0, 2 * M_PI);
    SetColour(cr, 0xFFFFFF, 0.85);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 48, 48);
    // Scaling y by 0.18 squashes the 30 px dot into a streak about 5 px tall.
    cairo_scale(cr, 1, 0.18);
    SoftDot(cr, 0, 0, 15, 1);
    cairo_restore(cr);
    cairo_move_to(cr, 80, 34);
    cairo_line_to(cr, 90, 48);
    cairo_line_to(cr, 80, 62);
    cairo_line_to(cr, 70, 48);
    cairo_close_path(cr);
    SetColour(cr, 0xFFFFFF, 0.9);
    cairo_fill(cr);
    // Five faint dots at scattered offsets overlap, building up a puff that is denser where they
    // meet.
    for (int i = 0; i < 5; ++i)
        SoftDot(cr, 112 + 6 * std::cos(i * 1.3), 48 + 5 * std::sin(i * 1.9), 9, 0.35);
    return SaveRgba(c, dir + "/parts.png");
}

} // namespace ContentGen
