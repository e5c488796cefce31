// Words painted into pictures: a button's caption, a logo's name. They come from the language table's
// sources (LangTable.h), so each language gets pictures of its own, and they are set in the
// generator's label font (Paint.h, SetLabelFont). Text must read: the ink is checked against every
// pixel under the words (WCAG's relative-luminance contrast, at least 4.5 : 1).
#pragma once

#include "tools/contentgen/Paint.h"

#include <map>
#include <string>

namespace ContentGen {

struct Words
{
    std::string language;
    std::map<std::string, std::string> texts; // by "<section>.<key>"
};

// WCAG's relative luminance of an sRGB colour (0xRRGGBB) and the contrast of two luminances.
double RelativeLuminance(uint32_t rgb);
double ContrastRatio(double luminanceA, double luminanceB);
constexpr double kLeastTextContrast = 4.5;

// Paints `text` (UTF-8, one line) centred in the box (x, y, w, h) of the canvas, as large as fits
// (at most `size` pixels high), in `ink` with a faint emboss of the opposite lightness. False, with
// the reason in `why`, when the ink has less than kLeastTextContrast against a pixel under the words.
bool PaintWords(Canvas& canvas, const std::string& text, uint32_t ink, double x, double y, double w, double h,
                double size, std::string& why);

} // namespace ContentGen
