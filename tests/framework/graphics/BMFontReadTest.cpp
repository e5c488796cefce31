// Reading bitmap-font descriptors: lines, tokens, tags and the values that are refused.
#include "framework/graphics/BMFont.h"
#include "framework/resources/PakTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

// Tests how BMFont reads a text descriptor. Each fixture test writes a descriptor into a temporary
// folder through the pak support, builds a BMFont from it, and checks the parsed descriptor, the
// loaded flag and the metrics. Reading stops at the first line it refuses and keeps the characters
// read before it; only some refusals clear the loaded flag. Separate tests call ReadDescriptorLine
// and TokenizeLine directly to pin down splitting into pieces of at most 500 bytes, quoting, and
// repeated keys.
class BMFontReadTest : public ::testing::Test
{
protected:
    PakTest::TempFolder folder;
    PakTest::ScopedPakInterface pak;

    // A font read from a descriptor written with the given text; no pages are loaded.
    std::unique_ptr<BMFont> Read(const std::string& text)
    {
        // Every call overwrites the same font.txt, so each case in a loop reads only its own
        // descriptor.
        PakTest::WriteFile("font.txt", text);
        return std::make_unique<BMFont>("font.txt");
    }
};

// Two characters, A and V, one kerning pair (A then V: -2), CR LF line ends.
const char* kTwoChars = "info face=\"Test Sans\" size=20 bold=1 padding=1,2,3,4 spacing=5,6\r\n"
                        "common lineHeight=23 base=19 scaleW=64 scaleH=64 pages=1 packed=0\r\n"
                        "page id=0 file=\"none.png\"\r\n"
                        "chars count=2\r\n"
                        "char id=65 x=1 y=2 width=10 height=12 xoffset=1 yoffset=4 xadvance=12 page=0 chnl=15\r\n"
                        "char id=86 x=13 y=2 width=11 height=12 xoffset=0 yoffset=4 xadvance=11 page=0 chnl=15\r\n"
                        "kernings count=1\r\n"
                        "kerning first=65 second=86 amount=-2\r\n";

} // namespace

TEST_F(BMFontReadTest, ReadsEveryTagOfASmallDescriptor)
{
    auto font = Read(kTwoChars);
    const BMFontDescriptor& d = font->GetDescriptor();
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_EQ(d.mFace, "Test Sans");
    EXPECT_EQ(d.mSize, 20);
    EXPECT_TRUE(d.mBold);
    EXPECT_EQ(std::vector<int>(d.mPadding, d.mPadding + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(d.mSpacing[1], 6);
    EXPECT_EQ(d.mLineHeight, 23);
    EXPECT_EQ(d.mScaleW, 64);
    EXPECT_EQ(d.mPageNames, (std::vector<std::string>{"none.png"}));
    ASSERT_EQ(d.mChars.size(), 2u);
    EXPECT_EQ(d.mChars.at(86).mX, 13);
    EXPECT_EQ(d.mChars.at(86).mChnl, 15);
    EXPECT_EQ(d.mChars.at(86).mKerning, (std::map<int32_t, int32_t>{{65, -2}}));
    // Ascent is the base, height the info size (not lineHeight).
    EXPECT_EQ(font->Ascent(), 19);
    // Height is the info size 20, not lineHeight 23; descent 1 is 20 minus base 19.
    EXPECT_EQ(font->Height(), 20);
    EXPECT_EQ(font->Descent(), 1);
    EXPECT_EQ(font->LineAdvance(), 20);
    // The page failed to load: the font keeps a null page.
    ASSERT_EQ(font->GetPages().size(), 1u);
    EXPECT_EQ(font->GetPages()[0], nullptr);
}

TEST_F(BMFontReadTest, WhereTheReadStops)
{
    struct Case
    {
        const char* name;
        std::string text;
        bool loaded;
        size_t chars;
    };
    const std::string a = "char id=65 xadvance=12\r\n";
    const std::string b = "char id=66 xadvance=12\r\n";
    // An unknown tag, a refused page count or a capitalised tag ends the read after A and clears
    // the loaded flag. An empty line also ends it after A, but the font stays loaded.
    const Case cases[] = {
        {"unknown tag", a + "glyph id=1\r\n" + b, false, 1},
        {"empty line", a + "\r\n" + b, true, 1},
        {"LF only", "char id=65 xadvance=12\nchar id=66 xadvance=12\n", true, 2},
        {"lone CR", "char id=65 xadvance=12\rchar id=66 xadvance=12\r", true, 2},
        {"no end of line at the end", a + "char id=66 xadvance=12", true, 2},
        {"empty file", "", true, 0},
        {"too many pages", a + "common pages=100000\r\n" + b, false, 1},
        {"negative pages", a + "common pages=-1\r\n" + b, false, 1},
        {"tag is case-sensitive", a + "Char id=66\r\n", false, 1},
    };
    for (const Case& c : cases) {
        auto font = Read(c.text);
        EXPECT_EQ(font->IsLoaded(), c.loaded) << c.name;
        EXPECT_EQ(font->GetDescriptor().mChars.size(), c.chars) << c.name;
    }
}

TEST_F(BMFontReadTest, RefusedAndOrphanValues)
{
    // Page ids 2 and -1 fall outside pages=2 and are dropped, so page 0, never named, stays an
    // empty name.
    auto font = Read("common pages=2\r\n"
                     "page id=1 file=b.png\r\n"
                     "page id=2 file=c.png\r\n"
                     "page id=-1 file=d.png\r\n"
                     "kerning first=65 second=66 amount=-3\r\n"
                     "kerning first=65 second=66 amount=-9\r\n"
                     "kerning first=65 second=99 amount=-1\r\n"
                     "char id=66 xadvance=7\r\n"
                     "char id=66 xadvance=8 x=3\r\n");
    const BMFontDescriptor& d = font->GetDescriptor();
    EXPECT_TRUE(font->IsLoaded());
    EXPECT_EQ(d.mPageNames, (std::vector<std::string>{"", "b.png"}));
    // The pair read before its char line stays (first amount wins, a repeated char line keeps it);
    // the pair for a character never defined is dropped rather than inventing an empty glyph.
    ASSERT_EQ(d.mChars.size(), 1u);
    EXPECT_EQ(d.mChars.at(66).mXAdvance, 8);
    EXPECT_EQ(d.mChars.at(66).mX, 3);
    EXPECT_EQ(d.mChars.at(66).mKerning, (std::map<int32_t, int32_t>{{65, -3}}));
    // Worked: xadvance 8 plus the kerning -3 after 65 gives 5. No previous character (0), or one
    // with no pair, gives the plain 8, and an undefined id gives -1.
    EXPECT_EQ(BMFont::GetAdvance(d, 66, 65), 5);
    EXPECT_EQ(BMFont::GetAdvance(d, 66, 0), 8);
    EXPECT_EQ(BMFont::GetAdvance(d, 66, 67), 8);
    EXPECT_EQ(BMFont::GetAdvance(d, 99, 0), -1);
}

TEST_F(BMFontReadTest, MissingDescriptorGivesAnEmptyUnloadedFont)
{
    BMFont font("no-such-font.txt");
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_TRUE(font.GetDescriptor().mChars.empty());
    // Each missing character counts -1, and the width never drops below the widest line (0).
    EXPECT_EQ(font.WideTextWidth(L"ab", 1, 1, 0), 0);
    EXPECT_EQ(font.MeasureWideText(L"ab", 0, 0, 1, 1, 3, 0, 0).mWidth, 4);
}

TEST_F(BMFontReadTest, LinesAreReadInPiecesOf500Bytes)
{
    // The 700 'a' come back as pieces of 500 and 200. The 500 'b' fill a whole piece, so the CR LF
    // after them ends a separate empty line. A lone CR and a lone LF each end a line, and the
    // final "e" is read without a line end.
    PakTest::WriteFile("lines.txt", std::string(700, 'a') + "\r\n" + std::string(500, 'b') + "\r\nc\rd\ne");
    PakFile* file = PakOpen("lines.txt");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> lines;
    std::string line;
    while (BMFont::ReadDescriptorLine(line, file))
        lines.push_back(line);
    PakClose(file);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(500, 'a'), std::string(200, 'a'),
                                               std::string(500, 'b'), "", "c", "d", "e"}));
}

TEST(BMFontTokenizeTest, TagsKeysAndValues)
{
    struct Case
    {
        std::string line;
        std::string tag;
        std::map<std::string, std::string> pairs;
    };
    // A repeated key keeps its first value, and an unclosed quote drops its pair. A word with no
    // '=' is dropped, while words before an '=' join into one key with their space.
    const Case cases[] = {
        {"char id=65 x=1", "char", {{"id", "65"}, {"x", "1"}}},
        {"  \tinfo face=\"A b\tc\" size=3", "info", {{"face", "A b\tc"}, {"size", "3"}}},
        {"t k=1 k=2", "t", {{"k", "1"}}},
        {"t k=pre\"quoted part\"post", "t", {{"k", "prequoted part"}}}, // the closing quote ends the value
        {"t k=\"unclosed", "t", {}},
        {"t a=1 dangling", "t", {{"a", "1"}}},
        {"t my key=1", "t", {{"my key", "1"}}},
        {"t empty= next=2", "t", {{"empty", ""}, {"next", "2"}}},
        {"", "", {}},
        {"solo", "solo", {}},
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> pairs;
        EXPECT_EQ(BMFont::TokenizeLine(c.line, pairs), c.tag) << c.line;
        EXPECT_EQ(pairs, c.pairs) << c.line;
    }
}
