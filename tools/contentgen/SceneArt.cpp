// Things of the quest scenes: the hall's chest (closed, open, and close up), its window on the sea,
// the gallery's window on the moor, and the workshop's cabinets with their name plates.
#include "tools/contentgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace ContentGen {

namespace {

// Fills the current path with FillVertical's gradient, then drops any path still left, so every
// later shape in this file starts from an empty path.
void SceneFill(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, double alpha = 1.0)
{
    FillVertical(cr, y0, y1, top, bottom, alpha);
    cairo_new_path(cr);
}

// Sets colour and width and strokes the current path, which cairo_stroke uses up; the line width
// stays set on the context afterwards.
void SceneStroke(cairo_t* cr, uint32_t colour, double width, double alpha = 1.0)
{
    SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Wood grain over what is drawn: streaks along x.
void SceneGrain(Canvas& canvas, uint32_t seed)
{
    // The factor runs from 0.86 (noise 0) to 1.08 (noise 1), so a pixel at noise 0.5 keeps 0.97 of
    // its colour. Dividing x by 60 and y by 4 makes the noise change slowly along x and fast along
    // y, which gives streaks running across. Modulate works on every drawn pixel of the canvas,
    // not only the last shape.
    Modulate(canvas, [&](int x, int y) { return 0.86 + 0.22 * Noise(seed, x / 60.0, y / 4.0); });
}

// An iron band with rivets, from (x0, y0) to (x1, y1), `width` wide.
void IronBand(cairo_t* cr, double x0, double y0, double x1, double y1, double width)
{
    // The line is drawn twice, because each stroke uses up the path: first 2 px wider in
    // near-black, then the grey band on top, which leaves a 1 px dark edge on each side.
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SceneStroke(cr, 0x1A1A1E, width + 2);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SceneStroke(cr, 0x5A5A62, width);
    // The rivet step is a fraction of the band, at least 0.12 and at least 24 px. A 100 px band
    // steps by 0.24, which gives rivets at t = 0.1, 0.34, 0.58 and 0.82. A long band has at most
    // the eight rivets of the 0.12 step. A zero-length band steps by infinity, so it gets its
    // single rivet at 0.1.
    const double length = std::hypot(x1 - x0, y1 - y0);
    for (double t = 0.1; t < 1; t += std::max(0.12, 24 / length)) {
        cairo_arc(cr, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width * 0.22, 0, 2 * M_PI);
        SetColour(cr, 0xA0A0A8);
        cairo_fill(cr);
    }
}

// The chest's front and domed lid in the box (x, y, w, h); the hasp's plate in the middle of the seam.
void ChestClosed(Canvas& canvas, double x, double y, double w, double h, uint32_t wood, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    // The seam is 38% of the way down the box; the domed lid lies above it and the body below.
    const double seam = y + h * 0.38;
    // The Bezier's control points sit at the top corners, so the dome never reaches y. At its
    // middle the curve is at 0.25 seam + 0.75 y, which is y + 0.095 h. The same shape casts the
    // shadow and gives the final outline.
    const Shape outline = [&](cairo_t* s) {
        cairo_move_to(s, x, y + h);
        cairo_line_to(s, x, seam);
        cairo_curve_to(s, x, y, x + w, y, x + w, seam);
        cairo_line_to(s, x + w, y + h);
        cairo_close_path(s);
    };
    // The shadow is drawn first so that it lies under the chest.
    DropShadow(canvas, outline, 4, 6, 6, 0.55);
    // The lid and the body, boards running across.
    cairo_move_to(cr, x, seam);
    cairo_curve_to(cr, x, y, x + w, y, x + w, seam);
    cairo_close_path(cr);
    // The lid is lit at its top (1.3) and darker at the seam. The body below goes from 1.0 down to
    // 0.6, so the chest darkens toward the floor.
    SceneFill(cr, y, seam, Shade(wood, 1.3), Shade(wood, 0.9));
    cairo_rectangle(cr, x, seam, w, h - (seam - y));
    SceneFill(cr, seam, y + h, Shade(wood, 1.0), Shade(wood, 0.6));
    // Three board joints split the body into quarters.
    for (int i = 1; i < 4; ++i) {
        const double by = seam + (y + h - seam) * i / 4.0;
        cairo_move_to(cr, x + 2, by);
        cairo_line_to(cr, x + w - 2, by);
        SceneStroke(cr, Shade(wood, 0.4), 1.2, 0.7);
    }
    // The grain comes before the seam line, the bands and the hasp, so those stay unstreaked. It
    // still shades everything drawn on the canvas so far, the shadow and any floor included.
    SceneGrain(canvas, seed);
    cairo_move_to(cr, x, seam);
    cairo_line_to(cr, x + w, seam);
    SceneStroke(cr, 0x140A04, 3);
    // Iron bands over lid and body, corner plates, and the hasp.
    for (int side = 0; side < 2; ++side) {
        // The bands sit at 20% and 80% of the width. Each starts lower the farther it lies from
        // the middle, to follow the dome: for both, |bx - centre| / w is 0.3, so they start at y +
        // 0.07 h + 0.06 h = y + 0.13 h.
        const double bx = side ? x + w * 0.8 : x + w * 0.2;
        IronBand(cr, bx, y + h * 0.07 + std::abs(bx - (x + w / 2)) / w * h * 0.2, bx, y + h - 2, w * 0.055);
    }
    // A horizontal band runs along the foot of the front, 6 px above the bottom.
    IronBand(cr, x + 3, y + h - 6, x + w - 3, y + h - 6, w * 0.04);
    // The hasp plate is 14% of the width and centred. It spans from 0.06 h above the seam to 0.14
    // h below it, and its path is drawn again for the rim stroke because the fill uses it up.
    RoundedRect(cr, x + w / 2 - w * 0.07, seam - h * 0.06, w * 0.14, h * 0.2, 3);
    SceneFill(cr, seam - h * 0.06, seam + h * 0.14, 0xB8A060, 0x6A5020);
    RoundedRect(cr, x + w / 2 - w * 0.07, seam - h * 0.06, w * 0.14, h * 0.2, 3);
    SceneStroke(cr, 0x2A1A08, 1.2);
    // The outline is stroked last, so its dark edge lies over the band ends.
    outline(cr);
    SceneStroke(cr, 0x140A04, 2.5);
}

} // namespace

// When closed, the chest box is inset 8 px left and 6 px top but 12 px right and 10 px below. That
// leaves room where the shadow's offset (4, 6) falls.
void PaintChest(Canvas& canvas, bool open, uint32_t wood, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    if (!open) {
        ChestClosed(canvas, 8, 6, w - 20, h - 16, wood, seed);
        // The keyhole in the hasp.
        const double cx = 8 + (w - 20) / 2, cy = 6 + (h - 16) * 0.42;
        cairo_arc(cr, cx, cy, 3, 0, 2 * M_PI);
        cairo_rectangle(cr, cx - 1.5, cy, 3, 7);
        SetColour(cr, 0x100804);
        cairo_fill(cr);
        return;
    }
    // Open: the lid stands up behind, its inside lined; the body below, dark inside.
    const double x = 8, bw = w - 20, top = h * 0.42, bottom = h - 10;
    // The lid is a trapezoid narrowing 14 px each side toward its top edge at y = 6. Its path is
    // traced again for the outline after the lining is filled.
    const Shape lid = [&](cairo_t* s) {
        cairo_move_to(s, x + 6, top + 4);
        cairo_line_to(s, x + 14, 6);
        cairo_line_to(s, x + bw - 14, 6);
        cairo_line_to(s, x + bw - 6, top + 4);
        cairo_close_path(s);
    };
    lid(cr);
    SceneFill(cr, 6, top, Shade(wood, 0.7), Shade(wood, 0.45));
    // The red lining is the same trapezoid inset, from y = 16 down to the body's top.
    cairo_move_to(cr, x + 18, top);
    cairo_line_to(cr, x + 24, 16);
    cairo_line_to(cr, x + bw - 24, 16);
    cairo_line_to(cr, x + bw - 18, top);
    cairo_close_path(cr);
    SceneFill(cr, 16, top, 0x6A1A18, 0x3A0C0A);
    lid(cr);
    SceneStroke(cr, 0x140A04, 2);
    // Translating by `top` and passing y = 0 lets ChestClosed draw the whole chest below the lid.
    // Its grain still works on canvas pixels, so it also streaks the lid already painted.
    cairo_save(cr);
    cairo_translate(cr, 0, top);
    ChestClosed(canvas, x, 0, bw, bottom - top, wood, seed);
    cairo_restore(cr);
    // The open mouth of the box, dark, over the lid's foot.
    cairo_rectangle(cr, x + 4, top - 2, bw - 8, (bottom - top) * 0.2);
    SceneFill(cr, top - 2, top + (bottom - top) * 0.2, 0x2A0808, 0x100404);
}

void PaintChestCloseUp(Canvas& canvas, bool open, uint32_t wood, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The floor of the hall round the chest.
    cairo_rectangle(cr, 0, 0, w, h);
    SceneFill(cr, 0, h, 0x3A2A1E, 0x1E140C);
    // Floor board joints run every 30 px, starting 18 px down.
    for (double y = 18; y < h; y += 30) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
        SceneStroke(cr, 0x140C06, 1.5, 0.6);
    }
    if (!open) {
        // The closed chest fills 84% of the width and 86% of the height, so the floor shows round
        // it.
        ChestClosed(canvas, w * 0.08, h * 0.06, w * 0.84, h * 0.86, wood, seed);
        return;
    }
    // Seen open from above: the lid leaning back with its lining, the velvet inside, the front wall.
    const double x0 = w * 0.08, x1 = w * 0.92, lidTop = h * 0.04, rim = h * 0.36, front = h * 0.74;
    cairo_move_to(cr, x0 + 10, rim);
    cairo_line_to(cr, x0 + 30, lidTop);
    cairo_line_to(cr, x1 - 30, lidTop);
    cairo_line_to(cr, x1 - 10, rim);
    cairo_close_path(cr);
    SceneFill(cr, lidTop, rim, Shade(wood, 0.9), Shade(wood, 0.6));
    cairo_move_to(cr, x0 + 26, rim - 4);
    cairo_line_to(cr, x0 + 42, lidTop + 12);
    cairo_line_to(cr, x1 - 42, lidTop + 12);
    cairo_line_to(cr, x1 - 26, rim - 4);
    cairo_close_path(cr);
    SceneFill(cr, lidTop, rim, 0x7A2420, 0x4A1210);
    // The inside: walls in perspective round the velvet floor.
    cairo_move_to(cr, x0, rim);
    cairo_line_to(cr, x1, rim);
    cairo_line_to(cr, x1 - 24, front - 10);
    cairo_line_to(cr, x0 + 24, front - 10);
    cairo_close_path(cr);
    SceneFill(cr, rim, front, 0x5A1814, 0x3A0C0A);
    // Nine velvet pleats fan from the rim to the floor of the chest. The i = 8 line reaches x1 -
    // 30 at the top and x1 - 36 at the bottom, so the pleats narrow with depth, as in perspective.
    for (int i = 0; i < 9; ++i) {
        cairo_move_to(cr, x0 + 30 + i * (x1 - x0 - 60) / 8.0, rim + 8);
        cairo_line_to(cr, x0 + 36 + i * (x1 - x0 - 72) / 8.0, front - 14);
        SceneStroke(cr, 0x2A0606, 1, 0.4);
    }
    // Both side walls are built as two subpaths and filled by one call in the same wood shade.
    cairo_move_to(cr, x0, rim);
    cairo_line_to(cr, x0 + 24, front - 10);
    cairo_line_to(cr, x0 + 24, front);
    cairo_line_to(cr, x0, front);
    cairo_close_path(cr);
    cairo_move_to(cr, x1, rim);
    cairo_line_to(cr, x1 - 24, front - 10);
    cairo_line_to(cr, x1 - 24, front);
    cairo_line_to(cr, x1, front);
    cairo_close_path(cr);
    SceneFill(cr, rim, front, Shade(wood, 0.7), Shade(wood, 0.45));
    cairo_rectangle(cr, x0, front - 10, x1 - x0, h * 0.96 - front + 10);
    SceneFill(cr, front - 10, h * 0.96, Shade(wood, 1.1), Shade(wood, 0.6));
    // Seed + 1 gives this grain a pattern different from the lid's. Like any Modulate, it also
    // shades the floor and the velvet.
    SceneGrain(canvas, seed + 1);
    IronBand(cr, x0 + 2, front - 6, x1 - 2, front - 6, 8);
    IronBand(cr, x0 + 2, rim, x1 - 2, rim, 6);
    // The hasp hangs open.
    RoundedRect(cr, w / 2 - 14, front - 4, 28, 36, 3);
    SceneFill(cr, front - 4, front + 32, 0xB8A060, 0x6A5020);
    cairo_rectangle(cr, x0, front - 10, x1 - x0, h * 0.96 - front + 10);
    SceneStroke(cr, 0x140A04, 2);
}

void PaintSeaView(Canvas& canvas, uint32_t sky, uint32_t sea, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The horizon is set just below the middle; the sky, sun path, waves and ship are all placed
    // relative to it.
    const double horizon = h * 0.52;
    cairo_rectangle(cr, 0, 0, w, horizon);
    SceneFill(cr, 0, horizon, Shade(sky, 0.85), Blend(sky, 0xFFE8C0, 0.5));
    // Clouds lit from below by a low sun.
    for (int i = 0; i < 6; ++i) {
        // Noise times 1.2 minus 0.1 puts cloud centres from -0.1 w to 1.1 w, so some clouds run
        // off the sides. Each cloud sits 5% of the height lower than the one before.
        const double cx = w * Noise(seed, i * 2.3, 0.5) * 1.2 - w * 0.1, cy = h * (0.1 + 0.05 * i);
        // The ellipse is a unit circle under a scale. The path keeps its device shape after the
        // restore, so the fill after it is not scaled.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, w * 0.16, h * 0.035);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColour(cr, 0xFFF4E0, 0.55);
        cairo_fill(cr);
    }
    // The arc from pi to 2 pi is the upper half of the disc, because cairo's y grows downward: a
    // sun half set on the horizon.
    cairo_arc(cr, w * 0.72, horizon - 4, h * 0.07, M_PI, 2 * M_PI);
    SetColour(cr, 0xFFE6A0);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    SceneFill(cr, horizon, h, Blend(sea, sky, 0.3), Shade(sea, 0.55));
    // The sun's path on the water and rows of waves toward the shore.
    for (int i = 0; i < 14; ++i) {
        // The sun path's rows spread quadratically, 0.5 i^2 below the horizon (84.5 px at i = 13).
        // They widen by 4 px per row, and their alpha falls from 0.5 to 0.11.
        const double y = horizon + 3 + i * i * 0.5;
        cairo_move_to(cr, w * 0.72 - 10 - i * 2, y);
        cairo_line_to(cr, w * 0.72 + 10 + i * 2, y);
        SceneStroke(cr, 0xFFE6A0, 1 + i * 0.15, 0.5 - i * 0.03);
    }
    for (int row = 0; row < 9; ++row) {
        // Waves get farther apart and larger toward the viewer. Row 8 lies 8 + 70.4 + 32 = 110.4
        // px below the horizon. Odd rows are shifted 14 px so the crests do not line up.
        const double y = horizon + 8 + row * row * 1.1 + row * 4;
        for (double x = -20 + (row % 2) * 14; x < w; x += 18 + row * 5) {
            cairo_move_to(cr, x, y);
            cairo_curve_to(cr, x + 4 + row, y - 2 - row * 0.4, x + 8 + row * 2, y - 2 - row * 0.4,
                           x + 12 + row * 3, y);
            SceneStroke(cr, 0xF0F4F8, 0.8 + row * 0.12, 0.35);
        }
    }
    // A sailing ship far out.
    const double sx = w * 0.3, sy = horizon + 2;
    cairo_move_to(cr, sx - 14, sy - 4);
    cairo_line_to(cr, sx + 14, sy - 4);
    cairo_line_to(cr, sx + 10, sy + 1);
    cairo_line_to(cr, sx - 10, sy + 1);
    cairo_close_path(cr);
    SetColour(cr, 0x2A1E16);
    cairo_fill(cr);
    cairo_move_to(cr, sx - 2, sy - 6);
    cairo_line_to(cr, sx - 2, sy - 24);
    cairo_line_to(cr, sx - 12, sy - 7);
    cairo_close_path(cr);
    cairo_move_to(cr, sx + 1, sy - 6);
    cairo_line_to(cr, sx + 1, sy - 22);
    cairo_line_to(cr, sx + 11, sy - 7);
    cairo_close_path(cr);
    SetColour(cr, 0xF4ECDC);
    cairo_fill(cr);
    AddGrain(canvas, seed + 2, 12, 0.05);
}

void PaintWindowFrame(Canvas& canvas, uint32_t wood, uint32_t stone, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The stone band is 16 px round the opening, and the sill is 16 px tall at the bottom.
    const double band = 16, sill = 16;
    // The stone surround, its opening see-through, then the wooden casement with its bars.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, w, h - sill);
    cairo_rectangle(cr, band, band, w - 2 * band, h - sill - 2 * band);
    SceneFill(cr, 0, h, Shade(stone, 1.15), Shade(stone, 0.7));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // AddGrain changes only drawn pixels, so the opening stays clear.
    AddGrain(canvas, seed, 6, 0.12);
    // This stroke is centred 4 px outside the opening and 7 px wide, so the wooden rebate overlaps
    // both the stone and the opening's edge.
    cairo_rectangle(cr, band - 4, band - 4, w - 2 * band + 8, h - sill - 2 * band + 8);
    SceneStroke(cr, Shade(wood, 0.9), 7);
    const double ix = band, iy = band, iw = w - 2 * band, ih = h - sill - 2 * band;
    cairo_move_to(cr, ix + iw / 2, iy);
    cairo_line_to(cr, ix + iw / 2, iy + ih);
    cairo_move_to(cr, ix, iy + ih * 0.45);
    cairo_line_to(cr, ix + iw, iy + ih * 0.45);
    SceneStroke(cr, Shade(wood, 0.85), 6);
    // The thinner glazing bars split each half of the opening at its quarter lines.
    for (int i : {1, 3}) {
        cairo_move_to(cr, ix + iw * i / 4.0, iy);
        cairo_line_to(cr, ix + iw * i / 4.0, iy + ih);
    }
    SceneStroke(cr, Shade(wood, 0.7), 2.5);
    // Glass: a faint sheen and a gleam across the upper panes.
    cairo_rectangle(cr, ix, iy, iw, ih);
    // The glass tint is only 8% opaque, so whatever shows behind the opening stays almost
    // untouched.
    SetColour(cr, 0xC8DCF0, 0.08);
    cairo_fill(cr);
    cairo_move_to(cr, ix + 4, iy + ih * 0.35);
    cairo_line_to(cr, ix + iw * 0.25, iy + 4);
    cairo_line_to(cr, ix + iw * 0.33, iy + 4);
    cairo_line_to(cr, ix + 4, iy + ih * 0.47);
    cairo_close_path(cr);
    SetColour(cr, 0xFFFFFF, 0.14);
    cairo_fill(cr);
    // The sill.
    RoundedRect(cr, 0, h - sill - 2, w, sill, 3);
    SceneFill(cr, h - sill - 2, h, Shade(stone, 1.3), Shade(stone, 0.6));
    cairo_rectangle(cr, 0.5, 0.5, w - 1, h - sill - 1);
    SceneStroke(cr, 0x1A1008, 1.5);
}

void PaintNightWindow(Canvas& canvas, uint32_t top, uint32_t bottom, uint32_t seed)
{
    PaintNightSky(canvas, top, bottom, seed);
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // Leaded panes over the night: a frame, a cross of bars, and thin lead in diamonds.
    cairo_save(cr);
    cairo_rectangle(cr, 8, 8, w - 16, h - 16);
    cairo_clip(cr);
    for (double d = -h; d < w + h; d += 36) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + h, h);
        cairo_move_to(cr, d, h);
        cairo_line_to(cr, d + h, 0);
    }
    SceneStroke(cr, 0x141008, 1.2, 0.7);
    cairo_restore(cr);
    cairo_move_to(cr, w / 2, 0);
    cairo_line_to(cr, w / 2, h);
    cairo_move_to(cr, 0, h * 0.42);
    cairo_line_to(cr, w, h * 0.42);
    // The cross bars and frame are drawn after the restore, so they are not clipped and cover the
    // ends of the lead lines.
    SceneStroke(cr, 0x3A2818, 7);
    cairo_rectangle(cr, 4, 4, w - 8, h - 8);
    SceneStroke(cr, 0x3A2818, 9);
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    SceneStroke(cr, 0x140A04, 2);
}

void PaintLetterSheet(Canvas& canvas, uint32_t colour, uint32_t ink, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    // The sheet is 6 px smaller than the canvas each way, so the shadow, offset (2, 3) with radius
    // 3, has room.
    const double w = canvas.Width() - 6, h = canvas.Height() - 6;
    // Slightly uneven corners make the sheet look hand-cut. It is traced again at the end for its
    // edge.
    const Shape sheet = [&](cairo_t* s) {
        cairo_move_to(s, 2, 3);
        cairo_line_to(s, w, 1);
        cairo_line_to(s, w + 2, h);
        cairo_line_to(s, 3, h + 1);
        cairo_close_path(s);
    };
    DropShadow(canvas, sheet, 2, 3, 3, 0.45);
    sheet(cr);
    SceneFill(cr, 0, h, Shade(colour, 1.05), Shade(colour, 0.9));
    AddGrain(canvas, seed, 4, 0.05);
    // Lines of a hand under the heading (which is painted as words), and the signature's flourish.
    for (double y = h * 0.42; y < h * 0.8; y += std::max(5.0, h / 9)) {
        cairo_move_to(cr, w * 0.1, y);
        for (double x = w * 0.1; x < w * 0.9; x += 3)
            cairo_line_to(cr, x, y + std::sin(x * 0.9 + y) * 0.9 * Noise(seed, x * 0.2, y));
        SceneStroke(cr, ink, 1, 0.75);
    }
    cairo_move_to(cr, w * 0.55, h * 0.9);
    cairo_curve_to(cr, w * 0.65, h * 0.8, w * 0.7, h * 0.98, w * 0.88, h * 0.86);
    SceneStroke(cr, ink, 1.2, 0.8);
    sheet(cr);
    SceneStroke(cr, Shade(colour, 0.5), 1);
}

void PaintDoorway(Canvas& canvas, uint32_t wood, uint32_t light, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The doorway: a passage running back to a lit room, the floor boards leading in; the door leaf
    // swung against the left jamb.
    cairo_rectangle(cr, 0, 0, w, h);
    SceneFill(cr, 0, h, 0x1A120C, 0x100A06);
    // The lit room is the back rectangle, from 0.3 w to 0.8 w and from 0.2 h to 0.82 h. The side
    // walls, floor and board lines all run from the canvas corners to its edges.
    const double fx = w * 0.3, fy = h * 0.2, fw = w * 0.5, fh = h * 0.62;
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, fx, fy);
    cairo_line_to(cr, fx, fy + fh);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    SceneFill(cr, 0, h, 0x2A1E14, 0x1A120C);
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, fx + fw, fy);
    cairo_line_to(cr, fx + fw, fy + fh);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    SceneFill(cr, 0, h, 0x3A2A1C, 0x22180E);
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, fx, fy + fh);
    cairo_line_to(cr, fx + fw, fy + fh);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    SceneFill(cr, fy + fh, h, Shade(wood, 0.7), Shade(wood, 0.4));
    // The four board lines join fifths of the bottom edge to fifths of the room's floor edge, so
    // they meet toward the room.
    for (int i = 1; i < 5; ++i) {
        cairo_move_to(cr, w * i / 5.0, h);
        cairo_line_to(cr, fx + fw * i / 5.0, fy + fh);
        SceneStroke(cr, 0x140C06, 1.2, 0.7);
    }
    cairo_rectangle(cr, fx, fy, fw, fh);
    SceneFill(cr, fy, fy + fh, Blend(light, 0xFFFFFF, 0.3), Shade(light, 0.75));
    // The radial glow starts at the room's centre at 35% alpha and fades to clear at 0.7 w.
    // cairo_paint lays it over the whole canvas, so it brightens the walls and floor near the room
    // too.
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(fx + fw / 2, fy + fh / 2, 4, fx + fw / 2, fy + fh / 2, w * 0.7);
    cairo_pattern_add_color_stop_rgba(glow, 0, (light >> 16 & 0xFF) / 255.0, (light >> 8 & 0xFF) / 255.0,
                                      (light & 0xFF) / 255.0, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, 0, 0, 0, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // The leaf, seen edge-on against the left side.
    cairo_move_to(cr, 4, 6);
    cairo_line_to(cr, w * 0.16, h * 0.08);
    cairo_line_to(cr, w * 0.16, h * 0.94);
    cairo_line_to(cr, 4, h - 4);
    cairo_close_path(cr);
    SceneFill(cr, 0, h, Shade(wood, 1.1), Shade(wood, 0.7));
    // The grain comes after the leaf, but it also streaks the walls, the floor and the lit room.
    SceneGrain(canvas, seed);
    IronBand(cr, 6, h * 0.28, w * 0.15, h * 0.3, 6);
    IronBand(cr, 6, h * 0.74, w * 0.15, h * 0.74, 6);
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    SceneStroke(cr, 0x140A04, 3);
}

void PaintPortrait(Canvas& canvas, uint32_t background, uint32_t coat, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height(), cx = w * 0.5;
    // Grandfather in oils: a dark ground, his coat, white hair and beard, the lantern held up beside him.
    cairo_rectangle(cr, 0, 0, w, h);
    SceneFill(cr, 0, h, Shade(background, 1.2), Shade(background, 0.55));
    // The warm halo's centre, (0.72 w, 0.5 h), is close to the lantern's middle (0.74 w, 0.5 h),
    // so it reads as the lantern's light on the ground.
    cairo_pattern_t* halo = cairo_pattern_create_radial(w * 0.72, h * 0.5, 4, w * 0.72, h * 0.5, w * 0.6);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.8, 0.4, 0.45);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.8, 0.4, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    // The shoulders curve from the bottom corners at cx +/- 0.42 w up to a neck at 0.52 h. The
    // gradient runs from 0.5 h, just above that neck.
    cairo_move_to(cr, cx - w * 0.42, h);
    cairo_curve_to(cr, cx - w * 0.4, h * 0.62, cx - w * 0.18, h * 0.52, cx, h * 0.52);
    cairo_curve_to(cr, cx + w * 0.18, h * 0.52, cx + w * 0.4, h * 0.62, cx + w * 0.42, h);
    cairo_close_path(cr);
    SceneFill(cr, h * 0.5, h, Shade(coat, 1.2), Shade(coat, 0.6));
    cairo_move_to(cr, cx, h * 0.55);
    cairo_line_to(cr, cx - 8, h);
    cairo_line_to(cr, cx + 8, h);
    cairo_close_path(cr);
    SetColour(cr, 0xE8E0D0);
    cairo_fill(cr);
    // Face, hair and beard.
    cairo_save(cr);
    // The face is an ellipse with radii 0.16 w and 0.12 h about 0.36 h. It spans 0.24 h to 0.48 h,
    // which is exactly its gradient's range.
    cairo_translate(cr, cx, h * 0.36);
    cairo_scale(cr, w * 0.16, h * 0.12);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SceneFill(cr, h * 0.24, h * 0.48, 0xE8C0A0, 0xC09070);
    // The hair and the beard are crescents: each is a large curve out and a flatter curve back
    // between the same two points.
    cairo_move_to(cr, cx - w * 0.17, h * 0.34);
    cairo_curve_to(cr, cx - w * 0.2, h * 0.18, cx + w * 0.2, h * 0.18, cx + w * 0.17, h * 0.34);
    cairo_curve_to(cr, cx + w * 0.12, h * 0.27, cx - w * 0.12, h * 0.27, cx - w * 0.17, h * 0.34);
    cairo_close_path(cr);
    SetColour(cr, 0xE8E8E4);
    cairo_fill(cr);
    cairo_move_to(cr, cx - w * 0.15, h * 0.38);
    cairo_curve_to(cr, cx - w * 0.14, h * 0.54, cx + w * 0.14, h * 0.54, cx + w * 0.15, h * 0.38);
    cairo_curve_to(cr, cx + w * 0.08, h * 0.44, cx - w * 0.08, h * 0.44, cx - w * 0.15, h * 0.38);
    cairo_close_path(cr);
    SetColour(cr, 0xF0F0EC);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, cx + side * w * 0.06, h * 0.34, 2.2, 0, 2 * M_PI);
        SetColour(cr, 0x2A1A10);
        cairo_fill(cr);
    }
    // The lantern in his raised hand.
    const double lx = w * 0.74, ly = h * 0.42;
    // The arm is a thick stroke from the lower right of the coat to just under the lantern's
    // bottom edge.
    cairo_move_to(cr, cx + w * 0.3, h * 0.75);
    cairo_line_to(cr, lx + 2, ly + h * 0.14);
    SceneStroke(cr, Shade(coat, 0.8), 10);
    RoundedRect(cr, lx - w * 0.08, ly, w * 0.16, h * 0.16, 3);
    SceneFill(cr, ly, ly + h * 0.16, 0xFFE8A0, 0xE8A040);
    RoundedRect(cr, lx - w * 0.08, ly, w * 0.16, h * 0.16, 3);
    SceneStroke(cr, 0x2A1A08, 2);
    cairo_move_to(cr, lx, ly);
    cairo_line_to(cr, lx, ly + h * 0.16);
    SceneStroke(cr, 0x2A1A08, 1.5);
    AddGrain(canvas, seed, 5, 0.08);
}

void PaintPinnedNote(Canvas& canvas, uint32_t colour, uint32_t pin, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const Shape sheet = [&](cairo_t* s) {
        cairo_move_to(s, 3, 6);
        cairo_line_to(s, w - 6, 3);
        cairo_line_to(s, w - 5, h - 7);
        cairo_line_to(s, 5, h - 5);
        cairo_close_path(s);
    };
    DropShadow(canvas, sheet, 2, 3, 3, 0.5);
    sheet(cr);
    SceneFill(cr, 0, h, Shade(colour, 1.04), Shade(colour, 0.92));
    AddGrain(canvas, seed, 5, 0.04);
    // A corner curling up, and the pin holding it to the shelf.
    cairo_move_to(cr, w - 5, h - 7);
    cairo_line_to(cr, w - 20, h - 6);
    cairo_line_to(cr, w - 6, h - 20);
    cairo_close_path(cr);
    SetColour(cr, Shade(colour, 0.78));
    cairo_fill(cr);
    sheet(cr);
    SceneStroke(cr, Shade(colour, 0.55), 1);
    cairo_arc(cr, w / 2, 9, 4, 0, 2 * M_PI);
    // The pin's gradient runs from y 5 to 13, exactly the circle's height, so it goes light to
    // dark across the head.
    SceneFill(cr, 5, 13, Blend(pin, 0xFFFFFF, 0.4), Shade(pin, 0.6));
}

void PaintCabinet(Canvas& canvas, int kind, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The cabinet's wood is fixed; `colour` only tints the door in the open-to-play case.
    const uint32_t wood = 0x5A3A20;
    const Shape body = [&](cairo_t* s) { RoundedRect(s, 2, 2, w - 6, h - 6, 5); };
    DropShadow(canvas, body, 2, 3, 3, 0.5);
    body(cr);
    SceneFill(cr, 2, h, Shade(wood, 1.15), Shade(wood, 0.7));
    SceneGrain(canvas, seed);
    // The name plate the scene writes on: light parchment in a brass rim, two lines high.
    const double plateBottom = 52;
    RoundedRect(cr, 5, 3, w - 12, plateBottom - 3, 4);
    SceneFill(cr, 3, plateBottom, 0xF4E8CC, 0xE4D2A8);
    RoundedRect(cr, 5, 3, w - 12, plateBottom - 3, 4);
    SceneStroke(cr, 0xA88A40, 1.5);
    // The door under it.
    const double dx = 12, dy = plateBottom + 6, dw = w - 26, dh = h - dy - 10;
    // Kind 2 and kind 1 have their own branches; any other kind, 0 included, paints the coloured
    // playable door.
    if (kind == 2) {
        // Solved: the door stands open on an empty dark inside, a tick in it; the plate is left
        // whole to the name, which may take both its lines.
        RoundedRect(cr, dx, dy, dw, dh, 3);
        SceneFill(cr, dy, dy + dh, 0x140C08, 0x2A1A10);
        // The open leaf is a 6 px sliver on the door's right, flaring 3 px past its top and
        // bottom.
        cairo_move_to(cr, dx + dw, dy);
        cairo_line_to(cr, dx + dw + 6, dy - 3);
        cairo_line_to(cr, dx + dw + 6, dy + dh + 3);
        cairo_line_to(cr, dx + dw, dy + dh);
        cairo_close_path(cr);
        SetColour(cr, Shade(wood, 0.8));
        cairo_fill(cr);
        const double cx = dx + dw / 2, cy = dy + dh / 2;
        cairo_move_to(cr, cx - 10, cy);
        cairo_line_to(cr, cx - 3, cy + 8);
        cairo_line_to(cr, cx + 11, cy - 12);
        // The round line cap stays set on the context for the outline strokes after this branch.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        SceneStroke(cr, 0x3A9A3A, 3.5);
    } else if (kind == 1) {
        // Shut: a shutter of boards behind iron bands, a padlock hanging on it.
        RoundedRect(cr, dx, dy, dw, dh, 3);
        SceneFill(cr, dy, dy + dh, Shade(wood, 0.95), Shade(wood, 0.6));
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, dx + dw * i / 4.0, dy);
            cairo_line_to(cr, dx + dw * i / 4.0, dy + dh);
            SceneStroke(cr, 0x1A0E06, 1.2, 0.8);
        }
        IronBand(cr, dx, dy + dh * 0.25, dx + dw, dy + dh * 0.25, 6);
        IronBand(cr, dx, dy + dh * 0.8, dx + dw, dy + dh * 0.8, 6);
        const double lx = dx + dw / 2, ly = dy + dh * 0.45;
        // The arc from pi to 2 pi is the shackle's upper half, standing above the padlock body
        // that starts at ly.
        cairo_arc(cr, lx, ly, 6, M_PI, 2 * M_PI);
        SceneStroke(cr, 0x8A8A92, 2.5);
        RoundedRect(cr, lx - 9, ly, 18, 15, 3);
        SceneFill(cr, ly, ly + 15, 0xC8A050, 0x6A5020);
        cairo_arc(cr, lx, ly + 6, 2, 0, 2 * M_PI);
        SetColour(cr, 0x100804);
        cairo_fill(cr);
    } else {
        // Open to play: the game's own colour on a panelled door with a brass knob.
        RoundedRect(cr, dx, dy, dw, dh, 3);
        SceneFill(cr, dy, dy + dh, Blend(colour, 0xFFFFFF, 0.15), Shade(colour, 0.6));
        // Two panel outlines, dark and then light 1 px lower and to the right, give the panel a
        // carved edge.
        RoundedRect(cr, dx + 7, dy + 6, dw - 14, dh - 12, 2);
        SceneStroke(cr, Shade(colour, 0.45), 1.5);
        RoundedRect(cr, dx + 8, dy + 7, dw - 14, dh - 12, 2);
        SceneStroke(cr, Blend(colour, 0xFFFFFF, 0.5), 1, 0.6);
        cairo_arc(cr, dx + dw - 12, dy + dh / 2, 4, 0, 2 * M_PI);
        SceneFill(cr, dy + dh / 2 - 4, dy + dh / 2 + 4, 0xF0D080, 0x806020);
    }
    // The door and body outlines are stroked in every case, after the branch, so they lie over
    // anything drawn in it.
    RoundedRect(cr, dx, dy, dw, dh, 3);
    SceneStroke(cr, outline, 1.5);
    body(cr);
    SceneStroke(cr, outline, 2);
}

} // namespace ContentGen
