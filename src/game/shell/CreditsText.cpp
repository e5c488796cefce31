/*
 * LayOutCreditsText measures the two headings in the bold font and the two paragraphs wrapped at
 * 1024 pixels in the text font. It then stacks them top-down into pieces, each with its top and
 * height, and sizes the picture. WriteCreditsPiece later writes one piece into that picture at its
 * place.
 */
#include "src/game/shell/CreditsText.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>

namespace Pavo {

namespace {

constexpr int32_t kCreditsWrapWidth = 1024;
// Text justifications of the text writer.
constexpr int32_t kCreditsCentred = 0;

} // namespace

CreditsText LayOutCreditsText(const std::wstring& head1, const std::wstring& text1, const std::wstring& head2,
                              const std::wstring& text2, Font* bold, Font* text)
{
    Graphics measure;
    measure.mFont = bold;
    // Headings are measured unwrapped and paragraphs report their widest wrapped line; the picture
    // takes the widest plus one pixel, and WriteCreditsPiece writes in that width less the pixel.
    int32_t width = std::max(measure.MeasureTextWidth(head1), measure.MeasureTextWidth(head2));
    measure.mFont = text;
    int32_t widest1 = 0;
    int32_t widest2 = 0;
    const int32_t height1 = measure.MeasureWrappedTextHeight(kCreditsWrapWidth, text1, -1, &widest1);
    const int32_t height2 = measure.MeasureWrappedTextHeight(kCreditsWrapWidth, text2, -1, &widest2);

    CreditsText credits;
    credits.mWidth = std::max({width, widest1, widest2}) + 1;
    // Example: bold ascent 20, descent 5, advance 30, paragraphs 100 and 60 high, gap 24. The
    // pieces start at 0, 25, 149 and 174, and the picture is 60 + 100 + 24 + 60 + 1 = 245 high.
    const int32_t headHeight = bold->Ascent() + bold->Descent();
    const int32_t gap = text->LineAdvance();
    int32_t y = 0;
    // Each piece takes the running y as its top and moves y past its height, so the call order
    // below is the order down the picture.
    auto add = [&](const std::wstring& words, Font* font, bool paragraph, int32_t height) {
        credits.mPieces.push_back({words, font, paragraph, y, height});
        y += height;
    };
    add(head1, bold, false, headHeight);
    add(text1, text, true, height1);
    y += gap;
    add(head2, bold, false, headHeight);
    add(text2, text, true, height2);
    // A heading is given its font's whole line advance, and a pixel more below the last line.
    credits.mHeight = 2 * bold->LineAdvance() + height1 + gap + height2 + 1;
    return credits;
}

void WriteCreditsPiece(Graphics& g, const CreditsText& credits, const CreditsPiece& piece)
{
    const int32_t width = credits.mWidth - 1;
    g.mFont = piece.mFont;
    // Paragraphs are wrapped and centred in their own rectangle; headings go on one line with the
    // baseline at top plus ascent, centred in the same width.
    if (piece.mParagraph)
        g.WriteWrappedText(piece.mText, Rect(0, piece.mTop, width, piece.mHeight), -1, kCreditsCentred,
                           nullptr);
    else
        g.WriteColoredText(piece.mText, 0, piece.mTop + piece.mFont->Ascent(), width, kCreditsCentred, true,
                           0, -1, -1);
}

} // namespace Pavo
