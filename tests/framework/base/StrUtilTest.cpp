/*
 * Checks the string helpers against fixed expected texts: printf-style formatting into narrow and
 * wide strings, integer and hex texts, narrow, wide, ANSI and UTF-8 conversion, case-insensitive
 * comparison and lookup, trimming, and path splitting and resolving. Wide formatting follows the
 * standard C meaning of the specifiers, with narrow text taken from the ANSI code page. Paths may
 * mix backslashes and slashes. The user data folder is process-wide state, so its test puts it
 * back to empty when done.
 */
#include "framework/base/StrUtil.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace Pavo;

TEST(FormatString, GrowsUntilTheTextFitsAndCutsHuge)
{
    std::string s200(200, 'a');
    EXPECT_EQ(s200, FormatString("%s", s200.c_str()));
    EXPECT_EQ("x=12 y=ab", FormatString("x=%d y=%s", 12, "ab"));
    // Each of these lengths must come back whole; only the two-million-character case below is
    // cut.
    std::string s159(159, 'b');
    EXPECT_EQ(s159, FormatString("%s", s159.c_str()));
    std::string s5000(5000, 'c');
    EXPECT_EQ(s5000 + "!", FormatString("%s!", s5000.c_str()));

    std::string huge(2000000, 'h');
    std::string cut = FormatString("%s", huge.c_str());
    // An over-long result is truncated to its first 1310719 characters rather than failing or
    // returning empty.
    EXPECT_EQ(1310719u, cut.size());
    EXPECT_EQ(huge.substr(0, 1310719), cut);
}

TEST(FormatWideString, StandardSpecifiersAndGrowth)
{
    // In a wide format %s takes a narrow char string and %ls a wide one, as in standard C.
    EXPECT_EQ(L"wide ab narrow cd 7", FormatWideString(L"wide %ls narrow %s %d", L"ab", "cd", 7));
    std::wstring w200(200, L'w');
    EXPECT_EQ(w200, FormatWideString(L"%ls", w200.c_str()));
    std::wstring huge(2000000, L'h');
    std::wstring cut = FormatWideString(L"%ls", huge.c_str());
    EXPECT_EQ(1310719u, cut.size());
}

TEST(FormatWideString, ConversionTable)
{
    struct
    {
        std::wstring expected, got;
    } cases[] = {
        {L"[  42|-7   |+3]", FormatWideString(L"[%4d|%-5d|%+d]", 42, -7, 3)},
        {L"ff FF 0x1f 017", FormatWideString(L"%x %X %#x %03o", 255u, 255u, 31u, 15u)},
        {L"  3.14|1.500e+00|0.25", FormatWideString(L"%6.2f|%.3e|%g", 3.14159, 1.5, 0.25)},
        {L"   ab|abc  |ab", FormatWideString(L"%*s|%-*ls|%.2s", 5, "ab", 5, L"abc", "abcdef")},
        {L"9223372036854775807 4294967295 -1",
         FormatWideString(L"%lld %lu %zd", 9223372036854775807LL, 4294967295ul, static_cast<ptrdiff_t>(-1))},
        {L"100% sure", FormatWideString(L"%d%% sure", 100)},
        {L"x=%y", FormatWideString(L"x=%y")},
        {L"<A>", FormatWideString(L"<%c>", 'A')},
        {L"\u0416", FormatWideString(L"%lc", static_cast<wint_t>(0x0416))},
        // Narrow text is in the ANSI code page (Windows-1251: 0xC6 is CYRILLIC CAPITAL ZHE).
        {L"\u0416\u0410 \u0416 (null)",
         FormatWideString(L"%s %c %s", "\xC6\xC0", '\xC6', static_cast<char*>(nullptr))},
        {L"\u0416", FormatWideString(L"%hs", "\xC6")},
        {L"4464 -1 23ff 255", FormatWideString(L"%hd %hhd %hx %hhu", 70000, 255, 0x123ff, 0x1ff)},
    };
    // Every case is formatted while the array is built, before the first comparison. The length
    // modifiers narrow their argument: %hd of 70000 keeps the low 16 bits, giving 70000 - 65536 =
    // 4464, %hhd of 255 reads as -1, and an unknown conversion such as %y is copied through as
    // text.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.got);
}

TEST(Numbers, IntegerTextsAndSeparators)
{
    // INT32_MIN is checked because its magnitude does not fit in int32_t.
    EXPECT_EQ("-2147483648", IntToString(INT32_MIN));
    EXPECT_EQ("42", IntegerToText(42));
    struct
    {
        int32_t value;
        const wchar_t* text;
    } cases[] = {{0, L"0"},
                 {7, L"7"},
                 {999, L"999"},
                 {1000, L"1,000"},
                 {123456, L"123,456"},
                 {1234567, L"1,234,567"},
                 {INT32_MAX, L"2,147,483,647"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, FormatWithSeparators(c.value)) << c.value;
}

TEST(Numbers, IntToStringIsSafeAcrossThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &mismatches] {
            for (int i = 0; i < 2000; ++i) {
                int v = t * 100000 + i;
                // Each thread formats its own values, so a result overwritten by another thread
                // would show up as a mismatch.
                if (IntToString(v) != std::to_string(v))
                    ++mismatches;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(0, mismatches.load());
}

TEST(Conversion, NarrowAndWide)
{
    EXPECT_EQ(std::wstring(1, static_cast<wchar_t>(0xE9)), StringToWString("\xE9"));
    EXPECT_EQ("abc\xE9", WStringToString(L"abc\u00e9"));
    // One character outside the one-byte range empties the whole result: U+00E9 converts, U+0416
    // does not.
    EXPECT_EQ("", WStringToString(L"abc\u0416"));
    // Windows-1251: 0xC0 is CYRILLIC CAPITAL A.
    EXPECT_EQ(L"\u0410b", AnsiToWString("\xC0"
                                        "b"));
    EXPECT_EQ(L"", AnsiToWString(""));
    EXPECT_EQ(1024u, AnsiToWString(std::string(1024, 'a')).size());
    // Input up to 1024 bytes converts; 1025 bytes gives an empty string, not a truncated one.
    EXPECT_EQ(L"", AnsiToWString(std::string(1025, 'a')));

    std::string ansi;
    EXPECT_TRUE(Utf8ToAnsi("\xD0\x96x", ansi)); // U+0416 CYRILLIC CAPITAL ZHE
    EXPECT_EQ("\xC6x", ansi);
    // A 300-byte input fails as a whole and returns false.
    EXPECT_FALSE(Utf8ToAnsi(std::string(300, 'a'), ansi));
}

TEST(Conversion, HexRoundTripAndParsing)
{
    std::wstring text = L"Ab\u0416\u00e9\xFFFF";
    std::string hex = WStringToHex(text);
    // Each wide character becomes four lower-case hex digits, so 'A' gives 0041 and U+00E9 gives
    // 00e9.
    EXPECT_EQ("0041006204160"
              "0e9ffff",
              hex);
    EXPECT_EQ(text, HexToWString(hex));
    EXPECT_EQ(L"A", HexToWString("0041zz")); // a partial group is dropped
    EXPECT_EQ(10, HexDigitValue('a'));
    EXPECT_EQ(15, HexDigitValue('F'));
    // A character that is not a hex digit counts as 0 rather than being reported.
    EXPECT_EQ(0, HexDigitValue('g'));
    EXPECT_EQ(0xFF00, ParseHex("ff00"));
    // Eight F digits wrap to -1 in a 32-bit signed result.
    EXPECT_EQ(-1, ParseHex("FFFFFFFF"));
    EXPECT_FLOAT_EQ(2.5f, StringToFloat(" 2.5x"));
    EXPECT_EQ(0.0f, StringToFloat("abc"));
    EXPECT_EQ(-17, ParseInteger("-17 "));
    // Parsing reads a leading number and ignores trailing text; input without a number gives 0.
    EXPECT_EQ(0, ParseInteger("z"));
}

TEST(CaseAndSpace, CaseHelpers)
{
    // Only ASCII letters change case; bytes above 0x7F pass through unchanged.
    EXPECT_EQ("abc\xC0z", LowerCaseString("AbC\xC0Z"));
    EXPECT_EQ("ABC\xE0Z", UpperCaseString("abc\xE0z"));
    EXPECT_EQ("mixed", LowerCaseWithLocale("MiXeD"));
    EXPECT_EQ(0, CompareNoCase("Hello", 5, "hELLo"));
    EXPECT_EQ(0, CompareNoCase("HelloX", 5, "helloY"));
    // With a limit past both ends, the shorter string, a prefix of the longer, compares less.
    EXPECT_LT(CompareNoCase("abc", 10, "abcd"), 0);
    EXPECT_GT(CompareNoCase("abd", 10, "ABC"), 0);
    EXPECT_TRUE(EqualsNoCase("Redraw", "REDRAW"));
    EXPECT_FALSE(EqualsNoCase("Redraw", "Redraws"));
    EXPECT_EQ(2, FindNoCase("xxabcxx", "ABC"));
    EXPECT_EQ(-1, FindNoCase("xxabxx", "ABC"));

    std::map<std::string, int, LessNoCase> m;
    m["Redraw"] = 1;
    // LessNoCase makes keys that differ only in case one entry, so "REDRAW" adds to the value
    // stored under "Redraw". "apple" then sorts first even though 'R' (0x52) sorts below 'a'
    // (0x61) in byte order.
    m["REDRAW"] += 1;
    m["apple"] = 3;
    EXPECT_EQ(2u, m.size());
    EXPECT_EQ(2, m["redraw"]);
    EXPECT_EQ("apple", m.begin()->first);
}

TEST(CaseAndSpace, Trimming)
{
    std::string s = " \t a b \t ";
    std::string lead = s, trail = s, both = s;
    TrimLeadingSpace(lead);
    TrimTrailingSpace(trail);
    TrimSpaces(both);
    EXPECT_EQ("a b \t ", lead);
    EXPECT_EQ(" \t a b", trail);
    EXPECT_EQ("a b", both);
    std::string newline = "\na\n";
    TrimSpaces(newline);
    EXPECT_EQ("\na\n", newline); // only spaces and tabs
    // TrimSpaces removes only spaces and tabs, while Trim also strips \r, \n, \v and \f.
    EXPECT_EQ("a b", Trim("\r\n\v\f\t a b \n"));
    EXPECT_EQ("", Trim(" \n "));
}

TEST(Paths, NameParts)
{
    struct
    {
        const char* path;
        const char* noExt;
        const char* folder;
    } cases[] = {
        {"c:\\dir.x\\file", "file", "c:\\dir.x"},
        {"c:\\dir\\a.b.png", "a.b", "c:\\dir"},
        {"file.png", "file", ""},
        {"file", "file", ""},
        {"data/gui/x.png", "x", "data/gui"},
        {"mixed\\sep/name.ext", "name", "mixed\\sep"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.noExt, GetFileNameNoExt(c.path)) << c.path;
        EXPECT_EQ(c.folder, GetPathFolder(c.path)) << c.path;
    }
    EXPECT_EQ("a\\b", StripTrailingSeparator(std::string("a\\b\\")));
    // Only one trailing separator is removed, so "a/b//" keeps one slash.
    EXPECT_EQ("a/b/", StripTrailingSeparator(std::string("a/b//")));
    EXPECT_EQ(L"a", StripTrailingSeparator(std::wstring(L"a/")));
    EXPECT_EQ("a\\", EnsureTrailingSeparator("a"));
    EXPECT_EQ("a/", EnsureTrailingSeparator("a/"));
    // An empty path stays empty; otherwise a backslash is added unless a separator already ends
    // it.
    EXPECT_EQ("", EnsureTrailingSeparator(""));
}

TEST(Paths, ResolvePathTable)
{
    struct
    {
        const char* relative;
        const char* base;
        const char* expected;
    } cases[] = {
        {"..\\x\\y.png", "c:\\a\\b", "c:\\a\\x\\y.png"},
        {"sub/f", "dir", "dir/sub/f"},
        {"\\f", "c:\\a", "c:\\f"},
        {"d:\\other\\f", "c:\\a", "d:\\other\\f"},
        {"/abs/f", "c:\\a", "/abs/f"},
        {"/abs/f", "/home/u", "/abs/f"},
        {"../x", "/home/u", "/home/x"},
        {"./a/./b", "/base", "/base/a/b"},
        {"..\\..\\..\\x", "c:\\a", "c:\\x"},
        {"../../x", "/", "/x"},
        {"../../x", "a", "../x"},
        {"../x", "..", "../../x"},
        {"f.txt", "c:\\a", "c:\\a\\f.txt"},
        {"sub/f", "", "sub/f"},
        {"sub\\f", "", "sub\\f"},
        {"sub/f", "c:\\a", "c:\\a\\sub\\f"},
        {"", "/base/", "/base/"},
        {"x\\y", "c:", "c:\\x\\y"},
        {"..\\x", "c:", "c:\\x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ResolvePath(c.relative, c.base)) << c.relative << " against " << c.base;
}

TEST(Paths, UserDataFolder)
{
    EXPECT_EQ(L"", GetUserDataFolder());
    SetUserDataFolder(L"C:\\data\\");
    EXPECT_EQ(L"C:\\data\\", GetUserDataFolder());
    // Resets the process-wide folder so other tests see the empty default.
    SetUserDataFolder(L"");
}
