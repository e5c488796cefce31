// The font interface every text operation draws and measures through. SysFont (system fonts drawn by
// the platform's text output) and BMFont (bitmap fonts from a descriptor and page images) implement it.
#pragma once

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"

#include <cstdint>
#include <string>

namespace Pavo {

class Graphics;

// Anchors of MeasureWideText and DrawWideText.
enum FontAnchor : int32_t
{
    FONT_ANCHOR_LEFT = 0,
    FONT_ANCHOR_TOP = 0,
    FONT_ANCHOR_RIGHT = 2,
    FONT_ANCHOR_CENTER = 6,
    FONT_ANCHOR_MIDDLE = 6,
    FONT_ANCHOR_BOTTOM = 8,
    FONT_ANCHOR_BASELINE = 24,
};

class Font
{
public:
    int32_t mAscent = 0;            // pixels above the baseline
    int32_t mHeight = 0;            // pixels
    int32_t mLineSpacingOffset = 0; // added to the height to give the line advance
    bool mLoaded = false;

    Font() = default;
    virtual ~Font();

    // A heap copy; the caller owns it.
    virtual Font* Clone() const = 0;
    virtual bool IsLoaded() const { return mLoaded; }
    virtual int32_t Ascent() const { return mAscent; }
    virtual int32_t Descent() const { return mHeight - mAscent; }
    virtual int32_t Height() const { return mHeight; }
    virtual int32_t LineAdvance() const { return mHeight + mLineSpacingOffset; }
    virtual int32_t ExtraLineSpacing() const { return mLineSpacingOffset; }
    // 0 for the control characters below U+0020.
    virtual int32_t WideCharWidth(wchar_t c);
    virtual int32_t CharWidth(char c);
    // The previous character is not looked at: line breaking does not see kerning.
    virtual int32_t WideCharWidthAfter(wchar_t c, wchar_t previous);
    virtual int32_t CharWidthAfter(char c, char previous);
    virtual int32_t WideTextWidth(const std::wstring& text, float scaleX, float scaleY, int32_t spacing);
    virtual int32_t TextWidth(const std::string& text, float scaleX, float scaleY, int32_t spacing);
    // The rectangle the text covers when drawn with the anchors at (x, y).
    virtual RectF MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float scaleY,
                                  int32_t spacing, int32_t horizontal, int32_t vertical) = 0;
    virtual RectF MeasureText(const std::string& text, float x, float y, float scaleX, float scaleY,
                              int32_t spacing, int32_t horizontal, int32_t vertical);
    virtual void DrawWideText(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text,
                              const Color& color, const Rect& clip, float scaleX, float scaleY, int32_t spacing,
                              int32_t horizontal, int32_t vertical) = 0;
    virtual void DrawText(Graphics* graphics, int32_t x, int32_t y, const std::string& text, const Color& color,
                          const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                          int32_t vertical);

protected:
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
};

// Narrow text in the ANSI code page as wide text, cut to 8191 units. Each call returns its own string,
// so threads never share a buffer.
std::wstring ToWideText(const std::string& text);

} // namespace Pavo
