// Makes a bitmap font (a text descriptor with CR LF line ends and PNG pages) from a TrueType font:
// printable ASCII, the Russian alphabet and the punctuation the texts use (guillemets, dashes, the
// ellipsis, the numero sign), rendered antialiased by FreeType as white glyphs whose
// alpha is the coverage, with the font's own kerning pairs. With an outline width the glyphs get a
// baked dark rim: drawn tinted, the white body takes the colour and the black rim stays dark, so
// headings read on any background.
//
//   pavo_fontgen <font.ttf> <pixel size> <page side> <output folder> <name> [outline pixels]
//
// writes <output folder>/<name>.txt and <name>_0.png, <name>_1.png, ... (as many pages of
// side x side pixels as the glyphs need).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One "char" line of the descriptor: where the glyph's ink sits on which page, its size, its
// offsets from the pen and the line top, and its advance. Glyphs without ink keep x, y and page at
// 0.
struct Glyph
{
    // The Unicode code point, written as the char id and used for kerning lookups.
    uint32_t code;
    // xoffset and yoffset already include the rim shift, and width and height include the rim.
    int x, y, width, height, xoffset, yoffset, xadvance, page;
};

// Writes a side x side RGBA PNG from row-major 0xAARRGGBB pixels; false on any open, libpng or
// close failure.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int side)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, and the block then frees the structs
    // and closes the file.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * side + x];
            // Unpacks 0xAARRGGBB into the R, G, B, A byte order that PNG rows use.
            row[x * 4 + 0] = static_cast<uint8_t>(p >> 16);
            row[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
            row[x * 4 + 2] = static_cast<uint8_t>(p);
            row[x * 4 + 3] = static_cast<uint8_t>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The fclose result counts, so a failed final flush also returns false.
    return std::fclose(out) == 0;
}

// A glyph's pixels as 0xAARRGGBB (unpremultiplied), `outline` pixels larger on every side: the
// white body over a black rim made by widening the coverage with a soft-edged disc.
std::vector<uint32_t> GlyphPixels(const FT_Bitmap& bitmap, int outline, int& width, int& height)
{
    const int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    width = w + 2 * outline;
    height = h + 2 * outline;
    // Coverage at output coordinates. Anything outside the source bitmap is 0, which lets the rim
    // spread into the padding; pitch is the bitmap's row stride.
    auto coverage = [&](int x, int y) -> double {
        x -= outline;
        y -= outline;
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0.0;
        return bitmap.buffer[y * bitmap.pitch + x] / 255.0;
    };
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double body = coverage(x, y);
            double rim = body;
            // The rim is the strongest neighbour coverage within a (2*outline+1) square, weighted
            // by how far inside the disc each neighbour lies.
            for (int dy = -outline; dy <= outline; ++dy)
                for (int dx = -outline; dx <= outline; ++dx) {
                    // Weight 1 within outline-0.5, 0 beyond outline+0.5, and linear between. With
                    // outline 2: offset (2,0) gives 0.5, (1,1) gives 1, and (2,1) gives about
                    // 0.26.
                    const double reach = std::clamp(outline + 0.5 - std::hypot(dx, dy), 0.0, 1.0);
                    rim = std::max(rim, coverage(x + dx, y + dy) * reach);
                }
            // The body over the rim.
            const double alpha = body + rim * (1.0 - body);
            const auto a = static_cast<uint32_t>(std::lround(alpha * 255.0));
            const auto grey = alpha > 0.0 ? static_cast<uint32_t>(std::lround(body / alpha * 255.0)) : 255u;
            pixels[static_cast<size_t>(y) * width + x] = (a << 24) | (grey << 16) | (grey << 8) | grey;
        }
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: %s font.ttf pixel-size page-side out-folder name [outline-pixels]\n", argv[0]);
        return 2;
    }
    // atoi yields 0 for text that is not a number. A bad size or side then fails the range check
    // below, while a bad outline silently becomes 0.
    const int outline = argc == 7 ? std::atoi(argv[6]) : 0;
    const std::string fontPath = argv[1];
    const int pixelSize = std::atoi(argv[2]);
    const int side = std::atoi(argv[3]);
    const std::string folder = argv[4];
    const std::string name = argv[5];
    if (pixelSize < 4 || pixelSize > 200 || side < 16 || side > 4096 || outline < 0 || outline > 8) {
        std::fprintf(stderr, "pavo_fontgen: size %d, page side %d or outline %d out of range\n", pixelSize, side,
                     outline);
        return 2;
    }

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, fontPath.c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) {
        std::fprintf(stderr, "pavo_fontgen: cannot load %s\n", fontPath.c_str());
        return 1;
    }
    // Printable ASCII 32..126, then Ё, А..я and ё, then the punctuation below.
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c < 127; ++c)
        codes.push_back(c);
    codes.push_back(0x401);
    for (uint32_t c = 0x410; c < 0x450; ++c)
        codes.push_back(c);
    codes.push_back(0x451);
    // Guillemets, en and em dash, ellipsis, numero sign: Russian typography needs them.
    for (uint32_t c : {0xABu, 0xBBu, 0x2013u, 0x2014u, 0x2026u, 0x2116u})
        codes.push_back(c);
    // Sorted so the char lines come out in ascending code order.
    std::sort(codes.begin(), codes.end());

    // FreeType size metrics are 26.6 fixed point, so >> 6 drops the fraction. The ascender is the
    // baseline's distance from the line top, from which yoffset is measured.
    const int base = static_cast<int>(face->size->metrics.ascender >> 6);
    const int lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    std::vector<std::vector<uint32_t>> pages;
    std::vector<Glyph> glyphs;
    // Shelf packing: the pen starts one pixel in from the page edge, and shelf holds the height of
    // the tallest glyph on the current row.
    int penX = 1, penY = 1, shelf = 0;
    for (uint32_t code : codes) {
        // A glyph missing from the font stops the whole run; it is not skipped.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) {
            std::fprintf(stderr, "pavo_fontgen: no glyph for U+%04X\n", code);
            return 1;
        }
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        // Glyphs with no bitmap, such as the space, get no rim and no place on a page; only their
        // advance matters.
        const bool inked = bitmap.width > 0 && bitmap.rows > 0;
        const int rim = inked ? outline : 0;
        int inkWidth = 0, inkHeight = 0;
        const std::vector<uint32_t> ink =
            inked ? GlyphPixels(bitmap, rim, inkWidth, inkHeight) : std::vector<uint32_t>();
        // The rim widens the glyph to the left and up; the advance grows by it so rims do not overlap.
        Glyph g{code, 0, 0, inkWidth, inkHeight, slot->bitmap_left - rim, base - slot->bitmap_top - rim,
                static_cast<int>(slot->advance.x >> 6) + outline, 0};
        // The glyph needs its size plus one pixel on each side, or no page can hold it.
        if (g.width + 2 > side || g.height + 2 > side) {
            std::fprintf(stderr, "pavo_fontgen: glyph U+%04X does not fit a page\n", code);
            return 1;
        }
        if (g.width > 0 && g.height > 0) {
            // Moves to a new row when the glyph and its one-pixel gap would pass the right edge.
            // For example, with side 64, penX 50 and width 14: 50 + 14 + 1 = 65 > 64.
            if (penX + g.width + 1 > side) {
                penX = 1;
                penY += shelf + 1;
                shelf = 0;
            }
            // Opens a new blank page when there is none yet or the row would pass the bottom, and
            // resets the pen to its top left.
            if (pages.empty() || penY + g.height + 1 > side) {
                pages.emplace_back(static_cast<size_t>(side) * side, 0u);
                penX = 1;
                penY = 1;
                shelf = 0;
            }
            g.x = penX;
            g.y = penY;
            g.page = static_cast<int>(pages.size()) - 1;
            std::vector<uint32_t>& page = pages.back();
            for (int row = 0; row < g.height; ++row)
                for (int col = 0; col < g.width; ++col)
                    page[static_cast<size_t>(g.y + row) * side + g.x + col] =
                        ink[static_cast<size_t>(row) * g.width + col];
            // Leaves a one-pixel gap between neighbours, matching "spacing=1,1" in the info line.
            penX += g.width + 1;
            if (g.height > shelf)
                shelf = g.height;
        }
        glyphs.push_back(g);
    }
    // Even a set of inkless glyphs gets one blank page, so the descriptor always names at least
    // one file.
    if (pages.empty())
        pages.emplace_back(static_cast<size_t>(side) * side, 0u);

    std::string text;
    auto line = [&](const std::string& s) { text += s + "\r\n"; };
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "info face=\"%s %s\" size=%d bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                  "padding=0,0,0,0 spacing=1,1 outline=%d",
                  face->family_name, face->style_name, pixelSize, outline);
    line(buf);
    std::snprintf(buf, sizeof buf, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%zu packed=0", lineHeight,
                  base, side, side, pages.size());
    line(buf);
    // Each page line is written only after its PNG was saved, and a failed save stops before the
    // descriptor is written.
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string file = name + "_" + std::to_string(i) + ".png";
        if (!WritePng(folder + "/" + file, pages[i], side)) {
            std::fprintf(stderr, "pavo_fontgen: cannot write %s\n", file.c_str());
            return 1;
        }
        std::snprintf(buf, sizeof buf, "page id=%zu file=\"%s\"", i, file.c_str());
        line(buf);
    }
    std::snprintf(buf, sizeof buf, "chars count=%zu", glyphs.size());
    line(buf);
    for (const Glyph& g : glyphs) {
        std::snprintf(buf, sizeof buf,
                      "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=%d chnl=15",
                      g.code, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, g.page);
        line(buf);
    }
    std::vector<std::string> kernings;
    // Queries every ordered pair of glyphs (167 codes give 27,889 queries) and keeps only pairs
    // with a nonzero whole-pixel amount.
    if (FT_HAS_KERNING(face)) {
        for (const Glyph& a : glyphs)
            for (const Glyph& b : glyphs) {
                FT_Vector delta;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a.code), FT_Get_Char_Index(face, b.code),
                                   FT_KERNING_DEFAULT, &delta))
                    continue;
                // The kerning is 26.6 fixed point, so positive amounts under one pixel shift down
                // to 0 and are dropped.
                const int amount = static_cast<int>(delta.x >> 6);
                if (amount == 0)
                    continue;
                std::snprintf(buf, sizeof buf, "kerning first=%u second=%u amount=%d", a.code, b.code, amount);
                kernings.push_back(buf);
            }
    }
    std::snprintf(buf, sizeof buf, "kernings count=%zu", kernings.size());
    line(buf);
    for (const std::string& k : kernings)
        line(k);

    const std::string descriptor = folder + "/" + name + ".txt";
    FILE* out = std::fopen(descriptor.c_str(), "wb");
    // The descriptor is written last, after every page; a short write or a failed close counts as
    // an error.
    if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "pavo_fontgen: cannot write %s\n", descriptor.c_str());
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
