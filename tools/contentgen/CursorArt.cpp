// Cursor pictures: warm brass and skin tones with dark outlines, so they read on any scene.
#include "tools/contentgen/Art.h"
#include "tools/contentgen/Paint.h"

#include <cmath>

namespace ContentGen {

namespace {

constexpr uint32_t kOutline = 0x2E1A0C;

void Outline(cairo_t* cr, double width)
{
    SetColour(cr, kOutline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void ArrowPath(cairo_t* cr)
{
    cairo_move_to(cr, 2, 1.5);
    cairo_line_to(cr, 2, 24);
    cairo_line_to(cr, 7.5, 19);
    cairo_line_to(cr, 11.5, 28);
    cairo_line_to(cr, 15.5, 26);
    cairo_line_to(cr, 11.5, 17.5);
    cairo_line_to(cr, 19, 17.5);
    cairo_close_path(cr);
}

void DrawArrow(Canvas& c)
{
    cairo_t* cr = c.Cr();
    DropShadow(c, ArrowPath, 2, 2, 1, 0.45);
    ArrowPath(cr);
    FillVertical(cr, 1, 28, 0xF8E2A0, 0xB4782C);
    Outline(cr, 1.4);
    // A lit edge along the left side.
    cairo_move_to(cr, 3.6, 5);
    cairo_line_to(cr, 3.6, 19);
    SetColour(cr, 0xFFF6D8, 0.7);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    AddGrain(c, 11, 6, 0.08);
}

// Palm and thumb of both hands, in a 32 x 32 cell.
void Palm(cairo_t* cr)
{
    RoundedRect(cr, 8, 13, 17, 16, 5);
    cairo_new_sub_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 7, 19);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 6, 3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void PointingHand(cairo_t* cr)
{
    Palm(cr);
    RoundedRect(cr, 10.5, 1.5, 6, 17, 3);
}

void GrabbingHand(cairo_t* cr)
{
    Palm(cr);
    for (int i = 0; i < 4; ++i)
        RoundedRect(cr, 9.5 + i * 4, 9, 4.5, 8, 2.2);
}

// Curled fingers folded over the palm of the pointing hand.
void PointingCreases(cairo_t* cr)
{
    for (double y : {18.5, 22.5}) {
        cairo_move_to(cr, 17.5, y);
        cairo_line_to(cr, 23.5, y);
    }
}

// The gaps between the fingers of the grabbing hand.
void GrabbingCreases(cairo_t* cr)
{
    for (double x : {13.7, 17.7, 21.7}) {
        cairo_move_to(cr, x, 10);
        cairo_line_to(cr, x, 16);
    }
}

void DrawHand(Canvas& c, const Shape& shape, const Shape& creases, uint32_t seed)
{
    cairo_t* cr = c.Cr();
    DropShadow(c, shape, 2, 2, 1, 0.4);
    // The outline goes under the fill, so only the silhouette's edge shows, not the parts' seams.
    shape(cr);
    Outline(cr, 2.6);
    shape(cr);
    FillVertical(cr, 2, 29, 0xFBE3CC, 0xD9A27E);
    cairo_new_path(cr);
    creases(cr);
    SetColour(cr, 0x8A5A3A, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    AddGrain(c, seed, 5, 0.06);
}

void DoorPath(cairo_t* cr)
{
    cairo_move_to(cr, 10, 44);
    cairo_line_to(cr, 10, 18);
    cairo_arc(cr, 24, 18, 14, M_PI, 2 * M_PI);
    cairo_line_to(cr, 38, 44);
    cairo_close_path(cr);
}

void GemPath(cairo_t* cr)
{
    cairo_move_to(cr, 16, 3);
    cairo_line_to(cr, 28, 13);
    cairo_line_to(cr, 16, 29);
    cairo_line_to(cr, 4, 13);
    cairo_close_path(cr);
}

void MagnifierShape(cairo_t* cr)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, 19, 19, 14, 0, 2 * M_PI);
    cairo_save(cr);
    cairo_translate(cr, 30, 30);
    cairo_rotate(cr, M_PI / 4);
    RoundedRect(cr, 0, -4, 18, 8, 4);
    cairo_restore(cr);
}

void DrawLens(cairo_t* cr, double cx, double cy, double r)
{
    cairo_pattern_t* glass = cairo_pattern_create_radial(cx - r / 3, cy - r / 3, r / 8, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(glass, 0, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(glass, 1, 0.55, 0.75, 0.85, 0.55);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
}

// The game draws a cursor picture centred on the pointer: a picture that points (the arrow's tip,
// the finger) goes into a canvas twice its cell's size with that point at the middle, so the player
// clicks where the picture points.
constexpr int kPointedCanvas = 64;

void CopyPointedAt(const Canvas& cell, Canvas& out, int pointX, int pointY)
{
    cairo_surface_flush(cell.Surface());
    cairo_set_source_surface(out.Cr(), cell.Surface(), kPointedCanvas / 2 - pointX, kPointedCanvas / 2 - pointY);
    cairo_paint(out.Cr());
    cairo_surface_flush(out.Surface());
}

// The arrow's tip and the pointing finger's top in their 32 x 32 cells.
constexpr int kArrowTipX = 2;
constexpr int kArrowTipY = 1;
constexpr int kFingerTipX = 13;
constexpr int kFingerTipY = 1;

} // namespace

bool WriteArrow(const std::string& dir)
{
    Canvas arrowCell(32, 32);
    DrawArrow(arrowCell);
    Canvas arrow(kPointedCanvas, kPointedCanvas);
    CopyPointedAt(arrowCell, arrow, kArrowTipX, kArrowTipY);
    // The red arrow is its silhouette alone, coloured by the manifest's alpha colour.
    Canvas redCell(32, 32);
    ArrowPath(redCell.Cr());
    cairo_set_source_rgb(redCell.Cr(), 1, 1, 1);
    cairo_fill(redCell.Cr());
    Canvas red(kPointedCanvas, kPointedCanvas);
    CopyPointedAt(redCell, red, kArrowTipX, kArrowTipY);
    return SaveSplit(arrow, dir + "/arrow.png", dir + "/arrow_alpha.png") && SaveAlphaOnly(red, dir + "/_arrow_red.png");
}

bool WriteHands(const std::string& dir)
{
    Canvas handCell(32, 32);
    DrawHand(handCell, PointingHand, PointingCreases, 21);
    Canvas grabCell(32, 32);
    DrawHand(grabCell, GrabbingHand, GrabbingCreases, 22);
    // The grabbing hand replaces the pointing one in place (a frozen cursor), so both share the point.
    Canvas hand(kPointedCanvas, kPointedCanvas);
    CopyPointedAt(handCell, hand, kFingerTipX, kFingerTipY);
    Canvas grab(kPointedCanvas, kPointedCanvas);
    CopyPointedAt(grabCell, grab, kFingerTipX, kFingerTipY);
    return SaveSplit(hand, dir + "/hand.png", dir + "/hand_alpha.png") &&
           SaveSplit(grab, dir + "/hand2.png", dir + "/hand2_alpha.png");
}

bool WriteDoor(const std::string& dir)
{
    Canvas c(48, 48);
    cairo_t* cr = c.Cr();
    DropShadow(c, DoorPath, 2, 2, 2, 0.5);
    DoorPath(cr);
    FillVertical(cr, 4, 44, 0x9A6236, 0x5A3318);
    // Planks.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    SetColour(cr, 0x3A200E, 0.7);
    cairo_set_line_width(cr, 1);
    for (double x = 17; x < 38; x += 7) {
        cairo_move_to(cr, x, 4);
        cairo_line_to(cr, x, 44);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    DoorPath(cr);
    Outline(cr, 1.6);
    cairo_arc(cr, 33, 29, 2.2, 0, 2 * M_PI);
    FillVertical(cr, 27, 31, 0xFFE9A0, 0xB88A2A);
    Outline(cr, 0.8);
    AddGrain(c, 31, 4, 0.15);
    return SaveSplit(c, dir + "/door.png", dir + "/door_alpha.png");
}

bool WriteItem(const std::string& dir)
{
    Canvas c(32, 32);
    cairo_t* cr = c.Cr();
    DropShadow(c, GemPath, 2, 2, 1, 0.45);
    GemPath(cr);
    FillVertical(cr, 3, 29, 0x9FF0FF, 0x1B6C8C);
    Outline(cr, 1.3);
    // Facets.
    cairo_move_to(cr, 4, 13);
    cairo_line_to(cr, 28, 13);
    cairo_move_to(cr, 10, 13);
    cairo_line_to(cr, 16, 29);
    cairo_line_to(cr, 22, 13);
    SetColour(cr, 0xE8FCFF, 0.6);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    return SaveSplit(c, dir + "/item.png", dir + "/item_alpha.png");
}

bool WriteMagnifier(const std::string& dir)
{
    Canvas c(48, 48);
    cairo_t* cr = c.Cr();
    DropShadow(c, MagnifierShape, 2, 2, 2, 0.45);
    // Handle.
    cairo_save(cr);
    cairo_translate(cr, 30, 30);
    cairo_rotate(cr, M_PI / 4);
    RoundedRect(cr, 0, -4, 18, 8, 4);
    cairo_restore(cr);
    FillVertical(cr, 28, 46, 0x7A4424, 0x3E200E);
    Outline(cr, 1.2);
    DrawLens(cr, 19, 19, 12);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 19, 19, 13, 0, 2 * M_PI);
    SetColour(cr, 0xC89A3C);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke_preserve(cr);
    Outline(cr, 0.8);
    AddGrain(c, 41, 5, 0.06);
    return SaveSplit(c, dir + "/magnifier.png", dir + "/magnifier_alpha.png");
}

bool WriteAim(const std::string& dir)
{
    constexpr int kCell = 40;
    constexpr int kFrames = 4;
    // One reticle mask shared by every frame of the strip; the frames differ in colour only. The
    // mask also holds the reticle's soft shadow, down and right, which the strip paints dark.
    const auto reticle = [](cairo_t* g, double cx, double cy, double alpha) {
        cairo_set_source_rgba(g, 1, 1, 1, alpha);
        cairo_arc(g, cx, cy, 14, 0, 2 * M_PI);
        cairo_set_line_width(g, 3);
        cairo_stroke(g);
        for (int i = 0; i < 4; ++i) {
            const double a = i * M_PI / 2;
            cairo_move_to(g, cx + 8 * std::cos(a), cy + 8 * std::sin(a));
            cairo_line_to(g, cx + 19 * std::cos(a), cy + 19 * std::sin(a));
        }
        cairo_set_line_width(g, 2);
        cairo_stroke(g);
        cairo_arc(g, cx, cy, 2, 0, 2 * M_PI);
        cairo_fill(g);
    };
    Canvas shape(kCell, kCell);
    reticle(shape.Cr(), 20, 20, 1);
    Canvas grid(kCell, kCell);
    reticle(grid.Cr(), 22, 22, 0.45);
    reticle(grid.Cr(), 20, 20, 1);

    Canvas strip(kCell * kFrames, kCell);
    const uint32_t colours[kFrames][2] = {
        {0xFFF0A0, 0xD08020}, {0xFFE080, 0xE06018}, {0xFFC870, 0xE84010}, {0xFFB060, 0xD02808}};
    for (int f = 0; f < kFrames; ++f) {
        cairo_t* cr = strip.Cr();
        cairo_rectangle(cr, f * kCell, 0, kCell, kCell);
        SetColour(cr, 0x1A0C04);
        cairo_fill(cr);
        // The frame's colours where the reticle itself is, the shadow's dark around it.
        cairo_save(cr);
        cairo_push_group(cr);
        cairo_rectangle(cr, f * kCell, 0, kCell, kCell);
        FillVertical(cr, 0, kCell, colours[f][0], colours[f][1]);
        cairo_new_path(cr);
        cairo_pop_group_to_source(cr);
        cairo_mask_surface(cr, shape.Surface(), f * kCell, 0);
        cairo_restore(cr);
    }

    Canvas hit(kCell * kFrames, kCell);
    Canvas miss(kCell * kFrames, kCell);
    for (int f = 0; f < kFrames; ++f) {
        const double cx = f * kCell + 20;
        const double fade = 1.0 - f * 0.22;
        cairo_t* h = hit.Cr();
        cairo_arc(h, cx, 20, 8 + f * 3.5, 0, 2 * M_PI);
        SetColour(h, 0x50E060, fade);
        cairo_set_line_width(h, 4 - f * 0.6);
        cairo_stroke(h);
        cairo_arc(h, cx, 20, 3, 0, 2 * M_PI);
        SetColour(h, 0xD8FFD0, fade);
        cairo_fill(h);

        cairo_t* m = miss.Cr();
        const double r = 7 + f * 2.5;
        cairo_move_to(m, cx - r, 20 - r);
        cairo_line_to(m, cx + r, 20 + r);
        cairo_move_to(m, cx + r, 20 - r);
        cairo_line_to(m, cx - r, 20 + r);
        cairo_set_line_cap(m, CAIRO_LINE_CAP_ROUND);
        SetColour(m, kOutline, fade);
        cairo_set_line_width(m, 6);
        cairo_stroke_preserve(m);
        SetColour(m, 0xF04030, fade);
        cairo_set_line_width(m, 3.5);
        cairo_stroke(m);
    }
    return SaveOpaque(strip, dir + "/aim.png") && SaveAlphaOnly(grid, dir + "/aim_grid.png") &&
           SaveRgba(hit, dir + "/aim_hit.png") && SaveRgba(miss, dir + "/aim_miss.png");
}

} // namespace ContentGen
