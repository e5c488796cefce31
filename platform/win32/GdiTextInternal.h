// The GDI objects behind HFONT, HBITMAP and HBRUSH, and the FreeType faces that draw text.
// Internal to the platform layer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/win32/DeviceContext.h"
#include "platform/win32/Handles.h"
#include "platform/win32/WinGdiText.h"

namespace Pavo::Platform {

// Every FreeType call happens under this lock: faces and the library are not thread-safe.
std::mutex& FreeTypeLock();
FT_Library FreeTypeLibrary();

struct GdiObject : KernelObject
{
    bool stock = false;
    int selectedCount = 0; // DCs this object is selected into
};

struct GdiFont : GdiObject
{
    LOGFONTA logFont{};
    std::string file;     // the font file the face name resolved to
    FT_Face face = nullptr;
    bool synthBold = false;   // the file is lighter than the weight asked for
    bool synthItalic = false; // the file is upright but italic was asked for
    int emPixels = 0;     // the character height at scale 1
    int ascent = 0;       // tmAscent, tmDescent at scale 1
    int descent = 0;
    // Hinted advances (26.6) of the size the face was last set to, by code point; kNoGlyph where
    // the face has none.  Measuring runs the hinting program of every glyph otherwise, on every draw of
    // wrapped text.  Emptied by SizeFace when the size or the stretch changes.
    static constexpr int64_t kNoGlyph = INT64_MIN;
    mutable std::unordered_map<uint32_t, int64_t> advances;
    mutable int64_t advancesEm = -1; // the char size (26.6) and transform the advances are for
    mutable long advancesStretch = 0;
    // Rendered glyphs by size, stretch and code point. Labels and tips are drawn again every frame
    // with the same text: rendering ran every glyph's hinting program and rasteriser each time.
    struct Glyph
    {
        bool present = false; // the face has the glyph
        bool gray = false;    // grey coverage (other pixel modes draw nothing)
        int left = 0;         // bitmap_left, bitmap_top
        int top = 0;
        int width = 0;
        int rows = 0;
        int64_t advance = 0; // 26.6
        std::vector<uint8_t> coverage; // width x rows, packed
    };
    struct GlyphKey
    {
        int64_t em;
        long stretch;
        uint32_t code;
        bool operator==(const GlyphKey&) const = default;
    };
    struct GlyphKeyHash
    {
        size_t operator()(const GlyphKey& k) const
        {
            return std::hash<int64_t>()(k.em * 1000003 + k.stretch) ^ (std::hash<uint32_t>()(k.code) << 1);
        }
    };
    // Emptied whole when it would grow past this (text scaled by a tween passes through many sizes).
    static constexpr size_t kMaxGlyphs = 4096;
    mutable std::unordered_map<GlyphKey, Glyph, GlyphKeyHash> glyphs;
    ~GdiFont() override;
};

struct GdiBitmap : GdiObject
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    bool topDown = true;
};

struct GdiBrush : GdiObject
{
    COLORREF color = 0;
    bool hollow = false;
};

struct GdiRegion : GdiObject
{
    RECT rect{0, 0, 0, 0}; // normalised: left <= right, top <= bottom
};

// The font file for a face, weight and slant (PAVO_FONT_FILE when set); empty when none is found.
std::string ResolveFontFile(const std::string& face, bool bold, bool italic);
// The font a DC draws with: its selected font, else the stock default font.
std::shared_ptr<GdiFont> FontOf(const DeviceContext& dc);
// Sets the face's size for the font at the given vertical and horizontal scale.
void SizeFace(const GdiFont& font, double scaleX, double scaleY);
// Off renders every glyph afresh on every draw, the reference the kept glyphs are checked against.
void SetGlyphCacheEnabled(bool enabled);

} // namespace Pavo::Platform
