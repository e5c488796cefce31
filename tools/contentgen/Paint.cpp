#include "tools/contentgen/Paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace ContentGen {

Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      mCr(cairo_create(mSurface))
{
}

Canvas::~Canvas()
{
    cairo_destroy(mCr);
    cairo_surface_destroy(mSurface);
}

namespace {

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

double Smooth(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Every pixel of the surface, unpremultiplied: (a, r, g, b) in 0..255.
struct Pixel
{
    int a, r, g, b;
};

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
    cairo_surface_mark_dirty(out);
    bool ok = Write(out, path);
    cairo_surface_destroy(out);
    return ok;
}

FT_Library gFreeType = nullptr;
FT_Face gLabelFace = nullptr;
cairo_font_face_t* gLabelFont = nullptr;

} // namespace

double Noise(uint32_t seed, double x, double y)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = Smooth(x - x0);
    const double fy = Smooth(y - y0);
    const double top = Lattice(seed, x0, y0) + (Lattice(seed, x0 + 1, y0) - Lattice(seed, x0, y0)) * fx;
    const double bottom =
        Lattice(seed, x0, y0 + 1) + (Lattice(seed, x0 + 1, y0 + 1) - Lattice(seed, x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

void AddGrain(Canvas& canvas, uint32_t seed, double scale, double strength)
{
    cairo_surface_flush(canvas.Surface());
    uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            auto* p = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride + x * 4);
            const uint32_t a = *p >> 24;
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

void DropShadow(Canvas& canvas, const Shape& shape, double dx, double dy, int radius, double opacity)
{
    const int w = canvas.Width();
    const int h = canvas.Height();
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_translate(cr, dx, dy);
    shape(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);

    // Three box passes each way come close to a Gaussian.
    uint8_t* data = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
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
    cairo_surface_mark_dirty(mask);
    cairo_save(canvas.Cr());
    cairo_set_source_rgba(canvas.Cr(), 0, 0, 0, opacity);
    cairo_mask_surface(canvas.Cr(), mask, 0, 0);
    cairo_restore(canvas.Cr());
    cairo_surface_destroy(mask);
}

void SetColour(cairo_t* cr, uint32_t rgb, double alpha)
{
    cairo_set_source_rgba(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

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

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

bool SetLabelFont(const std::string& fontFile)
{
    if (FT_Init_FreeType(&gFreeType) != 0 || FT_New_Face(gFreeType, fontFile.c_str(), 0, &gLabelFace) != 0) {
        std::fprintf(stderr, "pavo_contentgen: cannot load %s\n", fontFile.c_str());
        return false;
    }
    gLabelFont = cairo_ft_font_face_create_for_ft_face(gLabelFace, 0);
    return true;
}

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

bool SaveRgba(const Canvas& canvas, const std::string& path)
{
    cairo_surface_flush(canvas.Surface());
    return Write(canvas.Surface(), path);
}

bool SaveOpaque(const Canvas& canvas, const std::string& path)
{
    return WriteDerived(canvas, path, [](const Pixel& p) {
        return static_cast<uint32_t>(p.r * p.a / 255) << 16 | static_cast<uint32_t>(p.g * p.a / 255) << 8 |
               static_cast<uint32_t>(p.b * p.a / 255);
    });
}

bool SaveSplit(const Canvas& canvas, const std::string& colourPath, const std::string& alphaPath)
{
    return WriteDerived(canvas, colourPath,
                        [](const Pixel& p) {
                            return static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 |
                                   static_cast<uint32_t>(p.b);
                        }) &&
           SaveAlphaOnly(canvas, alphaPath);
}

bool SaveAlphaOnly(const Canvas& canvas, const std::string& path)
{
    return WriteDerived(canvas, path, [](const Pixel& p) { return static_cast<uint32_t>(p.a) * 0x010101u; });
}


namespace {

double Channel(uint32_t rgb, int shift)
{
    return ((rgb >> shift) & 0xFF) / 255.0;
}

void AddStop(cairo_pattern_t* pattern, double offset, uint32_t rgb, double alpha = 1.0)
{
    cairo_pattern_add_color_stop_rgba(pattern, offset, Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0), alpha);
}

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
    cairo_t* cr = canvas.Cr();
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

void PaintRing(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double cx = canvas.Width() / 2.0;
    const double cy = canvas.Height() / 2.0;
    const double r = std::min(canvas.Width(), canvas.Height()) / 2.0 - 3;
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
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

void PaintHairpin(Canvas& canvas, uint32_t colour, uint32_t second, uint32_t seed)
{
    cairo_t* cr = canvas.Cr();
    const double w = canvas.Width();
    const double h = canvas.Height();
    // Two wires joined in a loop at the bottom, the tip bent at the top.
    const Shape wires = [=](cairo_t* s) {
        cairo_move_to(s, w * 0.35, h * 0.08);
        cairo_line_to(s, w * 0.35, h * 0.85);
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
