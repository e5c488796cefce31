// The font interface's own pieces: narrow text through the ANSI code page, the default operations
// built on MeasureWideText, and control characters without width in every kind of font.
#include "framework/graphics/Font.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/SysFont.h"
#include "platform/win32/WinGdiText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Pavo;

namespace {

// Width 10 per character, the text remembered.
class EchoFont : public Font
{
public:
    std::wstring mLast;
    Font* Clone() const override { return new EchoFont(*this); }
    RectF MeasureWideText(const std::wstring& text, float x, float y, float scaleX, float, int32_t spacing, int32_t,
                          int32_t) override
    {
        mLast = text;
        return RectF(x, y, (10.5f + static_cast<float>(spacing)) * static_cast<float>(text.size()) * scaleX, 20);
    }
    void DrawWideText(Graphics*, int32_t, int32_t, const std::wstring& text, const Color&, const Rect&, float, float,
                      int32_t, int32_t, int32_t) override
    {
        mLast = text;
    }
};

} // namespace

TEST(FontTest, ToWideTextConvertsTheAnsiCodePageAndCuts)
{
    // Windows-1251, the default ANSI code page: "Мир" and the euro sign.
    EXPECT_EQ(ToWideText("\xCC\xE8\xF0 \x88"), std::wstring(L"Мир €"));
    EXPECT_EQ(ToWideText(""), L"");
    EXPECT_EQ(ToWideText(std::string(9000, 'a')), std::wstring(8191, L'a'));
    EXPECT_EQ(ToWideText(std::string(8191, 'b')).size(), 8191u);
    // Every call has its own result: two threads converting at once do not see each other's text.
    std::vector<std::wstring> results(2);
    std::thread a([&] {
        for (int i = 0; i < 200; ++i)
            results[0] = ToWideText(std::string(500, 'x'));
    });
    std::thread b([&] {
        for (int i = 0; i < 200; ++i)
            results[1] = ToWideText(std::string(300, 'y'));
    });
    a.join();
    b.join();
    EXPECT_EQ(results[0], std::wstring(500, L'x'));
    EXPECT_EQ(results[1], std::wstring(300, L'y'));
}

TEST(FontTest, DefaultOperationsGoThroughTheWideMeasure)
{
    EchoFont font;
    font.mHeight = 20;
    font.mAscent = 15;
    font.mLineSpacingOffset = 3;
    EXPECT_EQ(font.Descent(), 5);
    EXPECT_EQ(font.LineAdvance(), 23);
    EXPECT_EQ(font.WideTextWidth(L"abc", 1, 1, 0), 31); // 31.5 truncated
    EXPECT_EQ(font.WideTextWidth(L"abc", 2, 1, 0), 63);
    EXPECT_EQ(font.WideCharWidth(L'x'), 10);
    EXPECT_EQ(font.WideCharWidthAfter(L'V', L'A'), font.WideCharWidth(L'V'));
    EXPECT_EQ(font.CharWidthAfter('V', 'A'), 10);
    EXPECT_EQ(font.TextWidth("\xC6\xE6", 1, 1, 1), 23);
    EXPECT_EQ(font.mLast, L"Жж");
    font.DrawText(nullptr, 0, 0, "\xDF", Color::Black, Rect(), 1, 1, 0, 0, 24);
    EXPECT_EQ(font.mLast, L"Я");
}

TEST(FontTest, ControlCharactersHaveNoWidthInEveryFontKind)
{
    setenv("PAVO_FONT_FILE", PAVO_DEJAVU_SANS, 1);
    struct Kind
    {
        const char* name;
        std::unique_ptr<Font> font;
    };
    Kind kinds[] = {
        {"system", std::make_unique<SysFont>("Arial Unicode MS", 10, ANSI_CHARSET)},
        {"bitmap", std::make_unique<BMFont>(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt")},
    };
    for (Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(k.font->IsLoaded());
        for (int c = 0; c < 0x20; ++c) {
            EXPECT_EQ(k.font->WideCharWidth(static_cast<wchar_t>(c)), 0) << c;
            EXPECT_EQ(k.font->CharWidth(static_cast<char>(c)), 0) << c;
            EXPECT_EQ(k.font->WideCharWidthAfter(static_cast<wchar_t>(c), L'a'), 0) << c;
            EXPECT_EQ(k.font->CharWidthAfter(static_cast<char>(c), 'a'), 0) << c;
        }
        // The first printable characters, a Cyrillic letter and a high ANSI byte keep their widths.
        EXPECT_GT(k.font->WideCharWidth(L' '), 0);
        EXPECT_GT(k.font->WideCharWidth(L'!'), 0);
        EXPECT_GT(k.font->CharWidth(' '), 0);
        EXPECT_EQ(k.font->CharWidth('\xE9'), k.font->WideCharWidth(L'\u0439')); // "й" in Windows-1251
    }
    unsetenv("PAVO_FONT_FILE");
}
