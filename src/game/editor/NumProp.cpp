/*
 * Shows and parses the two number fields. Each constructor limits which characters the edit widget
 * accepts and then shows the current value. ApplyText passes the text through Scan and calls
 * SetValue only when Scan returns a value, so text that does not parse leaves the stored value as
 * it was.
 */
#include "src/game/editor/NumProp.h"

#include "framework/widgets/EditWidget.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace Pavo {

NumProp<float, 0>::NumProp(float* value) : ValEditorBase<float, EditProp>(value)
{
    mEdit->mMouseVisible = true;
    mAllowAny = false;
    mAllowDigits = true;
    mAllowMinus = true;
    mAllowDot = true;
    ShowValue();
}

void NumProp<float, 0>::ShowValue()
{
    wchar_t text[64];
    // "%g" keeps six significant digits, so 0.1f shows as "0.1" and 1234567 shows as
    // "1.23457e+06".
    std::swprintf(text, 64, L"%g", static_cast<double>(mCached));
    mEdit->ReplaceText(text, true);
}

std::optional<float> NumProp<float, 0>::Scan(const std::wstring& text)
{
    const wchar_t* start = text.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    // wcstod reads the longest prefix that forms a number, so "12abc" is accepted as 12 because
    // `end` stops at the 'a'.
    const double value = std::wcstod(start, &end);
    // Text with no number at the start, such as "", "-" or "abc", leaves `end` at `start`.
    if (end == start)
        return std::nullopt;
    // An infinite position would reach the integer conversions of the drawing code.
    const float narrowed = static_cast<float>(value);
    // The second test catches a value that is finite as a double but not finite after narrowing to
    // float.
    if (!std::isfinite(value) || !std::isfinite(narrowed))
        return std::nullopt;
    return narrowed;
}

void NumProp<float, 0>::ApplyText(const std::wstring& text)
{
    if (std::optional<float> value = Scan(text))
        SetValue(*value);
}

NumProp<uint32_t, 1>::NumProp(const Delegate<void(uint32_t)>& onChange)
    : ValEditorBase<uint32_t, EditProp>(0, onChange)
{
    mEdit->mMouseVisible = true;
    mAllowAny = false;
    mAllowDigits = true;
    mAllowHexLetters = true;
    ShowValue();
}

void NumProp<uint32_t, 1>::ShowValue()
{
    wchar_t text[16];
    // The value is zero-padded to eight upper-case digits, so 0xFF0000 shows as "00FF0000".
    std::swprintf(text, 16, L"%08X", static_cast<unsigned>(mCached));
    mEdit->ReplaceText(text, true);
}

std::optional<uint32_t> NumProp<uint32_t, 1>::Scan(const std::wstring& text)
{
    // A ninth digit would push bits past the 32 the value holds. Empty text gives no value.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    uint32_t value = 0;
    for (wchar_t c : text) {
        uint32_t digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<uint32_t>(c - L'A' + 10);
        else
            return std::nullopt;
        // Each digit moves the result one nibble to the left: "1A" gives 0x1 and then 0x1 << 4 |
        // 0xA = 26.
        value = value << 4 | digit;
    }
    return value;
}

void NumProp<uint32_t, 1>::ApplyText(const std::wstring& text)
{
    if (std::optional<uint32_t> value = Scan(text))
        SetValue(*value);
}

} // namespace Pavo
