// Pictures of the game group: the lantern's flicker, a sparkle and the diary.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Paint.h"

#include <cmath>

namespace ContentGen {

namespace {

constexpr uint32_t kGameInk = 0x22140A;

// Draws one 64 x 96 lantern frame whose left edge is at x0. flame, from 0.2 to 1.0 in the strip,
// scales the glow's radius and strength and the flame's height.
void Lantern(Canvas& c, double x0, double flame, uint32_t seed)
{
    cairo_t* cr = c.Cr();
    const double cx = x0 + 32;
    // The glow behind the glass.
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, 54, 2, cx, 54, 26 + 6 * flame);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.4, 0.55 + 0.3 * flame);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.6, 0.1, 0);
    cairo_set_source(cr, glow);
    // The glow's radius is 26 + 6 * flame, so at flame 1 it is 32, which is exactly half the
    // frame's width, and the glow fades out at the frame's sides.
    cairo_rectangle(cr, x0, 0, 64, 96);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    // Glass, flame, then the iron frame over them.
    RoundedRect(cr, cx - 14, 34, 28, 40, 4);
    FillVertical(cr, 34, 74, 0xFFF0C0, 0xF0B050, 0.75);
    cairo_new_path(cr);
    // Noise is sampled at x0 / 10 with a per-frame seed, so even frames with similar flame values
    // get different flame heights.
    const double h = 12 + 8 * flame + 3 * Noise(seed, x0 / 10.0, 0);
    cairo_move_to(cr, cx, 66 - h);
    // The two curves mirror each other about cx, running from the tip at 66 - h down to the base
    // at 67.
    cairo_curve_to(cr, cx + 7, 60 - h / 2, cx + 6, 66, cx, 67);
    cairo_curve_to(cr, cx - 6, 66, cx - 7, 60 - h / 2, cx, 66 - h);
    FillVertical(cr, 66 - h, 67, 0xFFFFE0, 0xFF8A20);
    cairo_new_path(cr);
    SetColour(cr, 0x2E2A28);
    cairo_set_line_width(cr, 3);
    RoundedRect(cr, cx - 15, 33, 30, 42, 4);
    cairo_move_to(cr, cx, 33);
    cairo_line_to(cr, cx, 75);
    cairo_stroke(cr);
    // The base and the cap share one gradient spanning 26..82 and one dark stroke.
    RoundedRect(cr, cx - 18, 74, 36, 8, 2);
    RoundedRect(cr, cx - 16, 26, 32, 8, 3);
    FillVertical(cr, 26, 82, 0x5A5450, 0x1E1A18);
    SetColour(cr, kGameInk);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // The arc from pi to 2 pi runs over the top, which gives the carrying handle above the cap.
    cairo_arc(cr, cx, 18, 8, M_PI, 2 * M_PI);
    SetColour(cr, 0x3A3430);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

} // namespace

// The five frames sit side by side, with the flame rising to 1.0 in the middle frame and falling
// back. Seeds 100..104 keep each frame's noise fixed.
bool WriteLantern(const std::string& dir)
{
    Canvas c(64 * 5, 96);
    const double flames[5] = {0.2, 0.5, 1.0, 0.7, 0.35};
    for (int f = 0; f < 5; ++f)
        Lantern(c, f * 64, flames[f], 100 + f);
    // Grain is added once over the whole strip, after every frame is drawn.
    AddGrain(c, 111, 5, 0.05);
    return SaveRgba(c, dir + "/lantern.png");
}

bool WriteSparkle(const std::string& dir)
{
    Canvas c(32 * 8, 32);
    cairo_t* cr = c.Cr();
    for (int f = 0; f < 8; ++f) {
        const double cx = f * 32 + 16;
        // The size follows a half sine over the eight frames. Frame 0 gives 4 + 11 * sin(pi / 16)
        // ≈ 6.1, frames 3 and 4 peak near 14.8, and frame 7 mirrors frame 0.
        const double size = 4 + 11 * std::sin((f + 0.5) * M_PI / 8);
        cairo_save(cr);
        cairo_translate(cr, cx, 16);
        cairo_rotate(cr, f * M_PI / 16);
        // Eight rays alternate between full and 0.3 length. Between each pair, a point at 0.12 of
        // the size pulls the outline inward, giving thin spikes.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            const double r = i % 2 ? size * 0.3 : size;
            if (i == 0)
                cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
            cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
            const double m = a + M_PI / 8;
            cairo_line_to(cr, size * 0.12 * std::cos(m), size * 0.12 * std::sin(m));
        }
        cairo_close_path(cr);
        SetColour(cr, 0xFFF8D8, 0.95);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    return SaveRgba(c, dir + "/sparkle.png");
}

bool WriteDiary(const std::string& dir)
{
    Canvas c(200, 150);
    cairo_t* cr = c.Cr();
    // The same path serves the drop shadow and the cover, so the two line up.
    auto book = [](cairo_t* s) { RoundedRect(s, 12, 10, 172, 128, 8); };
    DropShadow(c, book, 4, 5, 4, 0.5);
    // Page edges, then the leather cover.
    RoundedRect(cr, 18, 16, 168, 124, 6);
    FillVertical(cr, 16, 140, 0xF4ECD8, 0xD8CCB0);
    cairo_new_path(cr);
    book(cr);
    FillVertical(cr, 10, 138, 0x8A2E24, 0x4A1410);
    SetColour(cr, kGameInk);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    RoundedRect(cr, 24, 20, 148, 108, 5);
    SetColour(cr, 0xD8B060, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The clasp.
    RoundedRect(cr, 170, 62, 22, 22, 4);
    FillVertical(cr, 62, 84, 0xFFE8A0, 0xA07020);
    SetColour(cr, kGameInk);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    CentredLabel(cr, "Diary", 26, 98, 74);
    SetColour(cr, 0xE8C878);
    cairo_fill(cr);
    AddGrain(c, 121, 7, 0.18);
    return SaveSplit(c, dir + "/diary.png", dir + "/diary_alpha.png");
}

} // namespace ContentGen
