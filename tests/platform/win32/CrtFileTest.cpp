/*
 * Tests the file layer behind fopen_s, PavoFopen and _wfopen. In text mode it writes "\n" as CRLF,
 * turns CRLF back into "\n" on reading, keeps a lone CR and stops at Ctrl-Z, while positions stay
 * raw file offsets. Binary mode is byte-exact. Paths resolve regardless of letter case and of
 * slash or backslash. It also covers wide names, fopen_s error codes, case-insensitive string
 * compares and _splitpath.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TempDir.h"
#include "platform/win32/Win32.h"

namespace {

// Reads to EOF in seven-byte pieces and returns the concatenation.
std::string ReadAll(FILE* f)
{
    std::string out;
    char buf[7]; // small on purpose: reads cross "\r\n" pairs
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    return out;
}

} // namespace

TEST(CrtFile, TextModeWritesCrLfAndReadsItBack)
{
    TempDir t;
    std::string name = t.Path() + "\\Settings.ini";
    // Text conversion is the default, so "w" must behave exactly like "wt".
    for (const char* mode : {"w", "wt"}) {
        FILE* f = nullptr;
        ASSERT_EQ(fopen_s(&f, name.c_str(), mode), 0) << mode;
        fputs("[Main]\nVolume=7\n\nEnd", f);
        fprintf(f, "\n%d\n", 42);
        fclose(f);
        EXPECT_EQ(t.Read("Settings.ini"), "[Main]\r\nVolume=7\r\n\r\nEnd\r\n42\r\n") << mode;
    }
    for (const char* mode : {"r", "rt"}) {
        FILE* f = nullptr;
        ASSERT_EQ(fopen_s(&f, name.c_str(), mode), 0);
        EXPECT_EQ(ReadAll(f), "[Main]\nVolume=7\n\nEnd\n42\n") << mode;
        fclose(f);
    }
}

TEST(CrtFile, TextModeReadingKeepsLoneCrAndStopsAtCtrlZ)
{
    TempDir t;
    // Shows that a lone CR is kept: "\r\r\n\r\n" gives "\r\n\n", because the first CR is followed
    // by CR and the following two pairs each become "\n".
    struct Case
    {
        std::string raw;
        std::string text;
    } cases[] = {
        {"a\r\nb\rc\n\r", "a\nb\rc\n\r"},
        {"\r\r\n\r\n", "\r\n\n"},
        {"head\x1atail\r\n", "head"},
        {std::string(4095, 'x') + "\r\n" + "y", std::string(4095, 'x') + "\ny"}, // pair across a refill
        {"", ""},
    };
    for (const Case& c : cases) {
        t.Write("f.txt", c.raw);
        // Opens with other letter case and a forward slash, and with "r" alone, which must read in
        // text mode.
        FILE* f = PavoFopen((t.Path() + "/F.TXT").c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(ReadAll(f), c.text);
        fclose(f);
    }
}

TEST(CrtFile, TextModePositionsAreFileOffsets)
{
    TempDir t;
    t.Write("lines.txt", "one\r\ntwo\r\nthree\r\n");
    FILE* f = nullptr;
    ASSERT_EQ(fopen_s(&f, (t.Path() + "/lines.txt").c_str(), "rt"), 0);
    char line[32];
    ASSERT_TRUE(fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "one\n");
    long pos = ftell(f);
    // 5 counts the CR that reading dropped: ftell reports the offset in the file, not the number
    // of characters read.
    EXPECT_EQ(pos, 5);
    ASSERT_TRUE(fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "two\n");
    ASSERT_EQ(fseek(f, pos, SEEK_SET), 0);
    ASSERT_TRUE(fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "two\n");
    // Several bytes pushed back come out again in reverse order of pushing.
    ASSERT_EQ(fgetc(f), 't');
    ASSERT_EQ(fgetc(f), 'h');
    ASSERT_EQ(fgetc(f), 'r');
    // Pushed in reverse of reading order, so "thr" comes out again in order and fgets still sees
    // "three".
    EXPECT_EQ(ungetc('r', f), 'r');
    EXPECT_EQ(ungetc('h', f), 'h');
    EXPECT_EQ(ungetc('t', f), 't');
    ASSERT_TRUE(fgets(line, sizeof line, f));
    EXPECT_STREQ(line, "three\n");
    EXPECT_EQ(fgetc(f), EOF);
    EXPECT_TRUE(feof(f));
    fseek(f, 0, SEEK_END);
    // 17 is the raw length: 5 + 5 + 7 bytes, each line ending in CRLF.
    EXPECT_EQ(ftell(f), 17);
    fclose(f);
}

TEST(CrtFile, BinaryModeIsByteExactAndAppendAppends)
{
    TempDir t;
    // The length 8 keeps the embedded NUL and the z after it, which a plain C-string constructor
    // would lose.
    std::string bytes("a\r\nb\n\x1a\0z", 8);
    FILE* f = nullptr;
    ASSERT_EQ(fopen_s(&f, (t.Path() + "\\data.bin").c_str(), "wb"), 0);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    EXPECT_EQ(t.Read("data.bin"), bytes);
    ASSERT_EQ(fopen_s(&f, (t.Path() + "\\DATA.BIN").c_str(), "rb"), 0);
    EXPECT_EQ(ReadAll(f), bytes);
    fclose(f);

    ASSERT_EQ(fopen_s(&f, (t.Path() + "\\log.txt").c_str(), "a"), 0);
    fputs("first\n", f);
    fclose(f);
    // Reopening under another letter case still finds the same file and adds to its end,
    // converting "\n" to CRLF there too.
    ASSERT_EQ(fopen_s(&f, (t.Path() + "\\LOG.TXT").c_str(), "a"), 0);
    fputs("second\n", f);
    fclose(f);
    EXPECT_EQ(t.Read("log.txt"), "first\r\nsecond\r\n");
}

TEST(CrtFile, WideNamesAndErrors)
{
    TempDir t;
    std::wstring name =
        Pavo::Platform::Utf8ToWide(t.Path()) + L"\\\x0418\x0433\x0440\x0430.txt"; // "Игра.txt"
    FILE* f = _wfopen(name.c_str(), L"w");
    ASSERT_NE(f, nullptr);
    fputs("x\n", f);
    fclose(f);
    // The file lands under the UTF-8 spelling of the wide name.
    EXPECT_EQ(t.Read("\xd0\x98\xd0\xb3\xd1\x80\xd0\xb0.txt"), "x\r\n");
    ASSERT_EQ(_wfopen_s(&f, name.c_str(), L"rb"), 0);
    fclose(f);

    // A non-null value is planted so the test can see that a failed fopen_s writes nullptr to f.
    f = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(fopen_s(&f, (t.Path() + "\\missing.txt").c_str(), "r"), ENOENT);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(fopen_s(&f, t.Path().c_str(), "r"), EACCES); // a folder is not a file
    EXPECT_EQ(fopen_s(&f, (t.Path() + "\\x.txt").c_str(), "q"), EINVAL);
    // A mode naming both binary and text is refused, like an unknown mode letter.
    EXPECT_EQ(fopen_s(&f, (t.Path() + "\\x.txt").c_str(), "rbt"), EINVAL);
    EXPECT_EQ(fopen_s(nullptr, "x", "r"), EINVAL);
}

TEST(CrtString, CaseInsensitiveCompareAndSplitPath)
{
    EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
    EXPECT_LT(_stricmp("abc", "ABD"), 0);
    // A string that runs on past the other's end compares greater.
    EXPECT_GT(_stricmp("abcd", "ABC"), 0);
    // Only the first 5 characters, "game.", are compared.
    EXPECT_EQ(_strnicmp("GAME.ini", "game.dat", 5), 0);
    EXPECT_EQ(_wcsicmp(L"Res\\Game.INI", L"res\\game.ini"), 0);
    EXPECT_NE(_wcsnicmp(L"abc", L"abd", 3), 0);

    struct Case
    {
        const char* path;
        const char *drive, *dir, *fname, *ext;
    } cases[] = {
        {"c:\\games\\lm\\pic.big.png", "c:", "\\games\\lm\\", "pic.big", ".png"},
        {"res/sounds.ini", "", "res/", "sounds", ".ini"},
        {"c:\\dir.x\\file", "c:", "\\dir.x\\", "file", ""},
        {"name", "", "", "name", ""},
        {"", "", "", "", ""},
    };
    // The extension starts at the last dot of the file name only: "pic.big.png" splits into
    // "pic.big" and ".png", while the dot in "dir.x" stays in the directory.
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(fname, c.fname) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
    }
    char ext[_MAX_EXT];
    // Null output buffers are skipped, so one part can be asked for alone.
    _splitpath("x.png", nullptr, nullptr, nullptr, ext);
    EXPECT_STREQ(ext, ".png");
}
