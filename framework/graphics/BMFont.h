// Bitmap fonts: a text descriptor naming glyph rectangles on page images, kerning pairs and the line
// metrics. Clones share the descriptor and the pages; the last one to go frees them.
#pragma once

#include "framework/graphics/Font.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct PakFile;

namespace Pavo {

class Image;
class MemoryImage;

struct BMFontChar
{
    int32_t mX = 0; // the glyph's rectangle on its page
    int32_t mY = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mXOffset = 0; // from the pen position and the line top
    int32_t mYOffset = 0;
    int32_t mXAdvance = 0;
    int32_t mPage = 0;
    int32_t mChnl = 0;
    // Kerning after a previous character, keyed by that character's code.
    std::map<int32_t, int32_t> mKerning;
};

struct BMFontDescriptor
{
    std::string mFace;
    int32_t mSize = 0;
    bool mBold = false;
    bool mItalic = false;
    std::string mCharset;
    int32_t mUnicode = 0;
    int32_t mStretchH = 0;
    int32_t mSmooth = 0;
    int32_t mAA = 0;
    int32_t mPadding[4] = {0, 0, 0, 0};
    int32_t mSpacing[2] = {0, 0};
    int32_t mLineHeight = 0;
    int32_t mBase = 0;
    int32_t mScaleW = 0;
    int32_t mScaleH = 0;
    int32_t mPacked = 0;
    std::vector<std::string> mPageNames;
    std::map<int32_t, BMFontChar> mChars;
};

// Loads one page image by its path through the file layer; null when it cannot be read. The
// caller owns the image.
using BMFontPageLoader = Image* (*)(const std::string& path);
// Replaces the page loader (null: back to the built-in one: the application's GetImage (path, commit)
// when there is an application, else the file decoded into a memory image of the image host).
void SetBMFontPageLoader(BMFontPageLoader loader);

class BMFont : public Font
{
public:
    // Most pages a descriptor may declare.
    static constexpr int32_t MAX_PAGES = 256;
    // Longest descriptor line read at once; longer lines are read in pieces.
    static constexpr size_t LINE_CHUNK = 500;

    // Reads the descriptor through the file layer and loads its pages from the descriptor's folder.
    // A descriptor that cannot be opened gives an empty font that reports not loaded.
    explicit BMFont(const std::string& path);
    ~BMFont() override;

    Font* Clone() const override;
    RectF MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float scaleY, int32_t spacing,
                          int32_t horizontal, int32_t vertical) override;
    void DrawWideText(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                      const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                      int32_t vertical) override;

    const BMFontDescriptor& GetDescriptor() const { return *mShared->mDescriptor; }
    const std::vector<Image*>& GetPages() const { return mShared->mPages; }

    // -1 for a character the font lacks; else its advance plus the kerning after previous.
    static int32_t GetAdvance(const BMFontDescriptor& descriptor, int32_t c, int32_t previous);
    // Reads the whole descriptor; false when a line with an unknown tag or a refused value stops
    // the read (what was read stays). name is used in log lines.
    static bool ReadDescriptor(BMFontDescriptor& descriptor, PakFile* file, const std::string& name);
    // One line without its end (CR LF, CR or LF), at most LINE_CHUNK bytes; false at the end of the
    // file when nothing was read.
    static bool ReadDescriptorLine(std::string& line, PakFile* file);
    // The tag and the key-value pairs of one line; the first of two equal keys wins.
    static std::string TokenizeLine(const std::string& line, std::map<std::string, std::string>& pairs);

private:
    // What a font and its clones share.
    struct Shared
    {
        std::atomic<int32_t> mRefCount{1};
        BMFontDescriptor* mDescriptor = nullptr;
        std::vector<Image*> mPages;
        // Characters by code for the codes up to the font's highest one below 65536, so drawing
        // does not walk the map for every glyph; null where the font has none.
        std::vector<const BMFontChar*> mDirect;
        // Each page as the filtered stretch leaves it unscaled, made when glyphs first go onto a
        // surface with the Graphics stretch flag clear.
        std::vector<std::unique_ptr<MemoryImage>> mUnscaledPages;
    };

    // The character for a code, or null.
    const BMFontChar* FindChar(int32_t c) const;

    BMFont(const BMFont& other);
    // The prepared copy of a page for unscaled glyphs of the filtered stretch, or null.
    MemoryImage* UnscaledPage(size_t index);
    void DrawGlyphs(Graphics* graphics, const std::wstring& text, float x, float y, float scaleX, float scaleY,
                    int32_t spacing, int32_t horizontal, int32_t vertical);

    Shared* mShared;
};

} // namespace Pavo
