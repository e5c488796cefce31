// FreeType's own rendering of a text, for checking the GDI text stand-in and the system font: glyph
// coverage placed by the advances, the baseline at the font's Windows ascent.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace PavoTest {

class FreeTypeReference
{
public:
    int mAscent = 0;
    int mDescent = 0;

    FreeTypeReference(const std::string& file, int emPixels)
    {
        if (FT_Init_FreeType(&mLibrary) || FT_New_Face(mLibrary, file.c_str(), 0, &mFace) ||
            FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(emPixels)))
            throw std::runtime_error("FreeType cannot load " + file);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
        const double units = mFace->units_per_EM;
        mAscent = static_cast<int>(std::ceil(os2->usWinAscent * emPixels / units - 1e-6));
        mDescent = static_cast<int>(std::ceil(os2->usWinDescent * emPixels / units - 1e-6));
    }
    ~FreeTypeReference()
    {
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }
    FreeTypeReference(const FreeTypeReference&) = delete;
    FreeTypeReference& operator=(const FreeTypeReference&) = delete;

    // Sum of the hinted advances in pixels.
    int Width(const std::u32string& text)
    {
        int width = 0;
        for (char32_t c : text) {
            FT_Load_Char(mFace, c, FT_LOAD_DEFAULT);
            width += static_cast<int>(mFace->glyph->advance.x >> 6);
        }
        return width;
    }

    // Coverage (0..255) over width x (ascent + descent), text starting at x 0 with its cell top at 0.
    std::vector<uint8_t> Render(const std::u32string& text, int width)
    {
        const int height = mAscent + mDescent;
        std::vector<uint8_t> out(static_cast<size_t>(width) * height, 0);
        int pen = 0;
        for (char32_t c : text) {
            FT_Load_Char(mFace, c, FT_LOAD_RENDER);
            const FT_GlyphSlot g = mFace->glyph;
            for (unsigned row = 0; row < g->bitmap.rows; ++row)
                for (unsigned col = 0; col < g->bitmap.width; ++col) {
                    const int x = pen + g->bitmap_left + static_cast<int>(col);
                    const int y = mAscent - g->bitmap_top + static_cast<int>(row);
                    if (x >= 0 && x < width && y >= 0 && y < height) {
                        uint8_t& dst = out[static_cast<size_t>(y) * width + x];
                        const int sum = dst + g->bitmap.buffer[row * g->bitmap.pitch + col];
                        dst = static_cast<uint8_t>(sum > 255 ? 255 : sum);
                    }
                }
            pen += static_cast<int>(g->advance.x >> 6);
        }
        return out;
    }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

} // namespace PavoTest
