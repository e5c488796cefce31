// Fonts: face names resolved through fontconfig, FreeType faces sized the way GDI sizes a LOGFONTA.
#include "platform/win32/GdiTextInternal.h"

#include <fontconfig/fontconfig.h>
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Pavo::Platform {

// A function-local static, so the mutex is built on its first use whatever order the files'
// statics are initialised in.
std::mutex& FreeTypeLock()
{
    static std::mutex lock;
    return lock;
}

FT_Library FreeTypeLibrary()
{
    // Made once and kept for the life of the process: faces may outlive any other owner.
    static FT_Library library = [] {
        FT_Library made = nullptr;
        // A failed init leaves the library null for the rest of the process, because the lambda
        // never runs again; MakeFont then returns no font for every request.
        if (FT_Init_FreeType(&made) != 0)
            made = nullptr;
        return made;
    }();
    return library;
}

// FT_Done_Face is serialised with every other FreeType call. A font whose face never opened keeps
// a null face, so it has nothing to free and never takes the lock.
GdiFont::~GdiFont()
{
    if (face) {
        std::lock_guard<std::mutex> guard(FreeTypeLock());
        FT_Done_Face(face);
    }
}

std::string ResolveFontFile(const std::string& face, bool bold, bool italic)
{
    // A non-empty PAVO_FONT_FILE is returned for every face, weight and slant, and fontconfig is
    // not touched.
    if (const char* fixed = std::getenv("PAVO_FONT_FILE"); fixed && *fixed)
        return fixed;
    // fontconfig calls are serialised by their own lock. MakeFont calls this before it takes
    // FreeTypeLock, so in this file the two locks are never held at once.
    static std::mutex fcLock;
    std::lock_guard<std::mutex> guard(fcLock);
    // Runs once. If FcInit fails, every later call returns an empty path without retrying.
    static const bool ready = [] {
        if (!FcInit())
            return false;
        // The configuration lives until exit; freeing it then keeps leak checks quiet.
        std::atexit(FcFini);
        return true;
    }();
    if (!ready)
        return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (!face.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    else
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // The weight and slant are only asked for. MakeFont compares the matched file's style flags
    // against them and synthesises what the file lacks.
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only scalable faces are accepted, since SizeFace sets arbitrary pixel sizes.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // The game's texts are English and Russian: the match must cover Cyrillic.
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("ru"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcLangSetDestroy(langs);
    // The configuration's rules are applied, then the defaults, before matching. Without them,
    // generic names such as sans-serif are not expanded into installed families.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    // The path belongs to the match pattern, so it is copied before the match is destroyed. No
    // match, or a match without a file, gives an empty string.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

// Makes FreeType calls without locking, so callers hold FreeTypeLock. The char size is in 26.6 at
// 72 dpi, so points equal pixels; the horizontal scale becomes a stretch relative to the vertical
// one. Example: emPixels 12, scaleY 2, scaleX 1 gives em 24, char size 1536, stretch 0.5, xx
// 32768.
void SizeFace(const GdiFont& font, double scaleX, double scaleY)
{
    const double em = font.emPixels * scaleY;
    FT_Set_Char_Size(font.face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
    FT_Matrix matrix;
    // A zero vertical scale would divide by zero, so the stretch falls back to 1.
    const double stretch = scaleY != 0 ? scaleX / scaleY : 1;
    matrix.xx = static_cast<FT_Fixed>(std::lround(stretch * 65536));
    // Synthetic italic shears x by 0.2 of y (13107 in 16.16), leaning glyph tops to the right.
    matrix.xy = font.synthItalic ? static_cast<FT_Fixed>(0.2 * 65536) : 0;
    matrix.yx = 0;
    // The vertical size comes from the char size alone.
    matrix.yy = 0x10000;
    FT_Set_Transform(font.face, &matrix, nullptr);
    const int64_t em64 = std::lround(em * 64);
    // The advance cache is keyed only by code point, so it is emptied whenever the char size or
    // the stretch differs from the one it was filled at.
    if (em64 != font.advancesEm || matrix.xx != font.advancesStretch) {
        font.advances.clear();
        font.advancesEm = em64;
        font.advancesStretch = matrix.xx;
    }
}

namespace {

// Ascent and descent in pixels at an em size, from the Windows metrics of the font when it has them.
void CellMetrics(FT_Face face, double em, int& ascent, int& descent)
{
    // A face reporting no units per em is treated as 2048.
    const double units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    double up = face->ascender;
    double down = -face->descender;
    // If the win metrics are both zero, or the OS/2 version is 0xFFFF, the face's own ascender and
    // descender are kept.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
        up = os2->usWinAscent;
        down = os2->usWinDescent;
    }
    // Rounded up, less 1e-6, so a value that is whole except for float error gains no extra pixel.
    // Example: usWinAscent 1854 of 2048 units at em 16 is 14.48, giving ascent 15.
    ascent = static_cast<int>(std::ceil(up * em / units - 1e-6));
    descent = static_cast<int>(std::ceil(down * em / units - 1e-6));
}

std::shared_ptr<GdiFont> MakeFont(const LOGFONTA& lf)
{
    auto font = std::make_shared<GdiFont>();
    font->logFont = lf;
    // The caller's name may fill all LF_FACESIZE bytes, so the copy is forced to end in a
    // terminator.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    // A weight of 600 (semibold) or more counts as bold.
    const bool bold = lf.lfWeight >= 600;
    const bool italic = lf.lfItalic != 0;
    font->file = ResolveFontFile(font->logFont.lfFaceName, bold, italic);
    std::lock_guard<std::mutex> guard(FreeTypeLock());
    FT_Library library = FreeTypeLibrary();
    // The face is reset to null so that the discarded font's destructor skips FT_Done_Face.
    if (!library || font->file.empty() || FT_New_Face(library, font->file.c_str(), 0, &font->face) != 0) {
        font->face = nullptr;
        return nullptr;
    }
    font->synthBold = bold && !(font->face->style_flags & FT_STYLE_FLAG_BOLD);
    font->synthItalic = italic && !(font->face->style_flags & FT_STYLE_FLAG_ITALIC);

    // A negative height is the em size; a positive one the cell height, which the em is fitted into.
    int height = lf.lfHeight;
    // A zero height means the default 16-pixel em.
    if (height == 0)
        height = -16;
    if (height < 0) {
        font->emPixels = -height;
    } else {
        // The cell is measured at em 1000 and scaled to the height asked for. Example: ascent plus
        // descent of 1200 at em 1000 and height 24 give emPixels 20. Both max calls keep the
        // divisor and the result at 1 or more.
        int a = 0, d = 0;
        CellMetrics(font->face, 1000, a, d);
        font->emPixels = std::max(1, static_cast<int>(std::lround(height * 1000.0 / std::max(1, a + d))));
    }
    CellMetrics(font->face, font->emPixels, font->ascent, font->descent);
    return font;
}

} // namespace

} // namespace Pavo::Platform

using namespace Pavo::Platform;

// A null LOGFONTA, or a face that cannot be resolved or opened, gives a null handle. Otherwise the
// font is registered as a new handle.
HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    std::shared_ptr<GdiFont> font = MakeFont(*lf);
    if (!font)
        return nullptr;
    return static_cast<HFONT>(AddHandle(std::move(font)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName)
{
    // Starts from a zeroed LOGFONTA. strncpy copies at most LF_FACESIZE - 1 bytes, so the last
    // byte stays the zero from the initialiser.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

namespace Pavo::Platform {

// This can still be null if the stock font cannot be created.
std::shared_ptr<GdiFont> FontOf(const DeviceContext& dc)
{
    if (auto font = FindHandleAs<GdiFont>(dc.font))
        return font;
    return FindHandleAs<GdiFont>(GetStockObject(DEFAULT_GUI_FONT));
}

} // namespace Pavo::Platform
