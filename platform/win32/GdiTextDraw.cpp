// Text output: glyphs rendered by FreeType as grey coverage and blended in the text colour into the
// DC's pixels (32-bit or 16-bit by their channel masks); measuring for DT_CALCRECT and the metrics.
#include "platform/win32/GdiTextInternal.h"

#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace Pavo::Platform {

namespace {

// UTF-16 units to code points; a lone surrogate stands for itself.
std::vector<uint32_t> CodePoints(const wchar_t* text, size_t count)
{
    std::vector<uint32_t> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = static_cast<uint32_t>(text[i]) & 0xFFFFu;
        // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. The mask keeps 16 bits even where wchar_t is wider.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < count) {
            const uint32_t v = static_cast<uint32_t>(text[i + 1]) & 0xFFFFu;
            if (v >= 0xDC00 && v < 0xE000) {
                out.push_back(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
                continue;
            }
        }
        out.push_back(u);
    }
    return out;
}

// Loads and, when render is set, renders one glyph of a sized face; false when it has none.
bool LoadGlyph(const GdiFont& font, uint32_t codePoint, bool render)
{
    if (FT_Load_Char(font.face, codePoint, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    // Emboldening runs before rendering so the bitmap shows the thicker outline. A glyph already
    // in bitmap format is not rendered again.
    if (font.synthBold)
        FT_GlyphSlot_Embolden(font.face->glyph);
    if (render && font.face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    return true;
}

bool gGlyphCacheEnabled = true;

// The glyph of the size the face was last set to (SizeFace), rendered; from the font's kept glyphs
// unless they are off. The reference stays valid until the next call.
const GdiFont::Glyph& RenderedGlyph(const GdiFont& font, uint32_t codePoint)
{
    // With the cache off, this one static Glyph is reused, which is why the reference lasts only
    // until the next call. Callers in this file hold FreeTypeLock around it.
    static GdiFont::Glyph fresh;
    GdiFont::Glyph* glyph = &fresh;
    if (gGlyphCacheEnabled) {
        // The key holds the sizing fields as well as the code point, so one font keeps separate
        // glyphs for each size. When kMaxGlyphs is reached, the whole map is cleared rather than
        // trimmed.
        const GdiFont::GlyphKey key{font.advancesEm, font.advancesStretch, codePoint};
        if (auto at = font.glyphs.find(key); at != font.glyphs.end())
            return at->second;
        if (font.glyphs.size() >= GdiFont::kMaxGlyphs)
            font.glyphs.clear();
        glyph = &font.glyphs[key];
    }
    *glyph = GdiFont::Glyph{};
    // The glyph is reset first, so a character that fails to load stays cached as not present and
    // is not loaded again.
    if (!LoadGlyph(font, codePoint, true))
        return *glyph;
    const FT_GlyphSlot slot = font.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph->present = true;
    glyph->gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
    glyph->left = slot->bitmap_left;
    glyph->top = slot->bitmap_top;
    glyph->advance = slot->advance.x;
    // Only grey bitmaps are copied; other pixel modes keep their offsets and advance but draw
    // nothing. Rows are copied one at a time because the FreeType pitch can differ from the width.
    if (glyph->gray) {
        glyph->width = static_cast<int>(bitmap.width);
        glyph->rows = static_cast<int>(bitmap.rows);
        glyph->coverage.resize(static_cast<size_t>(glyph->width) * static_cast<size_t>(glyph->rows));
        for (int row = 0; row < glyph->rows; ++row)
            std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, glyph->width,
                        glyph->coverage.begin() + static_cast<ptrdiff_t>(row) * glyph->width);
    }
    return *glyph;
}

// Width of a run in 26.6 units of the sized face.
int64_t RunAdvance(const GdiFont& font, const std::vector<uint32_t>& codes)
{
    int64_t pen = 0;
    for (uint32_t c : codes) {
        // Advances are remembered per code point. kNoGlyph marks a character the face lacks, so
        // its load is not repeated and it adds nothing to the width.
        auto [at, added] = font.advances.try_emplace(c, GdiFont::kNoGlyph);
        if (added && LoadGlyph(font, c, false))
            at->second = font.face->glyph->advance.x;
        if (at->second != GdiFont::kNoGlyph)
            pen += at->second;
    }
    return pen;
}

// Describes one colour field of a pixel by its mask: shift is the lowest set bit and bits is the
// field's width, so 0xF800 gives shift 11 and bits 5.
struct Channel
{
    int shift = 0;
    int bits = 0;
    uint32_t mask = 0;
    explicit Channel(uint32_t m) : mask(m)
    {
        if (m) {
            shift = __builtin_ctz(m);
            bits = __builtin_popcount(m);
        }
    }
    uint32_t Get(uint32_t pixel) const
    {
        if (!bits)
            return 0;
        const uint32_t v = (pixel & mask) >> shift;
        // Widens to 8 bits by repeating the high bits in the low ones: a 5-bit 31 becomes (31 <<
        // 3) | (31 >> 2) = 255. Fields wider than 8 bits drop their low bits.
        return bits >= 8 ? v >> (bits - 8) : (v << (8 - bits)) | (v >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0));
    }
    // Narrows an 8-bit value by dropping low bits and places it under the mask; a zero mask puts
    // nothing.
    uint32_t Put(uint32_t v) const { return bits ? ((bits >= 8 ? v << (bits - 8) : v >> (8 - bits)) << shift) & mask : 0; }
};

// Blends coverage-weighted colour into the target inside the clip.
class Painter
{
public:
    Painter(const DeviceContext& dc)
        : mTarget(dc.target), mRed(dc.target.redMask), mGreen(dc.target.greenMask), mBlue(dc.target.blueMask)
    {
        mLeft = 0;
        mTop = 0;
        mRight = mTarget.width;
        mBottom = mTarget.height;
        // Painting is limited to the target and narrowed further by the DC's clip rectangle when
        // one is set.
        if (dc.hasClip) {
            mLeft = std::max<int>(mLeft, dc.clip.left);
            mTop = std::max<int>(mTop, dc.clip.top);
            mRight = std::min<int>(mRight, dc.clip.right);
            mBottom = std::min<int>(mBottom, dc.clip.bottom);
        }
        mColor[0] = GetRValue(dc.textColor);
        mColor[1] = GetGValue(dc.textColor);
        mColor[2] = GetBValue(dc.textColor);
    }

    // Only 32- and 16-bit targets with pixel memory are drawn to; for any other target, drawing
    // does nothing.
    bool CanPaint() const { return mTarget.bits && (mTarget.bitsPerPixel == 32 || mTarget.bitsPerPixel == 16); }

    void Blend(int x, int y, uint32_t coverage)
    {
        if (coverage == 0 || x < mLeft || x >= mRight || y < mTop || y >= mBottom)
            return;
        uint8_t* row = static_cast<uint8_t*>(mTarget.bits) + static_cast<ptrdiff_t>(y) * mTarget.pitch;
        uint32_t pixel = mTarget.bitsPerPixel == 32 ? reinterpret_cast<uint32_t*>(row)[x]
                                                    : reinterpret_cast<uint16_t*>(row)[x];
        const Channel* channels[3] = {&mRed, &mGreen, &mBlue};
        // Bits outside the three colour masks, such as alpha, are kept as they were.
        uint32_t out = pixel & ~(mRed.mask | mGreen.mask | mBlue.mask);
        for (int k = 0; k < 3; ++k) {
            const uint32_t d = channels[k]->Get(pixel);
            // Each channel moves toward the text colour by coverage/255, rounded. For example,
            // coverage 128 over 0 toward 255 gives (255 * 128 + 127) / 255 = 128.
            const uint32_t v = (d * (255 - coverage) + mColor[k] * coverage + 127) / 255;
            out |= channels[k]->Put(v);
        }
        if (mTarget.bitsPerPixel == 32)
            reinterpret_cast<uint32_t*>(row)[x] = out;
        else
            reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(out);
    }

    void Fill(int left, int top, int right, int bottom, uint32_t coverage)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Blend(x, y, coverage);
    }

    // Public so DrawLine can swap in the background colour and then restore the text colour.
    uint32_t mColor[3];

private:
    const PavoDCTarget& mTarget;
    Channel mRed, mGreen, mBlue;
    int mLeft, mTop, mRight, mBottom;
};

// Draws one line with its cell's top-left corner at device (x, y), the face sized for the scales.
void DrawLine(const DeviceContext& dc, const GdiFont& font, double x, double y, double scaleX, double scaleY,
              const std::vector<uint32_t>& codes)
{
    Painter painter(dc);
    if (!painter.CanPaint() || !font.face)
        return;
    SizeFace(font, scaleX, scaleY);
    // ascent and descent are in unscaled cell units, so they are multiplied by scaleY to place the
    // baseline and the cell.
    const int baseline = static_cast<int>(std::lround(y + font.ascent * scaleY));
    const int cellTop = static_cast<int>(std::lround(y));
    const int cellBottom = static_cast<int>(std::lround(y + (font.ascent + font.descent) * scaleY));
    // The pen is kept in 26.6 fixed point, 64 units per pixel. (pen + 32) >> 6 rounds to the
    // nearest pixel, so 100 units (1.5625 px) land on pixel 2.
    const int64_t start = std::llround(x * 64);
    // The cell is filled across the run's whole advance, at full coverage, before any glyph is
    // blended over it.
    if (dc.backgroundMode == OPAQUE) {
        // The default background colour, white.
        const uint32_t saved[3] = {painter.mColor[0], painter.mColor[1], painter.mColor[2]};
        painter.mColor[0] = painter.mColor[1] = painter.mColor[2] = 255;
        painter.Fill(static_cast<int>((start + 32) >> 6), cellTop,
                     static_cast<int>((start + RunAdvance(font, codes) + 32) >> 6), cellBottom, 255);
        std::copy(saved, saved + 3, painter.mColor);
    }
    int64_t pen = start;
    for (uint32_t c : codes) {
        const GdiFont::Glyph& glyph = RenderedGlyph(font, c);
        if (!glyph.present)
            continue;
        const int left = static_cast<int>((pen + 32) >> 6) + glyph.left;
        const int top = baseline - glyph.top;
        if (glyph.gray) {
            for (int row = 0; row < glyph.rows; ++row) {
                const uint8_t* src = glyph.coverage.data() + static_cast<ptrdiff_t>(row) * glyph.width;
                for (int col = 0; col < glyph.width; ++col)
                    painter.Blend(left + col, top + row, src[col]);
            }
        }
        pen += glyph.advance;
    }
    const LOGFONTA& lf = font.logFont;
    if (lf.lfUnderline || lf.lfStrikeOut) {
        // unit converts font units to device pixels. underline_position is negative below the
        // baseline, so negating it moves the line down by at least one pixel. Both lines run from
        // the start to the final pen and are at least one pixel thick.
        const double unit = font.emPixels * scaleY / std::max<int>(1, font.face->units_per_EM);
        const int thickness = std::max(1, static_cast<int>(std::lround(font.face->underline_thickness * unit)));
        const int left = static_cast<int>((start + 32) >> 6);
        const int right = static_cast<int>((pen + 32) >> 6);
        if (lf.lfUnderline) {
            const int top = baseline + std::max(1, static_cast<int>(std::lround(-font.face->underline_position * unit)));
            painter.Fill(left, top, right, top + thickness, 255);
        }
        if (lf.lfStrikeOut) {
            // The strike line sits a third of the scaled ascent above the baseline.
            const int top = baseline - static_cast<int>(std::lround(font.ascent * scaleY / 3));
            painter.Fill(left, top, right, top + thickness, 255);
        }
    }
}

// The DC's transform as separate scales and offsets (text is never rotated here).
void DeviceOf(const DeviceContext& dc, double x, double y, double& dx, double& dy, double& sx, double& sy)
{
    // Under GM_ADVANCED the start point goes through the whole transform, but only the diagonal
    // entries become glyph scales.
    if (dc.graphicsMode == GM_ADVANCED) {
        sx = dc.transform[0];
        sy = dc.transform[3];
        dx = sx * x + dc.transform[2] * y + dc.transform[4];
        dy = dc.transform[1] * x + sy * y + dc.transform[5];
    } else {
        sx = sy = 1;
        dx = x;
        dy = y;
    }
}

// Lines of a DrawTextExW text: broken at newlines (CR LF counts once), prefixes taken out.
std::vector<std::vector<uint32_t>> SplitLines(const wchar_t* text, size_t count, UINT format)
{
    std::wstring units(text, count);
    // Without DT_NOPREFIX, each '&' is dropped and the unit after it kept as it is, so "&&" gives
    // "&" and "&File" gives "File"; a final lone '&' is dropped.
    if (!(format & DT_NOPREFIX)) {
        std::wstring plain;
        for (size_t i = 0; i < units.size(); ++i) {
            if (units[i] == L'&' && i + 1 < units.size())
                ++i;
            else if (units[i] == L'&')
                continue;
            plain += units[i];
        }
        units.swap(plain);
    }
    std::vector<std::vector<uint32_t>> lines;
    size_t start = 0;
    // The loop runs one past the end so the last line is emitted even without a newline; empty
    // text therefore gives one empty line. "a\r\nb" gives "a" and "b". DT_SINGLELINE keeps every
    // newline inside a single line.
    for (size_t i = 0; i <= units.size(); ++i) {
        const bool end = i == units.size();
        if (!end && (units[i] != L'\n' || (format & DT_SINGLELINE)))
            continue;
        size_t stop = i;
        if (stop > start && units[stop - 1] == L'\r' && !end)
            --stop;
        lines.push_back(CodePoints(units.data() + start, stop - start));
        start = i + 1;
    }
    return lines;
}

} // namespace

void SetGlyphCacheEnabled(bool enabled)
{
    // The switch takes FreeTypeLock, the same lock the drawing calls here hold while they use the
    // cache.
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    gGlyphCacheEnabled = enabled;
}

} // namespace Pavo::Platform

using namespace Pavo::Platform;

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc || !tm)
        return FALSE;
    auto font = FontOf(*dc);
    if (!font || !font->face)
        return FALSE;
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    // Metrics are taken at scale 1, ignoring any DC transform.
    SizeFace(*font, 1, 1);
    *tm = TEXTMETRICA{};
    tm->tmAscent = font->ascent;
    tm->tmDescent = font->descent;
    tm->tmHeight = font->ascent + font->descent;
    // Internal leading is the cell height beyond the em size, never below 0: an ascent of 12 and a
    // descent of 4 with a 13-pixel em give 3.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - font->emPixels);
    // The average width is the advance of 'x' truncated to whole pixels, or 0 if the face has no
    // 'x'.
    tm->tmAveCharWidth = LoadGlyph(*font, 'x', false) ? static_cast<LONG>(font->face->glyph->advance.x >> 6) : 0;
    tm->tmMaxCharWidth = static_cast<LONG>(font->face->size->metrics.max_advance >> 6);
    tm->tmWeight = font->logFont.lfWeight ? font->logFont.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = font->logFont.lfItalic;
    tm->tmUnderlined = font->logFont.lfUnderline;
    tm->tmStruckOut = font->logFont.lfStrikeOut;
    tm->tmPitchAndFamily = 0x06; // a vector TrueType font
    tm->tmCharSet = font->logFont.lfCharSet;
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count)
{
    auto dc = FindDeviceContext(hdc);
    // A negative count is refused. Null text is accepted only with a count of 0.
    if (!dc || count < 0 || (!text && count > 0))
        return FALSE;
    auto font = FontOf(*dc);
    if (!font)
        return FALSE;
    double dx, dy, sx, sy;
    DeviceOf(*dc, x, y, dx, dy, sx, sy);
    // The lock is held for the whole line: sizing, both caches and FreeType's shared glyph slot.
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    DrawLine(*dc, *font, dx, dy, sx, sy, CodePoints(text, static_cast<size_t>(count)));
    return TRUE;
}

int DrawTextExW(HDC hdc, LPWSTR text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS*)
{
    auto dc = FindDeviceContext(hdc);
    if (!dc || !rect || (!text && count != 0))
        return 0;
    auto font = FontOf(*dc);
    if (!font || !font->face)
        return 0;
    size_t length = 0;
    // A negative count means the text is terminated, and its length is counted here.
    if (count < 0)
        while (text[length])
            ++length;
    else
        length = static_cast<size_t>(count);
    const auto lines = SplitLines(text ? text : L"", length, format);
    const int lineHeight = font->ascent + font->descent;
    // One line height per split line, so empty text still returns one line height.
    const int height = lineHeight * static_cast<int>(lines.size());
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    // DT_CALCRECT only measures: the widest line, rounded to pixels, sets right, and the line
    // count sets bottom, while left and top are kept. Sizing at scale 1 makes this a logical-unit
    // measure.
    if (format & DT_CALCRECT) {
        SizeFace(*font, 1, 1);
        int64_t widest = 0;
        for (const auto& line : lines)
            widest = std::max(widest, RunAdvance(*font, line));
        rect->right = rect->left + static_cast<LONG>((widest + 32) >> 6);
        rect->bottom = rect->top + height;
        return height;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        double dx, dy, sx, sy;
        // Each line starts lineHeight further down in logical units and is mapped through the
        // transform separately.
        DeviceOf(*dc, rect->left, rect->top + static_cast<double>(lineHeight) * static_cast<double>(i), dx, dy, sx, sy);
        DrawLine(*dc, *font, dx, dy, sx, sy, lines[i]);
    }
    return height;
}
