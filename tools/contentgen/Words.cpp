/*
 * Measures WCAG contrast and paints a one-line caption centred in a box of a canvas. PaintWords
 * shrinks the font until the text's ink extents fit the box and centres that ink box. It then
 * reads every drawn pixel under the words, plus a one-pixel margin, straight from the cairo image
 * surface. If any of them falls below kLeastTextContrast against the ink, it returns the reason
 * and fills nothing. Only after the check passes are the emboss and the words filled.
 */
#include "tools/contentgen/Words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ContentGen {

namespace {

double Linear(double channel)
{
    // Turns an sRGB channel in 0..1 into linear light: a straight segment near black, then the 2.4
    // power curve.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double RelativeLuminance(uint32_t rgb)
{
    // Channels come from 0xRRGGBB and are scaled to 0..1, so 0xFFFFFF gives 1.0 and 0x000000 gives
    // 0.
    return 0.2126 * Linear((rgb >> 16 & 0xFF) / 255.0) + 0.7152 * Linear((rgb >> 8 & 0xFF) / 255.0) +
           0.0722 * Linear((rgb & 0xFF) / 255.0);
}

double ContrastRatio(double luminanceA, double luminanceB)
{
    // The order of the arguments does not matter, and the 0.05 term keeps the ratio within 1..21;
    // white on black gives 1.05 / 0.05 = 21.
    return (std::max(luminanceA, luminanceB) + 0.05) / (std::min(luminanceA, luminanceB) + 0.05);
}

bool PaintWords(Canvas& canvas, const std::string& text, uint32_t ink, double x, double y, double w, double h,
                double size, std::string& why)
{
    cairo_t* cr = canvas.Cr();
    if (!SelectLabelFont(cr, size)) {
        why = "no font for words";
        return false;
    }
    // As large as fits the box.
    cairo_text_extents_t extents;
    // Starts no taller than the box and steps down by half a pixel. At size 6 or below the loop
    // stops even if the text still overflows, so long text is painted at that size anyway.
    size = std::min(size, h);
    for (;;) {
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &extents);
        if ((extents.width <= w && extents.height <= h) || size <= 6)
            break;
        size -= 0.5;
    }
    // Centring uses the ink extents, not the advance, so the offsets go negative when the text is
    // wider than the box.
    const double left = x + (w - extents.width) / 2;
    const double top = y + (h - extents.height) / 2;

    // What lies under the words (and a pixel around them) must set the ink off.
    cairo_surface_flush(canvas.Surface());
    const uint8_t* data = cairo_image_surface_get_data(canvas.Surface());
    const int stride = cairo_image_surface_get_stride(canvas.Surface());
    const double inkLuminance = RelativeLuminance(ink);
    // Starts at 21, the highest ratio possible, so the first drawn pixel always lowers or keeps
    // it; with no drawn pixel under the words the check passes.
    double worst = 21;
    bool lightInk = inkLuminance > 0.18;
    // The scanned rectangle is the ink box grown by one pixel and clamped to the canvas.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)) - 1);
    const int x1 = std::min(canvas.Width(), static_cast<int>(std::ceil(left + extents.width)) + 1);
    const int y1 = std::min(canvas.Height(), static_cast<int>(std::ceil(top + extents.height)) + 1);
    for (int py = y0; py < y1; ++py)
        for (int px = x0; px < x1; ++px) {
            const uint32_t p =
                *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(py) * stride + px * 4);
            const uint32_t a = p >> 24;
            // Fully transparent pixels show nothing and are skipped.
            if (a == 0)
                continue;
            // Premultiplied: undo it to get the colour the pixel shows.
            uint32_t rgb = 0;
            for (int shift = 0; shift < 24; shift += 8)
                rgb |= std::min<uint32_t>(255, ((p >> shift & 0xFF) * 255 + a / 2) / a) << shift;
            worst = std::min(worst, ContrastRatio(inkLuminance, RelativeLuminance(rgb)));
        }
    if (worst < kLeastTextContrast) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", worst);
        why = "the ink has a contrast of " + std::string(buffer) + " : 1 under the words \"" + text + "\"";
        return false;
    }

    // A faint emboss a pixel below, then the words.
    const double baseX = left - extents.x_bearing;
    const double baseY = top - extents.y_bearing;
    cairo_move_to(cr, baseX, baseY + 1);
    cairo_text_path(cr, text.c_str());
    // The emboss is drawn first, one pixel lower, in black under light ink and white under dark
    // ink, at 30% opacity, so the words cover all of it but its lower edge.
    SetColour(cr, lightInk ? 0x000000 : 0xFFFFFF, 0.3);
    cairo_fill(cr);
    cairo_move_to(cr, baseX, baseY);
    cairo_text_path(cr, text.c_str());
    SetColour(cr, ink);
    cairo_fill(cr);
    return true;
}

} // namespace ContentGen
