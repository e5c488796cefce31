/*
 * Checks the ANSI and UTF-8 conversions of MultiByteToWideChar and WideCharToMultiByte in both
 * directions. It covers their size queries and error codes, how unmappable and malformed input is
 * handled, and the setting that chooses the ANSI page. kAnsi and kWide hold the same
 * eleven-character text, so most whole-string results below are 11 plus the terminator. The tests
 * expect the ANSI page to be 1251 on entry. AnsiCodePageIsASetting switches it to 1252 and sets
 * 1251 again before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/Win32.h"

// "Привет, мир" in Windows-1251 and in UTF-16.
static const char kAnsi[] = "\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0";
static const wchar_t kWide[] = L"\x041f\x0440\x0438\x0432\x0435\x0442, \x043c\x0438\x0440";

TEST(TextConv, AnsiIsWindows1251BothWays)
{
    // The ANSI page this process starts with; the byte checks in this test rely on it.
    EXPECT_EQ(GetACP(), 1251u);
    wchar_t wide[32];
    // A length of -1 converts through the terminator and counts it in the result.
    int n = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, kAnsi, -1, wide, 32);
    ASSERT_EQ(n, 12); // with the terminator
    EXPECT_EQ(std::wstring(wide), kWide);

    char ansi[32];
    // Preset to TRUE so that the FALSE check below proves the call wrote it.
    BOOL usedDefault = TRUE;
    n = WideCharToMultiByte(CP_ACP, 0, kWide, -1, ansi, 32, nullptr, &usedDefault);
    ASSERT_EQ(n, 12);
    EXPECT_STREQ(ansi, kAnsi);
    EXPECT_FALSE(usedDefault);

    // Every byte maps to a character and back, the one hole of the page (0x98) included.
    for (int b = 1; b < 256; ++b) {
        char in = static_cast<char>(b), out = 0;
        wchar_t w = 0;
        // Explicit lengths of 1 convert exactly one byte or unit and write no terminator, so each
        // result is 1.
        ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, &in, 1, &w, 1), 1);
        ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, &w, 1, &out, 1, nullptr, nullptr), 1);
        EXPECT_EQ(out, in) << b;
    }
    wchar_t euro = 0;
    MultiByteToWideChar(CP_ACP, 0, "\x88", 1, &euro, 1);
    EXPECT_EQ(euro, L'\x20AC');
}

TEST(TextConv, SizeQueriesLengthsAndShortBuffers)
{
    // Size query with no output buffer.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kAnsi, -1, nullptr, 0), 12);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kAnsi, 6, nullptr, 0), 6); // no terminator counted
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, kWide, -1, nullptr, 0, nullptr, nullptr), 12);
    // Each of the nine escapes in kWide lies in the U+0400 block and takes two UTF-8 bytes: 9 × 2
    // + comma + space + terminator = 21.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide, -1, nullptr, 0, nullptr, nullptr), 21);

    wchar_t small[4];
    // Cleared first so the error read below can only have come from this call.
    SetLastError(0);
    // Four units cannot hold the twelve needed, so the call returns 0 rather than a truncated
    // count.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kAnsi, -1, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    char tiny[3];
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, kWide, -1, tiny, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // A zero source length is refused as a parameter error, not treated as an empty string.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kAnsi, 0, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // MB_PRECOMPOSED is rejected for UTF-8 with its own error code.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "x", -1, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    BOOL used;
    // Asking whether a default character was used is not allowed for UTF-8.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"x", -1, tiny, 3, nullptr, &used), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(42, 0, "x", -1, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(TextConv, UnmappableAndInvalidInput)
{
    char out[16];
    BOOL used = FALSE;
    // U+00E9 has no place in Windows-1251: the default character stands in.
    int n = WideCharToMultiByte(CP_ACP, 0, L"caf\x00e9", 4, out, 16, nullptr, &used);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(std::string(out, 4), "caf?");
    EXPECT_TRUE(used);
    // The pair is one character, so the given default "#" stands in once, not twice.
    n = WideCharToMultiByte(CP_ACP, 0, L"\xd83d\xde00!", 3, out, 16, "#", &used); // a surrogate pair
    EXPECT_EQ(std::string(out, n), "#!");

    wchar_t wide[16];
    // Invalid UTF-8: replaced, or refused with MB_ERR_INVALID_CHARS.
    n = MultiByteToWideChar(CP_UTF8, 0,
                            "a\xff"
                            "b\xc3",
                            4, wide, 16);
    // The source and the expected text are split into two literals because a hex escape swallows
    // every following hex digit, and 'b' would join the escape before it. The lone byte and the
    // lead byte cut off at the end each become U+FFFD.
    EXPECT_EQ(std::wstring(wide, n), L"a\xfffd"
                                     L"b\xfffd");
    // With MB_ERR_INVALID_CHARS the same kind of byte fails the whole call instead.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff", 2, wide, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
    // The overlong form is not taken as one character: two units come back.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xc0\xaf", 2, wide, 16), 2); // overlong '/'
    // Astral characters stay surrogate pairs in both directions.
    n = MultiByteToWideChar(CP_UTF8, 0, "\xf0\x9f\x98\x80", 4, wide, 16);
    EXPECT_EQ(std::wstring(wide, n), L"\xd83d\xde00");
    n = WideCharToMultiByte(CP_UTF8, 0, wide, 2, out, 16, nullptr, nullptr);
    EXPECT_EQ(std::string(out, n), "\xf0\x9f\x98\x80");
    // A high surrogate with no low one fails when WC_ERR_INVALID_CHARS is given.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, L"\xd800", 1, out, 16, nullptr, nullptr), 0);
    // A wchar_t holding a code point above U+FFFF is that character, not its low 16 bits.
    const wchar_t whole[] = {static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0x10041), 0};
    // Each 32-bit unit becomes one four-byte sequence, 8 bytes for the two.
    n = WideCharToMultiByte(CP_UTF8, 0, whole, 2, out, 16, nullptr, nullptr);
    EXPECT_EQ(std::string(out, n), "\xf0\x9f\x98\x80\xf0\x90\x81\x81");
    // Neither has a place on the single-byte page, so each gives one '?'.
    n = WideCharToMultiByte(CP_ACP, 0, whole, 2, out, 16, nullptr, &used);
    EXPECT_EQ(std::string(out, n), "??");
    EXPECT_EQ(Pavo::Platform::WideToUtf8(whole), "\xf0\x9f\x98\x80\xf0\x90\x81\x81");
}

TEST(TextConv, EveryAnsiByteSurvivesARoundTrip)
{
    for (UINT cp : {CP_ACP, 1252u}) {
        std::string bytes;
        for (int b = 1; b < 256; ++b)
            bytes += static_cast<char>(b);
        std::wstring wide(bytes.size(), L'\0');
        ASSERT_EQ(MultiByteToWideChar(cp, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                      static_cast<int>(wide.size())),
                  255);
        if (cp == CP_ACP) {
            // Bytes start at 1, so byte 0x98 sits at index 0x97.
            EXPECT_EQ(wide[0x98 - 1], L'\x0098'); // undefined in Windows-1251: its control code
        }
        std::string back(bytes.size(), '\0');
        // Preset TRUE: FALSE afterwards shows no byte needed the default character.
        BOOL used = TRUE;
        ASSERT_EQ(WideCharToMultiByte(cp, 0, wide.data(), 255, back.data(), 255, nullptr, &used), 255);
        EXPECT_FALSE(used) << cp;
        EXPECT_EQ(back, bytes) << cp;
    }
}

TEST(TextConv, AnsiCodePageIsASetting)
{
    // Changes what CP_ACP means for later conversions and for the ANSI helpers.
    ASSERT_TRUE(PavoSetAnsiCodePage(1252));
    wchar_t w = 0;
    MultiByteToWideChar(CP_ACP, 0, "\xe9", 1, &w, 1);
    EXPECT_EQ(w, L'\x00e9');
    EXPECT_EQ(Pavo::Platform::AnsiToUtf8("caf\xe9"), "caf\xc3\xa9");
    EXPECT_FALSE(PavoSetAnsiCodePage(932)); // double-byte pages are not supported
    // The refused call leaves the page unchanged.
    EXPECT_EQ(GetACP(), 1252u);
    // Restores the page the other tests here check for.
    ASSERT_TRUE(PavoSetAnsiCodePage(1251));
    // A two-byte UTF-8 sequence comes back as one byte on the 1251 page.
    EXPECT_EQ(Pavo::Platform::Utf8ToAnsi("\xd0\xaf"), "\xdf");
}
