// The text operations of the drawing context, measured and drawn by a fixed-width font that records
// every run it is asked to draw.
#include "RecordingImage.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pavo;
using Calls = std::vector<std::string>;

namespace {

std::string Narrow(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

// Every character is 10 pixels wide ('W' 30); height 20, ascent 15.
class FixedFont : public Font
{
public:
    Calls mRuns;
    int32_t mMeasures = 0;

    FixedFont()
    {
        mHeight = 20;
        mAscent = 15;
        mLoaded = true;
    }
    Font* Clone() const override { return new FixedFont(*this); }
    RectF MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float, int32_t, int32_t,
                          int32_t) override
    {
        ++mMeasures;
        float width = 0;
        for (wchar_t c : text)
            width += c == L'W' ? 30.f : 10.f;
        return RectF(x, y, width * scaleX, static_cast<float>(mHeight));
    }
    void DrawWideText(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                      const Rect& clip, float, float, int32_t, int32_t, int32_t vertical) override
    {
        mRuns.push_back("[" + Narrow(text) + "]@" + std::to_string(x) + "," + std::to_string(y) + " " +
                        PavoTest::Str(color) + (vertical == 24 ? "" : " not-baseline") +
                        (clip == g->mClipRect ? "" : " other-clip"));
    }
};

class GraphicsTextTest : public ::testing::Test
{
protected:
    PavoTest::RecordingImage image{400, 400};
    Graphics g{&image};
    FixedFont font;
    void SetUp() override
    {
        g.mFont = &font;
        g.mColor = Color(1, 2, 3, 200);
    }
};

const std::string kCurrent = "rgba(1,2,3,200)";

} // namespace

TEST_F(GraphicsTextTest, DrawTextAndWidth)
{
    g.DrawText(L"a^FF0000^b", 5, 7);
    EXPECT_EQ(font.mRuns, (Calls{"[a^FF0000^b]@5,7 " + kCurrent}));
    EXPECT_EQ(g.MeasureTextWidth(L"aWa"), 50);
    g.mFont = nullptr;
    g.DrawText(L"x", 0, 0);
    EXPECT_EQ(font.mRuns.size(), 1u);
}

TEST_F(GraphicsTextTest, ColouredTextEscapes)
{
    struct Case
    {
        std::wstring text;
        bool escapes;
        Calls runs;
        int32_t width;
    };
    const Case cases[] = {
        {L"ab^FF0000^cd", true, {"[ab]@10,50 " + kCurrent, "[cd]@30,50 rgba(255,0,0,200)"}, 40},
        {L"a^^b", true, {"[a^b]@10,50 " + kCurrent}, 30},
        {L"a^^b", false, {"[a^^b]@10,50 " + kCurrent}, 40},
        {L"x^00FF00^y^oldclr^z", true,
         {"[x]@10,50 " + kCurrent, "[y]@20,50 rgba(0,255,0,200)", "[z]@30,50 rgba(1,2,3,200)"}, 30},
        {L"abc^12", true, {"[abc]@10,50 " + kCurrent}, 30},
        {L"^GG0000^z", true, {"[z]@10,50 rgba(0,0,0,200)"}, 10},
        {L"p^o12345^q", true, {"[p]@10,50 " + kCurrent, "[q]@20,50 rgba(0,0,0,200)"}, 20},
        {L"^aBcDeF!z", true, {"[z]@10,50 rgba(171,205,239,200)"}, 10},
    };
    for (const Case& c : cases) {
        font.mRuns.clear();
        g.mColor = Color(1, 2, 3, 200);
        g.mColorEscapes = c.escapes;
        EXPECT_EQ(g.WriteColoredText(c.text, 10, 50, 0, -1, true, 0, -1, -1), c.width) << Narrow(c.text);
        EXPECT_EQ(font.mRuns, c.runs) << Narrow(c.text);
    }
}

TEST_F(GraphicsTextTest, ColouredTextRangesJustificationAndMeasuring)
{
    // 40 pixels centred in 101: x + 30; right-aligned: x + 61.
    g.WriteColoredText(L"abcd", 0, 9, 101, 0, true, 0, -1, -1);
    g.WriteColoredText(L"abcd", 0, 9, 101, 1, true, 0, -1, -1);
    // A range in the middle; a length past the end means to the end.
    g.WriteColoredText(L"abcdef", 0, 9, 0, -1, true, 2, 2, -1);
    g.WriteColoredText(L"abcdef", 0, 9, 0, -1, true, 4, 100, -1);
    EXPECT_EQ(font.mRuns, (Calls{"[abcd]@30,9 " + kCurrent, "[abcd]@61,9 " + kCurrent, "[cd]@0,9 " + kCurrent,
                                 "[ef]@0,9 " + kCurrent}));
    // Measuring draws nothing and leaves the colour.
    font.mRuns.clear();
    EXPECT_EQ(g.WriteColoredText(L"ab^FF0000^cd", 0, 0, 0, 0, false, 0, -1, -1), 40);
    EXPECT_TRUE(font.mRuns.empty());
    EXPECT_EQ(g.mColor, Color(1, 2, 3, 200));
    // A passed colour is what ^oldclr^ restores.
    g.WriteColoredText(L"^FF0000^a^oldclr^b", 0, 0, 0, -1, true, 0, -1, 0x00112233);
    EXPECT_EQ(font.mRuns, (Calls{"[a]@0,0 rgba(255,0,0,200)", "[b]@10,0 rgba(17,34,51,200)"}));
}

TEST_F(GraphicsTextTest, ColouredLineIsCutAtTheLimit)
{
    EXPECT_EQ(g.WriteColoredLine(L"abcdef", 0, 0, 0, -1, 2, 10, -1, 4), 20);
    EXPECT_EQ(g.WriteColoredLine(L"abcdef", 0, 0, 0, -1, 4, 10, -1, 4), -1);
    EXPECT_EQ(font.mRuns, (Calls{"[cd]@0,0 " + kCurrent}));
}

TEST_F(GraphicsTextTest, WrappedTextLinesAndHeight)
{
    struct Case
    {
        std::wstring text;
        int32_t width;
        Calls lines; // text@y (x is 5 throughout)
        int32_t height;
        int32_t widest;
    };
    // Baselines at 10 + 15, then every 20; height = lines * 20 for this font.
    const Case cases[] = {
        {L"aaaa bbbb", 60, {"aaaa@25", "bbbb@45"}, 40, 40},
        {L"abcdefgh", 50, {"abcde@25", "fgh@45"}, 40, 50},
        {L"W", 20, {"W@25"}, 20, 30},
        {L"a\n\nb", 100, {"a@25", "@45", "b@65"}, 60, 10},
        {L"ab\n", 100, {"ab@25"}, 40, 20},
        {L"aaaa  bb", 50, {"aaaa @25", "bb@45"}, 40, 50}, // the first space stays on the line
        {L"a\n  b", 100, {"a@25", "  b@45"}, 40, 30},
        {L"a^FF0000^bb cc", 30, {"a^FF0000^bb@25", "cc@45"}, 40, 30},
    };
    for (const Case& c : cases) {
        font.mRuns.clear();
        int32_t widest = -1;
        EXPECT_EQ(g.WriteWrappedText(c.text, Rect(5, 10, c.width, 0), -1, -1, &widest), c.height)
            << Narrow(c.text);
        EXPECT_EQ(widest, c.widest) << Narrow(c.text);
        Calls lines;
        for (const std::string& run : font.mRuns)
            lines.push_back(run.substr(0, run.find(' ', run.find(']'))));
        // Runs of one line split by escapes are joined back for the comparison.
        Calls expected;
        for (const std::string& line : c.lines) {
            const size_t at = line.find('@');
            const std::string text = line.substr(0, at);
            if (text.find("^FF0000^") != std::string::npos) {
                expected.push_back("[a]@5," + line.substr(at + 1));
                expected.push_back("[bb]@15," + line.substr(at + 1));
            } else if (!text.empty()) {
                expected.push_back("[" + text + "]@5," + line.substr(at + 1));
            }
        }
        EXPECT_EQ(lines, expected) << Narrow(c.text);
        EXPECT_EQ(g.mColor, Color(1, 2, 3, 200)) << Narrow(c.text);
    }
}

TEST_F(GraphicsTextTest, WrappedTextKeepsOpaqueWhiteAndSpacing)
{
    // The colour an escape sets runs on into the next line; ^oldclr^ goes back to the entry colour,
    // and opaque white must not turn into "the current colour" on the way.
    g.mColor = Color(255, 255, 255, 255);
    EXPECT_EQ(g.WriteWrappedText(L"^FF0000^a b ^oldclr^c", Rect(0, 0, 10, 0), 30, -1, nullptr), 20 + 2 * 30);
    EXPECT_EQ(font.mRuns, (Calls{"[a]@0,15 rgba(255,0,0,255)", "[b]@0,45 rgba(255,0,0,255)",
                                 "[c]@0,75 rgba(255,255,255,255)"}));
    EXPECT_EQ(g.mColor, Color::White);
    font.mRuns.clear();
    g.WriteWrappedText(L"^oldclr^c", Rect(0, 0, 100, 0), -1, -1, nullptr);
    EXPECT_EQ(font.mRuns, (Calls{"[c]@0,15 rgba(255,255,255,255)"}));
}

TEST_F(GraphicsTextTest, WrappedTextDrawsOnlyLinesInTheClipBand)
{
    g.SetClip(0, 0, 400, 20);
    int32_t widest = 0;
    EXPECT_EQ(g.WriteWrappedText(L"aa bbbb cccccc", Rect(0, 0, 60, 0), -1, -1, &widest), 60);
    // Baselines 15 (in), 35 (in: below clip y + height + spacing = 40), 55 (out; the last line is
    // always drawn).
    EXPECT_EQ(font.mRuns, (Calls{"[aa]@0,15 " + kCurrent, "[bbbb]@0,35 " + kCurrent, "[cccccc]@0,55 " + kCurrent}));
    EXPECT_EQ(widest, 60);
    // A band one pixel high: baseline 15 is in [0, 21), 35 is not; the last line is always drawn, and
    // the widest line counts only drawn lines.
    font.mRuns.clear();
    g.SetClip(0, 0, 400, 1);
    EXPECT_EQ(g.WriteWrappedText(L"aa bbbbbb cc", Rect(0, 0, 60, 0), -1, -1, &widest), 60);
    EXPECT_EQ(font.mRuns, (Calls{"[aa]@0,15 " + kCurrent, "[cc]@0,55 " + kCurrent}));
    EXPECT_EQ(widest, 20);
}

TEST_F(GraphicsTextTest, MeasureWrappedHeightCountsOnlyTheFirstBandAndCutLines)
{
    int32_t widest = 0;
    EXPECT_EQ(g.MeasureWrappedTextHeight(60, L"aaaa bbbbb cc", -1, &widest), 60);
    // Baseline 15 is in [0, 20): "aaaa" counts; "bbbbb" at 35 does not; the last line always does.
    EXPECT_EQ(widest, 40);
    EXPECT_EQ(g.MeasureWrappedTextHeight(30, L"abcdefgh", -1, &widest), 60);
    EXPECT_EQ(widest, 30);
}
