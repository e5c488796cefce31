// A system font: a GDI font drawn with GDI text output, onto a surface through its device context or
// into a memory image through an off-screen render on white and black.
#pragma once

#include "framework/graphics/Font.h"
#include "platform/win32/WinTypes.h"

#include <functional>
#include <string>

namespace Pavo {

class MemoryImage;

class SysFont : public Font
{
public:
    std::string mFace;
    HFONT mHFont = nullptr; // owned

    // Regular weight at the screen's resolution.
    SysFont(const std::string& face, int32_t pointSize, int32_t charSet);
    // ANSI_CHARSET at 96 dots per inch.
    SysFont(const std::string& face, int32_t pointSize, bool bold, bool italic, bool underline);
    ~SysFont() override;

    Font* Clone() const override;
    RectF MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float scaleY, int32_t spacing,
                          int32_t horizontal, int32_t vertical) override;
    void DrawWideText(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                      const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                      int32_t vertical) override;

    // The surface way of drawing: into the pixels behind a DC (a surface's GetDC), clipped to clip,
    // scaled about the anchored position, offset by the translation.
    void DrawWideTextToDC(HDC dc, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                          const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                          int32_t vertical, float translateX, float translateY);

private:
    SysFont() = default;
    // As DrawWideTextToDC into pixels whose origin lies at device (shiftX, shiftY).
    void DrawWideTextToDCShifted(HDC dc, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                                 const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                                 int32_t vertical, float translateX, float translateY, int32_t shiftX,
                                 int32_t shiftY);
    // Runs draw on a w x h memory DC filled white and again filled black (the font, the colour and a
    // transparent background selected) and makes image of the text's colour and coverage.
    bool RenderOffscreen(int32_t w, int32_t h, const Color& color, const std::function<void(HDC)>& draw,
                         MemoryImage& image);
    // Into the pixels of a surface image: rendered off-screen as the memory way does, at the place,
    // scale and clip the surface way gives it, and blended in with imageColor.
    void DrawWideTextPlaced(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                            const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                            int32_t vertical, const Color& imageColor);
    void Create(bool bold, const std::string& face, int32_t pointSize, int32_t charSet, bool italic, bool underline,
                bool useScreenResolution);
    void DrawWideTextToMemory(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text,
                              const Color& color);
};

} // namespace Pavo
