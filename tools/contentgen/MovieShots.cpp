#include "tools/contentgen/MovieShots.h"

#include "tools/contentgen/Words.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace ContentGen {

namespace {

void ShotFill(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, double alpha = 1.0)
{
    FillVertical(cr, y0, y1, top, bottom, alpha);
    cairo_new_path(cr);
}

void ShotFlat(cairo_t* cr, uint32_t colour, double alpha = 1.0)
{
    SetColour(cr, colour, alpha);
    cairo_fill(cr);
}

void ShotStroke(cairo_t* cr, uint32_t colour, double width, double alpha = 1.0)
{
    SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A threshold in [0, 1) for one row's side of a glow and one of its steps: seeded, so a movie is
// the same bytes on every build.
double DitherThreshold(uint32_t seed, int row, int side, int step)
{
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(row) * 0x85EBCA77u ^
                 static_cast<uint32_t>(side) * 0x27D4EB2Fu ^ static_cast<uint32_t>(step) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// A soft round light: `colour` at `alpha` in the middle, nothing at `radius`. The movie keeps a
// picture as runs of nearly equal pixels, so a smooth fall of light would come out in rings of one
// colour each; the light is dithered instead, in steps the runs keep apart (about 8 of 255 in the
// brightest channel): each step's edge lies, row by row and on either side of the middle, at a
// random place within the step, so no ring shows and a row still crosses every edge once.
void Glow(cairo_t* cr, double x, double y, double radius, uint32_t colour, double alpha)
{
    cairo_surface_t* surface = cairo_get_target(cr);
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    double cx = x, cy = y, r = radius, unused = 0;
    cairo_user_to_device(cr, &cx, &cy);
    cairo_user_to_device_distance(cr, &r, &unused);
    r = std::abs(r);
    const uint32_t seed = static_cast<uint32_t>(cx * 7 + cy * 13 + r * 17);
    const double channels[3] = {(colour >> 16 & 0xFF) / 1.0, (colour >> 8 & 0xFF) / 1.0,
                                (colour & 0xFF) / 1.0};
    const double step = 8.0 / std::max(1.0, std::max({channels[0], channels[1], channels[2]}));
    for (int py = std::max(0, static_cast<int>(cy - r)); py < std::min(height, static_cast<int>(cy + r) + 1);
         ++py) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(py) * stride);
        for (int px = std::max(0, static_cast<int>(cx - r));
             px < std::min(width, static_cast<int>(cx + r) + 1); ++px) {
            const double t = std::hypot(px + 0.5 - cx, py + 0.5 - cy) / r;
            if (t >= 1)
                continue;
            // The light's fall: full to 0.45 of it at 0.4 of the radius, to nothing at the rim.
            const double light = alpha * (t < 0.4 ? 1 - 0.55 * t / 0.4 : 0.45 * (1 - t) / 0.6);
            const double steps = light / step;
            const int below = static_cast<int>(steps);
            const int side = px + 0.5 < cx ? 0 : 1;
            const double a = std::min(
                1.0, step * (below + (steps - below >= 1 - DitherThreshold(seed, py, side, below + 1))));
            if (a <= 0)
                continue;
            // Over what is there (premultiplied, as cairo keeps it).
            const uint32_t pixel = row[px];
            uint32_t out = static_cast<uint32_t>((pixel >> 24) * (1 - a) + 255 * a + 0.5) << 24;
            for (int c = 0; c < 3; ++c) {
                const int shift = 16 - 8 * c;
                out |= static_cast<uint32_t>(
                           std::min(255.0, (pixel >> shift & 0xFF) * (1 - a) + channels[c] * a + 0.5))
                       << shift;
            }
            row[px] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void Stars(cairo_t* cr, double w, double h, uint32_t seed, int count)
{
    for (int i = 0; i < count; ++i) {
        const double x = Noise(seed, i * 1.37, 0.3) * w * 1.5 - w * 0.25;
        const double y = Noise(seed + 3, i * 1.11, 0.9) * h * 1.4 - h * 0.2;
        if (x < 0 || y < 0 || x > w || y > h)
            continue;
        cairo_rectangle(cr, std::floor(x), std::floor(y), 2, 2);
        ShotFlat(cr, 0xFFF4DC, 0.5 + 0.5 * Noise(seed + 5, i, 2));
    }
}

// A ridge across the picture at `base`, rising and falling by up to `amplitude`.
void Ridge(cairo_t* cr, double w, double h, double base, double amplitude, uint32_t seed, uint32_t colour)
{
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 8)
        cairo_line_to(cr, x,
                      base - amplitude * (Noise(seed, x / 180.0, 0.5) - 0.5) * 2 -
                          amplitude * 0.3 * std::sin(x / 90.0));
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    ShotFlat(cr, colour);
}

// The house as a silhouette: a main block with a pitched roof, a wing, the lantern tower on the
// left; `scale` 1 is 300 pixels wide, (x, y) its foot at the left. Lit windows and a lit lantern glow.
void House(cairo_t* cr, double x, double y, double scale, uint32_t colour, double windowLight, double lantern)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 0, -90);
    cairo_line_to(cr, 20, -90);
    cairo_line_to(cr, 20, -170);
    cairo_line_to(cr, 14, -170);
    cairo_line_to(cr, 36, -200);
    cairo_line_to(cr, 58, -170);
    cairo_line_to(cr, 52, -170);
    cairo_line_to(cr, 52, -100);
    cairo_line_to(cr, 150, -150);
    cairo_line_to(cr, 230, -100);
    cairo_line_to(cr, 230, -120);
    cairo_line_to(cr, 245, -120);
    cairo_line_to(cr, 245, -92);
    cairo_line_to(cr, 250, -90);
    cairo_line_to(cr, 250, -70);
    cairo_line_to(cr, 300, -70);
    cairo_line_to(cr, 300, 0);
    cairo_close_path(cr);
    ShotFlat(cr, colour);
    // The tower's lantern room and the windows.
    cairo_rectangle(cr, 26, -164, 20, 18);
    ShotFlat(cr, lantern > 0 ? 0xFFE8A0 : Shade(colour, 1.6));
    const double windows[][2] = {{70, -70}, {110, -70}, {150, -70}, {190, -70},
                                 {90, -30}, {170, -30}, {265, -40}};
    for (const auto& wpos : windows) {
        cairo_rectangle(cr, wpos[0], wpos[1], 14, 20);
        ShotFlat(cr, windowLight > 0 ? Blend(Shade(colour, 1.4), 0xF0B050, windowLight) : Shade(colour, 1.4));
    }
    cairo_restore(cr);
    if (lantern > 0)
        Glow(cr, x + 36 * scale, y - 155 * scale, 140 * scale * lantern, 0xFFD880, 0.7);
}

// A painted thing from one of the scenes' painters, placed at (x, y) `scale` times its size.
void Place(cairo_t* cr, const std::function<void(Canvas&)>& paint, int w, int h, double x, double y,
           double scale)
{
    Canvas thing(w, h);
    paint(thing);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, thing.Surface(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The gallery inside: a dark wall, the window on the moon, the table; the great lantern on it, cold
// or with a small flame waiting.
void Gallery(Canvas& canvas, bool flame)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h * 0.78, 0x2A2434, 0x181420);
    for (int row = 0; row * 40 < h * 0.78; ++row)
        for (double x = (row % 2) * 40 - 40; x < w; x += 80) {
            cairo_rectangle(cr, x + 1, row * 40 + 1, 78, 38);
            ShotStroke(cr, 0x120E16, 2, 0.8);
        }
    cairo_rectangle(cr, 0, h * 0.78, w, h * 0.22);
    ShotFill(cr, h * 0.78, h, 0x2A1E16, 0x140E0A);
    Place(
        cr, [](Canvas& c) { PaintNightWindow(c, 0x0C1430, 0x2A3A5A, 5); }, 260, 300, w * 0.62, h * 0.08, 1.0);
    // Moonlight falling from the window onto the table.
    cairo_move_to(cr, w * 0.62, h * 0.2);
    cairo_line_to(cr, w * 0.62 + 260, h * 0.2);
    cairo_line_to(cr, w * 0.58, h * 0.8);
    cairo_line_to(cr, w * 0.3, h * 0.8);
    cairo_close_path(cr);
    ShotFlat(cr, 0xB8C8F0, 0.08);
    // The portrait of grandfather on the left, dark.
    cairo_rectangle(cr, w * 0.08, h * 0.12, 150, 190);
    ShotFlat(cr, 0x8A6A30);
    cairo_rectangle(cr, w * 0.08 + 14, h * 0.12 + 14, 122, 162);
    ShotFlat(cr, 0x2A2420);
    cairo_arc(cr, w * 0.08 + 75, h * 0.12 + 70, 26, 0, 2 * M_PI);
    ShotFlat(cr, 0x6A5040);
    cairo_move_to(cr, w * 0.08 + 30, h * 0.12 + 176);
    cairo_curve_to(cr, w * 0.08 + 40, h * 0.12 + 110, w * 0.08 + 110, h * 0.12 + 110, w * 0.08 + 120,
                   h * 0.12 + 176);
    cairo_close_path(cr);
    ShotFlat(cr, 0x3A2A22);
    // The table and the lantern.
    cairo_rectangle(cr, w * 0.34, h * 0.62, 300, 26);
    ShotFill(cr, h * 0.62, h * 0.62 + 26, 0x6A4424, 0x3A2410);
    cairo_rectangle(cr, w * 0.34 + 20, h * 0.62 + 26, 24, h * 0.25);
    cairo_rectangle(cr, w * 0.34 + 256, h * 0.62 + 26, 24, h * 0.25);
    ShotFlat(cr, 0x3A2410);
    const double lx = w * 0.34 + 150;
    if (flame)
        Glow(cr, lx, h * 0.44, 120, 0xFFB040, 0.5);
    Place(
        cr, [](Canvas& c) { PaintLantern(c, 0x706048, 0x201408); }, 100, 150, lx - 100, h * 0.62 - 296, 2.0);
    if (flame) {
        cairo_move_to(cr, lx, h * 0.4);
        cairo_curve_to(cr, lx + 12, h * 0.44, lx + 9, h * 0.47, lx, h * 0.47);
        cairo_curve_to(cr, lx - 9, h * 0.47, lx - 12, h * 0.44, lx, h * 0.4);
        ShotFill(cr, h * 0.4, h * 0.47, 0xFFF0B0, 0xF08020);
    }
}

bool MoorDusk(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h * 0.62);
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h * 0.62);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.08, 0.1, 0.24);
    cairo_pattern_add_color_stop_rgb(sky, 0.55, 0.36, 0.24, 0.38);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.93, 0.58, 0.32);
    cairo_set_source(cr, sky);
    cairo_fill(cr);
    cairo_pattern_destroy(sky);
    Stars(cr, w, h * 0.3, 11, 60);
    Glow(cr, w * 0.74, h * 0.6, 240, 0xFFC070, 0.55);
    cairo_arc(cr, w * 0.74, h * 0.6, 34, M_PI, 2 * M_PI);
    ShotFlat(cr, 0xFFD890);
    Ridge(cr, w, h, h * 0.6, 26, 3, 0x4A3850);
    House(cr, w * 0.2, h * 0.55, 0.55, 0x1E1826, 0, 0);
    Ridge(cr, w, h, h * 0.68, 30, 7, 0x2E2436);
    Ridge(cr, w, h, h * 0.82, 22, 9, 0x1C1620);
    // The path up to the house.
    cairo_move_to(cr, w * 0.44, h);
    cairo_curve_to(cr, w * 0.4, h * 0.86, w * 0.3, h * 0.8, w * 0.33, h * 0.66);
    cairo_line_to(cr, w * 0.34, h * 0.66);
    cairo_curve_to(cr, w * 0.33, h * 0.8, w * 0.48, h * 0.86, w * 0.56, h);
    cairo_close_path(cr);
    ShotFlat(cr, 0x4A3A3A);
    // Heather in the foreground.
    for (int i = 0; i < 22; ++i) {
        const double x = w * i / 21.0 + 20 * Noise(17, i, 0.5), y = h - 14 - 30 * Noise(19, i, 1.5);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, 40, 16);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        ShotFlat(cr, i % 3 ? 0x2E1A30 : 0x4A2440);
    }
    return true;
}

bool HouseDoor(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h, 0x0C1430, 0x24304E);
    Stars(cr, w, h * 0.4, 23, 80);
    cairo_arc(cr, w * 0.86, h * 0.16, 30, 0, 2 * M_PI);
    ShotFlat(cr, 0xFFF4D0);
    Glow(cr, w * 0.86, h * 0.16, 110, 0xFFF4D0, 0.25);
    // The front: stone courses, a roof edge, two dark windows and the open door in the middle.
    const double top = h * 0.18;
    cairo_move_to(cr, w * 0.08, h);
    cairo_line_to(cr, w * 0.08, top + 60);
    cairo_line_to(cr, w * 0.5, top - 40);
    cairo_line_to(cr, w * 0.92, top + 60);
    cairo_line_to(cr, w * 0.92, h);
    cairo_close_path(cr);
    ShotFlat(cr, 0x3E3844);
    for (double y = top + 70; y < h; y += 34)
        for (double x = w * 0.08 + (static_cast<int>(y / 34) % 2) * 30; x < w * 0.92 - 10; x += 60) {
            cairo_rectangle(cr, x + 1, y + 1, 58, 32);
            ShotStroke(cr, 0x24202A, 2);
        }
    cairo_move_to(cr, w * 0.06, top + 64);
    cairo_line_to(cr, w * 0.5, top - 46);
    cairo_line_to(cr, w * 0.94, top + 64);
    ShotStroke(cr, 0x1A1620, 14);
    for (int side = 0; side < 2; ++side) {
        const double wx = side ? w * 0.72 : w * 0.2;
        cairo_rectangle(cr, wx, h * 0.42, 80, 110);
        ShotFlat(cr, 0x141826);
        cairo_rectangle(cr, wx, h * 0.42, 80, 110);
        ShotStroke(cr, 0x6A5A48, 6);
        cairo_move_to(cr, wx + 40, h * 0.42);
        cairo_line_to(cr, wx + 40, h * 0.42 + 110);
        cairo_move_to(cr, wx, h * 0.42 + 50);
        cairo_line_to(cr, wx + 80, h * 0.42 + 50);
        ShotStroke(cr, 0x6A5A48, 4);
    }
    // The doorway, warm light inside, the door swung in; light spilling down the steps.
    const double dx = w * 0.5 - 70, dy = h * 0.44, dw = 140, dh = h * 0.46;
    cairo_move_to(cr, dx, dy + dh);
    cairo_line_to(cr, dx, dy + 70);
    cairo_arc(cr, dx + 70, dy + 70, 70, M_PI, 2 * M_PI);
    cairo_line_to(cr, dx + dw, dy + dh);
    cairo_close_path(cr);
    ShotFill(cr, dy, dy + dh, 0xF8D890, 0xE0A050);
    cairo_move_to(cr, dx + dw, dy + 60);
    cairo_line_to(cr, dx + dw - 36, dy + 40);
    cairo_line_to(cr, dx + dw - 36, dy + dh - 10);
    cairo_line_to(cr, dx + dw, dy + dh);
    cairo_close_path(cr);
    ShotFlat(cr, 0x4A2E18);
    cairo_move_to(cr, dx, dy + dh);
    cairo_line_to(cr, dx + dw, dy + dh);
    cairo_line_to(cr, dx + dw + 80, h);
    cairo_line_to(cr, dx - 80, h);
    cairo_close_path(cr);
    ShotFlat(cr, 0xD8A060, 0.5);
    for (int step = 0; step < 3; ++step) {
        cairo_rectangle(cr, dx - 30 - step * 26, dy + dh + step * 16, dw + 60 + step * 52, 16);
        ShotStroke(cr, 0x2A2430, 2);
    }
    Glow(cr, w * 0.5, dy + dh * 0.6, 220, 0xFFC870, 0.3);
    return true;
}

bool LetterSheet(Canvas& canvas, const Words* words, std::string& why)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The desk's top, a candle on the left, the letter lying in its light.
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h, 0x4A3020, 0x2A1A10);
    for (int i = 0; i < 12; ++i) {
        cairo_move_to(cr, 0, 24 + i * 48);
        cairo_line_to(cr, w, 30 + i * 48);
        ShotStroke(cr, 0x24160C, 3, 0.7);
    }
    Glow(cr, w * 0.12, h * 0.3, 320, 0xFFC060, 0.35);
    cairo_rectangle(cr, w * 0.12 - 16, h * 0.26, 32, 150);
    ShotFill(cr, h * 0.26, h * 0.26 + 150, 0xF0E6CC, 0xC8B898);
    cairo_move_to(cr, w * 0.12, h * 0.1);
    cairo_curve_to(cr, w * 0.12 + 20, h * 0.18, w * 0.12 + 14, h * 0.25, w * 0.12, h * 0.25);
    cairo_curve_to(cr, w * 0.12 - 14, h * 0.25, w * 0.12 - 20, h * 0.18, w * 0.12, h * 0.1);
    ShotFill(cr, h * 0.1, h * 0.25, 0xFFF4C0, 0xF09020);
    cairo_save(cr);
    cairo_translate(cr, w * 0.12, h * 0.26 + 158);
    cairo_scale(cr, 60, 12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    ShotFlat(cr, 0xB08A3A);
    // The sheet, a shadow under it.
    const double sx = w * 0.22, sy = h * 0.05, sw = w * 0.72, sh = h * 0.9;
    cairo_rectangle(cr, sx + 8, sy + 10, sw, sh);
    ShotFlat(cr, 0x140C06, 0.6);
    cairo_rectangle(cr, sx, sy, sw, sh);
    ShotFill(cr, sy, sy + sh, 0xF4EAD0, 0xE6D6B0);
    cairo_rectangle(cr, sx, sy, sw, sh);
    ShotStroke(cr, 0xB8A47A, 2);
    if (!words) {
        why = "the letter's words need a language";
        return false;
    }
    static const char* const kLines[] = {"Letter.Heading", "Letter.Line1",    "Letter.Line2",
                                         "Letter.Line3",   "Letter.Line4",    "Letter.Line5",
                                         "Letter.Line6",   "Letter.Signature"};
    const double lineHeight = (sh - 60) / 9.0;
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const auto text = words->texts.find(kLines[i]);
        if (text == words->texts.end()) {
            why = std::string("no text \"") + kLines[i] + "\" in the language " + words->language;
            return false;
        }
        // The heading and the signature stand apart: the heading at the top, the name at the right.
        const bool heading = i == 0, signature = i + 1 == std::size(kLines);
        const double y = sy + 30 + lineHeight * (heading ? 0 : signature ? i + 0.6 : i + 0.3);
        const double x = signature ? sx + sw * 0.45 : sx + 40;
        const double boxW = signature ? sw * 0.5 : sw - 80;
        // Left-aligned lines, all in one size: each line's box is as wide as its words.
        const double size = heading ? lineHeight * 0.56 : lineHeight * 0.48;
        cairo_text_extents_t extents;
        SelectLabelFont(cr, size);
        cairo_text_extents(cr, text->second.c_str(), &extents);
        const double width = std::min(boxW, std::max(extents.width, extents.x_advance) + 12);
        if (!PaintWords(canvas, text->second, 0x241A40, x, y, width, lineHeight * 0.8, size, why))
            return false;
    }
    return true;
}

bool DoorUnbarred(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h, 0x3A3028, 0x1E1812);
    for (int row = 0; row * 44 < h; ++row)
        for (double x = (row % 2) * 45 - 45; x < w; x += 90) {
            cairo_rectangle(cr, x + 1, row * 44 + 1, 88, 42);
            ShotStroke(cr, 0x181210, 2, 0.8);
        }
    // The doorway with light beyond, the door standing open, its bar leaning on the wall.
    const double dx = w * 0.38, dy = h * 0.12, dw = 250, dh = h * 0.78;
    cairo_rectangle(cr, dx - 20, dy - 20, dw + 40, dh + 20);
    ShotFlat(cr, 0x5A4E40);
    cairo_rectangle(cr, dx, dy, dw, dh);
    ShotFill(cr, dy, dy + dh, 0xE8C888, 0xB88A50);
    cairo_move_to(cr, dx, dy);
    cairo_line_to(cr, dx - 90, dy + 30);
    cairo_line_to(cr, dx - 90, dy + dh - 10);
    cairo_line_to(cr, dx, dy + dh);
    cairo_close_path(cr);
    ShotFill(cr, dy, dy + dh, 0x6A4422, 0x4A2E16);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, dx - 90 * i / 4.0, dy + 30 * i / 4.0);
        cairo_line_to(cr, dx - 90 * i / 4.0, dy + dh - 10 * i / 4.0);
        ShotStroke(cr, 0x2A1A0C, 2);
    }
    for (const double t : {0.25, 0.75}) {
        cairo_move_to(cr, dx, dy + dh * t);
        cairo_line_to(cr, dx - 90, dy + 30 + (dh - 40) * t);
        ShotStroke(cr, 0x4A4A52, 8);
    }
    cairo_move_to(cr, dx + dw + 40, h * 0.95);
    cairo_line_to(cr, dx + dw + 120, h * 0.25);
    ShotStroke(cr, 0x2A1A0C, 26);
    cairo_move_to(cr, dx + dw + 40, h * 0.95);
    cairo_line_to(cr, dx + dw + 120, h * 0.25);
    ShotStroke(cr, 0x6A4422, 20);
    // The light on the floor.
    cairo_move_to(cr, dx, dy + dh);
    cairo_line_to(cr, dx + dw, dy + dh);
    cairo_line_to(cr, dx + dw + 90, h);
    cairo_line_to(cr, dx - 60, h);
    cairo_close_path(cr);
    ShotFlat(cr, 0xD8B070, 0.45);
    return true;
}

bool BurnerFlame(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The workshop's wall of shelves behind, the bench, the burner with its flame in the middle.
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h, 0x2A2018, 0x140E0A);
    for (int shelf = 0; shelf < 3; ++shelf) {
        const double y = h * (0.2 + shelf * 0.22);
        cairo_rectangle(cr, 0, y, w, 12);
        ShotFlat(cr, 0x4A3420);
        for (int i = 0; i < 16; ++i) {
            const double bx = 30 + i * 64 + 20 * Noise(31, i, shelf);
            const double bh = 40 + 40 * Noise(37, i, shelf);
            cairo_rectangle(cr, bx, y - bh, 20 + 14 * Noise(41, i, shelf), bh);
            ShotFlat(cr, Shade(i % 3 ? 0x5A4A3A : 0x3A4A5A, 0.8));
        }
    }
    cairo_rectangle(cr, 0, h * 0.78, w, h * 0.22);
    ShotFill(cr, h * 0.78, h, 0x5A3C22, 0x2A1A0E);
    Glow(cr, w / 2, h * 0.5, 360, 0xFF9A40, 0.45);
    Place(
        cr, [](Canvas& c) { PaintBurner(c, 3, 0, 0xB08A3A, 0x2A1A08, 7); }, 220, 260, w / 2 - 187,
        h * 0.82 - 430, 1.7);
    return true;
}

bool StairsDown(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // A spiral of steps round a stone newel, going down into the dark; a lamp on a step below.
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h, 0x2A2630, 0x0A080C);
    const double cx = w * 0.5;
    for (int step = 0; step < 10; ++step) {
        const double a0 = -0.9 + step * 0.34, a1 = a0 + 0.34;
        const double y = h * 0.15 + step * 42;
        const double r0 = 70, r1 = 420;
        cairo_move_to(cr, cx + std::sin(a0) * r0, y);
        cairo_line_to(cr, cx + std::sin(a0) * r1, y + std::cos(a0) * 40);
        cairo_line_to(cr, cx + std::sin(a1) * r1, y + std::cos(a1) * 40);
        cairo_line_to(cr, cx + std::sin(a1) * r0, y);
        cairo_close_path(cr);
        const double light = 1.0 - step * 0.075;
        ShotFlat(cr, Shade(0x6A6070, light));
        cairo_move_to(cr, cx + std::sin(a0) * r1, y + std::cos(a0) * 40);
        cairo_line_to(cr, cx + std::sin(a1) * r1, y + std::cos(a1) * 40);
        cairo_line_to(cr, cx + std::sin(a1) * r1, y + std::cos(a1) * 40 + 16);
        cairo_line_to(cr, cx + std::sin(a0) * r1, y + std::cos(a0) * 40 + 16);
        cairo_close_path(cr);
        ShotFlat(cr, Shade(0x3A3440, light));
    }
    cairo_rectangle(cr, cx - 70, 0, 140, h);
    ShotFill(cr, 0, h, 0x4A4452, 0x1A1620);
    // The curving wall on both sides.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, side < 0 ? 0 : w, 0);
        cairo_line_to(cr, cx + side * 330, 0);
        cairo_curve_to(cr, cx + side * 460, h * 0.4, cx + side * 430, h * 0.8, cx + side * 380, h);
        cairo_line_to(cr, side < 0 ? 0 : w, h);
        cairo_close_path(cr);
        ShotFill(cr, 0, h, 0x3A3440, 0x141018);
    }
    const double lx = cx + 190, ly = h * 0.62;
    Glow(cr, lx, ly, 200, 0xFFB050, 0.55);
    Place(
        cr, [](Canvas& c) { PaintLantern(c, 0xF8D880, 0x2A1A08); }, 60, 90, lx - 45, ly - 80, 1.5);
    return true;
}

bool GalleryShot(Canvas& canvas, bool flame)
{
    Gallery(canvas, flame);
    return true;
}

bool LanternLit(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h * 0.7, 0x0A1028, 0x24304E);
    Stars(cr, w, h * 0.6, 47, 120);
    Ridge(cr, w, h, h * 0.7, 24, 13, 0x1C1A28);
    House(cr, w * 0.34, h * 0.74, 1.1, 0x120E18, 0.8, 1.6);
    // Rays from the lantern out over the moor, each long enough to leave the frame whatever its
    // direction: a ray ending in the sky would show its square end.
    const double lx = w * 0.34 + 36 * 1.1, ly = h * 0.74 - 155 * 1.1;
    const double reach = std::hypot(w, h);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6 + 0.2;
        cairo_move_to(cr, lx, ly);
        cairo_line_to(cr, lx + std::cos(a - 0.05) * reach, ly + std::sin(a - 0.05) * reach);
        cairo_line_to(cr, lx + std::cos(a + 0.05) * reach, ly + std::sin(a + 0.05) * reach);
        cairo_close_path(cr);
        ShotFlat(cr, 0xFFE8A0, 0.08);
    }
    Ridge(cr, w, h, h * 0.86, 20, 17, 0x100C14);
    return true;
}

bool HouseAwake(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    ShotFill(cr, 0, h, 0x0C1430, 0x2A3A5A);
    Stars(cr, w, h * 0.5, 53, 90);
    House(cr, w * 0.12, h * 0.95, 2.6, 0x1A1622, 1.0, 1.0);
    Ridge(cr, w, h, h * 0.97, 10, 19, 0x0C0A10);
    return true;
}

} // namespace

bool PaintShot(const std::string& name, Canvas& canvas, const Words* words, std::string& why)
{
    static const std::map<std::string, std::function<bool(Canvas&, const Words*, std::string&)>> kShots = {
        {"moor_dusk", [](Canvas& c, const Words*, std::string&) { return MoorDusk(c); }},
        {"house_door", [](Canvas& c, const Words*, std::string&) { return HouseDoor(c); }},
        {"gallery_dark", [](Canvas& c, const Words*, std::string&) { return GalleryShot(c, false); }},
        {"letter_sheet", LetterSheet},
        {"door_unbarred", [](Canvas& c, const Words*, std::string&) { return DoorUnbarred(c); }},
        {"burner_flame", [](Canvas& c, const Words*, std::string&) { return BurnerFlame(c); }},
        {"stairs_down", [](Canvas& c, const Words*, std::string&) { return StairsDown(c); }},
        {"gallery_ready", [](Canvas& c, const Words*, std::string&) { return GalleryShot(c, true); }},
        {"lantern_lit", [](Canvas& c, const Words*, std::string&) { return LanternLit(c); }},
        {"house_awake", [](Canvas& c, const Words*, std::string&) { return HouseAwake(c); }},
    };
    const auto shot = kShots.find(name);
    if (shot == kShots.end()) {
        why = "no such shot";
        return false;
    }
    return shot->second(canvas, words, why);
}

} // namespace ContentGen
