// The shell's painted pieces: the popups' boards, the title's logos, the main menu's house and its
// name plaque, and the marks on small buttons.
#include "tools/contentgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace ContentGen {

namespace {

// Fills the current path with a vertical gradient and starts a new path.
void FillDown(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, double alpha = 1.0)
{
    FillVertical(cr, y0, y1, top, bottom, alpha);
    cairo_new_path(cr);
}

void StrokeIn(cairo_t* cr, uint32_t colour, double width, double alpha = 1.0)
{
    SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Darkens the canvas toward its bottom edge: fully black over the last `band` pixels' lower half.
void FadeToBlack(Canvas& canvas, double band)
{
    const double h = canvas.Height();
    Modulate(canvas, [&](int, int y) { return std::clamp((h - y - band * 0.5) / (band * 0.5), 0.0, 1.0); });
}

} // namespace

void PaintBoard(Canvas& canvas, uint32_t wood, uint32_t paper, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    PaintWood(canvas, wood, Shade(wood, 0.25), seed);
    // The parchment set into the board, a carved edge round it.
    const double m = std::clamp(std::min(w, h) * 0.04, 12.0, 16.0);
    const int pw = static_cast<int>(w - 2 * m), ph = static_cast<int>(h - 2 * m);
    Canvas sheet(pw, ph);
    PaintPaper(sheet, paper, seed + 17);
    cairo_save(cr);
    RoundedRect(cr, m, m, pw, ph, 8);
    cairo_clip(cr);
    cairo_set_source_surface(cr, sheet.Surface(), m, m);
    cairo_paint(cr);
    cairo_restore(cr);
    RoundedRect(cr, m + 1.5, m + 2, pw - 3, ph - 3, 7);
    StrokeIn(cr, 0x000000, 4, 0.3);
    RoundedRect(cr, m, m, pw, ph, 8);
    StrokeIn(cr, Shade(wood, 0.35), 2);
    RoundedRect(cr, m - 2, m - 2, pw + 4, ph + 4, 10);
    StrokeIn(cr, Shade(wood, 1.5), 1, 0.6);
}

void PaintLogo(Canvas& canvas, int kind, uint32_t colour, uint32_t second, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    if (kind == 0) {
        // The makers' mark: a lantern glowing in the dark, its name below (drawn as words).
        cairo_rectangle(cr, 0, 0, w, h);
        SetColour(cr, Shade(second, 0.5));
        cairo_fill(cr);
        cairo_pattern_t* glow =
            cairo_pattern_create_radial(w / 2.0, h * 0.36, 10, w / 2.0, h * 0.36, h * 0.3);
        cairo_pattern_add_color_stop_rgba(glow, 0, (colour >> 16 & 0xFF) / 255.0,
                                          (colour >> 8 & 0xFF) / 255.0, (colour & 0xFF) / 255.0, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1, 0, 0, 0, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        Canvas lantern(150, 225);
        PaintLantern(lantern, 0xF8D880, 0x2A1A08);
        cairo_set_source_surface(cr, lantern.Surface(), (w - 150) / 2.0, h * 0.36 - 130);
        cairo_paint(cr);
    } else {
        // The game's title over the moor at night: the sky, the hills, the house with its lantern.
        Canvas sky(w, h);
        PaintNightSky(sky, colour, second, seed);
        cairo_set_source_surface(cr, sky.Surface(), 0, 0);
        cairo_paint(cr);
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= w; x += 8)
            cairo_line_to(cr, x, h * 0.7 - 40 * Noise(seed + 3, x / 140.0, 0.5) - 30 * std::sin(x / 260.0));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        FillDown(cr, h * 0.6, h, 0x141A22, 0x05070A);
        // The house on the ridge: a block, a pitched roof and a tower with the lantern lit.
        const double hx = w * 0.2, base = h * 0.68;
        cairo_rectangle(cr, hx, base - 70, 150, 70);
        cairo_move_to(cr, hx - 10, base - 70);
        cairo_line_to(cr, hx + 75, base - 120);
        cairo_line_to(cr, hx + 160, base - 70);
        cairo_rectangle(cr, hx + 110, base - 150, 34, 90);
        SetColour(cr, 0x07090C);
        cairo_fill(cr);
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(cr, hx + 18 + i * 44, base - 52, 14, 20);
            SetColour(cr, 0xE8B04A, i == 1 ? 0.9 : 0.55);
            cairo_fill(cr);
        }
        cairo_pattern_t* lamp =
            cairo_pattern_create_radial(hx + 127, base - 160, 2, hx + 127, base - 160, 60);
        cairo_pattern_add_color_stop_rgba(lamp, 0, 1, 0.86, 0.5, 0.95);
        cairo_pattern_add_color_stop_rgba(lamp, 1, 1, 0.86, 0.5, 0);
        cairo_set_source(cr, lamp);
        cairo_arc(cr, hx + 127, base - 160, 60, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(lamp);
        // A dark band under the title, so no star or the moon stands behind its letters.
        cairo_rectangle(cr, 0, h * 0.3, w, h * 0.26);
        cairo_pattern_t* band = cairo_pattern_create_linear(0, h * 0.3, 0, h * 0.56);
        cairo_pattern_add_color_stop_rgba(band, 0, 0.02, 0.03, 0.06, 0);
        cairo_pattern_add_color_stop_rgba(band, 0.25, 0.02, 0.03, 0.06, 0.92);
        cairo_pattern_add_color_stop_rgba(band, 0.75, 0.02, 0.03, 0.06, 0.92);
        cairo_pattern_add_color_stop_rgba(band, 1, 0.02, 0.03, 0.06, 0);
        cairo_set_source(cr, band);
        cairo_fill(cr);
        cairo_pattern_destroy(band);
    }
    AddGrain(canvas, seed + 9, 40, 0.06);
    // The title screen writes its "skip" line over the bottom: that stays black.
    FadeToBlack(canvas, 140);
}

void PaintManor(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed, const int windows[4])
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    // The moor in front, the house's dark mass behind it: wings, a roof, a chimney, the lantern tower.
    const Shape house = [&](cairo_t* s) {
        cairo_move_to(s, 0, h);
        cairo_line_to(s, 0, 210);
        cairo_line_to(s, 150, 170);
        cairo_line_to(s, 250, 170);
        // The lantern tower, its top under the lamp's glow.
        cairo_line_to(s, 290, 80);
        cairo_line_to(s, 300, 20);
        cairo_line_to(s, 360, 20);
        cairo_line_to(s, 370, 80);
        cairo_line_to(s, 410, 170);
        cairo_line_to(s, 560, 170);
        cairo_line_to(s, 640, 100);
        // The chimney that smokes.
        cairo_line_to(s, 690, 100);
        cairo_line_to(s, 690, 50);
        cairo_line_to(s, 730, 50);
        cairo_line_to(s, 730, 100);
        cairo_line_to(s, 760, 100);
        cairo_line_to(s, 840, 170);
        cairo_line_to(s, w, 210);
        cairo_line_to(s, w, h);
        cairo_close_path(s);
    };
    house(cr);
    FillDown(cr, 0, h, colour, Shade(colour, 0.45));
    Modulate(canvas, [&](int x, int y) {
        // Courses of stone: faint rows, and each block a shade of its own.
        const double row = std::floor(y / 18.0);
        const double block = std::floor((x + (static_cast<int>(row) % 2) * 22) / 44.0);
        const double edge = (y % 18 < 2 || (x + (static_cast<int>(row) % 2) * 22) % 44 < 2) ? 0.8 : 1.0;
        return edge * (0.88 + 0.24 * Noise(seed, block * 1.7, row * 2.3));
    });
    house(cr);
    StrokeIn(cr, second, 3);
    // Roof edges catching the moonlight.
    cairo_move_to(cr, 150, 170);
    cairo_line_to(cr, 250, 170);
    cairo_move_to(cr, 410, 170);
    cairo_line_to(cr, 560, 170);
    cairo_line_to(cr, 640, 100);
    StrokeIn(cr, 0x8090B0, 2, 0.5);
    // The two windows whose light flickers: open to what is drawn behind the house.
    for (int i = 0; i < 2; ++i) {
        const double wx = windows[2 * i], wy = windows[2 * i + 1];
        const double ww = 72, wh = 96;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, wx + 14, wy + wh - 12);
        cairo_line_to(cr, wx + 14, wy + 34);
        cairo_arc(cr, wx + ww / 2, wy + 34, ww / 2 - 14, M_PI, 2 * M_PI);
        cairo_line_to(cr, wx + ww - 14, wy + wh - 12);
        cairo_close_path(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        StrokeIn(cr, second, 4);
        // The cross of the window bars.
        cairo_move_to(cr, wx + ww / 2, wy + 14);
        cairo_line_to(cr, wx + ww / 2, wy + wh - 12);
        cairo_move_to(cr, wx + 14, wy + 50);
        cairo_line_to(cr, wx + ww - 14, wy + 50);
        StrokeIn(cr, second, 3);
        cairo_rectangle(cr, wx + 8, wy + wh - 14, ww - 16, 6);
        FillDown(cr, wy + wh - 14, wy + wh - 8, Shade(colour, 1.6), Shade(colour, 0.8));
    }
    // The moor's grass along the bottom.
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 6)
        cairo_line_to(cr, x, h - 70 - 26 * Noise(seed + 5, x / 90.0, 0.5));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    FillDown(cr, h - 100, h, 0x26301E, 0x0C100A);
}

void PaintPlaque(Canvas& canvas, uint32_t colour, uint32_t rim, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    const double r = h * 0.3;
    const Shape board = [&](cairo_t* s) { RoundedRect(s, 4, 4, w - 12, h - 12, r); };
    DropShadow(canvas, board, 3, 4, 5, 0.55);
    board(cr);
    FillDown(cr, 4, h - 8, Shade(colour, 1.2), Shade(colour, 0.7));
    Modulate(canvas, [&](int x, int y) { return 0.85 + 0.25 * Noise(seed, x / 70.0, y / 4.0); });
    board(cr);
    StrokeIn(cr, rim, 3);
    RoundedRect(cr, 10, 10, w - 24, h - 24, r * 0.7);
    StrokeIn(cr, rim, 1.2, 0.7);
}

void PaintMark(Canvas& canvas, char mark, uint32_t ink)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double cx = w / 2 - 1, cy = h / 2 - 1, s = std::min(w, h) * 0.24;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (mark == '<' || mark == '>') {
        const double d = mark == '<' ? -1 : 1;
        cairo_move_to(cr, cx + d * s, cy);
        cairo_line_to(cr, cx - d * s * 0.7, cy - s);
        cairo_line_to(cr, cx - d * s * 0.7, cy + s);
        cairo_close_path(cr);
        SetColour(cr, ink);
        cairo_fill(cr);
    } else if (mark == '^' || mark == 'd') {
        // Up (or down), over a wide flat button: as wide as the button is high allows.
        const double up = std::min(h * 0.3, w * 0.2) * (mark == 'd' ? -1 : 1);
        cairo_move_to(cr, cx - std::fabs(up) * 1.4, cy + up * 0.6);
        cairo_line_to(cr, cx, cy - up * 0.8);
        cairo_line_to(cr, cx + std::fabs(up) * 1.4, cy + up * 0.6);
        cairo_close_path(cr);
        SetColour(cr, ink);
        cairo_fill(cr);
    } else if (mark == 'v') {
        cairo_move_to(cr, cx - s, cy);
        cairo_line_to(cr, cx - s * 0.25, cy + s * 0.8);
        cairo_line_to(cr, cx + s, cy - s * 0.8);
        StrokeIn(cr, ink, std::max(2.5, s * 0.35));
    } else {
        cairo_move_to(cr, cx - s * 0.8, cy - s * 0.8);
        cairo_line_to(cr, cx + s * 0.8, cy + s * 0.8);
        cairo_move_to(cr, cx + s * 0.8, cy - s * 0.8);
        cairo_line_to(cr, cx - s * 0.8, cy + s * 0.8);
        StrokeIn(cr, ink, std::max(2.5, s * 0.35));
    }
}

} // namespace ContentGen
