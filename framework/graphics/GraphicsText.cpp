// Text operations of the drawing context: single lines, coloured runs with caret escapes and
// word-wrapped paragraphs. The current font measures and draws the glyphs.
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

namespace Pavo {

namespace {

// Any other character counts as 0.
int32_t HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return 0;
}

// The colour an escape at text[i] (a caret followed by seven characters) names.
uint32_t EscapeColor(const std::wstring& text, size_t i, uint32_t oldColor)
{
    // Returns 24-bit RGB: "oldclr" gives oldColor without its alpha byte, any other escape
    // starting with 'o' gives black, and otherwise six hex digits are read, so FF8000 gives
    // 0xFF8000. WriteColoredText checks that all eight characters are present before calling.
    if (text.compare(i + 1, 6, L"oldclr") == 0)
        return oldColor & 0xFFFFFFu;
    if (text[i + 1] == L'o')
        return 0;
    uint32_t rgb = 0;
    for (size_t k = 1; k <= 6; ++k)
        rgb = (rgb << 4) | static_cast<uint32_t>(HexDigit(text[i + k]));
    return rgb;
}

} // namespace

void Graphics::DrawText(const std::wstring& text, int32_t x, int32_t y)
{
    // Without a font nothing is drawn.
    if (!mFont)
        return;
    // Drawn in mColor with y as the baseline.
    mFont->DrawWideText(this, x, y, text, mColor, mClipRect, 1, 1, 0, FONT_ANCHOR_LEFT, FONT_ANCHOR_BASELINE);
}

int32_t Graphics::MeasureTextWidth(const std::wstring& text)
{
    // Requires mFont to be set.
    return mFont->WideTextWidth(text, 1, 1, 0);
}

int32_t Graphics::WriteColoredText(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                   int32_t justification, bool draw, int32_t start, int32_t length, int32_t color)
{
    // -1 stands for the current colour; other values are used as packed colours.
    const uint32_t oldColor = color == -1 ? mColor.ToARGB() : static_cast<uint32_t>(color);
    // Centred (0) and right-aligned (1) text is first measured by a non-drawing pass with
    // justification -1: width 200 and a 120-wide text shift x by 40 or 80. Other values draw from
    // x.
    if (draw && justification == 0)
        x += (width - WriteColoredText(text, x, y, width, -1, false, start, length, color)) / 2;
    else if (draw && justification == 1)
        x += width - WriteColoredText(text, x, y, width, -1, false, start, length, color);

    const int64_t textLength = static_cast<int64_t>(text.size());
    // A negative length, or one running past the text, means up to its end; a negative start
    // counts from 0.
    const int64_t end = (length < 0 || int64_t(start) + length > textLength) ? textLength : int64_t(start) + length;
    std::wstring run;
    int32_t offset = 0;
    for (int64_t i = start < 0 ? 0 : start; i < end;) {
        const wchar_t c = text[static_cast<size_t>(i)];
        if (c != L'^' || !mColorEscapes) {
            run += c;
            ++i;
            continue;
        }
        // A doubled caret is one literal caret.
        if (i + 1 < end && text[static_cast<size_t>(i + 1)] == L'^') {
            run += L'^';
            i += 2;
            continue;
        }
        // An escape cut short by the end stops the scan; nothing after it is drawn or measured.
        if (i + 8 > end)
            break;
        const uint32_t rgb = EscapeColor(text, static_cast<size_t>(i), oldColor);
        // The run so far is drawn in the old colour before switching; only red, green and blue
        // change, so alpha is kept, and mColor is not restored here.
        if (draw) {
            if (!run.empty())
                DrawText(run, x + offset, y);
            mColor.mRed = static_cast<int32_t>((rgb >> 16) & 0xFF);
            mColor.mGreen = static_cast<int32_t>((rgb >> 8) & 0xFF);
            mColor.mBlue = static_cast<int32_t>(rgb & 0xFF);
        }
        // The offset advances whether drawing or not, so the measuring pass returns the width the
        // drawing pass covers.
        if (!run.empty())
            offset += mFont->WideTextWidth(run, 1, 1, 0);
        run.clear();
        i += 8;
    }
    if (draw && mFont && !run.empty())
        mFont->DrawWideText(this, x + offset, y, run, mColor, mClipRect, 1, 1, 0, FONT_ANCHOR_LEFT,
                            FONT_ANCHOR_BASELINE);
    // Total width of every run.
    return (run.empty() ? 0 : mFont->WideTextWidth(run, 1, 1, 0)) + offset;
}

int32_t Graphics::WriteColoredLine(const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                   int32_t justification, int32_t start, int32_t count, int32_t color, int32_t limit)
{
    // Cuts count so the line ends by limit; -1 tells the caller nothing was left.
    if (int64_t(start) + count > limit)
        count = limit - start;
    if (count <= 0)
        return -1;
    return WriteColoredText(text, x, y, width, justification, true, start, count, color);
}

int32_t Graphics::WriteWrappedText(const std::wstring& text, const Rect& rect, int32_t spacing,
                                   int32_t justification, int32_t* widest)
{
    // Opaque white packs to -1, the "current colour" value: without its alpha byte it still reads as
    // opaque white.
    uint32_t packed = mColor.ToARGB();
    if ((packed >> 24) == 0xFF)
        packed &= 0xFFFFFFu;
    const int32_t entryColor = static_cast<int32_t>(packed);
    const Color savedColor = mColor;
    const int32_t length = static_cast<int32_t>(text.size());

    // -1 asks for the font's line advance.
    if (spacing == -1)
        spacing = mFont->LineAdvance();
    // y is the first line's baseline relative to rect's top.
    int32_t y = mFont->Ascent() - mFont->ExtraLineSpacing();

    int32_t lineStart = 0;
    int32_t lastBreak = -1;
    int32_t lineWidth = 0;
    wchar_t previous = 0;
    int32_t widestDrawn = 0;
    wchar_t lastExamined = 0;
    int32_t i = 0;
    // Widths add up character by character until the line overflows; then the line is drawn and
    // the scan restarts at the next line's start.
    while (i < length) {
        wchar_t c = text[static_cast<size_t>(i)];
        lastExamined = c;
        if (c == L' ') {
            lastBreak = i;
        } else if (c == L'\n') {
            lastBreak = i;
            // A newline forces an overflow, so the line breaks there.
            lineWidth = rect.mWidth + 1;
        } else if (c == L'^' && mColorEscapes && i + 1 < length) {
            if (text[static_cast<size_t>(i + 1)] != L'^') {
                // A colour escape is eight characters with no width; a caret that is the last
                // character is measured as itself.
                i += 8;
                continue;
            }
            ++i;
            c = text[static_cast<size_t>(i)];
        }
        // Includes the font's spacing after the previous character.
        lineWidth += mFont->WideCharWidthAfter(c, previous);
        previous = c;
        if (lineWidth <= rect.mWidth) {
            ++i;
            continue;
        }

        int32_t drawnWidth = 0;
        int32_t nextStart;
        if (lastBreak == -1) {
            // With no space to break at, the line splits before the overflowing character, or
            // after it if it is the line's first, so each pass moves forward.
            if (i == lineStart)
                ++i;
            const int32_t w = WriteColoredLine(text, rect.mX, rect.mY + y, rect.mWidth, justification, lineStart,
                                               i - lineStart, entryColor, length);
            if (w < 0)
                break;
            if (widest && w > *widest)
                *widest = w;
            drawnWidth = w;
            nextStart = i;
        } else {
            // Lines broken at a space or newline are drawn only when their device y lies in the
            // clip or up to one spacing below it; skipped lines still advance y.
            const int32_t deviceY = static_cast<int32_t>(mTransY + static_cast<float>(rect.mY + y));
            if (deviceY >= mClipRect.mY && int64_t(deviceY) < int64_t(mClipRect.mY) + mClipRect.mHeight + spacing) {
                const int32_t w = WriteColoredText(text, rect.mX, rect.mY + y, rect.mWidth, justification, true,
                                                   lineStart, lastBreak - lineStart, entryColor);
                if (w < 0)
                    break;
                drawnWidth = w;
            }
            // After a space further spaces are skipped; after a newline leading spaces are kept.
            nextStart = lastBreak + 1;
            if (text[static_cast<size_t>(lastBreak)] != L'\n')
                while (nextStart < length && text[static_cast<size_t>(nextStart)] == L' ')
                    ++nextStart;
        }
        if (drawnWidth > widestDrawn)
            widestDrawn = drawnWidth;
        y += spacing;
        lineStart = nextStart;
        lastBreak = -1;
        lineWidth = 0;
        previous = 0;
        i = lineStart;
    }

    // The text left once no line overflows becomes the last line.
    if (lineStart < length) {
        const int32_t w = WriteColoredText(text, rect.mX, rect.mY + y, rect.mWidth, justification, true, lineStart,
                                           length - lineStart, entryColor);
        if (w >= 0) {
            if (w > widestDrawn)
                widestDrawn = w;
            if (widest && w > *widest)
                *widest = w;
            y += spacing;
        }
    } else if (lastExamined == L'\n') {
        y += spacing;
    }

    // Undoes colour changes made by escapes.
    mColor = savedColor;
    // widest ends as the widest line drawn by this call, whatever it held before.
    if (widest)
        *widest = widestDrawn;
    // Height down to the last line's bottom: ascent 12 with no extra spacing, descent 4 and
    // spacing 18 give 48 + 4 - 18 = 34 for two lines.
    return y + mFont->Descent() - spacing;
}

int32_t Graphics::MeasureWrappedTextHeight(int32_t width, const std::wstring& text, int32_t spacing,
                                           int32_t* widest)
{
    // Measures with a fresh context sharing only the font; justification -1 skips the centring
    // pass and only the width limits the lines.
    Graphics measure;
    measure.mFont = mFont;
    return measure.WriteWrappedText(text, Rect(0, 0, width, 0), spacing, -1, widest);
}

} // namespace Pavo
