/*
 * Cairo painters that draw generated game pictures on a Canvas (an ARGB32 image surface with one
 * cairo context) and save them as PNG files. A typical painter casts a DropShadow, builds a path,
 * and fills it through FillVertical, FillPath or FillGlossy. It then works on the raw
 * premultiplied pixels with AddGrain, Modulate, PaintHaze or PictureGrain, which flush the surface
 * before reading and mark it dirty afterwards. All painters share the canvas's one context, so a
 * fill rule, operator or line cap that one painter sets stays for the next unless it is reset, as
 * several painters do. Picture cuts and jigsaw pieces translate by their offset into one whole
 * picture so that neighbouring canvases line up. Labels use one FreeType face held in file-level
 * globals: SetLabelFont comes before CentredLabel or SelectLabelFont, and ReleaseLabelFont comes
 * last.
 */
#include "tools/contentgen/Paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace ContentGen {

// Creates a width x height ARGB32 image surface and one cairo context on it; painters draw through
// Cr() or write Surface()'s pixels directly.
Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      mCr(cairo_create(mSurface))
{
}

// The context is released before the surface it draws on.
Canvas::~Canvas()
{
    cairo_destroy(mCr);
    cairo_surface_destroy(mSurface);
}

namespace {

// Hashes the seed and one integer lattice point into a value in 0..1. The inputs are multiplied by
// odd constants and XORed, then mixed by alternating shifts and multiplies, and the low 24 bits
// are divided by 0xFFFFFF, so both 0 and 1 can occur. The same inputs always give the same value,
// which makes every picture reproducible from its seed.
double Lattice(uint32_t seed, int x, int y)
{
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA77u ^ static_cast<uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0xFFFFFF);
}

// Smoothstep, 3t^2 - 2t^3, is 0 and 1 at the ends with zero slope there, so Noise shows no crease
// along lattice lines; t = 0.25 gives 0.15625.
double Smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Every pixel of the surface, unpremultiplied: (a, r, g, b) in 0..255.
struct Pixel
{
    int a, r, g, b;
};

// Reads one pixel as cairo stores it, with alpha in the top byte of a native 32-bit word, and
// undoes the premultiplication with rounding, capped at 255. Opaque and fully clear pixels pass
// through unchanged. Example: a = 128, r = 64 gives (64*255 + 64) / 128 = 128.
Pixel Read(const uint8_t* data, int stride, int x, int y)
{
    uint32_t p = *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
    Pixel px{static_cast<int>(p >> 24), static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
             static_cast<int>(p & 0xFF)};
    if (px.a > 0 && px.a < 255) {
        px.r = std::min(255, (px.r * 255 + px.a / 2) / px.a);
        px.g = std::min(255, (px.g * 255 + px.a / 2) / px.a);
        px.b = std::min(255, (px.b * 255 + px.a / 2) / px.a);
    }
    return px;
}

// On failure prints the path and cairo's reason to stderr and returns false, so callers only pass
// the result on.
bool Write(cairo_surface_t* surface, const std::string& path)
{
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "pavo_contentgen: cannot write %s: %s\n", path.c_str(), cairo_status_to_string(status));
        return false;
    }
    return true;
}

// An opaque picture made pixel by pixel from the canvas.
template <typename Make>
bool WriteDerived(const Canvas& canvas, const std::string& path, Make make)
{
    // The flush brings pending drawing into memory before the raw read. The function builds an
    // RGB24 picture of the same size whose pixel (x, y) is make(unpremultiplied source pixel),
    // writes it, and frees it whether or not the write worked. The top byte is set to 0xFF, which
    // RGB24 ignores.
    cairo_surface_flush(canvas.Surface());
    const uint8_t* src = cairo_image_surface_get_data(canvas.Surface());
    const int srcStride = cairo_image_surface_get_stride(canvas.Surface());
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, canvas.Width(), canvas.Height());
    uint8_t* dst = cairo_image_surface_get_data(out);
    const int dstStride = cairo_image_surface_get_stride(out);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            *reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride + x * 4) =
                0xFF000000u | make(Read(src, srcStride, x, y));
    // Tells cairo the buffer was written directly, so the PNG writer sees the new pixels.
    cairo_surface_mark_dirty(out);
    bool ok = Write(out, path);
    cairo_surface_destroy(out);
    return ok;
}

// The one label font shared by SetLabelFont, CentredLabel, SelectLabelFont and ReleaseLabelFont:
// the FreeType library, the loaded face, and the cairo face wrapping it. gLabelFont stays null
// until SetLabelFont fully succeeds, and the label functions test it so they do nothing without a
// font.
FT_Library gFreeType = nullptr;
FT_Face gLabelFace = nullptr;
cairo_font_face_t* gLabelFont = nullptr;

} // namespace

// Value noise: the four Lattice values around (x, y) are blended across by Smooth(fraction of x)
// and then down by Smooth(fraction of y). The result stays within 0..1, equals the lattice value
// at whole coordinates and changes smoothly between them, so dividing coordinates by a scale sets
// the blotch size. Example: x = 2.5, y = 7 mixes lattice points (2,7) and (3,7) half and half; y's
// fraction is 0, so the lower row drops out.
double Noise(uint32_t seed, double x, double y)
{
    // floor rather than truncation, so negative coordinates, such as a first-column jigsaw piece's
    // grain at x - tab, find the cell below them: x = -0.5 gives x0 = -1 and fraction 0.5.
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = Smooth(x - x0);
    const double fy = Smooth(y - y0);
    const double top = Lattice(seed, x0, y0) + (Lattice(seed, x0 + 1, y0) - Lattice(seed, x0, y0)) * fx;
    const double bottom =
        Lattice(seed, x0, y0 + 1) + (Lattice(seed, x0 + 1, y0 + 1) - Lattice(seed, x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Multiplies each painted pixel's premultiplied channels by a factor near 1. The noise is 70
// percent at `scale`-pixel cells and 30 percent at fixed 2-pixel cells, giving n in 0..1 and a
// factor from 1 - strength to 1 + strength. Example: strength 0.12 and n = 0.75 give 1 +
// 0.25*2*0.12 = 1.06. Alpha is kept, and everything drawn so far is affected, shadows included.
void AddGrain(Canvas& canvas, uint32_t seed, double scale, double strength)
{
    cairo_surface_flush(canvas.Surface());
    uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            auto* p = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
            const uint32_t a = *p >> 24;
            // Fully clear pixels stay clear; giving them colour would leave a premultiplied
            // channel above its zero alpha.
            if (a == 0)
                continue;
            // Two octaves: broad blotches and a fine tooth.
            const double n = 0.7 * Noise(seed, x / scale, y / scale) + 0.3 * Noise(seed + 1, x / 2.0, y / 2.0);
            const double f = 1.0 + (n - 0.5) * 2.0 * strength;
            uint32_t out = a << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const double c = ((*p >> shift) & 0xFF) * f;
                // Premultiplied: a channel never exceeds its alpha.
                out |= static_cast<uint32_t>(std::clamp(c, 0.0, static_cast<double>(a)) + 0.5) << shift;
            }
            *p = out;
        }
    }
    cairo_surface_mark_dirty(canvas.Surface());
}

// Works like AddGrain, but the factor comes from shade(x, y), called once per pixel whose alpha is
// above 0. A factor above 1 brightens only up to the pixel's alpha, so an opaque channel caps at
// 255 and a half-clear one at its alpha. It flushes before and marks dirty after, so it can sit
// between ordinary cairo calls.
void Modulate(Canvas& canvas, const std::function<double(int, int)>& shade)
{
    cairo_surface_flush(canvas.Surface());
    uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            auto* p = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
            const uint32_t a = *p >> 24;
            if (a == 0)
                continue;
            const double f = shade(x, y);
            uint32_t out = a << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const double c = ((*p >> shift) & 0xFF) * f;
                out |= static_cast<uint32_t>(std::clamp(c, 0.0, static_cast<double>(a)) + 0.5) << shift;
            }
            *p = out;
        }
    cairo_surface_mark_dirty(canvas.Surface());
}

// Strokes a light rim on the upper-left half of a rounded rectangle and a dark rim on the
// lower-right half, so the panel looks raised. Each half is clipped by a triangle on one side of
// the diagonal from bottom-left to top-right. The stroke runs width/2 inside the rectangle, so the
// whole rim stays within it. Save and restore keep the line width and clips from reaching later
// drawing.
void Bevel(cairo_t* cr, double x, double y, double w, double h, double r, double width)
{
    cairo_save(cr);
    cairo_set_line_width(cr, width);
    // The lit half: clip to the area above the rising diagonal, then the shaded half below it.
    for (int half = 0; half < 2; ++half) {
        cairo_save(cr);
        cairo_new_path(cr);
        cairo_move_to(cr, x, y + h);
        // The triangle's third corner is top-left for the lit half and bottom-right for the shaded
        // half.
        cairo_line_to(cr, half == 0 ? x : x + w, half == 0 ? y : y + h);
        cairo_line_to(cr, x + w, y);
        cairo_close_path(cr);
        cairo_clip(cr);
        // cairo_clip consumed the triangle's path, so the path now holds only the rim to stroke.
        RoundedRect(cr, x + width / 2, y + width / 2, w - width, h - width, r);
        if (half == 0)
            cairo_set_source_rgba(cr, 1, 1, 0.9, 0.35);
        else
            cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// Cuts a rounded hole into what is already painted and carves its edge. The rim just outside the
// hole is dark on the upper left and light on the lower right, the reverse of Bevel, so the hole
// looks sunk. ATOP paints that rim only where the canvas already has alpha, so it never lands on
// clear areas. The hole itself is then cleared to full transparency.
void CutOut(Canvas& canvas, double x, double y, double w, double h, double r, double edge)
{
    cairo_t* cr = canvas.Cr();
    cairo_save(cr);
    // The carved edge: a bevel lit the other way round, around the hole and outside it.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_line_width(cr, edge);
    for (int half = 0; half < 2; ++half) {
        cairo_save(cr);
        cairo_new_path(cr);
        // The clip triangles are grown by `edge` on every side so they cover the rim, which lies
        // outside the hole.
        cairo_move_to(cr, x - edge, y + h + edge);
        cairo_line_to(cr, half == 0 ? x - edge : x + w + edge, half == 0 ? y - edge : y + h + edge);
        cairo_line_to(cr, x + w + edge, y - edge);
        cairo_close_path(cr);
        cairo_clip(cr);
        // The rectangle is grown by edge/2 with radius r + edge/2, so a stroke `edge` wide runs
        // from the hole's border out to `edge` beyond it, corners included.
        RoundedRect(cr, x - edge / 2, y - edge / 2, w + edge, h + edge, r + edge / 2);
        if (half == 0)
            cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        else
            cairo_set_source_rgba(cr, 1, 1, 0.9, 0.3);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    // The hole itself, cleared after the edge so nothing of the edge's smoothing reaches into it.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr);
    RoundedRect(cr, x, y, w, h, r);
    cairo_fill(cr);
    // Restores the operator saved at the start, so the CLEAR does not reach later drawing.
    cairo_restore(cr);
}

// A rounded wooden board filling the canvas: shadow, a gradient from the colour down to 60% of it,
// stretched grain, fine grain, a bevel and an outline. The radius is capped at 12 or a quarter of
// the shorter side, and the inset at 4 or an eighth of it. Example: a 64 x 32 canvas gets r = 8
// and inset = 4, so the board sits at (2, 2) and measures 58 x 26. That leaves 4 pixels right and
// below for the shadow, which is cast 2 pixels down and right.
void PaintWood(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double r = std::min(12.0, std::min(w, h) / 4);
    const double inset = std::min(4.0, std::min(w, h) / 8);
    const Shape board = [&](cairo_t* c) { RoundedRect(c, inset / 2, inset / 2, w - inset * 1.5, h - inset * 1.5, r); };
    DropShadow(canvas, board, inset / 2, inset / 2, static_cast<int>(inset), 0.5);
    board(cr);
    const uint32_t light = colour;
    uint32_t dark = 0;
    // Each channel is scaled to 60% and truncated, with the top byte left at zero: 0xC08040 gives
    // 0x734C26.
    for (int shift = 0; shift <= 16; shift += 8)
        dark |= static_cast<uint32_t>(((colour >> shift) & 0xFF) * 0.6) << shift;
    FillVertical(cr, 0, h, light, dark);
    // FillVertical leaves the board's path current; dropping it keeps it from joining later paths.
    cairo_new_path(cr);
    // Grain along the board: noise stretched far along x, rings from a slow wave.
    Modulate(canvas, [&](int x, int y) {
        const double n = Noise(seed, x / 90.0, y / 5.0);
        const double ring = 0.5 + 0.5 * std::sin(y / 3.0 + 6.0 * Noise(seed + 7, x / 60.0, y / 30.0));
        return 0.78 + 0.3 * n + 0.1 * ring;
    });
    // A light fine grain goes over the long one: 3-pixel cells at plus or minus 5%.
    AddGrain(canvas, seed + 3, 3, 0.05);
    // The bevel is at least 1.5 pixels wide, otherwise 80% of the inset, and sits on the board's
    // own rectangle.
    Bevel(cr, inset / 2, inset / 2, w - inset * 1.5, h - inset * 1.5, r, std::max(1.5, inset * 0.8));
    board(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Paper over the whole canvas: flat colour, coarse grain (24-pixel cells, plus or minus 8%), then
// darkening toward the borders. A pixel's distance to the nearest canvas edge, jittered by up to
// 10 pixels of noise, maps linearly onto a factor from 0.72 at the edge to 1 at 28 pixels or more.
// Example: 7 pixels in with noise 0.5 gives 12/28, about 0.43, and a factor of about 0.84.
void PaintPaper(Canvas& canvas, uint32_t colour, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    SetColour(cr, colour);
    cairo_fill(cr);
    AddGrain(canvas, seed, 24, 0.08);
    // Older toward the edges: darker, with a ragged border.
    Modulate(canvas, [&](int x, int y) {
        // dx and dy count pixels to the nearer of the two opposite edges and are 0 on the border
        // row or column.
        const double dx = std::min(x, static_cast<int>(w) - 1 - x), dy = std::min(y, static_cast<int>(h) - 1 - y);
        const double edge = std::min(dx, dy) + 10.0 * Noise(seed + 5, x / 14.0, y / 14.0);
        return 0.72 + 0.28 * std::clamp(edge / 28.0, 0.0, 1.0);
    });
}

// A soft round glow filling the canvas. The unit circle is scaled to the canvas size, so a
// non-square canvas gets an ellipse. Alpha falls from 0.9 at the centre to 0.45 at 45% of the
// radius and to 0 at the rim, and nothing is drawn outside it.
void PaintGlow(Canvas& canvas, uint32_t colour)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_pattern_t* glow = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    const double red = (colour >> 16 & 0xFF) / 255.0, green = (colour >> 8 & 0xFF) / 255.0,
                 blue = (colour & 0xFF) / 255.0;
    cairo_pattern_add_color_stop_rgba(glow, 0.0, red, green, blue, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 0.45, red, green, blue, 0.45);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, red, green, blue, 0.0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // The source is set while the scale is in force, so the gradient's unit radius follows the
    // same ellipse as the arc.
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_restore(cr);
}

// A shaded ball. A radial gradient runs from a highlight up and left of centre, through the plain
// colour at 60%, to 45% of it at the rim. An outline and a white oval gloss finish it.
void PaintDisc(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // The outline (a tenth of the radius wide, at least a pixel) ends two pixels inside the picture: a
    // disc turned by the game's rotating blit, whose bilinear walk leaves out a picture's outermost
    // rows and columns at some angles, loses nothing of its round.
    const double radius = std::max(0.5, std::min(std::min(w, h) / 2 - 2.5, (std::min(w, h) / 2 - 2) / 1.05));
    const double line = std::max(1.0, radius / 10);
    const Shape disc = [&](cairo_t* c) { cairo_arc(c, w / 2, h / 2, radius, 0, 2 * M_PI); };
    const double red = (colour >> 16 & 0xFF) / 255.0, green = (colour >> 8 & 0xFF) / 255.0,
                 blue = (colour & 0xFF) / 255.0;
    // The gradient's inner circle sits a third of the radius up and left, so the light seems to
    // come from the upper left.
    cairo_pattern_t* ball = cairo_pattern_create_radial(w / 2 - radius / 3, h / 2 - radius / 3, radius / 8, w / 2,
                                                        h / 2, radius);
    // The lightest stop is each channel times 1.5 plus 0.2, capped at 1, so even black gets a grey
    // highlight.
    cairo_pattern_add_color_stop_rgb(ball, 0.0, std::min(1.0, red * 1.5 + 0.2), std::min(1.0, green * 1.5 + 0.2),
                                     std::min(1.0, blue * 1.5 + 0.2));
    cairo_pattern_add_color_stop_rgb(ball, 0.6, red, green, blue);
    cairo_pattern_add_color_stop_rgb(ball, 1.0, red * 0.45, green * 0.45, blue * 0.45);
    disc(cr);
    cairo_set_source(cr, ball);
    // fill_preserve keeps the circle, so the outline is stroked exactly on the filled edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(ball);
    SetColour(cr, outline);
    cairo_set_line_width(cr, line);
    cairo_stroke(cr);
    // The highlight.
    cairo_save(cr);
    cairo_translate(cr, w / 2 - radius * 0.35, h / 2 - radius * 0.45);
    cairo_scale(cr, radius * 0.35, radius * 0.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Cairo keeps paths in device coordinates, so the ellipse built under the scale stays an
    // ellipse after the restore, and the fill below uses the restored matrix.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
}

// Backdrop over the whole canvas: a vertical gradient, broad grain (60-pixel cells, plus or minus
// 12%), then a vignette. The vignette factor is 1.05 - 0.45 * (dx^2 + dy^2) / 2, with dx and dy
// running from -1 to 1 across the canvas. That gives 1.05 at the centre, 0.825 at the middle of
// each edge and 0.6 in the corners.
void PaintBackdrop(Canvas& canvas, uint32_t top, uint32_t bottom, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, top, bottom);
    cairo_new_path(cr);
    AddGrain(canvas, seed, 60, 0.12);
    Modulate(canvas, [&](int x, int y) {
        const double dx = (x - w / 2) / (w / 2), dy = (y - h / 2) / (h / 2);
        return 1.05 - 0.45 * std::clamp((dx * dx + dy * dy) / 2.0, 0.0, 1.0);
    });
}

// Fills `shape`, moved by (dx, dy), into an 8-bit mask the size of the canvas, blurs it, and
// paints black at `opacity` through it. Callers run it before painting the shape itself, so the
// shape covers the shadow's inner part. Radius 0 gives a hard shadow. Otherwise each pass runs a
// box filter 2*radius + 1 wide along every row and then every column, with edges clamped. The cost
// grows with width x height x radius.
void DropShadow(Canvas& canvas, const Shape& shape, double dx, double dy, int radius, double opacity)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    // The offset comes from translating the mask's context, so `shape` draws in canvas coordinates
    // unchanged.
    cairo_translate(cr, dx, dy);
    shape(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);

    // Three box passes each way come close to a Gaussian.
    uint8_t* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    // One scratch line, long enough for a row or a column. Each line is copied out first because
    // the filter writes back into the mask while it still needs the old values.
    std::vector<int> line(static_cast<size_t>(std::max(w, h)));
    for (int pass = 0; pass < 3 && radius > 0; ++pass) {
        for (int y = 0; y < h; ++y) {
            uint8_t* row = data + static_cast<size_t>(y) * stride;
            for (int x = 0; x < w; ++x)
                line[x] = row[x];
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += line[std::clamp(x + k, 0, w - 1)];
                // Integer division rounds each average down; with radius 2, the values 0, 0, 255,
                // 255, 255 average to 765/5 = 153.
                row[x] = static_cast<uint8_t>(sum / (2 * radius + 1));
            }
        }
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y)
                line[y] = data[static_cast<size_t>(y) * stride + x];
            for (int y = 0; y < h; ++y) {
                int sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += line[std::clamp(y + k, 0, h - 1)];
                data[static_cast<size_t>(y) * stride + x] = static_cast<uint8_t>(sum / (2 * radius + 1));
            }
        }
    }
    // Marks the mask dirty after the direct writes; the save/restore keeps the black source from
    // staying on the canvas's context.
    cairo_surface_mark_dirty(mask);
    cairo_save(canvas.Cr());
    cairo_set_source_rgba(canvas.Cr(), 0, 0, 0, opacity);
    cairo_mask_surface(canvas.Cr(), mask, 0, 0);
    cairo_restore(canvas.Cr());
    cairo_surface_destroy(mask);
}

// Sets the source from 0xRRGGBB; bits above the low 24 are ignored.
void SetColour(cairo_t* cr, uint32_t rgb, double alpha)
{
    cairo_set_source_rgba(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

// Scales each channel with rounding and clamps to 0..255, so a factor above 1 saturates instead of
// carrying into the next channel. Shade(0x804020, 0.5) = 0x402010 and Shade(0xC0C0C0, 2) =
// 0xFFFFFF.
uint32_t Shade(uint32_t rgb, double factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(std::clamp(((rgb >> shift) & 0xFF) * factor + 0.5, 0.0, 255.0)) << shift;
    return out;
}

// Per-channel mix, giving a at t = 0 and b at t = 1, rounded and clamped: Blend(0x000000,
// 0xFFFFFF, 0.5) = 0x808080, since 127.5 + 0.5 = 128.
uint32_t Blend(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        out |= static_cast<uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)) << shift;
    }
    return out;
}

// Fills the current path with a vertical gradient from `top` at y0 to `bottom` at y1, both at
// `alpha`. Beyond those rows the end colours continue, because cairo pads gradients by default.
// The path is kept, and callers either reuse it or drop it with cairo_new_path or FillPath.
void FillVertical(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom, double alpha)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, (top >> 16 & 0xFF) / 255.0, (top >> 8 & 0xFF) / 255.0,
                                      (top & 0xFF) / 255.0, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, (bottom >> 16 & 0xFF) / 255.0, (bottom >> 8 & 0xFF) / 255.0,
                                      (bottom & 0xFF) / 255.0, alpha);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// Adds a closed rounded rectangle as a new sub-path, so it never joins a current point left by
// earlier drawing. It is built from four quarter arcs going clockwise from the top-right corner.
// Neighbouring arcs meet properly only while r is at most half the width and half the height, and
// callers size r within that.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Loads face 0 of the font file through a fresh FreeType library and wraps it as a cairo font face
// kept in the globals. If either step fails it returns false with a message, and gLabelFont stays
// null. ReleaseLabelFont frees whatever was set, including a library whose face failed to load.
bool SetLabelFont(const std::string& fontFile)
{
    if (FT_Init_FreeType(&gFreeType) != 0 || FT_New_Face(gFreeType, fontFile.c_str(), 0, &gLabelFace) != 0) {
        std::fprintf(stderr, "pavo_contentgen: cannot load %s\n", fontFile.c_str());
        return false;
    }
    gLabelFont = cairo_ft_font_face_create_for_ft_face(gLabelFace, 0);
    return true;
}

// Adds `text` to the current path without filling it, centred on (cx, cy) by its ink box rather
// than its advance. The origin is moved back by half the ink size and by the bearing. Example: ink
// 40 wide with x_bearing 2 at cx = 100 starts at 78, so the ink spans 80 to 120. Without a font
// nothing is added.
void CentredLabel(cairo_t* cr, const std::string& text, double size, double cx, double cy)
{
    if (!gLabelFont)
        return;
    cairo_set_font_face(cr, gLabelFont);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_move_to(cr, cx - extents.width / 2 - extents.x_bearing, cy - extents.height / 2 - extents.y_bearing);
    cairo_text_path(cr, text.c_str());
}

// Puts the label face at `size` on the context for callers that lay text out themselves; returns
// false if no font was loaded.
bool SelectLabelFont(cairo_t* cr, double size)
{
    if (!gLabelFont)
        return false;
    cairo_set_font_face(cr, gLabelFont);
    cairo_set_font_size(cr, size);
    return true;
}

// Frees in dependency order: the cairo face, then cairo's cached static data, then the FreeType
// face, then the library. Nulling the globals lets SetLabelFont run again and makes a repeated
// release do nothing further.
void ReleaseLabelFont()
{
    if (gLabelFont)
        cairo_font_face_destroy(gLabelFont);
    // The cached scaled fonts hold the face until cairo lets them go.
    cairo_debug_reset_static_data();
    if (gLabelFace)
        FT_Done_Face(gLabelFace);
    if (gFreeType)
        FT_Done_FreeType(gFreeType);
    gLabelFont = nullptr;
    gLabelFace = nullptr;
    gFreeType = nullptr;
}

// Writes the canvas as an ARGB32 PNG with alpha; the flush pushes pending drawing into the image
// first.
bool SaveRgba(const Canvas& canvas, const std::string& path)
{
    cairo_surface_flush(canvas.Surface());
    return Write(canvas.Surface(), path);
}

// An opaque PNG flattened onto black: each unpremultiplied channel is multiplied back by
// alpha/255. Example: a = 128, r = 128 becomes 128*128/255 = 64, and a fully clear pixel becomes
// black.
bool SaveOpaque(const Canvas& canvas, const std::string& path)
{
    return WriteDerived(canvas, path, [](const Pixel& p) {
        return static_cast<uint32_t>(p.r * p.a / 255) << 16 | static_cast<uint32_t>(p.g * p.a / 255) << 8 |
               static_cast<uint32_t>(p.b * p.a / 255);
    });
}

// Two opaque PNGs from one canvas: the unpremultiplied colour alone, and the alpha as grey.
// Because of &&, the alpha file is written only if the colour file succeeded.
bool SaveSplit(const Canvas& canvas, const std::string& colourPath, const std::string& alphaPath)
{
    return WriteDerived(canvas, colourPath,
                        [](const Pixel& p) {
                            return static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 |
                                   static_cast<uint32_t>(p.b);
                        }) &&
           SaveAlphaOnly(canvas, alphaPath);
}

// Multiplying by 0x010101 copies the alpha byte into all three channels, so 200 becomes 0xC8C8C8.
bool SaveAlphaOnly(const Canvas& canvas, const std::string& path)
{
    return WriteDerived(canvas, path, [](const Pixel& p) { return static_cast<uint32_t>(p.a) * 0x010101u; });
}


namespace {

// Returns one channel of 0xRRGGBB as 0..1; shift 16 is red, 8 green and 0 blue.
double ChannelOf(uint32_t rgb, int shift)
{
    return ((rgb >> shift) & 0xFF) / 255.0;
}

// Adds a gradient stop from 0xRRGGBB, opaque unless an alpha is given.
void AddStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, ChannelOf(rgb, 16), ChannelOf(rgb, 8), ChannelOf(rgb, 0), alpha);
}

// Per-channel mix like Blend but without the clamp; with t in 0..1 the result stays in 0..255.
// Mix(0x204060, 0xFFFFFF, 0.5) = 0x90A0B0.
uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double v = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        out |= static_cast<uint32_t>(v + 0.5) << shift;
    }
    return out;
}

// A disc lit from the upper left, with grain and a dark rim; its shadow falls inside the canvas.
void Disc(Canvas& canvas, double cx, double cy, double r, uint32_t colour, uint32_t second, uint32_t seed)
{
    // The shadow is cast 2 right and 3 down with a 5-pixel blur. The light gradient runs from 45%
    // toward white at its offset inner circle, to the plain colour at 70%, to halfway toward
    // `second` at the rim. Grain then covers the whole canvas, shadow included, before the rim is
    // stroked at least 1.5 pixels or 6% of r wide.
    cairo_t* cr = canvas.Cr();
    // Captures by value, so the shape stays valid wherever it is called.
    const Shape shape = [=](cairo_t* s) { cairo_arc(s, cx, cy, r, 0, 2 * M_PI); };
    DropShadow(canvas, shape, 2, 3, 5, 0.45);
    cairo_pattern_t* light = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.4, r * 0.1, cx, cy, r);
    AddStop(light, 0, Mix(colour, 0xFFFFFF, 0.45));
    AddStop(light, 0.7, colour);
    AddStop(light, 1, Mix(colour, second, 0.5));
    shape(cr);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
    AddGrain(canvas, seed, 4, 0.1);
    shape(cr);
    SetColour(cr, second);
    cairo_set_line_width(cr, std::max(1.5, r * 0.06));
    cairo_stroke(cr);
}

} // namespace

// A turned metal disc whose r leaves 4 pixels to the shorter side for Disc's shadow (28 on a
// 64-pixel canvas), with two faint rings at 45% and 70% of r.
void PaintMetalDisc(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed)
{
    const double r = std::min(canvas.Width(), canvas.Height()) / 2.0 - 4;
    Disc(canvas, canvas.Width() / 2.0, canvas.Height() / 2.0, r, colour, second, seed);
    // Concentric turning marks.
    cairo_t* cr = canvas.Cr();
    for (double k : {0.45, 0.7}) {
        cairo_arc(cr, canvas.Width() / 2.0, canvas.Height() / 2.0, r * k, 0, 2 * M_PI);
        SetColour(cr, second, 0.35);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// Draws the metal disc, then a red wedge pointing to the top and a pale hub over its base. r is
// recomputed exactly as PaintMetalDisc does, so the wedge's tip lands 2 pixels inside the disc's
// rim.
void PaintDial(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed)
{
    PaintMetalDisc(canvas, colour, second, seed);
    cairo_t* cr = canvas.Cr();
    const double cx = canvas.Width() / 2.0;
    const double cy = canvas.Height() / 2.0;
    const double r = std::min(canvas.Width(), canvas.Height()) / 2.0 - 4;
    // The pointer: a wedge from the hub to the rim at the top.
    cairo_move_to(cr, cx, cy - r + 2);
    cairo_line_to(cr, cx + r * 0.16, cy - r * 0.25);
    cairo_line_to(cr, cx - r * 0.16, cy - r * 0.25);
    cairo_close_path(cr);
    SetColour(cr, 0xC02018);
    // The wedge's path is kept for its outline. The stroke then empties the path for the hub
    // circle, which reuses the 1.5-pixel width.
    cairo_fill_preserve(cr);
    SetColour(cr, second);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, r * 0.18, 0, 2 * M_PI);
    SetColour(cr, Mix(colour, 0xFFFFFF, 0.3));
    cairo_fill_preserve(cr);
    SetColour(cr, second);
    cairo_stroke(cr);
}

// A glowing round lamp that can show a digit 0..9 as seven strokes; any other digit leaves it
// blank. The glow runs from 70% toward white at the centre, to the plain colour at three quarters
// of the radius, to 40% toward `second` at the rim. Grain and a 2-pixel rim follow.
void PaintLamp(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed, int digit)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double cx = w / 2;
    const double cy = h / 2;
    const double r = std::min(w, h) / 2.0 - 3;
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    AddStop(glow, 0, Mix(colour, 0xFFFFFF, 0.7));
    AddStop(glow, 0.75, colour);
    AddStop(glow, 1, Mix(colour, second, 0.4));
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    AddGrain(canvas, seed, 3, 0.06);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColour(cr, second);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    if (digit < 0 || digit > 9)
        return;
    // Seven strokes: a b c d e f g (top, upper right, lower right, bottom, lower left, upper left,
    // middle), the lit ones per digit.
    static const char* const kStrokes[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg",
                                             "acdfg",  "acdefg", "abc", "abcdefg", "abcdfg"};
    // The digit box is 0.55*r wide and r tall, split in halves at cy. Each stroke letter indexes
    // `points` by its distance from 'a', so "abc" (digit 7) strokes the top and the whole right
    // side. All strokes join one path, stroked once with round caps at least 2 pixels or 16% of r
    // wide.
    const double sw = r * 0.55;
    const double sh = r * 0.5;
    const double x0 = cx - sw / 2;
    const double x1 = cx + sw / 2;
    const double y0 = cy - sh;
    const double y1 = cy;
    const double y2 = cy + sh;
    const double points[7][4] = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x1, y2}, {x0, y2, x1, y2},
                                 {x0, y1, x0, y2}, {x0, y0, x0, y1}, {x0, y1, x1, y1}};
    for (const char* s = kStrokes[digit]; *s; ++s) {
        const double* p = points[*s - 'a'];
        cairo_move_to(cr, p[0], p[1]);
        cairo_line_to(cr, p[2], p[3]);
    }
    SetColour(cr, second);
    cairo_set_line_width(cr, std::max(2.0, r * 0.16));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A flat ring: under even-odd, the outer circle and the inner one at 55% enclose only the band
// between them. The gradient starts half toward white at the inner edge and reaches the plain
// colour at the outer edge. fill_preserve lets both circles be outlined. The fill rule is then set
// back to winding, since it is state on the shared context.
void PaintRing(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double cx = canvas.Width() / 2.0;
    const double cy = canvas.Height() / 2.0;
    const double r = std::min(canvas.Width(), canvas.Height()) / 2.0 - 3;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    // A new sub-path, so no line joins the outer circle's end to the inner circle's start.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.55, cx, cy, r);
    AddStop(glow, 0, Mix(colour, 0xFFFFFF, 0.5));
    AddStop(glow, 1, colour);
    cairo_set_source(cr, glow);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(glow);
    SetColour(cr, second);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    AddGrain(canvas, seed, 3, 0.05);
}

// The same path is stroked twice, first wide in `second` and then narrower in `colour`, so the
// dark stroke shows as an edge about 0.045*w on each side. The round cap set here stays on the
// context afterwards.
void PaintHairpin(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    // Two wires joined in a loop at the bottom, the tip bent at the top.
    const Shape wires = [=](cairo_t* s) {
        cairo_move_to(s, w * 0.35, h * 0.08);
        cairo_line_to(s, w * 0.35, h * 0.85);
        // Going by decreasing angles from pi to 0, the arc passes pi/2, straight below its centre,
        // so the two wires join at the bottom.
        cairo_arc_negative(s, w * 0.5, h * 0.85, w * 0.15, M_PI, 0);
        cairo_line_to(s, w * 0.65, h * 0.2);
        cairo_line_to(s, w * 0.8, h * 0.04);
    };
    wires(cr);
    SetColour(cr, second);
    cairo_set_line_width(cr, std::max(3.0, w * 0.22));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    wires(cr);
    SetColour(cr, colour);
    cairo_set_line_width(cr, std::max(2.0, w * 0.13));
    cairo_stroke(cr);
    AddGrain(canvas, seed, 2, 0.05);
}

// An upward arrow: a tip at the top centre, barbs across the whole width at a fifth of the height,
// and a shaft narrowing from 30% of the width to 20% at the bottom. The points stay one pixel
// inside the canvas, so the 1-pixel outline is not cut off.
void PaintNeedle(Canvas& canvas, uint32_t colour, uint32_t second)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    cairo_move_to(cr, w / 2, 1);
    cairo_line_to(cr, w - 1, h * 0.2);
    cairo_line_to(cr, w * 0.65, h * 0.2);
    cairo_line_to(cr, w * 0.6, h - 1);
    cairo_line_to(cr, w * 0.4, h - 1);
    cairo_line_to(cr, w * 0.35, h * 0.2);
    cairo_line_to(cr, 1, h * 0.2);
    cairo_close_path(cr);
    SetColour(cr, colour);
    cairo_fill_preserve(cr);
    SetColour(cr, second);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

} // namespace ContentGen

namespace ContentGen {

namespace {

// Returns one channel of 0xRRGGBB as 0..1.
double Channel(uint32_t rgb, int shift)
{
    return ((rgb >> shift) & 0xFF) / 255.0;
}

// Multiplies each channel, truncating and capping at 255, without rounding: Scale(0x808080, 1.35)
// = 0xACACAC, since 172.8 becomes 172.
uint32_t Scale(uint32_t rgb, double factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(std::min(255.0, ((rgb >> shift) & 0xFF) * factor)) << shift;
    return out;
}

// Strokes the current path, which this consumes.
void Outline(cairo_t* cr, uint32_t colour, double width)
{
    SetColour(cr, colour);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Fills the current path with a vertical gradient and clears it, so the next shape starts afresh.
void FillPath(cairo_t* cr, double y0, double y1, uint32_t top, uint32_t bottom)
{
    FillVertical(cr, y0, y1, top, bottom);
    cairo_new_path(cr);
}

// A metal or glossy body: a gradient across, a highlight strip, then the outline.
void FillGlossy(cairo_t* cr, double y0, double y1, uint32_t colour)
{
    // Only a gradient is drawn: 135% of the colour at y0 down to 55% at y1, each capped at 255.
    // The path is cleared afterwards.
    FillPath(cr, y0, y1, Scale(colour, 1.35), Scale(colour, 0.55));
}

} // namespace

// A wall of staggered stone blocks. Rows are 48 pixels high and blocks 90 wide, each drawn 86 x 44
// with a 2-pixel gap all round, and odd rows start 45 pixels left so joints fall mid-block. Each
// block is a noise shade from 0.85 to 1.15 of the colour at 55% alpha over the base gradient. It
// is outlined in mortar with a faint top highlight, and grain and a vignette finish the wall.
void PaintStoneWall(Canvas& canvas, uint32_t colour, uint32_t mortar, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    FillPath(cr, 0, h, colour, Scale(colour, 0.55));
    const double rowHeight = 48;
    // Rows continue while their top is above the canvas bottom, so the last row may be cut off.
    for (int row = 0; row * rowHeight < h; ++row) {
        const double offset = (row % 2) * 45.0;
        // x starts at -offset, so every row begins at or left of the canvas edge.
        for (double x = -offset; x < w; x += 90) {
            // Each block a slightly different shade, a bevel of light on top and shade below.
            const double shade = 0.85 + 0.3 * Noise(seed, x * 0.37, row * 5.1);
            RoundedRect(cr, x + 2, row * rowHeight + 2, 86, rowHeight - 4, 5);
            SetColour(cr, Scale(colour, shade), 0.55);
            cairo_fill_preserve(cr);
            SetColour(cr, mortar, 0.8);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
            cairo_move_to(cr, x + 6, row * rowHeight + 5);
            cairo_line_to(cr, x + 84, row * rowHeight + 5);
            SetColour(cr, 0xFFFFFF, 0.08);
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
        }
    }
    AddGrain(canvas, seed, 10, 0.18);
    // A vignette: the corners of a room fall into shadow.
    cairo_pattern_t* shadow = cairo_pattern_create_radial(w / 2.0, h / 2.0, std::min(w, h) * 0.3, w / 2.0, h / 2.0,
                                                          std::max(w, h) * 0.75);
    cairo_pattern_add_color_stop_rgba(shadow, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shadow, 1, 0, 0, 0, 0.55);
    cairo_set_source(cr, shadow);
    cairo_paint(cr);
    cairo_pattern_destroy(shadow);
}

// Vertical boards, one per 40 pixels of width and at least one, sharing the width exactly: 100
// pixels give 2 boards of 50. Each board gets a noise shade, a gradient darker toward the bottom,
// four wavy grain lines and a seam on its left. Grain and a frame finish the planks.
void PaintPlanks(Canvas& canvas, uint32_t colour, uint32_t seams, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    const int boards = std::max(1, w / 40);
    const double bw = double(w) / boards;
    for (int i = 0; i < boards; ++i) {
        cairo_rectangle(cr, i * bw, 0, bw, h);
        const double shade = 0.8 + 0.35 * Noise(seed, i * 3.7, 0.5);
        FillPath(cr, 0, h, Scale(colour, shade * 1.1), Scale(colour, shade * 0.7));
        // Wood grain: thin wavy lines along the board.
        for (int g = 0; g < 4; ++g) {
            // Grain lines sit at 20%, 40%, 60% and 80% across the board, each a polyline with a
            // point every 16 pixels swaying up to 3 pixels.
            const double gx = i * bw + bw * (0.2 + 0.2 * g);
            cairo_move_to(cr, gx, 0);
            for (int y = 0; y <= h; y += 16)
                cairo_line_to(cr, gx + 3 * std::sin(y * 0.05 + g + Noise(seed, i, y * 0.1) * 3), y);
            SetColour(cr, seams, 0.25);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        cairo_move_to(cr, i * bw + 0.5, 0);
        cairo_line_to(cr, i * bw + 0.5, h);
        Outline(cr, seams, 2);
    }
    AddGrain(canvas, seed, 6, 0.15);
    // Inset 1.5, so the 3-pixel stroke lies wholly inside the canvas.
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    Outline(cr, seams, 3);
}

void PaintNightSky(Canvas& canvas, uint32_t top, uint32_t bottom, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    cairo_rectangle(cr, 0, 0, w, h);
    FillPath(cr, 0, h, top, bottom);
    for (int i = 0; i < w * h / 900; ++i) {
        // Stars land anywhere from 30% of the width left of the canvas to 30% right of it, and 10%
        // beyond top and bottom, so some fall outside.
        const double x = Noise(seed, i * 1.31, 0.7) * w * 1.6 - w * 0.3;
        const double y = Noise(seed + 7, i * 1.17, 2.3) * h * 1.2 - h * 0.1;
        const double r = 0.6 + Noise(seed + 3, i, 1) * 1.2;
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        SetColour(cr, 0xFFF8E0, 0.5 + 0.5 * Noise(seed + 5, i, 4));
        cairo_fill(cr);
    }
    // The moon with its halo.
    const double mx = w * 0.7, my = h * 0.25, mr = std::min(w, h) * 0.09;
    // The halo is painted over the whole canvas. Padding keeps 0.35 alpha inside the moon's
    // radius, fading to 0 at four radii, and the moon is drawn over its middle.
    cairo_pattern_t* halo = cairo_pattern_create_radial(mx, my, mr, mx, my, mr * 4);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.97, 0.85, 0.35);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.97, 0.85, 0);
    cairo_set_source(cr, halo);
    cairo_paint(cr);
    cairo_pattern_destroy(halo);
    cairo_arc(cr, mx, my, mr, 0, 2 * M_PI);
    SetColour(cr, 0xFFF4D0);
    cairo_fill(cr);
    // A far ridge of the moor.
    cairo_move_to(cr, 0, h);
    for (int x = 0; x <= w; x += 8)
        cairo_line_to(cr, x, h * 0.82 - Noise(seed + 11, x * 0.02, 0) * h * 0.12);
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    SetColour(cr, 0x0A0E14);
    cairo_fill(cr);
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    Outline(cr, 0x1A1008, 3);
}

// A key made of one shape: a ring on the left, a shaft to the right and two teeth below it, inside
// a 2-pixel margin. The shape casts the shadow, is filled glossy and outlined, and then the ring's
// hole is cleared and outlined.
void PaintKey(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 4, h = canvas.Height() - 4, cy = 2 + h / 2, r = h / 2 - 1;
    const Shape shape = [&](cairo_t* s) {
        cairo_new_sub_path(s);
        // The sub-path keeps the circle from joining any current point; each rectangle starts its
        // own sub-path, and the winding rule unions all four parts.
        cairo_arc(s, 2 + r + 1, cy, r, 0, 2 * M_PI);
        cairo_rectangle(s, 2 + 2 * r, cy - h * 0.12, w - 2 * r - 2, h * 0.24);
        cairo_rectangle(s, 2 + w * 0.75, cy, w * 0.08, h * 0.4);
        cairo_rectangle(s, 2 + w * 0.9, cy, w * 0.08, h * 0.45);
    };
    DropShadow(canvas, shape, 1.5, 2, 2, 0.5);
    shape(cr);
    FillGlossy(cr, 2, 2 + h, colour);
    shape(cr);
    Outline(cr, outline, 1.5);
    // The ring's hole.
    cairo_arc(cr, 2 + r + 1, cy, r * 0.45, 0, 2 * M_PI);
    // CLEAR removes whatever lies under the hole regardless of the source. fill_preserve keeps the
    // circle, and OVER is restored before the circle is outlined.
    SetColour(cr, 0x000000, 0.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill_preserve(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    Outline(cr, outline, 1.2);
}

// A lantern: a rounded glass box from 20% to 80% across, three bars, a triangular cap, a half-ring
// handle and a base plate. A warm glow is painted first, under everything, when the glass counts
// as lit.
void PaintLantern(Canvas& canvas, uint32_t glass, uint32_t frame)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    // Lit means red plus green, each in 0..1, above 1.4: 0xFFC040 gives 1.75 and glows, while
    // 0x406080 gives about 0.63 and does not.
    const bool lit = Channel(glass, 16) + Channel(glass, 8) > 1.4;
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h * 0.55, 0, w / 2, h * 0.55, w / 2);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.9, 0.5, 0.6);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.9, 0.5, 0);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
    }
    const double bx = w * 0.2, bw = w * 0.6, top = h * 0.22, bottom = h * 0.9;
    const Shape body = [&](cairo_t* s) { RoundedRect(s, bx, top, bw, bottom - top, 6); };
    DropShadow(canvas, body, 3, 4, 4, 0.5);
    body(cr);
    FillPath(cr, top, bottom, Scale(glass, 1.2), Scale(glass, 0.7));
    // Bars of the frame, the cap and the handle.
    for (int i = 0; i <= 2; ++i) {
        cairo_move_to(cr, bx + bw * i / 2.0, top);
        cairo_line_to(cr, bx + bw * i / 2.0, bottom);
    }
    Outline(cr, frame, 3);
    body(cr);
    Outline(cr, frame, 3);
    cairo_move_to(cr, bx - 4, top);
    cairo_line_to(cr, w / 2, h * 0.1);
    cairo_line_to(cr, bx + bw + 4, top);
    cairo_close_path(cr);
    FillGlossy(cr, h * 0.1, top, frame);
    // Angles from pi to 2pi are the upper half, so the handle arches above the cap.
    cairo_arc(cr, w / 2, h * 0.08, w * 0.12, M_PI, 2 * M_PI);
    Outline(cr, frame, 3);
    RoundedRect(cr, bx - 6, bottom - 2, bw + 12, h * 0.08, 3);
    FillGlossy(cr, bottom, bottom + h * 0.08, frame);
}

// A sheet of writing: a slightly skewed quadrilateral with a 6-pixel margin right and below, then
// shadow, gradient, grain, rows of ink lines and an outline at half the colour. Rows start at 20%
// of the height and step by an eighth of it, at least 5 pixels, up to 85%.
void PaintSheet(Canvas& canvas, uint32_t colour, uint32_t ink, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 6, h = canvas.Height() - 6;
    const Shape sheet = [&](cairo_t* s) {
        cairo_move_to(s, 2, 3);
        cairo_line_to(s, w, 1);
        cairo_line_to(s, w + 2, h);
        cairo_line_to(s, 3, h + 1);
        cairo_close_path(s);
    };
    DropShadow(canvas, sheet, 2, 3, 3, 0.45);
    sheet(cr);
    FillPath(cr, 0, h, Scale(colour, 1.05), Scale(colour, 0.85));
    AddGrain(canvas, seed, 4, 0.08);
    for (double y = h * 0.2; y < h * 0.85; y += std::max(5.0, h / 8)) {
        cairo_move_to(cr, w * 0.12, y);
        for (double x = w * 0.12; x < w * 0.88; x += 4)
            cairo_line_to(cr, x, y + std::sin(x * 0.7 + y) * 0.8 * Noise(seed, x * 0.2, y));
        SetColour(cr, ink, 0.7);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    sheet(cr);
    Outline(cr, Scale(colour, 0.5), 1);
}

// A closed book: a page edge, a cover with gradient and grain, a darker spine band, a gold disc
// and an outline. The page strip is painted first, so the cover lies over it.
void PaintBook(Canvas& canvas, uint32_t cover, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 5, h = canvas.Height() - 5;
    const Shape shape = [&](cairo_t* s) { RoundedRect(s, 2, 2, w - 2, h - 2, 3); };
    DropShadow(canvas, shape, 2, 2, 2, 0.5);
    // The pages' edge, then the cover over it.
    cairo_rectangle(cr, w * 0.25, h - 6, w * 0.7, 5);
    SetColour(cr, 0xF0E8D0);
    cairo_fill(cr);
    shape(cr);
    FillPath(cr, 2, h, Scale(cover, 1.2), Scale(cover, 0.7));
    AddGrain(canvas, seed, 3, 0.12);
    // The spine band: the left 18% is darkened by the outline colour at 60% alpha.
    cairo_rectangle(cr, 2, 2, w * 0.18, h - 2);
    SetColour(cr, outline, 0.6);
    cairo_fill(cr);
    // A lantern tooled in gold on the cover.
    cairo_arc(cr, w * 0.6, h * 0.45, std::min(w, h) * 0.14, 0, 2 * M_PI);
    SetColour(cr, 0xE0B040);
    cairo_fill(cr);
    shape(cr);
    Outline(cr, outline, 1.5);
}

// A quill: a lens-shaped vane between two curves from the left middle to the upper right,
// shadowed, filled glossy and outlined. The shaft is a straight line drawn across it.
void PaintQuill(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 4, h = canvas.Height() - 4;
    const Shape vane = [&](cairo_t* s) {
        cairo_move_to(s, 2, 2 + h / 2);
        cairo_curve_to(s, w * 0.3, 2, w * 0.7, 2, w, 2 + h * 0.3);
        cairo_curve_to(s, w * 0.7, 2 + h, w * 0.3, 2 + h, 2, 2 + h / 2);
        cairo_close_path(s);
    };
    DropShadow(canvas, vane, 1.5, 2, 2, 0.45);
    vane(cr);
    FillGlossy(cr, 2, 2 + h, colour);
    vane(cr);
    Outline(cr, outline, 1.2);
    cairo_move_to(cr, 0, 2 + h * 0.55);
    cairo_line_to(cr, w, 2 + h * 0.3);
    Outline(cr, outline, 1);
}

// A padlock: a grey half-ring shackle, then the body over its lower ends, then a keyhole. The
// shackle's stroke is preserved, so a 1-pixel dark line runs along its middle.
void PaintPadlock(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 6, h = canvas.Height() - 6;
    // The shackle, then the body with its keyhole.
    cairo_arc(cr, 3 + w / 2, 3 + h * 0.42, w * 0.28, M_PI, 2 * M_PI);
    SetColour(cr, 0x9098A0);
    cairo_set_line_width(cr, w * 0.1);
    cairo_stroke_preserve(cr);
    Outline(cr, outline, 1);
    const Shape body = [&](cairo_t* s) { RoundedRect(s, 3, 3 + h * 0.42, w, h * 0.58, 5); };
    DropShadow(canvas, body, 2, 3, 3, 0.5);
    body(cr);
    FillGlossy(cr, 3 + h * 0.42, 3 + h, colour);
    body(cr);
    Outline(cr, outline, 2);
    // The round part and the slot of the keyhole are filled together in one dark fill.
    cairo_arc(cr, 3 + w / 2, 3 + h * 0.64, w * 0.07, 0, 2 * M_PI);
    cairo_rectangle(cr, 3 + w / 2 - w * 0.03, 3 + h * 0.64, w * 0.06, h * 0.2);
    SetColour(cr, 0x101010);
    cairo_fill(cr);
}

namespace {

// A doorway filling a w x h canvas: straight sides, a round top.
Shape ArchShape(double w, double h)
{
    // Captures w and h by value, so the returned shape outlives the call. The sides rise to y =
    // w/2, where a half circle of radius w/2 - 2 centred at (w/2, w/2) bridges them, so the shape
    // reads as an arch only when h exceeds w/2. Every point stays 2 pixels inside the canvas.
    return [w, h](cairo_t* s) {
        cairo_move_to(s, 2, h - 2);
        cairo_line_to(s, 2, w / 2);
        cairo_arc(s, w / 2, w / 2, w / 2 - 2, M_PI, 2 * M_PI);
        cairo_line_to(s, w - 2, h - 2);
        cairo_close_path(s);
    };
}

} // namespace

// A bookshelf: planks at 60% of the colour, and four shelves each a quarter of the height, each
// with a row of spines on a 6-pixel shelf board. Spine widths (10 to 18 pixels) and heights (55%
// to 85% of a row) come from noise. A row stops when the next spine would come within 8 pixels of
// the right edge. Spine colours cycle through six by (5*row + 3*book) mod 6.
void PaintBookshelf(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const int w = canvas.Width(), h = canvas.Height();
    PaintPlanks(canvas, Scale(colour, 0.6), outline, seed);
    // Four shelves, each with a row of spines of varied height, width and colour, some leaning.
    static const uint32_t kSpines[] = {0x7A2A20, 0x2A4A6A, 0x3A5A2A, 0x8A6A2A, 0x5A2A4A, 0x6A4A2A};
    const int rows = 4;
    const double rowH = double(h) / rows;
    for (int r = 0; r < rows; ++r) {
        // Books stand 6 pixels above the row's bottom, on the shelf board drawn after them.
        const double floor = (r + 1) * rowH - 6;
        double x = 8;
        for (int b = 0; x < w - 14; ++b) {
            const double bw = 10 + 8 * Noise(seed, r * 7.1, b * 1.3);
            const double bh = rowH * (0.55 + 0.3 * Noise(seed + 1, r * 3.3, b * 2.1));
            if (x + bw > w - 8)
                break;
            cairo_rectangle(cr, x, floor - bh, bw, bh);
            const uint32_t spine = kSpines[(r * 5 + b * 3) % 6];
            FillPath(cr, floor - bh, floor, Scale(spine, 1.3), Scale(spine, 0.8));
            cairo_rectangle(cr, x + 0.5, floor - bh + 0.5, bw - 1, bh - 1);
            Outline(cr, outline, 1);
            // A gilt band across the spine.
            cairo_rectangle(cr, x + 1, floor - bh * 0.75, bw - 2, 2);
            SetColour(cr, 0xD8B050, 0.8);
            cairo_fill(cr);
            // Noise above 0.8 leaves an extra 10-pixel gap before the next book.
            x += bw + 1 + (Noise(seed + 2, r, b) > 0.8 ? 10 : 0);
        }
        cairo_rectangle(cr, 0, floor, w, 6);
        FillPath(cr, floor, floor + 6, Scale(colour, 1.2), Scale(colour, 0.7));
    }
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    Outline(cr, outline, 3);
}

// A lectern of three parts (foot, post and slanted desk) inside a 4-pixel margin. Each part casts
// its shadow and is then filled, so a later part's shadow falls on the earlier ones. One gradient
// over the full height lights all three alike. Outlines come after the grain, so the grain does
// not touch them, and a bright line marks the desk's front lip.
void PaintLectern(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 8, h = canvas.Height() - 8;
    // A broad foot, a turned post and the slanted desk on top, its lip at the front.
    const Shape foot = [&](cairo_t* s) { RoundedRect(s, 4 + w * 0.12, 4 + h * 0.88, w * 0.76, h * 0.12, 4); };
    const Shape post = [&](cairo_t* s) { RoundedRect(s, 4 + w * 0.4, 4 + h * 0.3, w * 0.2, h * 0.6, 3); };
    const Shape desk = [&](cairo_t* s) {
        cairo_move_to(s, 4, 4 + h * 0.24);
        cairo_line_to(s, 4 + w, 4 + h * 0.06);
        cairo_line_to(s, 4 + w, 4 + h * 0.2);
        cairo_line_to(s, 4, 4 + h * 0.36);
        cairo_close_path(s);
    };
    for (const Shape* part : {&foot, &post, &desk}) {
        DropShadow(canvas, *part, 3, 4, 4, 0.45);
        (*part)(cr);
        FillPath(cr, 4, 4 + h, Scale(colour, 1.25), Scale(colour, 0.6));
    }
    AddGrain(canvas, seed, 4, 0.12);
    for (const Shape* part : {&foot, &post, &desk}) {
        (*part)(cr);
        Outline(cr, outline, 2);
    }
    cairo_move_to(cr, 4, 4 + h * 0.36);
    cairo_line_to(cr, 4 + w, 4 + h * 0.2);
    // 160% of the colour, capped at 255 per channel.
    SetColour(cr, Scale(colour, 1.6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Planks cut to an arched door, with everything outside the arch cleared. Two glossy iron bands at
// 30% and 75% of the height span 2 to w - 2, the arch's sides. A ring pull sits right of centre,
// and the arch is outlined last.
void PaintArchedDoor(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    PaintPlanks(canvas, colour, outline, seed);
    // Only the arch keeps the boards.
    const Shape arch = ArchShape(w, h);
    // The rectangle plus the arch under even-odd covers only what lies outside the arch, and CLEAR
    // makes it transparent. Operator and fill rule then go back to cairo's defaults.
    cairo_rectangle(cr, 0, 0, w, h);
    arch(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // Two iron bands and a ring to pull.
    for (const double y : {h * 0.3, h * 0.75}) {
        cairo_rectangle(cr, 2, y, w - 4, h * 0.035);
        FillGlossy(cr, y, y + h * 0.035, 0x50565C);
    }
    cairo_arc(cr, w * 0.72, h * 0.52, w * 0.1, 0, 2 * M_PI);
    SetColour(cr, 0xB0A070);
    cairo_set_line_width(cr, w * 0.04);
    cairo_stroke(cr);
    arch(cr);
    Outline(cr, outline, 3);
}

// A stairway seen through an arch: the arch is filled from half the colour at the top to the full
// colour at the bottom, then seven steps climb away. Step i sits (i + 1) * 9% of the height above
// the bottom. Its inset grows from 8% to about 34% of the width, and its top brightness falls from
// 3.2 to about 1.3 times the colour, capped at 255.
void PaintStairway(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const Shape arch = ArchShape(w, h);
    arch(cr);
    FillPath(cr, 0, h, Scale(colour, 0.5), colour);
    // Steps winding away into the dark: each higher one narrower and dimmer.
    const int steps = 7;
    for (int i = 0; i < steps; ++i) {
        const double t = double(i) / steps;
        const double y = h - 2 - (i + 1) * h * 0.09;
        const double inset = w * (0.08 + 0.3 * t);
        cairo_rectangle(cr, inset, y, w - 2 * inset, h * 0.05);
        FillPath(cr, y, y + h * 0.05, Scale(colour, 3.2 - 2.2 * t), Scale(colour, 2.2 - 1.5 * t));
    }
    AddGrain(canvas, seed, 4, 0.1);
    arch(cr);
    Outline(cr, outline, 3);
}

// Replaces every pixel with haze of one colour rather than drawing over the canvas. Alpha is
// `alpha` times 0.4 to 1.6 from large noise with 90 x 60 pixel cells, clamped to 0..1. With
// fadeToEdges the strength is full wherever the distance from the centre, in units of the half
// width and half height, is at most 0.6. It falls to zero at the inscribed ellipse. Example: at
// distance 0.8, fall is 0.2, times 2.5 gives 0.5, and Smooth(0.5) halves the alpha.
void PaintHaze(Canvas& canvas, uint32_t colour, double alpha, uint32_t seed, bool fadeToEdges)
{
    cairo_surface_flush(canvas.Surface());
    uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    const double halfW = canvas.Width() / 2.0, halfH = canvas.Height() / 2.0;
    for (int y = 0; y < canvas.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < canvas.Width(); ++x) {
            double a = std::clamp(alpha * (0.4 + 1.2 * Noise(seed, x / 90.0, y / 60.0)), 0.0, 1.0);
            if (fadeToEdges) {
                // Full in the middle, nothing from the inscribed ellipse outwards: no edge shows
                // whatever lies under it.
                const double dx = (x + 0.5 - halfW) / halfW, dy = (y + 0.5 - halfH) / halfH;
                const double fall = std::clamp(1.0 - std::sqrt(dx * dx + dy * dy), 0.0, 1.0);
                a *= Smooth(std::min(1.0, fall * 2.5));
            }
            // Premultiplied, as cairo keeps its pixels.
            auto premultiplied = [&](int shift) { return static_cast<uint32_t>(((colour >> shift) & 0xFF) * a + 0.5); };
            // Each colour byte is at most 255, so its rounded product with a never exceeds the
            // rounded alpha, which keeps the pixel validly premultiplied.
            row[x] = static_cast<uint32_t>(a * 255 + 0.5) << 24 | premultiplied(16) << 16 | premultiplied(8) << 8 |
                     premultiplied(0);
        }
    }
    cairo_surface_mark_dirty(canvas.Surface());
}

} // namespace ContentGen

namespace ContentGen {

namespace {

// The landscape shared by PaintPictureCut and PaintJigsawPiece, drawn in whole-picture coordinates
// w x h. It has a sky gradient to 60% of the height, ground below, a sun, two ranges of hills, a
// tower and seven trees. `detail` only appends drawing at the end, so the two versions differ just
// where the flag, boat and birds lie.
void DrawLandscape(cairo_t* cr, uint32_t colour, uint32_t second, int w, int h, bool detail)
{
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h * 0.6, colour, 0xF4E8C8);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, h * 0.6, w, h * 0.4);
    FillVertical(cr, h * 0.6, h, 0x6A8A4A, 0x2A3A1A);
    cairo_new_path(cr);
    // The sun, low over the hills.
    cairo_arc(cr, w * 0.78, h * 0.28, h * 0.09, 0, 2 * M_PI);
    SetColour(cr, 0xFFE8A0);
    cairo_fill(cr);
    // Two ranges of hills, the far one paler.
    for (int range = 0; range < 2; ++range) {
        const double base = h * (range ? 0.72 : 0.6);
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= w; x += 8)
            cairo_line_to(cr, x, base - h * 0.08 * std::sin(x * (range ? 0.011 : 0.007) + range * 2.0) -
                                     h * 0.03 * std::sin(x * 0.031));
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        SetColour(cr, second, range ? 1.0 : 0.55);
        cairo_fill(cr);
    }
    // A tower on the near hill, with its roof and window.
    const double tx = w * 0.3;
    const double ty = h * 0.38;
    cairo_rectangle(cr, tx, ty, w * 0.07, h * 0.3);
    SetColour(cr, 0x8A7A6A);
    cairo_fill(cr);
    cairo_move_to(cr, tx - w * 0.015, ty);
    cairo_line_to(cr, tx + w * 0.035, ty - h * 0.1);
    cairo_line_to(cr, tx + w * 0.085, ty);
    cairo_close_path(cr);
    SetColour(cr, 0x8A3A2A);
    cairo_fill(cr);
    cairo_rectangle(cr, tx + w * 0.025, ty + h * 0.06, w * 0.02, h * 0.04);
    SetColour(cr, 0x2A2018);
    cairo_fill(cr);
    // Trees along the valley.
    for (int i = 0; i < 7; ++i) {
        const double x = w * (0.08 + 0.13 * i);
        const double y = h * (0.8 + 0.05 * std::sin(i * 1.7));
        cairo_arc(cr, x, y, h * 0.05, 0, 2 * M_PI);
        SetColour(cr, 0x2A4A1A);
        cairo_fill(cr);
        cairo_rectangle(cr, x - 2, y + h * 0.04, 4, h * 0.04);
        SetColour(cr, 0x4A3018);
        cairo_fill(cr);
    }
    if (!detail)
        return;
    // What only the glass shows: a red flag on the tower, a boat on the lake, birds.
    cairo_move_to(cr, tx + w * 0.035, ty - h * 0.1);
    cairo_line_to(cr, tx + w * 0.035, ty - h * 0.16);
    SetColour(cr, 0x302010);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, tx + w * 0.035, ty - h * 0.16);
    cairo_line_to(cr, tx + w * 0.08, ty - h * 0.14);
    cairo_line_to(cr, tx + w * 0.035, ty - h * 0.12);
    cairo_close_path(cr);
    SetColour(cr, 0xD02020);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.6, h * 0.86);
    cairo_line_to(cr, w * 0.7, h * 0.86);
    cairo_line_to(cr, w * 0.68, h * 0.9);
    cairo_line_to(cr, w * 0.62, h * 0.9);
    cairo_close_path(cr);
    SetColour(cr, 0x5A3A1A);
    cairo_fill(cr);
    cairo_move_to(cr, w * 0.65, h * 0.86);
    cairo_line_to(cr, w * 0.65, h * 0.76);
    cairo_line_to(cr, w * 0.69, h * 0.85);
    cairo_close_path(cr);
    SetColour(cr, 0xF0F0E0);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2);
    // Each bird is a V of two strokes 16 pixels wide; every other bird sits 3% lower.
    for (int i = 0; i < 5; ++i) {
        const double bx = w * (0.5 + 0.06 * i);
        const double by = h * (0.15 + 0.03 * (i % 2));
        cairo_move_to(cr, bx - 8, by);
        cairo_line_to(cr, bx, by + 5);
        cairo_line_to(cr, bx + 8, by);
        SetColour(cr, 0x202020);
        cairo_stroke(cr);
    }
}

// A river valley at sundown. The light runs from the low sun on the left to the dusk on the right
// and from the sky down to the dark foreground, and something crosses every line of a 3 x 3 cut
// (the sun, a spire, a peak, clouds, the river, the road, a tree), so a part beside any other than
// its own neighbour shows a step in colour or a feature cut off. Drawn over the sky and ground,
// whose light runs the same ways (PaintValleyCut).
void DrawValley(cairo_t* cr, double w, double h)
{
    // The sun, half behind the far hills, across the first column's upper line.
    cairo_arc(cr, w * 0.17, h * 0.34, h * 0.1, 0, 2 * M_PI);
    SetColour(cr, 0xFFF4C8);
    cairo_fill(cr);
    // Long clouds lit from below, across the top row's two lines.
    auto cloud = [&](double x0, double x1, double y, double thick, uint32_t tint) {
        cairo_move_to(cr, x0, y);
        cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, y - thick, x0 + (x1 - x0) * 0.7, y - thick * 1.4, x1, y);
        cairo_curve_to(cr, x0 + (x1 - x0) * 0.7, y + thick * 0.6, x0 + (x1 - x0) * 0.3, y + thick * 0.5, x0, y);
        cairo_close_path(cr);
        SetColour(cr, tint, 0.9);
        cairo_fill(cr);
    };
    cloud(w * 0.1, w * 0.56, h * 0.13, h * 0.05, 0xF8D0C0);
    cloud(w * 0.5, w * 0.92, h * 0.23, h * 0.045, 0xB8A8D0);
    // A mountain on the right whose snowy peak crosses the third column's upper line.
    cairo_move_to(cr, w * 0.55, h * 0.52);
    cairo_line_to(cr, w * 0.83, h * 0.22);
    cairo_line_to(cr, w * 1.05, h * 0.45);
    cairo_line_to(cr, w * 1.05, h * 0.52);
    cairo_close_path(cr);
    cairo_pattern_t* rock = cairo_pattern_create_linear(w * 0.55, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(rock, 0, 0.55, 0.45, 0.55);
    cairo_pattern_add_color_stop_rgb(rock, 1, 0.25, 0.25, 0.42);
    cairo_set_source(cr, rock);
    cairo_fill(cr);
    cairo_pattern_destroy(rock);
    // The snowcap is a jagged hexagon round the peak at (0.83w, 0.22h), reaching about 7.5% of the
    // height down.
    cairo_move_to(cr, w * 0.77, h * 0.285);
    cairo_line_to(cr, w * 0.83, h * 0.22);
    cairo_line_to(cr, w * 0.89, h * 0.285);
    cairo_line_to(cr, w * 0.85, h * 0.27);
    cairo_line_to(cr, w * 0.82, h * 0.295);
    cairo_line_to(cr, w * 0.8, h * 0.275);
    cairo_close_path(cr);
    SetColour(cr, 0xF4F0F8);
    cairo_fill(cr);
    // Far hills rising to the right, from gold to violet.
    cairo_move_to(cr, 0, h * 0.62);
    // The far ridge falls linearly from 50% of the height at the left to 40% at the right, plus
    // two sine wiggles, sampled every 6 pixels.
    for (double x = 0; x <= w; x += 6)
        cairo_line_to(cr, x, h * (0.5 - 0.1 * x / w) - h * 0.025 * std::sin(x * 0.05) - h * 0.015 * std::sin(x * 0.13));
    cairo_line_to(cr, w, h * 0.62);
    cairo_close_path(cr);
    cairo_pattern_t* far = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(far, 0, 0.78, 0.62, 0.42);
    cairo_pattern_add_color_stop_rgb(far, 1, 0.36, 0.32, 0.5);
    cairo_set_source(cr, far);
    cairo_fill(cr);
    cairo_pattern_destroy(far);
    // The near hill in the middle, carrying the spire across the middle column's upper line.
    const double tx = w * 0.46;
    cairo_move_to(cr, w * 0.2, h * 0.66);
    cairo_curve_to(cr, w * 0.32, h * 0.5, w * 0.58, h * 0.46, w * 0.8, h * 0.62);
    cairo_line_to(cr, w * 0.8, h * 0.7);
    cairo_line_to(cr, w * 0.2, h * 0.7);
    cairo_close_path(cr);
    cairo_pattern_t* hill = cairo_pattern_create_linear(w * 0.2, 0, w * 0.8, 0);
    cairo_pattern_add_color_stop_rgb(hill, 0, 0.55, 0.6, 0.25);
    cairo_pattern_add_color_stop_rgb(hill, 1, 0.2, 0.32, 0.3);
    cairo_set_source(cr, hill);
    cairo_fill(cr);
    cairo_pattern_destroy(hill);
    // The spire's left half is in light tones and its right half in shadow, matching the sun on
    // the left; then come the roof and two lit windows.
    cairo_rectangle(cr, tx, h * 0.24, w * 0.035, h * 0.28);
    FillVertical(cr, h * 0.24, h * 0.52, 0xF0D0A8, 0xB89878);
    cairo_new_path(cr);
    cairo_rectangle(cr, tx + w * 0.035, h * 0.24, w * 0.035, h * 0.28);
    FillVertical(cr, h * 0.24, h * 0.52, 0x8A6A60, 0x5A4A48);
    cairo_new_path(cr);
    cairo_move_to(cr, tx - w * 0.015, h * 0.24);
    cairo_line_to(cr, tx + w * 0.035, h * 0.12);
    cairo_line_to(cr, tx + w * 0.085, h * 0.24);
    cairo_close_path(cr);
    SetColour(cr, 0xA83A2A);
    cairo_fill(cr);
    for (double wy : {0.3, 0.4}) {
        cairo_rectangle(cr, tx + w * 0.025, h * wy, w * 0.02, h * 0.035);
        SetColour(cr, 0xFFD870);
        cairo_fill(cr);
    }
    // The river from below the mountain down to the lower left, widening as it comes near; it
    // crosses the middle row's right line, the middle column's lower line and the bottom row's
    // left line.
    {
        // The river is a band along five centre points, given as fractions of the picture, each
        // with a half width. The left bank runs down through x - half, a straight cut crosses at
        // the last point, and the right bank comes back up through x + half. Control points sit
        // 0.05 of the height above and below each end, so the banks leave and reach every point
        // vertically. The last point is at 1.02 of the height, so the river leaves the frame 12%
        // of the width wide.
        const double x[5] = {0.84, 0.66, 0.5, 0.3, 0.12};
        const double y[5] = {0.5, 0.58, 0.7, 0.8, 1.02};
        const double half[5] = {0.006, 0.014, 0.025, 0.04, 0.06};
        cairo_move_to(cr, w * (x[0] - half[0]), h * y[0]);
        for (int i = 1; i < 5; ++i)
            cairo_curve_to(cr, w * (x[i - 1] - half[i - 1]), h * (y[i - 1] + 0.05), w * (x[i] - half[i]),
                           h * (y[i] - 0.05), w * (x[i] - half[i]), h * y[i]);
        cairo_line_to(cr, w * (x[4] + half[4]), h * y[4]);
        for (int i = 3; i >= 0; --i)
            cairo_curve_to(cr, w * (x[i + 1] + half[i + 1]), h * (y[i + 1] - 0.05), w * (x[i] + half[i]),
                           h * (y[i] + 0.05), w * (x[i] + half[i]), h * y[i]);
        cairo_close_path(cr);
    }
    cairo_pattern_t* water = cairo_pattern_create_linear(0, h * 0.5, 0, h);
    cairo_pattern_add_color_stop_rgb(water, 0, 0.95, 0.85, 0.7);
    cairo_pattern_add_color_stop_rgb(water, 1, 0.45, 0.6, 0.85);
    cairo_set_source(cr, water);
    cairo_fill(cr);
    cairo_pattern_destroy(water);
    // A pale road from the lower right up toward the spire, across the right column's lower line
    // and the bottom row's right line.
    cairo_move_to(cr, w * 0.98, h * 1.02);
    cairo_curve_to(cr, w * 0.9, h * 0.85, w * 0.7, h * 0.8, w * 0.78, h * 0.62);
    cairo_curve_to(cr, w * 0.72, h * 0.6, w * 0.62, h * 0.6, w * 0.56, h * 0.52);
    cairo_set_line_width(cr, w * 0.025);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, 0xD8C090);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    // A tall poplar across the first column's lower line, and a few trees along the water.
    cairo_rectangle(cr, w * 0.115, h * 0.6, w * 0.014, h * 0.16);
    SetColour(cr, 0x4A3018);
    cairo_fill(cr);
    // The crown is an ellipse with radii of 4.5% of the width and 13% of the height. It is built
    // under the scale and filled after the restore.
    cairo_save(cr);
    cairo_translate(cr, w * 0.122, h * 0.6);
    cairo_scale(cr, w * 0.045, h * 0.13);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, 0x3A5A1A);
    cairo_fill(cr);
    // The four waterside trees step 8% right and 3% up, their crowns shading from green toward
    // blue-green.
    for (int i = 0; i < 4; ++i) {
        const double x = w * (0.6 + 0.08 * i);
        const double y = h * (0.88 - 0.03 * i);
        cairo_rectangle(cr, x - w * 0.006, y, w * 0.012, h * 0.06);
        SetColour(cr, 0x3A2410);
        cairo_fill(cr);
        cairo_arc(cr, x, y, h * 0.035, 0, 2 * M_PI);
        SetColour(cr, Blend(0x4A6A1A, 0x1A3A3A, i / 3.0));
        cairo_fill(cr);
    }
}

// Grain in picture coordinates, so neighbouring parts carry on each other's blotches.
void PictureGrain(Canvas& canvas, int cutX, int cutY)
{
    // Uses a fixed seed rather than the caller's, so every cut and piece of a picture carries the
    // same pattern. The factor ranges from 0.9 to 1.1 on 14-pixel blotches. Clear pixels are
    // processed too, and the cap at alpha keeps them clear.
    cairo_surface_t* surface = canvas.Surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < canvas.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < canvas.Width(); ++x) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = pixel >> 24;
            const double shade = 0.9 + 0.2 * Noise(0x51C7u, (x + cutX) / 14.0, (y + cutY) / 14.0);
            uint32_t out = alpha << 24;
            // Premultiplied: a channel never exceeds the alpha.
            for (int shift = 0; shift < 24; shift += 8)
                out |= std::min<uint32_t>(alpha, static_cast<uint32_t>(((pixel >> shift) & 0xFF) * shade)) << shift;
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace

// Paints the window of the whole fullW x fullH landscape whose top-left is at (cutX, cutY), at the
// canvas's size. Translating by (-cutX, -cutY) shows that window, and the grain is offset the same
// way. Example: a 300 x 200 picture in 100 x 100 cuts gives the cut at (100, 100) the middle of
// the lower half.
void PaintPictureCut(Canvas& canvas, uint32_t colour, uint32_t second, int fullW, int fullH, int cutX, int cutY,
                     bool detail)
{
    cairo_t* cr = canvas.Cr();
    cairo_save(cr);
    cairo_translate(cr, -cutX, -cutY);
    DrawLandscape(cr, colour, second, fullW, fullH, detail);
    cairo_restore(cr);
    PictureGrain(canvas, cutX, cutY);
}

// Paints one part of the valley picture: the background pixel by pixel, then DrawValley shifted
// into the window, then the shared grain. The top half of the picture is sky and the bottom half
// ground. Each half blends four corners bilinearly: [0] top-left, [1] top-right, [2] bottom-right,
// [3] bottom-left. `down` is rescaled to 0..1 within the half. Example: a pixel 75% across and 25%
// down sits halfway down the sky, so it is half the top edge's colour at 75% and half the bottom
// edge's.
void PaintValleyCut(Canvas& canvas, uint32_t colour, uint32_t second, int fullW, int fullH, int cutX, int cutY)
{
    // Sky over ground, each the bilinear mix of its corners' colours: lit on the left.
    const uint32_t sky[4] = {0xF8B878, colour, Blend(colour, 0xFFE8B0, 0.35), 0xFFE8B0};
    // The ground darkens toward the front as well, so the rows differ at every point.
    const uint32_t ground[4] = {0xD0C458, second, Shade(second, 0.3), 0x704A1C};
    cairo_surface_t* surface = canvas.Surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < canvas.Height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Coordinates are those of the pixel's centre in the whole picture, so adjacent cuts
        // continue each other's gradient.
        const double v = (y + cutY + 0.5) / fullH;
        const uint32_t* corners = v < 0.5 ? sky : ground;
        const double down = v < 0.5 ? v * 2 : v * 2 - 1;
        for (int x = 0; x < canvas.Width(); ++x) {
            const double across = (x + cutX + 0.5) / fullW;
            // The pixels are opaque, so premultiplied and straight colour are the same.
            row[x] = 0xFF000000u | Blend(Blend(corners[0], corners[1], across), Blend(corners[3], corners[2], across),
                                         down);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = canvas.Cr();
    cairo_save(cr);
    cairo_translate(cr, -cutX, -cutY);
    DrawValley(cr, fullW, fullH);
    cairo_restore(cr);
    PictureGrain(canvas, cutX, cutY);
}

// One piece of the landscape cut into cols x rows cells of cellW x cellH. The cell's top-left
// lands at (tab, tab) on the canvas, a fifth of the cell width in, leaving room for tabs that
// reach out. Each inner edge's tab is a circle of radius 0.7*tab whose centre sits 0.3 of that
// radius across the edge, in the cell that has it cut out. Pixels outside the piece are set fully
// transparent, and the rest keep the landscape and get grain in picture coordinates.
void PaintJigsawPiece(Canvas& canvas, uint32_t colour, uint32_t second, int cols, int rows, int col, int row,
                      int cellW, int cellH)
{
    cairo_t* cr = canvas.Cr();
    const int tab = cellW / 5;
    const double radius = tab * 0.7;
    const double shift = radius * 0.3;
    // Each inner edge carries one round tab that reaches into the other cell, which has the same
    // circle cut out. A cell whose column plus row is even has its tabs left and right and its
    // cuts above and below, an odd cell the other way round, so no two edges of a piece that meet
    // at a corner are both cut in. Along its edge a tab sits before or after the middle, so that
    // two edges whose tabs point the same way hold them at different places: a piece fits only
    // its own neighbours.
    struct Bump
    {
        double x, y; // in the whole picture
        // True when the circle adds to this piece, false when it is a neighbour's tab cut out of
        // it.
        bool owned;
    };
    auto even = [](int c, int r) { return (c + r) % 2 == 0; };
    // Tabs sit 15% of the edge before or after its middle: chosen by row parity on vertical edges
    // and by column mod 4 on horizontal ones.
    const double along = 0.15;
    // The tab of the edge right of cell (c, r), and that of the edge below it, in picture
    // coordinates: both cells of an edge compute the very same circle.
    auto rightTab = [&](int c, int r) {
        return Bump{(c + 1) * cellW + (even(c, r) ? shift : -shift),
                    r * cellH + cellH * (0.5 + (r % 2 ? along : -along)), false};
    };
    auto lowerTab = [&](int c, int r) {
        return Bump{c * cellW + cellW * (0.5 + (c % 4 < 2 ? -along : along)),
                    (r + 1) * cellH + (!even(c, r) ? shift : -shift), false};
    };
    std::vector<Bump> bumps;
    auto add = [&](Bump b, bool owned) {
        b.owned = owned;
        bumps.push_back(b);
    };
    // Example: col 1, row 0 of 3 x 2 cells of 100 x 80 gives tab 20, radius 14 and shift 4.2.
    // Since 1 + 0 is odd, the right edge's circle at (195.8, 28) and the left edge's at (104.2,
    // 28) belong to the neighbours and are cut out. The lower edge's circle at (135, 84.2) is this
    // piece's own tab, and the top border edge gets none.
    if (col < cols - 1)
        add(rightTab(col, row), even(col, row));
    if (col > 0)
        add(rightTab(col - 1, row), !even(col - 1, row));
    if (row < rows - 1)
        add(lowerTab(col, row), !even(col, row));
    if (row > 0)
        add(lowerTab(col, row - 1), even(col, row - 1));
    cairo_save(cr);
    // Putting the cell at (tab, tab) makes the landscape show the same picture coordinates that
    // every piece uses.
    cairo_translate(cr, tab - col * cellW, tab - row * cellH);
    DrawLandscape(cr, colour, second, cols * cellW, rows * cellH, false);
    cairo_restore(cr);
    // Every pixel of the picture belongs to exactly one piece, whole: the cell's own pixels and those
    // of its tabs, less its neighbours' tabs, decided at the pixel's centre. Joined pieces then cover
    // the picture with no half-covered pixel along a tab for the board to show through.
    auto inside = [&](int px, int py) {
        // Works on the pixel centre in picture coordinates. Membership starts from the plain cell,
        // and each circle holding the centre sets it to that circle's ownership.
        const double x = px + col * cellW - tab + 0.5, y = py + row * cellH - tab + 0.5;
        bool in = x >= col * cellW && x < (col + 1) * cellW && y >= row * cellH && y < (row + 1) * cellH;
        for (const Bump& b : bumps)
            if ((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y) < radius * radius)
                in = b.owned;
        return in;
    };
    cairo_surface_t* surface = canvas.Surface();
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < canvas.Height(); ++y) {
        auto* pixels = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        // Zero is full transparency in premultiplied ARGB.
        for (int x = 0; x < canvas.Width(); ++x)
            if (!inside(x, y))
                pixels[x] = 0;
    }
    cairo_surface_mark_dirty(surface);
    // The grain origin matches the translation above, so the grain lines up across joined pieces.
    PictureGrain(canvas, col * cellW - tab, row * cellH - tab);
}

// The radius leaves 2 pixels to the shorter side, and under even-odd the inner circle at 45% of it
// is the ring's hole. The fill rule goes back to winding once the ring is filled.
void PaintKeyBow(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double r = std::min(w, h) / 2.0 - 2;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2, h / 2, r * 0.45, 0, 2 * M_PI);
    FillVertical(cr, 0, h, colour, 0x6A4A10);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The bit across the ring.
    cairo_rectangle(cr, w / 2 - r * 0.15, h / 2 - r, r * 0.3, r * 2);
    SetColour(cr, colour);
    cairo_fill(cr);
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// A lens rim 12 pixels thick inside a 1-pixel margin: even-odd between the outer circle and one 12
// pixels smaller leaves the band, shaded from the colour at the top to the outline colour at the
// bottom.
void PaintLensRing(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double r = std::min(w, h) / 2.0 - 1;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, w / 2, h / 2, r - 12, 0, 2 * M_PI);
    FillVertical(cr, 0, h, colour, outline);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, outline);
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, w / 2, h / 2, r - 12, 0, 2 * M_PI);
    cairo_stroke(cr);
}

// A soft white highlight over an ellipse filling the canvas. The gradient's focus sits at (-0.3,
// -0.3) in unit coordinates, up and left of centre, at alpha 0.7, falling to 0 at the rim.
void PaintGlare(Canvas& canvas)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    cairo_save(cr);
    cairo_translate(cr, w / 2, h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_pattern_t* glow = cairo_pattern_create_radial(-0.3, -0.3, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 0.7);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_restore(cr);
}

// Sixty ticks round a circle 1 pixel inside half the shorter side, starting at angle 0 on the
// right and running clockwise on screen since y points down. Every tenth tick, six in all, reaches
// 14 pixels in; the rest reach 6.
void PaintTicks(Canvas& canvas, uint32_t colour)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double r = std::min(w, h) / 2.0 - 1;
    SetColour(cr, colour, 0.8);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 60; ++i) {
        const double a = i * 2 * M_PI / 60;
        const double inner = r - (i % 10 == 0 ? 14 : 6);
        cairo_move_to(cr, w / 2 + std::cos(a) * inner, h / 2 + std::sin(a) * inner);
        cairo_line_to(cr, w / 2 + std::cos(a) * r, h / 2 + std::sin(a) * r);
        cairo_stroke(cr);
    }
}

namespace {

// Same arithmetic as Scale: per-channel multiply, truncated and capped at 255.
uint32_t Scaled(uint32_t rgb, double factor)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        out |= static_cast<uint32_t>(std::min(255.0, ((rgb >> shift) & 0xFF) * factor)) << shift;
    return out;
}

// Bandage bands across the current clip: slightly tilted strips, alternately lighter and darker.
void Bandages(cairo_t* cr, double w, double h, uint32_t colour, uint32_t seed)
{
    // Strips are spaced a 22nd of the height apart, at least 6 pixels, and each is 55% of that
    // tall, so the body shows between them. Noise tilts each strip's right end by up to 0.8 of a
    // band. The strips alternate 78% and 108% of the colour at 55% alpha. The loop runs one band
    // past both edges, so tilted strips still reach the corners.
    const double band = std::max(6.0, h / 22);
    int i = 0;
    for (double y = -band; y < h + band; y += band, ++i) {
        const double tilt = (Noise(seed, i * 0.7, 0.3) - 0.5) * band * 1.6;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y + tilt);
        cairo_line_to(cr, w, y + tilt + band * 0.55);
        cairo_line_to(cr, 0, y + band * 0.55);
        cairo_close_path(cr);
        SetColour(cr, Scaled(colour, i % 2 ? 0.78 : 1.08), 0.55);
        cairo_fill(cr);
    }
}

// A wrapped body: its shadow (`size` pixels off and soft), a gradient down to `shade` of the
// colour, the bandages over it, grain and an outline.
void BandagedBody(Canvas& canvas, const Shape& shape, uint32_t colour, uint32_t outline, uint32_t seed, int size,
                  double shade)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    DropShadow(canvas, shape, size, size * 1.5, size + 1, 0.5);
    shape(cr);
    FillVertical(cr, 0, h, colour, Scaled(colour, shade));
    // The bandages are clipped to the shape inside save/restore, so the clip ends before the grain
    // and outline.
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    Bandages(cr, w, h, colour, seed);
    cairo_restore(cr);
    AddGrain(canvas, seed, size, 0.12);
    shape(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

} // namespace

// A standing mummy: a head of radius 17% of the width, 6 pixels below the top, a body tapering to
// 6 pixels above the bottom, and two arms. The arms hang along the body while asleep and are
// raised forward when awake. Its outline is 35% of the colour.
void PaintMummy(Canvas& canvas, uint32_t colour, uint32_t eyes, uint32_t seed, bool awake)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double cx = w / 2;
    const double headR = w * 0.17;
    const double headY = headR + 6;
    // Head, body tapering to the feet, and the arms: down along the body, or raised forward.
    const Shape body = [=](cairo_t* s) {
        cairo_new_sub_path(s);
        cairo_arc(s, cx, headY, headR, 0, 2 * M_PI);
        cairo_new_sub_path(s);
        cairo_move_to(s, cx - w * 0.26, headY + headR * 1.1);
        cairo_curve_to(s, cx - w * 0.32, h * 0.45, cx - w * 0.2, h * 0.8, cx - w * 0.14, h - 6);
        cairo_line_to(s, cx + w * 0.14, h - 6);
        cairo_curve_to(s, cx + w * 0.2, h * 0.8, cx + w * 0.32, h * 0.45, cx + w * 0.26, headY + headR * 1.1);
        cairo_close_path(s);
        // Arms start 1.4 head radii below the head's centre; `side` -1 and 1 mirror each arm about
        // cx.
        const double armTop = headY + headR * 1.4;
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_sub_path(s);
            if (awake) {
                cairo_move_to(s, cx + side * w * 0.22, armTop);
                cairo_line_to(s, cx + side * w * 0.47, armTop - headR * 1.2);
                cairo_line_to(s, cx + side * w * 0.47, armTop - headR * 0.4);
                cairo_line_to(s, cx + side * w * 0.24, armTop + headR * 0.9);
            } else {
                cairo_move_to(s, cx + side * w * 0.24, armTop);
                cairo_line_to(s, cx + side * w * 0.36, h * 0.55);
                cairo_line_to(s, cx + side * w * 0.28, h * 0.58);
                cairo_line_to(s, cx + side * w * 0.2, armTop + headR);
            }
            cairo_close_path(s);
        }
    };
    BandagedBody(canvas, body, colour, Scaled(colour, 0.35), seed, 4, 0.62);
    // The eyes: slits while it sleeps, glowing when awake.
    for (int side = -1; side <= 1; side += 2) {
        // The eyes sit 0.42 head radii either side of centre. Awake, each is a radial glow of
        // `eyes` fading out by half a head radius; asleep, a 2.5-pixel slit 0.44 head radii long.
        const double ex = cx + side * headR * 0.42;
        const double ey = headY - headR * 0.05;
        if (awake) {
            cairo_pattern_t* glow = cairo_pattern_create_radial(ex, ey, 0, ex, ey, headR * 0.5);
            cairo_pattern_add_color_stop_rgba(glow, 0, ((eyes >> 16) & 0xFF) / 255.0, ((eyes >> 8) & 0xFF) / 255.0,
                                              (eyes & 0xFF) / 255.0, 1);
            cairo_pattern_add_color_stop_rgba(glow, 1, ((eyes >> 16) & 0xFF) / 255.0, ((eyes >> 8) & 0xFF) / 255.0,
                                              (eyes & 0xFF) / 255.0, 0);
            cairo_arc(cr, ex, ey, headR * 0.5, 0, 2 * M_PI);
            cairo_set_source(cr, glow);
            cairo_fill(cr);
            cairo_pattern_destroy(glow);
        } else {
            cairo_move_to(cr, ex - headR * 0.22, ey);
            cairo_line_to(cr, ex + headR * 0.22, ey);
            SetColour(cr, eyes);
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        }
    }
}

// A wrapped cat: a round head 10 pixels below the top, with triangular ears reaching to y = 2, and
// a pear-shaped body to 4 pixels above the bottom. Two eye dots are drawn in the outline colour.
void PaintMummyCat(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const double cx = w / 2;
    const double headR = w * 0.2;
    const Shape cat = [=](cairo_t* s) {
        cairo_new_sub_path(s);
        cairo_arc(s, cx, headR + 10, headR, 0, 2 * M_PI);
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_sub_path(s);
            cairo_move_to(s, cx + side * headR * 0.3, 14);
            cairo_line_to(s, cx + side * headR * 0.95, 2);
            cairo_line_to(s, cx + side * headR * 0.95, headR + 6);
            cairo_close_path(s);
        }
        cairo_new_sub_path(s);
        cairo_move_to(s, cx - headR * 0.7, headR * 1.8);
        cairo_curve_to(s, cx - w * 0.45, h * 0.6, cx - w * 0.42, h - 4, cx, h - 4);
        cairo_curve_to(s, cx + w * 0.42, h - 4, cx + w * 0.45, h * 0.6, cx + headR * 0.7, headR * 1.8);
        cairo_close_path(s);
    };
    BandagedBody(canvas, cat, colour, outline, seed, 3, 0.6);
    for (int side = -1; side <= 1; side += 2) {
        cairo_arc(cr, cx + side * headR * 0.4, headR + 8, headR * 0.16, 0, 2 * M_PI);
        SetColour(cr, outline);
        cairo_fill(cr);
    }
}

// A sarcophagus with its lid leaning behind, to the right. The lid is shadowed, filled and
// outlined first, then the case's shadow falls over it and the case is filled. The hollow is
// filled near black. FillVertical leaves its path current, so the final stroke outlines the hollow
// along with the case.
void PaintSarcophagus(Canvas& canvas, uint32_t colour, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    // The lid leans behind, a little to the right; the open case stands in front.
    const Shape lid = [=](cairo_t* s) { RoundedRect(s, w * 0.3, 4, w * 0.62, h * 0.7, w * 0.25); };
    const Shape box = [=](cairo_t* s) { RoundedRect(s, w * 0.06, h * 0.22, w * 0.66, h * 0.76, w * 0.22); };
    DropShadow(canvas, lid, 4, 5, 6, 0.45);
    lid(cr);
    FillVertical(cr, 0, h * 0.7, Scaled(colour, 0.9), Scaled(colour, 0.55));
    lid(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    DropShadow(canvas, box, 4, 6, 6, 0.5);
    box(cr);
    FillVertical(cr, h * 0.22, h, colour, Scaled(colour, 0.5));
    // The dark hollow the mummy lies in.
    RoundedRect(cr, w * 0.13, h * 0.28, w * 0.52, h * 0.64, w * 0.17);
    FillVertical(cr, h * 0.28, h, 0x1A120C, 0x0A0604);
    AddGrain(canvas, seed, 5, 0.16);
    box(cr);
    SetColour(cr, outline);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// A crossbow: a stock across the middle, a bow curving out near the front, and a string drawn back
// to 45% of the width. The bow's round cap stays set on the context afterwards.
void PaintCrossbow(Canvas& canvas, uint32_t colour, uint32_t bow)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    const Shape stock = [=](cairo_t* s) { RoundedRect(s, 4, h * 0.42, w * 0.82, h * 0.18, h * 0.08); };
    DropShadow(canvas, stock, 2, 3, 2, 0.45);
    stock(cr);
    FillVertical(cr, h * 0.42, h * 0.6, colour, Scaled(colour, 0.6));
    stock(cr);
    SetColour(cr, Scaled(colour, 0.35));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The bow across the front end, and its string drawn back to the nut.
    const double bx = w * 0.78;
    cairo_move_to(cr, bx - w * 0.1, 3);
    cairo_curve_to(cr, bx + w * 0.12, h * 0.3, bx + w * 0.12, h * 0.7, bx - w * 0.1, h - 3);
    SetColour(cr, bow);
    cairo_set_line_width(cr, std::max(2.5, h * 0.09));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, bx - w * 0.1, 3);
    cairo_line_to(cr, w * 0.45, h * 0.51);
    cairo_line_to(cr, bx - w * 0.1, h - 3);
    SetColour(cr, 0xE8E0C8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

} // namespace ContentGen

namespace ContentGen {

namespace {

// Roman numeral strokes (I, II) on a small round tag: the parts' numbers read without a font.
void NumberTag(cairo_t* cr, double cx, double cy, int number, uint32_t outline)
{
    cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
    FillPath(cr, cy - 11, cy + 11, 0xF2E2B8, 0xC8AE78);
    cairo_arc(cr, cx, cy, 11, 0, 2 * M_PI);
    Outline(cr, outline, 1.5);
    // Strokes sit 6 pixels apart, centred on cx: for 2 they fall at cx - 3 and cx + 3. All share
    // one path, stroked once.
    for (int i = 0; i < number; ++i) {
        const double x = cx + (i - (number - 1) / 2.0) * 6;
        cairo_move_to(cr, x, cy - 6);
        cairo_line_to(cr, x, cy + 6);
    }
    Outline(cr, 0x3A1E10, 2.5);
}

// Paints a thing given as its silhouette and its painter, or its shadow, or its hit mask.
void PaintThing(Canvas& canvas, int kind, const Shape& silhouette, const std::function<void()>& paint)
{
    cairo_t* cr = canvas.Cr();
    // kind 1 gives the thing's shadow alone, cast 8 right and 10 down with a 7-pixel blur. kind 2
    // gives a white mask of the silhouette grown by 5 pixels all round, from a 10-pixel
    // round-joined stroke over the fill. Any other kind paints the thing. The silhouette has to
    // cover what paint draws, or the shadow and mask miss parts of it.
    if (kind == 1) {
        DropShadow(canvas, silhouette, 8, 10, 7, 0.55);
    } else if (kind == 2) {
        silhouette(cr);
        SetColour(cr, 0xFFFFFF);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 10);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        paint();
    }
}

void FlaskPath(cairo_t* cr, double cx, double bulbY, double r, double neckTop)
{
    const double neck = r * 0.32;
    const double a = std::asin(neck / r);
    cairo_move_to(cr, cx - neck, neckTop);
    cairo_line_to(cr, cx - neck, bulbY - r * std::cos(a));
    // Round the bottom, from the left shoulder to the right one.
    cairo_arc_negative(cr, cx, bulbY, r, -M_PI / 2 - a, -5 * M_PI / 2 + a);
    cairo_line_to(cr, cx + neck, neckTop);
    cairo_close_path(cr);
}

// Glass at 45% alpha, then a green liquid from 0.1*r below the bulb's centre, clipped to the flask
// so it follows the round bottom. A white highlight, an outline and a glossy collar 7 pixels tall
// at the neck top finish it.
void PaintFlask(cairo_t* cr, double cx, double bulbY, double r, double neckTop, uint32_t glass, uint32_t outline)
{
    FlaskPath(cr, cx, bulbY, r, neckTop);
    SetColour(cr, glass, 0.45);
    cairo_fill(cr);
    // A liquid in the bulb's lower half and a highlight on its shoulder.
    cairo_save(cr);
    FlaskPath(cr, cx, bulbY, r, neckTop);
    cairo_clip(cr);
    cairo_rectangle(cr, cx - r, bulbY + r * 0.1, 2 * r, r);
    FillPath(cr, bulbY, bulbY + r, 0x5AC8A0, 0x1E6A50);
    cairo_restore(cr);
    cairo_arc(cr, cx - r * 0.35, bulbY - r * 0.35, r * 0.22, 0, 2 * M_PI);
    SetColour(cr, 0xFFFFFF, 0.55);
    cairo_fill(cr);
    FlaskPath(cr, cx, bulbY, r, neckTop);
    Outline(cr, outline, 2.5);
    RoundedRect(cr, cx - r * 0.4, neckTop - 4, r * 0.8, 7, 3);
    FillGlossy(cr, neckTop - 4, neckTop + 3, Scale(glass, 0.8));
}

// A teardrop from the tip at baseY - h out to plus or minus 0.45*w just above the base, closing
// under the base with control points 2 pixels below it.
void FlamePath(cairo_t* cr, double cx, double baseY, double w, double h)
{
    cairo_move_to(cr, cx, baseY - h);
    cairo_curve_to(cr, cx + w * 0.15, baseY - h * 0.6, cx + w * 0.6, baseY - h * 0.35, cx + w * 0.45, baseY - h * 0.1);
    cairo_curve_to(cr, cx + w * 0.35, baseY + 2, cx - w * 0.35, baseY + 2, cx - w * 0.45, baseY - h * 0.1);
    cairo_curve_to(cr, cx - w * 0.6, baseY - h * 0.35, cx - w * 0.15, baseY - h * 0.6, cx, baseY - h);
    cairo_close_path(cr);
}

// Paints a warm glow centred 40% up the flame, then the outer flame pale at the tip and orange at
// the base, then a blue core half as wide and half as tall on the same base.
void PaintFlame(cairo_t* cr, double cx, double baseY, double w, double h)
{
    // Kept inside the flame's own reach, so a small canvas shows no cut edge.
    const double reach = std::min(h * 0.7, w * 1.1);
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, baseY - h * 0.4, 0, cx, baseY - h * 0.4, reach);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.8, 0.3, 0.55);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.6, 0.2, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, baseY - h * 0.4, reach, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    FlamePath(cr, cx, baseY, w, h);
    FillPath(cr, baseY - h, baseY, 0xFFF4B0, 0xFF7A1A);
    FlamePath(cr, cx, baseY, w * 0.45, h * 0.5);
    SetColour(cr, 0x6AA8FF, 0.8);
    cairo_fill(cr);
}

// The spirit lamp: a squat glass jar with a brass collar and a wick.
void LampPath(cairo_t* cr, double cx, double top, double w, double h)
{
    RoundedRect(cr, cx - w / 2, top, w, h, w * 0.3);
}

// A jar of glass at 55% alpha with its lower half tinted purple, outlined, with a brass collar 10
// pixels tall over its top and a wick rising 6 pixels above the collar.
void PaintLamp(cairo_t* cr, double cx, double top, double w, double h, uint32_t glass, uint32_t outline)
{
    LampPath(cr, cx, top, w, h);
    SetColour(cr, glass, 0.55);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - w / 2 + 3, top + h * 0.45, w - 6, h * 0.5);
    SetColour(cr, 0x9A6AD0, 0.5);
    cairo_fill(cr);
    LampPath(cr, cx, top, w, h);
    Outline(cr, outline, 2);
    RoundedRect(cr, cx - w * 0.3, top - 8, w * 0.6, 10, 3);
    FillGlossy(cr, top - 8, top + 2, 0xB08A3A);
    cairo_move_to(cr, cx, top - 8);
    cairo_line_to(cr, cx, top - 14);
    Outline(cr, 0x2A2018, 3);
}

} // namespace

// A burner stand built up by stage: the dish, two legs and the ring always; the flask resting in
// the ring from stage 2; the lamp and its flame under the flask from stage 3. The figure is laid
// out in the canvas less 12 pixels of width and 14 of height, which stay free right and below for
// the kind-1 shadow cast 8 right and 10 down. The silhouette adds parts by the same stages as the
// painting, so shadow, mask and picture line up.
void PaintBurner(Canvas& canvas, int stage, int kind, uint32_t brass, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 12, h = canvas.Height() - 14;
    const double cx = w / 2, ringY = h * 0.5, dishY = h * 0.93;
    // The flask's bulb rests in the ring; the lamp stands on the dish under it.
    const double bulbR = w * 0.24, bulbY = ringY - bulbR * 0.75;
    // Example on a 212 x 214 canvas: w = h = 200, ringY = 100, dishY = 186, bulbR = 48, bulbY =
    // 64, lampW = 52, lampH = 24 and lampTop = 156. The flame's base is at 144 and its height is
    // 144 - 100 - 10 = 34, so its tip is at 110.
    const double lampW = w * 0.26, lampH = h * 0.12, lampTop = dishY - lampH - 6;
    const Shape silhouette = [&](cairo_t* s) {
        cairo_save(s);
        cairo_translate(s, cx, dishY);
        cairo_scale(s, w * 0.42, h * 0.05);
        cairo_arc(s, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(s);
        for (int leg = -1; leg <= 1; leg += 2) {
            cairo_move_to(s, cx + leg * w * 0.34, dishY);
            cairo_line_to(s, cx + leg * w * 0.28, dishY);
            cairo_line_to(s, cx + leg * w * 0.3, ringY);
            cairo_line_to(s, cx + leg * w * 0.38, ringY);
            cairo_close_path(s);
        }
        cairo_rectangle(s, cx - w * 0.4, ringY - 5, w * 0.8, 12);
        if (stage >= 2)
            FlaskPath(s, cx, bulbY, bulbR, h * 0.04);
        if (stage >= 3) {
            LampPath(s, cx, lampTop, lampW, lampH);
            FlamePath(s, cx, lampTop - 12, lampW * 0.9, lampTop - 12 - ringY - 10);
        }
    };
    PaintThing(canvas, kind, silhouette, [&] {
        // The dish, the legs and the ring, in brass.
        cairo_save(cr);
        cairo_translate(cr, cx, dishY);
        cairo_scale(cr, w * 0.42, h * 0.05);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        // The dish's ellipse is built twice because FillGlossy clears the path before the outline.
        FillGlossy(cr, dishY - h * 0.05, dishY + h * 0.05, brass);
        cairo_save(cr);
        cairo_translate(cr, cx, dishY);
        cairo_scale(cr, w * 0.42, h * 0.05);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        Outline(cr, outline, 2);
        for (int leg = -1; leg <= 1; leg += 2) {
            cairo_move_to(cr, cx + leg * w * 0.34, dishY);
            cairo_line_to(cr, cx + leg * w * 0.28, dishY);
            cairo_line_to(cr, cx + leg * w * 0.3, ringY);
            cairo_line_to(cr, cx + leg * w * 0.38, ringY);
            cairo_close_path(cr);
            FillGlossy(cr, ringY, dishY, Scale(brass, 0.9));
        }
        // Grain touches only what is drawn so far, the dish and legs, before the lamp, flame and
        // glass go on.
        AddGrain(canvas, seed, 6, 0.1);
        if (stage >= 3) {
            PaintLamp(cr, cx, lampTop, lampW, lampH, 0xB8D8E8, outline);
            // Up from the wick to the flask's bottom.
            PaintFlame(cr, cx, lampTop - 12, lampW * 0.9, lampTop - 12 - ringY - 10);
        }
        if (stage >= 2)
            PaintFlask(cr, cx, bulbY, bulbR, h * 0.04, 0xB8D8E8, outline);
        // The ring is drawn last, over the flask's bulb, so the bulb looks seated in it.
        RoundedRect(cr, cx - w * 0.4, ringY - 5, w * 0.8, 12, 5);
        FillGlossy(cr, ringY - 5, ringY + 7, brass);
        RoundedRect(cr, cx - w * 0.4, ringY - 5, w * 0.8, 12, 5);
        Outline(cr, outline, 2);
    });
}

void PaintFlaskPart(Canvas& canvas, int kind, uint32_t glass, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 12, h = canvas.Height() - 14;
    const double r = std::min(w * 0.42, h * 0.36), cx = w / 2, bulbY = h - r - 2;
    const Shape silhouette = [&](cairo_t* s) { FlaskPath(s, cx, bulbY, r, 6); };
    PaintThing(canvas, kind, silhouette, [&] {
        PaintFlask(cr, cx, bulbY, r, 6, glass, outline);
        NumberTag(cr, cx + r * 0.55, h * 0.22, 1, outline);
    });
}

// The lamp alone: a jar 80% of the width and 38% of the height at the bottom, and a flame from the
// wick 12 pixels above the jar up to y = 2. Tag II goes on the jar.
void PaintSpiritLamp(Canvas& canvas, int kind, uint32_t glass, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width() - 12, h = canvas.Height() - 14;
    const double cx = w / 2, lampH = h * 0.38, lampTop = h - lampH - 2;
    const Shape silhouette = [&](cairo_t* s) {
        LampPath(s, cx, lampTop, w * 0.8, lampH);
        FlamePath(s, cx, lampTop - 12, w * 0.5, lampTop - 14);
    };
    PaintThing(canvas, kind, silhouette, [&] {
        PaintLamp(cr, cx, lampTop, w * 0.8, lampH, glass, outline);
        PaintFlame(cr, cx, lampTop - 12, w * 0.5, lampTop - 14);
        NumberTag(cr, cx, lampTop + lampH * 0.55, 2, outline);
    });
}

namespace {

// One oval link seen from the side, centred at (cx, cy), its long axis at the angle.
void LinkRing(cairo_t* cr, double cx, double cy, double length, double width, double angle, uint32_t iron,
              uint32_t outline)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // Scaling width/2 across and length/2 along turns the unit circle into the link, long axis on
    // y before the rotation. The line widths are set after the restore, so the strokes are even
    // rather than squashed by the scale.
    cairo_scale(cr, width / 2, length / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColour(cr, outline);
    // A dark stroke, then a narrower iron one on the same path, leave a dark edge 0.08 of the
    // width on each side.
    cairo_set_line_width(cr, width * 0.42);
    cairo_stroke_preserve(cr);
    SetColour(cr, iron);
    cairo_set_line_width(cr, width * 0.26);
    cairo_stroke(cr);
}

} // namespace

// A heap of chain: a shadow under an oval, then three turns of links, each smaller, higher and
// with fewer links (12, 9, 6). The turns are drawn bottom first, so upper turns lie on top. Each
// link's angle on its turn is pushed by up to half a step of noise, and the link is rotated by
// that angle plus a quarter turn. Its iron is 0.8 to 1.2 of the colour, and a last link hanging at
// the lower right is drawn over everything.
void PaintChainCoil(Canvas& canvas, uint32_t iron, uint32_t outline, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const Shape heap = [&](cairo_t* s) {
        cairo_save(s);
        cairo_translate(s, w / 2, h * 0.62);
        cairo_scale(s, w * 0.44, h * 0.3);
        cairo_arc(s, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(s);
    };
    DropShadow(canvas, heap, 4, 5, 5, 0.5);
    // Rings of links laid round and round, the upper turns smaller.
    for (int turn = 0; turn < 3; ++turn) {
        const double rx = w * (0.38 - turn * 0.08), ry = h * (0.24 - turn * 0.05);
        const double cy = h * (0.64 - turn * 0.12);
        const int links = 12 - turn * 3;
        for (int i = 0; i < links; ++i) {
            const double a = 2 * M_PI * (i + 0.5 * Noise(seed, turn, i)) / links;
            LinkRing(cr, w / 2 + rx * std::cos(a), cy + ry * std::sin(a), h * 0.2, h * 0.11, a + M_PI / 2,
                     Scale(iron, 0.8 + 0.4 * Noise(seed, i, turn)), outline);
        }
    }
    // The free end hanging over the edge.
    LinkRing(cr, w * 0.86, h * 0.82, h * 0.2, h * 0.11, 0.3, iron, outline);
}

void PaintChainLink(Canvas& canvas, uint32_t iron, uint32_t outline)
{
    const double w = canvas.Width(), h = canvas.Height();
    LinkRing(canvas.Cr(), w / 2, h / 2, h - w * 0.3, w * 0.75, 0, iron, outline);
}

// A wall hook stroked three times: a shadow 3 right and 4 down at 35% black, a dark outline 16% of
// the width wide, and iron 10% wide over it. The plate with two rivets is drawn afterwards,
// covering the hook's top. The round cap stays set on the context.
void PaintWallHook(Canvas& canvas, uint32_t iron, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const Shape plate = [&](cairo_t* s) { RoundedRect(s, w * 0.25, 2, w * 0.5, h * 0.24, 4); };
    // The hook's J: down from the plate, round the bottom and up to a point.
    const auto hookPath = [&] {
        cairo_move_to(cr, w * 0.5, h * 0.2);
        cairo_line_to(cr, w * 0.5, h * 0.66);
        // From angle 0 to pi the arc passes below its centre, from the shank at 0.5w round to
        // 0.22w, and the line then rises to the point.
        cairo_arc(cr, w * 0.36, h * 0.66, w * 0.14, 0, M_PI);
        cairo_line_to(cr, w * 0.22, h * 0.52);
    };
    DropShadow(canvas, plate, 3, 4, 3, 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_save(cr);
    cairo_translate(cr, 3, 4);
    hookPath();
    SetColour(cr, 0x000000, 0.35);
    cairo_set_line_width(cr, w * 0.16);
    cairo_stroke(cr);
    cairo_restore(cr);
    hookPath();
    SetColour(cr, outline);
    cairo_set_line_width(cr, w * 0.16);
    cairo_stroke(cr);
    hookPath();
    SetColour(cr, iron);
    cairo_set_line_width(cr, w * 0.1);
    cairo_stroke(cr);
    plate(cr);
    FillGlossy(cr, 0, h * 0.26, iron);
    plate(cr);
    Outline(cr, outline, 1.5);
    for (double x : {w * 0.36, w * 0.64}) {
        cairo_arc(cr, x, h * 0.12, w * 0.05, 0, 2 * M_PI);
        SetColour(cr, outline);
        cairo_fill(cr);
    }
}

} // namespace ContentGen

namespace ContentGen {

namespace {

// Splits 0xRRGGBB into three channels in 0..1.
void SplitRgb(uint32_t rgb, double& red, double& green, double& blue)
{
    red = (rgb >> 16 & 0xFF) / 255.0;
    green = (rgb >> 8 & 0xFF) / 255.0;
    blue = (rgb & 0xFF) / 255.0;
}

// A ball-shaded round of the colour, outlined.
void ShadedBall(cairo_t* cr, double cx, double cy, double radius, uint32_t colour, uint32_t outline)
{
    // Light comes from a third of the radius up and left. The lightest stop is each channel times
    // 1.4 plus 0.25, capped at 1, and the rim is half the colour. The outline is at least a pixel
    // or an eighth of the radius wide.
    double red, green, blue;
    SplitRgb(colour, red, green, blue);
    cairo_pattern_t* ball =
        cairo_pattern_create_radial(cx - radius / 3, cy - radius / 3, radius / 8, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(ball, 0.0, std::min(1.0, red * 1.4 + 0.25), std::min(1.0, green * 1.4 + 0.25),
                                     std::min(1.0, blue * 1.4 + 0.25));
    cairo_pattern_add_color_stop_rgb(ball, 0.6, red, green, blue);
    cairo_pattern_add_color_stop_rgb(ball, 1.0, red * 0.5, green * 0.5, blue * 0.5);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, ball);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(ball);
    SetColour(cr, outline);
    cairo_set_line_width(cr, std::max(1.0, radius / 8));
    cairo_stroke(cr);
}

// Each channel is multiplied by factor through its 0..1 form and truncated.
uint32_t Dimmed(uint32_t rgb, double factor)
{
    double red, green, blue;
    SplitRgb(rgb, red, green, blue);
    return static_cast<uint32_t>(red * factor * 255) << 16 | static_cast<uint32_t>(green * factor * 255) << 8 |
           static_cast<uint32_t>(blue * factor * 255);
}

} // namespace

// Seven hues repeating every seven notes. The double remainder maps negative notes too: -1 gets
// the seventh hue and 7 the first.
uint32_t NoteHue(int note)
{
    static const uint32_t hues[7] = {0xc82020, 0xf08010, 0xf0e040, 0x40b848, 0x30b8c8, 0x3858e8, 0xa848d8};
    return hues[((note % 7) + 7) % 7];
}

// A note head at the lower left, with radius the smaller of 36% of the width and 30% of the
// height, and a stem at its right from y = 2 down to the head's centre. The head is tilted by
// -0.35 radians and squashed to 80% height about its own centre: translate there, rotate, scale,
// then translate back.
void PaintNote(Canvas& canvas, int note, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double radius = std::min(w * 0.36, h * 0.3);
    const double cx = radius + 2, cy = h - radius - 2;
    DropShadow(
        canvas, [&](cairo_t* c) { cairo_arc(c, cx, cy, radius, 0, 2 * M_PI); }, 1.5, 1.5, 2, 0.45);
    // The stem on the head's right, up to the top.
    cairo_rectangle(cr, cx + radius * 0.8, 2, std::max(2.0, radius / 3.5), cy - 2);
    SetColour(cr, outline);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.35);
    cairo_scale(cr, 1.0, 0.8);
    cairo_translate(cr, -cx, -cy);
    ShadedBall(cr, cx, cy, radius, NoteHue(note), outline);
    cairo_restore(cr);
}

// A drum face of `rows` bands, each dark at its edges and bright at 45%, with 1.5-pixel ribs at
// its top and bottom. Thin light lines are drawn every 7 pixels across. With rows of 0 or less no
// band is drawn; the max only keeps the division defined.
void PaintDrum(Canvas& canvas, uint32_t colour, uint32_t ribs, int rows)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double band = h / std::max(1, rows);
    double red, green, blue;
    SplitRgb(colour, red, green, blue);
    for (int r = 0; r < rows; ++r) {
        const double top = r * band;
        cairo_pattern_t* shine = cairo_pattern_create_linear(0, top, 0, top + band);
        cairo_pattern_add_color_stop_rgb(shine, 0.0, red * 0.7, green * 0.7, blue * 0.7);
        cairo_pattern_add_color_stop_rgb(shine, 0.45, std::min(1.0, red * 1.15), std::min(1.0, green * 1.15),
                                         std::min(1.0, blue * 1.15));
        cairo_pattern_add_color_stop_rgb(shine, 1.0, red * 0.7, green * 0.7, blue * 0.7);
        cairo_rectangle(cr, 0, top, w, band);
        cairo_set_source(cr, shine);
        cairo_fill(cr);
        cairo_pattern_destroy(shine);
        // The rib between two bands, half at the top of this one and half at the bottom of the
        // last, so the face repeats band by band.
        SetColour(cr, ribs, 0.8);
        cairo_rectangle(cr, 0, top, w, 1.5);
        cairo_rectangle(cr, 0, top + band - 1.5, w, 1.5);
        cairo_fill(cr);
    }
    // Fine turning marks along the face, the same in every band.
    for (double x = 3; x < w; x += 7) {
        cairo_rectangle(cr, x, 0, 1, h);
        // fmod(x*0.37, 1) varies each line's alpha between 0.05 and 0.09; the line spans the whole
        // height, so every band shows it alike.
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + 0.04 * std::fmod(x * 0.37, 1.0));
        cairo_fill(cr);
    }
}

// A vertical alpha profile in one colour: `alpha` at top and bottom, 15% of it at 30%, nothing at
// 55%, and 20% of it at 75%. A faint white band from 25% to 45% of the height peaks at 0.12.
void PaintDrumShade(Canvas& canvas, uint32_t colour, double alpha)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    double red, green, blue;
    SplitRgb(colour, red, green, blue);
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(shade, 0.0, red, green, blue, alpha);
    cairo_pattern_add_color_stop_rgba(shade, 0.3, red, green, blue, alpha * 0.15);
    cairo_pattern_add_color_stop_rgba(shade, 0.55, red, green, blue, 0.0);
    cairo_pattern_add_color_stop_rgba(shade, 0.75, red, green, blue, alpha * 0.2);
    cairo_pattern_add_color_stop_rgba(shade, 1.0, red, green, blue, alpha);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, shade);
    cairo_fill(cr);
    cairo_pattern_destroy(shade);
    cairo_pattern_t* light = cairo_pattern_create_linear(0, h * 0.25, 0, h * 0.45);
    cairo_pattern_add_color_stop_rgba(light, 0.0, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(light, 0.5, 1, 1, 1, 0.12);
    cairo_pattern_add_color_stop_rgba(light, 1.0, 1, 1, 1, 0.0);
    cairo_rectangle(cr, 0, h * 0.25, w, h * 0.2);
    cairo_set_source(cr, light);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
}

// columns - 1 dividers at floor(i*w / columns), each a 2-pixel dark line with a 1-pixel light line
// to its right, between the rims: w = 210 with 3 columns puts them at 70 and 140. Each rim, at
// least 4 pixels or a thirtieth of the height tall, is filled with the colour. It is then shaded
// light at its top and dark at its bottom.
void PaintDrumLines(Canvas& canvas, uint32_t colour, int columns)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double rim = std::max(4.0, h / 30);
    for (int i = 1; i < columns; ++i) {
        const double x = std::floor(i * w / columns);
        cairo_rectangle(cr, x - 1, rim, 2, h - 2 * rim);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.22);
        cairo_fill(cr);
        cairo_rectangle(cr, x + 1, rim, 1, h - 2 * rim);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
        cairo_fill(cr);
    }
    for (double top : {0.0, h - rim}) {
        cairo_rectangle(cr, 0, top, w, rim);
        FillVertical(cr, top, top + rim, colour, colour, 1.0);
        cairo_rectangle(cr, 0, top, w, rim);
        cairo_pattern_t* edge = cairo_pattern_create_linear(0, top, 0, top + rim);
        cairo_pattern_add_color_stop_rgba(edge, 0.0, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(edge, 0.5, 1, 1, 1, 0.0);
        cairo_pattern_add_color_stop_rgba(edge, 1.0, 0, 0, 0, 0.45);
        cairo_set_source(cr, edge);
        cairo_fill(cr);
        cairo_pattern_destroy(edge);
    }
}

// Seven pegs in NoteHue's colours, centred in equal slots across the width at mid height, each
// with its own small shadow. The radius is the smaller of 32% of a slot and 42% of the height.
void PaintNotePegs(Canvas& canvas, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double step = w / 7;
    const double radius = std::min(step * 0.32, h * 0.42);
    for (int note = 0; note < 7; ++note) {
        const double cx = step * (note + 0.5), cy = h / 2;
        DropShadow(
            canvas, [&](cairo_t* c) { cairo_arc(c, cx, cy, radius, 0, 2 * M_PI); }, 1.5, 2, 2, 0.5);
        ShadedBall(cr, cx, cy, radius, NoteHue(note), outline);
    }
}

// A slotted plate in the lower 45%, a rod from the knob down to 75% of the height, and a ball
// knob. `knob` is 40% of the width. The ball is centred at knob + 1 with radius knob - 1, so its
// top sits 2 pixels below the canvas top.
void PaintLever(Canvas& canvas, uint32_t colour, uint32_t outline)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width(), h = canvas.Height();
    const double knob = w * 0.4;
    const double rod = std::max(3.0, w * 0.16);
    // The slotted plate at the bottom.
    const Shape plate = [&](cairo_t* c) { RoundedRect(c, 1, h * 0.55, w - 2, h * 0.45 - 1, w * 0.2); };
    DropShadow(canvas, plate, 2, 2, 3, 0.5);
    plate(cr);
    FillVertical(cr, h * 0.55, h, Dimmed(colour, 0.45), outline);
    cairo_new_path(cr);
    // The slot is 1.4 rods wide, from 60% to 93% of the height, in 70% black.
    cairo_rectangle(cr, w / 2 - rod * 0.7, h * 0.6, rod * 1.4, h * 0.33);
    SetColour(cr, 0x000000, 0.7);
    cairo_fill(cr);
    // The rod and the knob.
    cairo_rectangle(cr, w / 2 - rod / 2, knob, rod, h * 0.75 - knob);
    FillVertical(cr, knob, h * 0.75, colour, Dimmed(colour, 0.55));
    cairo_new_path(cr);
    ShadedBall(cr, w / 2, knob + 1, knob - 1, colour, outline);
}

} // namespace ContentGen
