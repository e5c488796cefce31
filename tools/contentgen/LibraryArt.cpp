// The hidden-object picture "library": the room (its window on the moor, the clouds passing behind
// the panes, the wall clock, the fire, the candle on the desk) and the things to find in it, each
// painted so its name fits it.
#include "tools/contentgen/Paint.h"

#include <algorithm>
#include <cmath>

namespace ContentGen {

namespace {

// Fills the path the caller has just built with FillVertical's top-to-bottom blend from y0 to y1.
// The blend's span is passed separately from the path, so one span can shade several shapes alike;
// the rug layers, for example, all use ry0..ry1.
void LibFill(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, double alpha = 1.0)
{
    FillVertical(cr, y0, y1, top, bottom, alpha);
    // Clears whatever path FillVertical may have left, so the next shape starts from an empty path
    // and cannot pick up this one's outline.
    cairo_new_path(cr);
}

// Fills and consumes the current path with a horizontal blend from `left` at x0 to `right` at x1.
// Colours are 0xRRGGBB; each channel is taken by shift and mask, so any bits above bit 23 are
// ignored.
void LibFillAcross(cairo_t* cr, double x0, double x1, uint32_t left, uint32_t right)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
    // For example, 0x8A2A24 gives red 0x8A/255 ≈ 0.54, green 0x2A/255 ≈ 0.16 and blue 0x24/255 ≈
    // 0.14.
    cairo_pattern_add_color_stop_rgb(p, 0, (left >> 16 & 0xFF) / 255.0, (left >> 8 & 0xFF) / 255.0,
                                     (left & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, (right >> 16 & 0xFF) / 255.0, (right >> 8 & 0xFF) / 255.0,
                                     (right & 0xFF) / 255.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context keeps its own reference to the source after cairo_set_source, so releasing this
    // one after the fill is correct.
    cairo_pattern_destroy(p);
}

// Strokes and consumes the current path in one colour, width and alpha. The width stays set on the
// context afterwards, but every caller here passes its own.
void LibStroke(cairo_t* cr, uint32_t colour, double width, double alpha = 1.0)
{
    SetColour(cr, colour, alpha);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A metal body lit from the left: bright, the colour, dark at the right edge.
void LibMetal(cairo_t* cr, double x0, double x1, uint32_t colour)
{
    // The stops run along x only, so every row of the shape gets the same bands whatever its
    // height. The callers pass the shape's own left and right edges as x0 and x1.
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
    auto stop = [&](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgb(p, at, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0,
                                         (c & 0xFF) / 255.0);
    };
    // There are four stops: a Shade of the colour at the left edge, a 55% blend toward white at
    // 30% across, the plain colour at 55%, and a deeper Shade at the right edge.
    stop(0, Shade(colour, 0.7));
    stop(0.3, Blend(colour, 0xFFFFFF, 0.55));
    stop(0.55, colour);
    stop(1, Shade(colour, 0.45));
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

} // namespace

// Paints the whole canvas: a sky blend over the full rectangle, then two hill ranges filled from
// their ridge lines down to the bottom, then grain over everything.
void PaintMoorView(Canvas& canvas, uint32_t sky, uint32_t land, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    LibFill(cr, 0, h * 0.4, Shade(sky, 0.8), Blend(sky, 0xFFF0D0, 0.55));
    // Far hills, then the moor with its heather.
    for (int range = 0; range < 2; ++range) {
        cairo_move_to(cr, 0, h);
        // Range 0 is the far ridge, at 0.27h. Range 1 sits lower, at 0.33h, and is drawn second,
        // so it covers the far ridge's foot. With h = 600 the bases are 162 and 198.
        const double base = h * (range ? 0.33 : 0.27);
        // The ridge is sampled every 6 px. Its height subtracts a Noise term scaled by 26 and a
        // sine of amplitude 10, whose phase is offset by `range` so the two ridges do not rise and
        // fall together. The final line_to(w, h) closes the right edge even when w is not a
        // multiple of 6.
        for (int x = 0; x <= w; x += 6)
            cairo_line_to(cr, x,
                          base - 26 * Noise(seed + range, x / 120.0, 0.3) - 10 * std::sin(x / 50.0 + range));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        // The blend starts 30 px above the base so the raised parts of the ridge are inside it.
        // The far range mixes land toward the sky colour; the near range uses Shades of the land
        // colour alone.
        LibFill(cr, base - 30, h * 0.5, range ? Shade(land, 0.9) : Blend(land, sky, 0.5),
                range ? Shade(land, 0.6) : Blend(land, sky, 0.35));
    }
    // Grain comes last so the sky and both ranges share the same texture.
    AddGrain(canvas, seed + 4, 20, 0.05);
}

// Writes every pixel of the surface directly and overwrites whatever was there, so the result is
// only the clouds on a transparent background.
void PaintClouds(Canvas& canvas, uint32_t colour, uint32_t seed)
{
    const int w = canvas.Width(), h = canvas.Height();
    // The flush makes sure earlier cairo drawing has reached memory before the raw pixels are
    // written. The mark_dirty at the end tells cairo they changed. Both are needed around direct
    // access.
    cairo_surface_flush(canvas.Surface());
    uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    for (int y = 0; y < h; ++y) {
        // Rows are found through the stride, not through width × 4, because cairo may pad each
        // row.
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Wisps in two bands, soft at the edges of the picture.
            const double band = std::exp(-std::pow((y - h * 0.3) / (h * 0.12), 2)) +
                                0.8 * std::exp(-std::pow((y - h * 0.62) / (h * 0.1), 2));
            // Two noise scales are mixed: a coarse one (x/34, y/16) weighted 70% and a fine one
            // (x/9, y/6) weighted 30%, so the wisps are broad with ragged detail.
            const double n = Noise(seed, x / 34.0, y / 16.0) * 0.7 + Noise(seed + 1, x / 9.0, y / 6.0) * 0.3;
            // This is the distance to the nearest border divided by 14. Alpha ramps up over 14 px
            // from each edge, and border pixels get 0, so nothing is cut off sharply at the
            // picture's sides.
            const double edge = std::min({x, w - 1 - x, y, h - 1 - y}) / 14.0;
            // Noise below 0.42 gives zero alpha. Above it, the excess times 3 times the band
            // strength is capped at 0.85, so no cloud pixel is fully opaque. For example, n = 0.6
            // with band = 1 gives 0.18 × 3 = 0.54.
            const double a = std::clamp((n - 0.42) * 3.0 * band, 0.0, 0.85) * std::clamp(edge, 0.0, 1.0);
            // A brightness factor of 1.0 at the top falling to 0.85 at the bottom, so the lower
            // wisps are slightly darker.
            const double shade = 0.85 + 0.15 * (1 - y / double(h));
            auto channel = [&](int shift) {
                // Channels are multiplied by alpha, which is the premultiplied form cairo's ARGB32
                // pixels hold. For example, channel 255 with shade 0.9 and a = 0.54 gives 124,
                // against alpha 138. The colour never exceeds alpha because shade ≤ 1.
                return static_cast<uint32_t>(((colour >> shift) & 0xFF) * shade * a + 0.5);
            };
            row[x] =
                static_cast<uint32_t>(a * 255 + 0.5) << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
        }
    }
    cairo_surface_mark_dirty(canvas.Surface());
}

// `window` is x, y, width and height of the window. Its panes are cleared to transparent so the
// layers behind the room (the moor and the clouds) show through. The rug, fireplace and desk sit
// at fixed pixel positions, and the fire light in the final Modulate is centred on the fireplace
// they assume. The steps go back to front: wall, wainscot, floor, rug, window, fireplace, desk,
// then grain and light.
void PaintLibraryRoom(Canvas& canvas, uint32_t wall, uint32_t wood, uint32_t seed, const int window[4])
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    // The floor line sits at 74% of the height. The wall, wainscot and floor are all measured from
    // it.
    const double floorY = h * 0.74;
    // The wall: damask paper above a panelled wainscot.
    cairo_rectangle(cr, 0, 0, w, floorY);
    LibFill(cr, 0, floorY, Shade(wall, 1.1), Shade(wall, 0.7));
    // Damask motifs lie on a 40 × 46 px grid, with odd rows shifted 20 px. The column loop runs to
    // w + 40 so the shifted rows still reach the right edge. Each motif is a unit lens scaled to
    // about 14 × 22 px.
    for (int row = 0; row * 46 < floorY; ++row)
        for (int col = 0; col * 40 < w + 40; ++col) {
            const double cx = col * 40 + (row % 2) * 20, cy = row * 46 + 20;
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, 7, 11);
            cairo_move_to(cr, 0, -1);
            cairo_curve_to(cr, 0.9, -0.4, 0.9, 0.4, 0, 1);
            cairo_curve_to(cr, -0.9, 0.4, -0.9, -0.4, 0, -1);
            // The path is kept in device coordinates, so it survives the restore. Restoring before
            // the fill stops the 7 × 11 scale from carrying over to later drawing.
            cairo_restore(cr);
            SetColour(cr, Shade(wall, 1.35), 0.18);
            cairo_fill(cr);
        }
    // The wainscot is the 110 px band just above the floor.
    const double wainscot = floorY - 110;
    cairo_rectangle(cr, 0, wainscot, w, floorY - wainscot);
    LibFill(cr, wainscot, floorY, Shade(wood, 1.05), Shade(wood, 0.7));
    for (double x = 14; x + 90 < w; x += 104) {
        RoundedRect(cr, x, wainscot + 16, 90, floorY - wainscot - 30, 4);
        LibStroke(cr, Shade(wood, 0.45), 2);
        RoundedRect(cr, x + 2, wainscot + 18, 90, floorY - wainscot - 30, 4);
        LibStroke(cr, Shade(wood, 1.5), 1, 0.5);
    }
    // The rail is 10 px tall and straddles the wainscot's top edge.
    cairo_rectangle(cr, 0, wainscot - 6, w, 10);
    LibFill(cr, wainscot - 6, wainscot + 4, Shade(wood, 1.4), Shade(wood, 0.6));
    // The floor: boards running into the room.
    cairo_rectangle(cr, 0, floorY, w, h - floorY);
    LibFill(cr, floorY, h, Shade(wood, 0.75), Shade(wood, 0.5));
    // Board seams fan out from the middle. At floorY they are 26 px apart, at the bottom 60 px
    // apart. For i = 10 a seam runs from w/2 + 260 to w/2 + 600, giving the receding-floor look.
    for (int i = -12; i < 24; ++i) {
        cairo_move_to(cr, w / 2.0 + i * 26, floorY);
        cairo_line_to(cr, w / 2.0 + i * 60, h);
        LibStroke(cr, Shade(wood, 0.3), 1.5, 0.6);
    }
    // The gap to the next cross joint grows by 0.3 times the distance below floorY. Joints fall at
    // floorY + 14, +40.2 and +74.26, and so on, widening toward the viewer.
    for (double y = floorY + 14; y < h; y += 22 + (y - floorY) * 0.3) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
        LibStroke(cr, Shade(wood, 0.3), 1, 0.35);
    }
    // A dark strip over the seam between the wainscot and the floor.
    cairo_rectangle(cr, 0, floorY - 2, w, 6);
    LibFill(cr, floorY - 2, floorY + 4, Shade(wood, 0.4), Shade(wood, 0.3));
    // The rug before the desk, in perspective, with its border and a medallion.
    const double rx0 = 120, rx1 = 640, ry0 = floorY + 22, ry1 = h - 8;
    // Builds the rug's trapezoid shrunk by `inset`. The far corners move in 1.4 × inset (plus the
    // base 40 px), the near ones 1.2 × inset, adjusted by t × 10 with t = inset over the rug's
    // depth. For inset 10 the far-left corner is at x = 120 + 40 + 14 = 174.
    auto rug = [&](double inset) {
        const double t = inset / (ry1 - ry0);
        cairo_move_to(cr, rx0 + 40 + inset * 1.4, ry0 + inset);
        cairo_line_to(cr, rx1 - 40 - inset * 1.4, ry0 + inset);
        cairo_line_to(cr, rx1 - inset * 1.2 + t * 10, ry1 - inset);
        cairo_line_to(cr, rx0 + inset * 1.2 - t * 10, ry1 - inset);
        cairo_close_path(cr);
    };
    // The first rug(0), at the untranslated position, is filled with 35% black as a shadow. The
    // rug itself is then drawn 3 px left and 4 px up, so the shadow shows at its lower right.
    rug(0);
    SetColour(cr, 0x000000, 0.35);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, -3, -4);
    rug(0);
    // Back to front: the red border, a blue band from inset 10, the red field from inset 16, then
    // a gold ellipse 110 × 34 and a blue one 70 × 20 as the medallion, all centred on the rug.
    LibFill(cr, ry0, ry1, 0x7A2418, 0x4A140E);
    rug(10);
    LibFill(cr, ry0, ry1, 0x1E2A4A, 0x141C32);
    rug(16);
    LibFill(cr, ry0, ry1, 0x8A2A1C, 0x5A1A10);
    cairo_save(cr);
    cairo_translate(cr, (rx0 + rx1) / 2, (ry0 + ry1) / 2);
    cairo_scale(cr, 110, 34);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, 0xC8A050, 0.85);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, (rx0 + rx1) / 2, (ry0 + ry1) / 2);
    cairo_scale(cr, 70, 20);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, 0x1E2A4A);
    cairo_fill(cr);
    // Undoes the -3, -4 offset before the window, whose coordinates come from the caller.
    cairo_restore(cr);

    // The window: curtains, a stone surround and a sill; the panes between the bars are open to
    // what is drawn behind the room (the moor and the clouds).
    const double wx = window[0], wy = window[1], ww = window[2], wh = window[3];
    // The stone surround reaches 16 px beyond the window at the top and sides and 14 px below it.
    cairo_rectangle(cr, wx - 16, wy - 16, ww + 32, wh + 30);
    LibFill(cr, wy - 16, wy + wh + 14, 0x9A8C78, 0x6A5E4E);
    cairo_rectangle(cr, wx, wy, ww, wh);
    // CLEAR makes the pane area fully transparent, removing the wall painted under it. The
    // operator must go back to OVER at once, or every later fill would erase instead of paint.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const uint32_t frame = 0x4A3220;
    cairo_rectangle(cr, wx, wy, ww, wh);
    // The outer frame is 6 px wide. A 5 px central cross follows: a vertical bar at the middle and
    // a transom at 42% of the height.
    LibStroke(cr, frame, 6);
    cairo_move_to(cr, wx + ww / 2, wy);
    cairo_line_to(cr, wx + ww / 2, wy + wh);
    cairo_move_to(cr, wx, wy + wh * 0.42);
    cairo_line_to(cr, wx + ww, wy + wh * 0.42);
    LibStroke(cr, frame, 5);
    // Thinner glazing bars at the quarter widths. The middle (i == 2) is skipped because the 5 px
    // bar already covers it. The bar at 72% height goes into the same 2.5 px stroke.
    for (int i = 1; i < 4; ++i) {
        if (i == 2)
            continue;
        cairo_move_to(cr, wx + ww * i / 4.0, wy);
        cairo_line_to(cr, wx + ww * i / 4.0, wy + wh);
    }
    cairo_move_to(cr, wx, wy + wh * 0.72);
    cairo_line_to(cr, wx + ww, wy + wh * 0.72);
    LibStroke(cr, frame, 2.5);
    // A gleam on the glass.
    cairo_move_to(cr, wx + 6, wy + wh * 0.38);
    cairo_line_to(cr, wx + ww * 0.3, wy + 6);
    cairo_line_to(cr, wx + ww * 0.38, wy + 6);
    cairo_line_to(cr, wx + 6, wy + wh * 0.5);
    cairo_close_path(cr);
    SetColour(cr, 0xFFFFFF, 0.12);
    cairo_fill(cr);
    // The sill is 24 px wider than the window on each side, just below the surround.
    cairo_rectangle(cr, wx - 24, wy + wh + 8, ww + 48, 12);
    LibFill(cr, wy + wh + 8, wy + wh + 20, 0xB0A28C, 0x6A5E4E);
    // Side 0 is the left curtain, hung at wx - 8; side 1 is the right one, at wx + ww + 8. The
    // factor d = ∓1 mirrors every curve outward from the window. Both hang from 26 px above the
    // window to 40 px below it.
    for (int side = 0; side < 2; ++side) {
        const double cx = side ? wx + ww + 8 : wx - 8;
        const double d = side ? 1 : -1;
        cairo_move_to(cr, cx - d * 4, wy - 26);
        cairo_curve_to(cr, cx + d * 10, wy + wh * 0.4, cx - d * 14, wy + wh * 0.7, cx + d * 6, wy + wh + 40);
        cairo_line_to(cr, cx + d * 42, wy + wh + 40);
        cairo_curve_to(cr, cx + d * 30, wy + wh * 0.6, cx + d * 44, wy + wh * 0.3, cx + d * 40, wy - 26);
        cairo_close_path(cr);
        LibFillAcross(cr, cx - 20, cx + 44, side ? 0x6A1A1A : 0x8A2A24, side ? 0x8A2A24 : 0x5A1414);
        // Three fold lines per curtain, each following the curtain's sway.
        for (int f = 1; f < 4; ++f) {
            cairo_move_to(cr, cx + d * (8 + f * 9), wy - 20);
            cairo_curve_to(cr, cx + d * (4 + f * 9), wy + wh * 0.5, cx + d * (12 + f * 8), wy + wh * 0.8,
                           cx + d * (8 + f * 9), wy + wh + 36);
            LibStroke(cr, 0x300808, 1.5, 0.6);
        }
    }
    // The rod is 40 px wider than the window at each end and lies over the curtains' tops.
    cairo_rectangle(cr, wx - 40, wy - 30, ww + 80, 8);
    LibFill(cr, wy - 30, wy - 22, 0xC8A050, 0x7A5A20);

    // The fireplace's stone surround and mantel; its opening is dark, the fire is drawn in it.
    const double fx = 620, fy = 300, fw = 290, fh = floorY - fy + 10;
    cairo_rectangle(cr, fx, fy + 20, fw, fh - 20);
    LibFill(cr, fy, fy + fh, 0x9A8E80, 0x5E564C);
    // Stone courses use a 38 × 26 px pitch, with odd rows shifted 19 px. Blocks starting past the
    // right or bottom margin are skipped. max(bx, fx) keeps the first block of a row from starting
    // left of the surround.
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            const double bx = fx + col * 38 + (row % 2) * 19 - 10, by = fy + 22 + row * 26;
            if (bx > fx + fw - 10 || by > fy + fh - 8)
                continue;
            cairo_rectangle(cr, std::max(bx, fx) + 1, by + 1, 36, 24);
            LibStroke(cr, 0x3E3830, 1.5, 0.6);
        }
    // The mantel shelf is 14 px wider on each side and sits on top of the stonework.
    cairo_rectangle(cr, fx - 14, fy, fw + 28, 24);
    LibFill(cr, fy, fy + 24, 0xB4A898, 0x6E6458);
    // The opening is inset 60 px on each side and starts 70 px down. Its straight sides rise to oy
    // + 30. From there a half circle of radius ow/2 (85 px for fw = 290) runs from angle π to 2π,
    // which in cairo's downward y passes over the top.
    const double ox = fx + 60, oy = fy + 70, ow = fw - 120, oh = fh - 70;
    cairo_move_to(cr, ox, oy + oh);
    cairo_line_to(cr, ox, oy + 30);
    cairo_arc(cr, ox + ow / 2, oy + 30, ow / 2, M_PI, 2 * M_PI);
    cairo_line_to(cr, ox + ow, oy + oh);
    cairo_close_path(cr);
    LibFill(cr, oy, oy + oh, 0x120C08, 0x2A1408);
    // Logs on the firedogs.
    for (int i = 0; i < 2; ++i) {
        RoundedRect(cr, ox + 14 + i * 12, oy + oh - 26 - i * 10, ow - 28 - i * 24, 14, 7);
        LibFill(cr, oy + oh - 36, oy + oh, 0x5A3A22, 0x2A1A0E);
    }

    // The writing desk, its top toward the viewer.
    const double dx = 400, dy = 388, dw = 206, dt = 18;
    // Both legs go into one path before the fill, so they share a single blend.
    cairo_rectangle(cr, dx + 10, dy + dt, 22, 110);
    cairo_rectangle(cr, dx + dw - 32, dy + dt, 22, 110);
    LibFill(cr, dy, dy + 130, Shade(wood, 0.8), Shade(wood, 0.4));
    cairo_rectangle(cr, dx + 6, dy + dt, dw - 12, 44);
    LibFill(cr, dy + dt, dy + dt + 44, Shade(wood, 0.9), Shade(wood, 0.55));
    // Two drawer fronts side by side, each dw/2 - 42 = 61 px wide, with a brass knob at the centre
    // of each.
    for (int i = 0; i < 2; ++i) {
        RoundedRect(cr, dx + 26 + i * (dw / 2.0 - 10), dy + dt + 10, dw / 2.0 - 42, 24, 3);
        LibStroke(cr, Shade(wood, 0.4), 2);
        cairo_arc(cr, dx + 26 + i * (dw / 2.0 - 10) + (dw / 2.0 - 42) / 2, dy + dt + 22, 3, 0, 2 * M_PI);
        SetColour(cr, 0xD8B050);
        cairo_fill(cr);
    }
    // The desktop is drawn after the legs and apron so it lies over them. The path is built again
    // for the outline because LibFill clears it.
    RoundedRect(cr, dx - 8, dy, dw + 16, dt, 3);
    LibFill(cr, dy, dy + dt, Shade(wood, 1.35), Shade(wood, 0.75));
    RoundedRect(cr, dx - 8, dy, dw + 16, dt, 3);
    LibStroke(cr, Shade(wood, 0.35), 1.5);
    // Papers and an inkwell on the desk.
    cairo_move_to(cr, dx + 46, dy + 2);
    cairo_line_to(cr, dx + 116, dy - 2);
    cairo_line_to(cr, dx + 122, dy + 12);
    cairo_line_to(cr, dx + 50, dy + 15);
    cairo_close_path(cr);
    SetColour(cr, 0xECE0C4);
    cairo_fill(cr);
    RoundedRect(cr, dx + 86, dy - 14, 20, 16, 4);
    LibFill(cr, dy - 14, dy + 2, 0x3A4A5A, 0x101820);

    // Grain goes on before the lighting pass, so the light and shadow apply to the grain as well.
    AddGrain(canvas, seed, 8, 0.07);
    // Light from the window and the fire; the corners fall into shadow.
    Modulate(canvas, [&](int x, int y) {
        const double fire = std::exp(-(std::pow((x - 765) / 260.0, 2) + std::pow((y - 470) / 180.0, 2)));
        const double dxn = (x - w / 2.0) / (w / 2.0), dyn = (y - h / 2.0) / (h / 2.0);
        return (1.0 - 0.35 * std::clamp((dxn * dxn + dyn * dyn) / 2.0, 0.0, 1.0)) * (1.0 + 0.25 * fire);
    });
}

// `frame` enters only through Noise seeds. The glow and the tongue widths (seed + 3) are the same
// in every frame, while position jitter, height and lean change from frame to frame.
void PaintFire(Canvas& canvas, int frame, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // A glow behind the flames, then tongues of fire of three heights.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h, 4, w / 2, h, w * 0.6);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.6, 0.2, 0.8);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.4, 0.1, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // Three layers, back to front: dark red, orange, then yellow. Each is 30% shorter (scale 1,
    // 0.7, 0.4) and has two fewer tongues (9, 7, 5), so the brighter flames sit inside the darker
    // ones.
    for (int layer = 0; layer < 3; ++layer) {
        const uint32_t colour = layer == 0 ? 0xC83A10 : layer == 1 ? 0xF08A20 : 0xFFE070;
        const double scale = 1.0 - layer * 0.3;
        const int tongues = 9 - layer * 2;
        for (int i = 0; i < tongues; ++i) {
            const double jitter = Noise(seed + frame * 5 + layer, i * 3.3, 1.7) - 0.5;
            // Slot centres spread over the middle 80% of the width, shifted by the jitter. For
            // tongues = 9 and i = 0 with no jitter, cx = w × (0.1 + 0.8 × 0.5/9) ≈ 0.144w.
            const double cx = w * (0.1 + 0.8 * (i + 0.5 + jitter * 0.6) / tongues);
            // The height is 0.45 plus half a Noise value, times the layer's scale and h. It uses
            // seeds different from the jitter and lean, so height and position vary independently.
            const double tall = h * scale * (0.45 + 0.5 * Noise(seed + frame * 13 + layer, i * 1.7, 0.3));
            const double lean = (Noise(seed + frame * 7, i * 2.1, layer) - 0.5) * 22;
            const double half = w * (0.05 + 0.05 * Noise(seed + 3, i, layer)) * scale;
            // Each tongue runs from its base at the left, bulging out and up to a tip at (cx +
            // lean, h - tall), then curves back down to the base at the right.
            cairo_move_to(cr, cx - half, h);
            cairo_curve_to(cr, cx - half * 1.2, h - tall * 0.45, cx + lean - half * 0.6, h - tall * 0.65,
                           cx + lean, h - tall);
            cairo_curve_to(cr, cx + lean * 0.3 + half * 0.2, h - tall * 0.6, cx + half * 1.2, h - tall * 0.4,
                           cx + half, h);
            cairo_close_path(cr);
            SetColour(cr, colour, 0.8);
            cairo_fill(cr);
        }
    }
}

// Frame 0 is a small flame; any other frame is the flared one.
void PaintCandle(Canvas& canvas, int frame)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double cx = w / 2;
    // The flame: small, or flaring up.
    const double flame = frame ? 0.34 : 0.24;
    // Both flames end at the same base line. top + flame × h = 0.02h + 0.34h = 0.36h for either
    // size, so only the tip rises when it flares.
    const double top = h * 0.02 + (0.34 - flame) * h;
    // The glow is centred 60% of the way down the flame, with radius w, and is stronger when the
    // flame flares (0.55 against 0.4).
    cairo_pattern_t* glow =
        cairo_pattern_create_radial(cx, top + flame * h * 0.6, 1, cx, top + flame * h * 0.6, w);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.85, 0.4, frame ? 0.55 : 0.4);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.4, 0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // A teardrop: the point at `top`, bulging to 0.22w on each side, closing flat across the base
    // at 0.36h.
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + w * 0.22, top + flame * h * 0.55, cx + w * 0.16, top + flame * h, cx,
                   top + flame * h);
    cairo_curve_to(cr, cx - w * 0.16, top + flame * h, cx - w * 0.22, top + flame * h * 0.55, cx, top);
    LibFill(cr, top, top + flame * h, 0xFFF4C0, 0xF09020);
    // The wax starts at 0.38h, just under the flame's base, and runs down to 0.82h.
    const double wax = h * 0.38;
    cairo_rectangle(cr, cx - w * 0.18, wax, w * 0.36, h * 0.82 - wax);
    LibFillAcross(cr, cx - w * 0.18, cx + w * 0.18, 0xE8DCC0, 0xB8A888);
    // The wick runs from the wax top up to the flame's base, a short stub of 0.02h.
    cairo_move_to(cr, cx, wax);
    cairo_line_to(cr, cx, top + flame * h);
    LibStroke(cr, 0x201008, 1.2);
    // The brass holder with its drip pan.
    cairo_save(cr);
    cairo_translate(cr, cx, h * 0.86);
    cairo_scale(cr, w * 0.48, h * 0.06);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    LibMetal(cr, 0, w, 0xC09040);
    cairo_rectangle(cr, cx - w * 0.1, h * 0.86, w * 0.2, h * 0.1);
    LibMetal(cr, cx - w * 0.1, cx + w * 0.1, 0xC09040);
}

void PaintWallClock(Canvas& canvas, int frame)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The radius leaves 3 px inside the smaller side. The same `rim` shape serves for the shadow,
    // the wooden case and the final outline.
    const double cx = w / 2, cy = h / 2, r = std::min(w, h) / 2 - 3;
    const Shape rim = [&](cairo_t* s) { cairo_arc(s, cx, cy, r, 0, 2 * M_PI); };
    DropShadow(canvas, rim, 2, 3, 3, 0.5);
    rim(cr);
    LibFill(cr, cy - r, cy + r, 0x7A5028, 0x3A2410);
    // The face is a paper disc of 0.8r inside the wooden rim.
    cairo_arc(cr, cx, cy, r * 0.8, 0, 2 * M_PI);
    LibFill(cr, cy - r, cy + r, 0xF4ECD4, 0xD8C8A4);
    // Twelve ticks, with angles measured clockwise from twelve o'clock (x = sin, y = -cos). Every
    // third tick (12, 3, 6, 9) starts further in, at 0.6r instead of 0.66r, and is twice as thick.
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        const double r0 = r * (i % 3 ? 0.66 : 0.6);
        cairo_move_to(cr, cx + std::sin(a) * r0, cy - std::cos(a) * r0);
        cairo_line_to(cr, cx + std::sin(a) * r * 0.74, cy - std::cos(a) * r * 0.74);
        LibStroke(cr, 0x2A1A0A, i % 3 ? 1.5 : 3);
    }
    // Ten past ten, the second hand ticking on.
    auto hand = [&](double angle, double length, double width, uint32_t colour) {
        cairo_move_to(cr, cx - std::sin(angle) * length * 0.15, cy + std::cos(angle) * length * 0.15);
        cairo_line_to(cr, cx + std::sin(angle) * length, cy - std::cos(angle) * length);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        LibStroke(cr, colour, width);
    };
    // The hour hand is at 10.2/12 of a turn and the minute hand at 2/12 (ten minutes). The red
    // second hand starts at 20 s for frame 0 and moves on 5 s (30°) with each frame.
    hand(10.2 / 12 * 2 * M_PI, r * 0.42, 3.5, 0x1A1008);
    hand(2.0 / 12 * 2 * M_PI, r * 0.62, 2.5, 0x1A1008);
    hand((20 + frame * 5) / 60.0 * 2 * M_PI, r * 0.66, 1, 0xA02010);
    // A brass hub over the hands' crossing, then the rim outline over everything.
    cairo_arc(cr, cx, cy, 3, 0, 2 * M_PI);
    SetColour(cr, 0xC8A040);
    cairo_fill(cr);
    rim(cr);
    LibStroke(cr, 0x1E1006, 2);
}

void PaintPendulum(Canvas& canvas, int frame)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The case under the clock: dark wood round a glass door, the pendulum swinging behind it.
    RoundedRect(cr, 2, 0, w - 4, h - 2, 4);
    LibFill(cr, 0, h, 0x6A4424, 0x3A2410);
    RoundedRect(cr, 9, 6, w - 18, h - 16, 3);
    LibFill(cr, 0, h, 0x2A1C10, 0x1A1008);
    // Frame 0 gives -0.22 rad, frame 1 hangs straight down, frame 2 gives +0.22 rad (about 12.6°).
    const double angle = (frame - 1) * 0.22;
    // The pivot is 8 px from the top and the rod h - 34 long. At rest the 10 px bob's lower edge
    // is at h - 16, 6 px above the glass door's bottom at h - 10.
    const double px = w / 2, py = 8, length = h - 34;
    cairo_move_to(cr, px, py);
    cairo_line_to(cr, px + std::sin(angle) * length, py + std::cos(angle) * length);
    LibStroke(cr, 0xB89040, 2.5);
    const double bx = px + std::sin(angle) * length, by = py + std::cos(angle) * length;
    cairo_arc(cr, bx, by, 10, 0, 2 * M_PI);
    LibMetal(cr, bx - 10, bx + 10, 0xD0A040);
    cairo_arc(cr, bx, by, 10, 0, 2 * M_PI);
    LibStroke(cr, 0x3A2808, 1.2);
    // The glass is drawn last: an 8% white veil over the pendulum. fill_preserve keeps the path so
    // the brass door edge can be stroked on the same outline.
    RoundedRect(cr, 9, 6, w - 18, h - 16, 3);
    SetColour(cr, 0xFFFFFF, 0.08);
    cairo_fill_preserve(cr);
    LibStroke(cr, 0xC8A050, 1.5);
}

// ---- The things to find ----

void PaintFoundBook(Canvas& canvas, uint32_t cover, uint32_t outline, uint32_t seed, bool standing)
{
    // With `standing` false, the book is drawn upright in a box of h × w and turned so it lies
    // across the w × h canvas. The final grain runs after the restore, so it covers the whole
    // picture unrotated.
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_save(cr);
    if (!standing) {
        // Lying on its side: turn the upright book a quarter and a little more.
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, -M_PI / 2 + 0.12);
        cairo_translate(cr, -h / 2, -w / 2);
    }
    const double bw = standing ? w : h, bh = standing ? h : w;
    // A closed book seen from the front, a little turned: the spine at the left with raised bands,
    // the cover with gilt corners and a title label, the pages' edge at the right.
    const double spine = bw * 0.22, top = 3, bottom = bh - 5, right = bw - 4;
    // The outline is a slight trapezoid: the top edge falls 3 px toward the spine and the bottom
    // rises 2 px, which makes the book look turned.
    const Shape body = [&](cairo_t* s) {
        cairo_move_to(s, 3, top + 3);
        cairo_line_to(s, right, top);
        cairo_line_to(s, right, bottom);
        cairo_line_to(s, 3, bottom - 2);
        cairo_close_path(s);
    };
    DropShadow(canvas, body, 2, 2, 2, 0.5);
    // The page block is a 6 px cream strip at the right edge, ruled every 3 px to show the leaves.
    cairo_move_to(cr, right - 6, top + 3);
    cairo_line_to(cr, right, top + 1);
    cairo_line_to(cr, right, bottom - 1);
    cairo_line_to(cr, right - 6, bottom - 3);
    cairo_close_path(cr);
    LibFill(cr, top, bottom, 0xF4ECD8, 0xC8B898);
    for (double y = top + 6; y < bottom - 4; y += 3) {
        cairo_move_to(cr, right - 6, y);
        cairo_line_to(cr, right, y - 1);
        LibStroke(cr, 0xA89878, 0.5);
    }
    // The cover face, up to the page block. The spine band over it takes a reversed blend, and
    // four gilt bands are placed at fifths of the height.
    cairo_move_to(cr, 3, top + 3);
    cairo_line_to(cr, right - 6, top + 3);
    cairo_line_to(cr, right - 6, bottom - 3);
    cairo_line_to(cr, 3, bottom - 2);
    cairo_close_path(cr);
    LibFillAcross(cr, 3, right, Shade(cover, 1.3), Shade(cover, 0.75));
    cairo_rectangle(cr, 3, top + 3, spine, bottom - top - 5);
    LibFillAcross(cr, 3, 3 + spine, Shade(cover, 0.6), Shade(cover, 1.1));
    for (int i = 1; i <= 4; ++i) {
        const double y = top + (bottom - top) * i / 5.0;
        cairo_move_to(cr, 4, y);
        cairo_line_to(cr, 2 + spine, y);
        LibStroke(cr, 0xE0B850, 2);
    }
    // Gilt corners and the title label.
    const double cx0 = 3 + spine, cx1 = right - 6;
    for (int corner = 0; corner < 2; ++corner) {
        const double y = corner ? bottom - 3 : top + 3, d = corner ? -1 : 1;
        cairo_move_to(cr, cx1, y);
        cairo_line_to(cr, cx1 - (cx1 - cx0) * 0.3, y);
        cairo_line_to(cr, cx1, y + d * (cx1 - cx0) * 0.3);
        cairo_close_path(cr);
        SetColour(cr, 0xD8B050);
        cairo_fill(cr);
    }
    // The title label is 60% of the cover's width and 20% of its height, starting at 22% down. Two
    // dark rules on it stand for the title.
    RoundedRect(cr, cx0 + (cx1 - cx0) * 0.2, top + (bottom - top) * 0.22, (cx1 - cx0) * 0.6,
                (bottom - top) * 0.2, 2);
    SetColour(cr, 0xE8D8A8);
    cairo_fill_preserve(cr);
    LibStroke(cr, 0x8A6A20, 1);
    for (int i = 0; i < 2; ++i) {
        cairo_move_to(cr, cx0 + (cx1 - cx0) * 0.3, top + (bottom - top) * (0.28 + i * 0.07));
        cairo_line_to(cr, cx0 + (cx1 - cx0) * 0.7, top + (bottom - top) * (0.28 + i * 0.07));
        LibStroke(cr, 0x4A3010, 1.2);
    }
    // The outline goes over all the parts inside the rotation, then the restore drops the turn.
    body(cr);
    LibStroke(cr, outline, 1.5);
    cairo_restore(cr);
    AddGrain(canvas, seed, 3, 0.06);
}

void PaintGoblet(Canvas& canvas, uint32_t metal, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height(), cx = w / 2;
    // Cup, stem with a knot, foot: a chalice, with a red stone set in the cup.
    const Shape shape = [&](cairo_t* s) {
        cairo_move_to(s, cx - w * 0.42, 3);
        cairo_line_to(s, cx + w * 0.42, 3);
        cairo_curve_to(s, cx + w * 0.42, h * 0.38, cx + w * 0.2, h * 0.5, cx + w * 0.07, h * 0.52);
        cairo_line_to(s, cx + w * 0.07, h * 0.62);
        cairo_curve_to(s, cx + w * 0.16, h * 0.64, cx + w * 0.16, h * 0.72, cx + w * 0.07, h * 0.74);
        cairo_line_to(s, cx + w * 0.07, h * 0.84);
        cairo_curve_to(s, cx + w * 0.3, h * 0.86, cx + w * 0.4, h * 0.9, cx + w * 0.4, h - 4);
        cairo_line_to(s, cx - w * 0.4, h - 4);
        cairo_curve_to(s, cx - w * 0.4, h * 0.9, cx - w * 0.3, h * 0.86, cx - w * 0.07, h * 0.84);
        cairo_line_to(s, cx - w * 0.07, h * 0.74);
        cairo_curve_to(s, cx - w * 0.16, h * 0.72, cx - w * 0.16, h * 0.64, cx - w * 0.07, h * 0.62);
        cairo_line_to(s, cx - w * 0.07, h * 0.52);
        cairo_curve_to(s, cx - w * 0.2, h * 0.5, cx - w * 0.42, h * 0.38, cx - w * 0.42, 3);
        cairo_close_path(s);
    };
    DropShadow(canvas, shape, 2, 2, 2, 0.5);
    shape(cr);
    LibMetal(cr, cx - w * 0.42, cx + w * 0.42, metal);
    // The dark inside of the rim and a band round the cup.
    cairo_save(cr);
    cairo_translate(cr, cx, 5);
    cairo_scale(cr, w * 0.4, 3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, Shade(metal, 0.35));
    cairo_fill(cr);
    cairo_move_to(cr, cx - w * 0.38, h * 0.16);
    cairo_curve_to(cr, cx - w * 0.1, h * 0.2, cx + w * 0.1, h * 0.2, cx + w * 0.38, h * 0.16);
    LibStroke(cr, Shade(metal, 0.5), 1.5);
    // A red stone in the cup with a white glint set up and to the left, matching the light from
    // the left.
    cairo_arc(cr, cx, h * 0.28, w * 0.09, 0, 2 * M_PI);
    SetColour(cr, 0xC01828);
    cairo_fill_preserve(cr);
    LibStroke(cr, 0x501010, 1);
    cairo_arc(cr, cx - w * 0.03, h * 0.27, w * 0.03, 0, 2 * M_PI);
    SetColour(cr, 0xFFFFFF, 0.7);
    cairo_fill(cr);
    shape(cr);
    LibStroke(cr, outline, 1.2);
}

void PaintGlobe(Canvas& canvas, uint32_t sea, uint32_t land, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The ball's radius is the smaller of 0.42w and 0.36h, and it sits 4 px from the top. For a
    // 100 × 140 canvas, r = 42 and cy = 46, leaving room below for the stand and foot.
    const double r = std::min(w * 0.42, h * 0.36), cx = w / 2, cy = r + 4;
    // The foot and the stand, then the ball with its lands, then the brass meridian round it.
    cairo_save(cr);
    cairo_translate(cr, cx, h - 7);
    cairo_scale(cr, w * 0.34, 5);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    LibMetal(cr, cx - w * 0.34, cx + w * 0.34, 0x7A5028);
    // The stand runs from 0.9r below the ball's centre down to 8 px above the bottom, next to the
    // foot.
    cairo_rectangle(cr, cx - 3, cy + r * 0.9, 6, h - 8 - cy - r * 0.9);
    LibMetal(cr, cx - 3, cx + 3, 0xB08838);
    const Shape ball = [&](cairo_t* s) { cairo_arc(s, cx, cy, r, 0, 2 * M_PI); };
    DropShadow(canvas, ball, 2, 3, 3, 0.4);
    // The highlight's centre is 0.35r up and left of the middle. The land shading below uses the
    // same point (dx + 0.35, dy + 0.35), so sea and land are lit alike.
    cairo_pattern_t* shade = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r);
    auto stop = [&](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgb(shade, at, (c >> 16 & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0,
                                         (c & 0xFF) / 255.0);
    };
    stop(0, Blend(sea, 0xFFFFFF, 0.4));
    stop(0.7, sea);
    stop(1, Shade(sea, 0.45));
    ball(cr);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    // Lands: blobs from noise on the sphere, lit like the sea.
    cairo_surface_flush(canvas.Surface());
    uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    // Scans the ball's bounding box. The x < 0 and y < 0 test skips pixels before the surface's
    // first row or column. d2 > 0.9 keeps land within about 0.95r, leaving a sea margin inside the
    // outline.
    for (int y = static_cast<int>(cy - r); y < cy + r; ++y)
        for (int x = static_cast<int>(cx - r); x < cx + r; ++x) {
            const double dx = (x + 0.5 - cx) / r, dy = (y + 0.5 - cy) / r;
            const double d2 = dx * dx + dy * dy;
            if (d2 > 0.9 || x < 0 || y < 0)
                continue;
            // Inverts the sphere's front view. The latitude is asin(dy); the longitude is asin of
            // dx over the row's half-width √(1 - dy²). Noise sampled in these gives blobs that
            // bend round the ball. The clamp keeps rounding from pushing asin past ±1.
            const double lon = std::asin(std::clamp(dx / std::sqrt(1 - dy * dy), -1.0, 1.0));
            const double n = Noise(seed, lon * 2.2 + 3, std::asin(dy) * 2.4 + 5);
            // Noise below 0.55 stays sea. Above 0.7 the land is blended halfway toward 0xC8A060.
            if (n < 0.55)
                continue;
            // Brightness is 1.15 minus 0.6 times the squared distance from the highlight point,
            // kept within 0.45 to 1.2. At the ball's centre, 1.15 - 0.6 × 0.245 ≈ 1.0.
            const double light =
                std::clamp(1.15 - 0.6 * ((dx + 0.35) * (dx + 0.35) + (dy + 0.35) * (dy + 0.35)), 0.45, 1.2);
            auto* p = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
            const uint32_t c = Shade(n > 0.7 ? Blend(land, 0xC8A060, 0.5) : land, light);
            *p = 0xFF000000u | c;
        }
    cairo_surface_mark_dirty(canvas.Surface());
    ball(cr);
    LibStroke(cr, 0x10202A, 1.2);
    // Lines of latitude, the meridian ring and its pivots.
    for (int i = -1; i <= 1; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy + i * r * 0.5);
        cairo_scale(cr, r * std::sqrt(1 - 0.25 * i * i), r * 0.18);
        cairo_arc(cr, 0, 0, 1, 0, M_PI);
        cairo_restore(cr);
        LibStroke(cr, 0xFFFFFF, 0.8, 0.35);
    }
    // The meridian ring goes from -1.1π up over the top to 0.1π, starting and ending a little
    // below the horizontal on each side. It is stroked as thick brass, then again thin and pale as
    // a highlight.
    cairo_arc(cr, cx, cy, r + 3, -M_PI * 1.1, M_PI * 0.1);
    LibStroke(cr, 0xC89838, 3);
    cairo_arc(cr, cx, cy, r + 3, -M_PI * 1.1, M_PI * 0.1);
    LibStroke(cr, 0xFFE8A0, 0.8, 0.6);
}

void PaintFeather(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The quill runs corner to corner, the vane along it, barbs slanting off the shaft.
    const double x0 = w * 0.12, y0 = h - 3, x1 = w * 0.88, y1 = 3;
    const double len = std::hypot(x1 - x0, y1 - y0);
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_rotate(cr, std::atan2(y1 - y0, x1 - x0));
    // The vane starts at 0.22 len and ends at the tip. It rises to vw on one side of the shaft and
    // about 0.8vw on the other, where vw is 36% of the smaller side.
    const double vw = std::min(w, h) * 0.36;
    const Shape vane = [&](cairo_t* s) {
        cairo_move_to(s, len * 0.22, 0);
        cairo_curve_to(s, len * 0.35, -vw, len * 0.8, -vw * 0.9, len, 0);
        cairo_curve_to(s, len * 0.8, vw * 0.7, len * 0.4, vw * 0.8, len * 0.22, 0);
        cairo_close_path(s);
    };
    vane(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, -vw, 0, vw);
    cairo_pattern_add_color_stop_rgb(p, 0, (colour >> 16 & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0,
                                     (colour & 0xFF) / 255.0);
    const uint32_t dark = Shade(colour, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 1, (dark >> 16 & 0xFF) / 255.0, (dark >> 8 & 0xFF) / 255.0,
                                     (dark & 0xFF) / 255.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Barbs, and the ragged gaps between them.
    for (double t = 0.26; t < 0.97; t += 0.035) {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, len * t, 0);
            cairo_line_to(cr, len * (t + 0.09), side * vw * 0.85 * std::sin(M_PI * (t - 0.2) / 0.8));
            LibStroke(cr, outline, 0.6, 0.45);
        }
    }
    // A single white stroke across one side of the vane as a sheen.
    cairo_move_to(cr, len * 0.55, -vw * 0.2);
    cairo_line_to(cr, len * 0.62, -vw * 0.8);
    LibStroke(cr, 0xFFFFFF, 1.5, 0.9);
    vane(cr);
    LibStroke(cr, outline, 1);
    // The shaft and its bare quill with the cut nib.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, len, 0);
    LibStroke(cr, 0xE8E0C8, 2);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, len * 0.22, 0);
    LibStroke(cr, outline, 2.8);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, len * 0.22, 0);
    LibStroke(cr, 0xD8C8A0, 1.6);
    cairo_restore(cr);
}

void PaintScroll(Canvas& canvas, uint32_t paper, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // A rolled sheet lying across: its middle tied with a ribbon under a red seal, the rolls at the
    // ends showing their spirals.
    const double r = h * 0.42, cy = h / 2 - 1;
    const Shape body = [&](cairo_t* s) {
        RoundedRect(s, r * 0.6, cy - r * 0.85, w - r * 1.2 - 2, r * 1.7, r * 0.5);
    };
    DropShadow(canvas, body, 2, 2, 2, 0.5);
    body(cr);
    LibFill(cr, cy - r, cy + r, Shade(paper, 1.1), Shade(paper, 0.72));
    // Each end gets a roll as an ellipse 0.55r wide and r tall. The right one, at w - 0.8r - 2,
    // mirrors the left one at 0.8r with the 2 px shadow margin.
    for (int end = 0; end < 2; ++end) {
        const double ex = end ? w - r * 0.8 - 2 : r * 0.8;
        cairo_save(cr);
        cairo_translate(cr, ex, cy);
        cairo_scale(cr, r * 0.55, r);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        LibFill(cr, cy - r, cy + r, Shade(paper, 1.05), Shade(paper, 0.65));
        // Spiral rings at k = 0.8, 0.55 and 0.3; the next value, 0.05, ends the loop, so there are
        // three rings inside each roll's outline.
        for (double k = 0.8; k > 0.2; k -= 0.25) {
            cairo_save(cr);
            cairo_translate(cr, ex, cy);
            cairo_scale(cr, r * 0.55 * k, r * k);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
            LibStroke(cr, Shade(paper, 0.5), 0.8);
        }
        cairo_save(cr);
        cairo_translate(cr, ex, cy);
        cairo_scale(cr, r * 0.55, r);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        LibStroke(cr, outline, 1.2);
    }
    // The ribbon is a 10 px red band across the middle, under a seal of radius 0.45r set a little
    // below centre, with an impressed ring of 0.25r.
    cairo_rectangle(cr, w / 2 - 5, cy - r * 0.86, 10, r * 1.72);
    LibFill(cr, cy - r, cy + r, 0xC02828, 0x701010);
    cairo_arc(cr, w / 2, cy + r * 0.15, r * 0.45, 0, 2 * M_PI);
    LibFill(cr, cy - r * 0.3, cy + r * 0.6, 0xD03020, 0x801810);
    cairo_arc(cr, w / 2, cy + r * 0.15, r * 0.25, 0, 2 * M_PI);
    LibStroke(cr, 0x501008, 1);
    // The body outline is stroked again last so it runs over the ribbon's ends.
    body(cr);
    LibStroke(cr, outline, 1.2);
}

void PaintMask(Canvas& canvas, uint32_t face, uint32_t trim, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height(), cx = w / 2;
    // A carnival half-mask: a brow of feathers, the face with two eye holes and a nose bridge,
    // gilt edging, a ribbon trailing at each side.
    for (int i = -2; i <= 2; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx + i * w * 0.1, h * 0.34);
        cairo_rotate(cr, i * 0.3);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, -w * 0.07, -h * 0.15, -w * 0.04, -h * 0.28, 0, -h * 0.32);
        cairo_curve_to(cr, w * 0.04, -h * 0.28, w * 0.07, -h * 0.15, 0, 0);
        cairo_restore(cr);
        SetColour(cr, i % 2 ? 0x2A6A5A : 0x6A2A6A);
        cairo_fill(cr);
    }
    // The ribbons are drawn before the mask so its face covers their upper ends.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx + side * w * 0.42, h * 0.5);
        cairo_curve_to(cr, cx + side * w * 0.5, h * 0.7, cx + side * w * 0.38, h * 0.85, cx + side * w * 0.46,
                       h - 3);
        LibStroke(cr, 0xB02030, 2.5);
    }
    // A symmetric outline traced from the brow's middle. The notch under the nose bridge lies
    // between ±0.08w at 0.62h.
    const Shape mask = [&](cairo_t* s) {
        cairo_move_to(s, cx, h * 0.3);
        cairo_curve_to(s, cx + w * 0.25, h * 0.22, cx + w * 0.46, h * 0.3, cx + w * 0.45, h * 0.48);
        cairo_curve_to(s, cx + w * 0.42, h * 0.66, cx + w * 0.22, h * 0.72, cx + w * 0.08, h * 0.62);
        cairo_curve_to(s, cx + w * 0.04, h * 0.7, cx - w * 0.04, h * 0.7, cx - w * 0.08, h * 0.62);
        cairo_curve_to(s, cx - w * 0.22, h * 0.72, cx - w * 0.42, h * 0.66, cx - w * 0.45, h * 0.48);
        cairo_curve_to(s, cx - w * 0.46, h * 0.3, cx - w * 0.25, h * 0.22, cx, h * 0.3);
        cairo_close_path(s);
    };
    DropShadow(canvas, mask, 2, 2, 2, 0.5);
    mask(cr);
    LibFillAcross(cr, cx - w * 0.45, cx + w * 0.45, Blend(face, 0xFFFFFF, 0.35), Shade(face, 0.75));
    // Grain is added before the eye holes, so clearing the holes removes the grain there too.
    AddGrain(canvas, seed, 3, 0.05);
    // The eye holes, see-through, with gilt rims.
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, cx + side * w * 0.2, h * 0.46);
        cairo_rotate(cr, side * -0.25);
        cairo_scale(cr, w * 0.11, h * 0.065);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        // CLEAR makes each tilted eye opening fully transparent. fill_preserve keeps the ellipse
        // for the gilt rim, and the operator goes back to OVER first, so the rim paints instead of
        // erasing.
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill_preserve(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        LibStroke(cr, trim, 2);
    }
    // Gilt scrolls over the brow.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, cx, h * 0.36);
        cairo_curve_to(cr, cx + side * w * 0.12, h * 0.3, cx + side * w * 0.28, h * 0.32,
                       cx + side * w * 0.36, h * 0.4);
        LibStroke(cr, trim, 1.5);
    }
    // The outline is traced twice: a 2 px gilt edge, then a 0.8 px dark line along its middle.
    mask(cr);
    LibStroke(cr, trim, 2);
    mask(cr);
    LibStroke(cr, 0x2A1A08, 0.8);
    // A round green jewel on the brow where the feathers meet.
    cairo_arc(cr, cx, h * 0.34, w * 0.04, 0, 2 * M_PI);
    SetColour(cr, 0x2A8A6A);
    cairo_fill(cr);
}

} // namespace ContentGen
