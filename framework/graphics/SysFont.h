// A system font: a GDI font drawn with GDI text output, onto a surface through its device context or
// into a memory image through an off-screen render on white and black.
#pragma once

#include "framework/graphics/Font.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace Pavo {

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
    void Create(bool bold, const std::string& face, int32_t pointSize, int32_t charSet, bool italic, bool underline,
                bool useScreenResolution);
    void DrawWideTextToMemory(Graphics* graphics, int32_t x, int32_t y, const std::wstring& text,
                              const Color& color);
};

} // namespace Pavo
