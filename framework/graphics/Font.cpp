#include "framework/graphics/Font.h"

#include "platform/win32/WinText.h"

#include <cstdint>


namespace Pavo {

namespace {

constexpr int kMaxWideText = 8191;

} // namespace

Font::~Font() = default;

int32_t Font::WideCharWidth(wchar_t c)
{
    // Control characters (Enter, Backspace, the Ctrl letters) take no room, so nothing that asks
    // whether a character can be drawn ever inserts one.
    if (static_cast<uint32_t>(c) < 0x20)
        return 0;
    return WideTextWidth(std::wstring(1, c), 1, 1, 0);
}

int32_t Font::CharWidth(char c)
{
    if (static_cast<unsigned char>(c) < 0x20)
        return 0;
    return TextWidth(std::string(1, c), 1, 1, 0);
}

int32_t Font::WideCharWidthAfter(wchar_t c, wchar_t)
{
    return WideCharWidth(c);
}

int32_t Font::CharWidthAfter(char c, char)
{
    return CharWidth(c);
}

namespace {

// Truncated toward zero; widths beyond the int range (from outside font data) saturate.
int32_t TruncWidth(float width)
{
    if (!(width > -2147483520.0f))
        return width != width ? 0 : INT32_MIN;
    if (width > 2147483520.0f)
        return INT32_MAX;
    return static_cast<int32_t>(width);
}

} // namespace

int32_t Font::WideTextWidth(const std::wstring& text, float scaleX, float scaleY, int32_t spacing)
{
    return TruncWidth(MeasureWideText(text, 0, 0, scaleX, scaleY, spacing, 0, 0).mWidth);
}

int32_t Font::TextWidth(const std::string& text, float scaleX, float scaleY, int32_t spacing)
{
    return TruncWidth(MeasureText(text, 0, 0, scaleX, scaleY, spacing, 0, 0).mWidth);
}

RectF Font::MeasureText(const std::string& text, float x, float y, float scaleX, float scaleY, int32_t spacing,
                        int32_t horizontal, int32_t vertical)
{
    return MeasureWideText(ToWideText(text), x, y, scaleX, scaleY, spacing, horizontal, vertical);
}

void Font::DrawText(Graphics* graphics, int32_t x, int32_t y, const std::string& text, const Color& color,
                    const Rect& clip, float scaleX, float scaleY, int32_t spacing, int32_t horizontal,
                    int32_t vertical)
{
    DrawWideText(graphics, x, y, ToWideText(text), color, clip, scaleX, scaleY, spacing, horizontal, vertical);
}

std::wstring ToWideText(const std::string& text)
{
    // A single-byte code page gives one unit per byte, so cutting the input cuts the output.
    const int bytes = text.size() > size_t(kMaxWideText) ? kMaxWideText : static_cast<int>(text.size());
    if (bytes == 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(kMaxWideText) + 1, L'\0');
    int units = MultiByteToWideChar(CP_ACP, 0, text.data(), bytes, wide.data(), kMaxWideText);
    if (units < 0)
        units = 0;
    wide.resize(static_cast<size_t>(units));
    // The conversion stops at an embedded NUL the way a C string would.
    const size_t nul = wide.find(L'\0');
    if (nul != std::wstring::npos)
        wide.resize(nul);
    return wide;
}

} // namespace Pavo
