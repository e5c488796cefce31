// The credits' text picture: the two headings in the bold font, each over its paragraph in the text
// font wrapped at 1024 pixels, all centred in a picture as wide as the widest of them. A blank line
// of the text font parts the first paragraph from the second heading, so a heading never reads as
// the paragraph's last line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class Font;
class Graphics;

struct CreditsPiece
{
    std::wstring mText;
    // Not owned.
    Font* mFont = nullptr;
    // A paragraph is wrapped in the picture's width from its top; a heading is one line whose
    // baseline is its top plus the font's ascent.
    bool mParagraph = false;
    int32_t mTop = 0;
    int32_t mHeight = 0;
};

struct CreditsText
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Heading 1, paragraph 1, heading 2, paragraph 2, from the top.
    std::vector<CreditsPiece> mPieces;
};

// Measured as the picture will be written; both fonts must be given.
CreditsText LayOutCreditsText(const std::wstring& head1, const std::wstring& text1, const std::wstring& head2,
                              const std::wstring& text2, Font* bold, Font* text);

// Writes one piece in the current colour, in picture coordinates.
void WriteCreditsPiece(Graphics& g, const CreditsText& credits, const CreditsPiece& piece);

} // namespace Pavo
