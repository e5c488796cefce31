#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Win32.h"

using Pavo::Platform::ResolveHostPath;

TEST(PathResolver, MatchesEveryExistingComponentIgnoringCase)
{
    TempDir t;
    t.Write("data/gui/x.png", "png");
    EXPECT_EQ(ResolveHostPath(t.Path() + "\\DATA\\GUI\\X.PNG"), t / "data/gui/x.png");
    EXPECT_EQ(ResolveHostPath(t.Path() + "\\Data\\\\gui//X.png"), t / "data/gui/x.png");
    FILE* f = nullptr;
    ASSERT_EQ(fopen_s(&f, (t.Path() + "\\DATA\\GUI\\X.PNG").c_str(), "rb"), 0);
    char buf[4] = {};
    EXPECT_EQ(fread(buf, 1, 3, f), 3u);
    EXPECT_STREQ(buf, "png");
    fclose(f);
}

TEST(PathResolver, NewNamesKeepTheirCaseUnderTheExistingFolders)
{
    TempDir t;
    t.Write("Profiles/keep", "");
    EXPECT_EQ(ResolveHostPath(t.Path() + "\\PROFILES\\New Folder\\Player.INI"),
              t / "Profiles/New Folder/Player.INI");

    FILE* f = nullptr;
    ASSERT_EQ(fopen_s(&f, (t.Path() + "\\profiles\\Player.ini").c_str(), "wb"), 0);
    fclose(f);
    EXPECT_TRUE(std::filesystem::exists(t / "Profiles/Player.ini"));
    // Once it exists, any spelling finds it.
    EXPECT_EQ(ResolveHostPath(t.Path() + "/PROFILES/PLAYER.INI"), t / "Profiles/Player.ini");
}

TEST(PathResolver, DotsRootsAndDrives)
{
    TempDir t;
    t.Write("a/b/c.txt", "");
    struct Case
    {
        std::string in;
        std::string out;
    } cases[] = {
        {t.Path() + "\\A\\.\\B\\..\\B\\C.TXT", t / "a/b/c.txt"},
        {"C:" + t.Path() + "\\a\\B\\c.txt", t / "a/b/c.txt"},
        {t.Path() + "\\a\\b\\", t / "a/b"},
        {"/", "/"},
        {"\\..\\..", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveHostPath(c.in), c.out) << c.in;
}

TEST(PathResolver, RelativeNamesFollowTheCurrentDirectory)
{
    TempDir t;
    t.Write("res/Game.ini", "x");
    char old[1024];
    ASSERT_GT(GetCurrentDirectoryA(sizeof old, old), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(t.Path().c_str()));
    EXPECT_EQ(ResolveHostPath("RES\\game.INI"), "res/Game.ini");
    EXPECT_EQ(ResolveHostPath("res\\..\\RES\\game.ini"), "res/Game.ini");
    EXPECT_EQ(ResolveHostPath(".\\"), ".");
    ASSERT_TRUE(SetCurrentDirectoryA(old));
}

TEST(PathResolver, NarrowNamesAreAnsiAndWideNamesUtf16OnAUtf8Disk)
{
    TempDir t;
    t.Write("\xd0\x9f\xd1\x80\xd0\xbe\xd1\x84\xd0\xb8\xd0\xbb\xd1\x8c.ini", "1"); // "Профиль.ini" in UTF-8
    // Windows-1251 bytes of "ПРОФИЛЬ.INI": matched case-insensitively across Cyrillic.
    std::string ansi = t.Path() + "/\xcf\xd0\xce\xd4\xc8\xcb\xdc.INI";
    EXPECT_NE(GetFileAttributesA(ansi.c_str()), INVALID_FILE_ATTRIBUTES);
    std::wstring wide =
        Pavo::Platform::Utf8ToWide(t.Path()) + L"/\x043f\x0440\x043e\x0444\x0438\x043b\x044c.ini";
    EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(PathResolver, CaseFoldingPairsEachCapitalWithItsOwnSmallLetter)
{
    using Pavo::Platform::FoldName;
    struct Case
    {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"\xc5\x81\xc3\xb3"
         "d\xc5\xba",
         "\xc5\x82\xc3\x93"
         "D\xc5\xb9",
         true},                          // "Łódź" / "łÓDŹ"
        {"\xc5\x82", "\xc5\x83", false}, // ł is not Ń
        {"\xc4\xba", "\xc4\xbb", false}, // ĺ is not Ļ
        {"\xc4\xb9", "\xc4\xba", true},  // Ĺ / ĺ
        {"\xc5\xbd", "\xc5\xbe", true},  // Ž / ž
        {"\xc5\xa0", "\xc5\xa1", true},  // Š / š
        {"\xc5\xb8", "\xc3\xbf", true},  // Ÿ / ÿ
        {"\xd2\x90", "\xd2\x91", true},  // Ґ / ґ (Windows-1251)
        {"\xd0\x81", "\xd1\x91", true},  // Ё / ё
        {"\xd0\x81", "\xd0\xb5", false}, // Ё is not е
    };
    for (const Case& c : cases)
        EXPECT_EQ(FoldName(c.a) == FoldName(c.b), c.same) << c.a << " / " << c.b;

    TempDir t;
    t.Write("\xc5\x81\xc3\xb3\x64\xc5\xba.txt", "1"); // "Łódź.txt"
    EXPECT_EQ(ResolveHostPath(t.Path() + "/\xc5\x82\xc3\x93\x44\xc5\xb9.TXT"),
              t / "\xc5\x81\xc3\xb3\x64\xc5\xba.txt");
    EXPECT_EQ(ResolveHostPath(t.Path() + "/\xc5\x83\xc3\x93\x44\xc5\xb9.TXT"),
              t / "\xc5\x83\xc3\x93\x44\xc5\xb9.TXT");
}

TEST(PathResolver, FoldingHoldsAtTheEndsOfEachAlphabet)
{
    // Each pair: a name on disk and a spelling that must (or must not) find it.
    struct Case
    {
        const char* onDisk;
        const char* asked;
        bool found;
    } cases[] = {
        {"Zed.txt", "zED.TXT", true},
        {"zed2.txt", "ZED2.txt", true},
        {"Apple.txt", "aPPLE.txt", true},
        {"apple2.txt", "APPLE2.txt", true},
        {"@x.txt", "`x.txt", false}, // the characters just outside A..Z and a..z
        {"[x.txt", "{x.txt", false},
        {"\xd0\x90.txt", "\xd0\xb0.txt", true}, // А / а: the first letters of the basic Cyrillic range
        {"\xd1\x8f.txt", "\xd0\xaf.txt", true}, // я / Я: the last
        {"\xd0\x80.txt", "\xd1\x90.txt", true}, // Ѐ / ѐ: the first of the Cyrillic extensions
        {"\xd1\x9f.txt", "\xd0\x8f.txt", true}, // џ / Џ: the last
        {"\xd0\xaf"
         "1.txt",
         "\xd0\xb0"
         "1.txt",
         false},                                 // Я is not а
        {"\xc3\x80.txt", "\xc3\xa0.txt", true},  // À / à
        {"\xc3\xbe.txt", "\xc3\x9e.txt", true},  // þ / Þ
        {"\xc3\x97.txt", "\xc3\xb7.txt", false}, // × is no letter and not ÷
    };
    TempDir t;
    for (const Case& c : cases) {
        t.Write(c.onDisk, "1");
        const std::string want = c.found ? t / c.onDisk : t / c.asked;
        EXPECT_EQ(ResolveHostPath(t.Path() + "/" + c.asked), want) << c.onDisk << " asked as " << c.asked;
    }
}

TEST(PathResolver, ListingsNeverGoStaleAfterRenamesAndDeletes)
{
    TempDir t;
    t.Write("Data/Old.txt", "1");
    const std::string name = t.Path() + "\\DATA\\OLD.TXT";
    EXPECT_EQ(ResolveHostPath(name), t / "Data/Old.txt"); // listings of t and Data now cached
    // Renamed behind the resolver's back, then the old spellings reappear in another case.
    std::filesystem::rename(t / "Data", t / "Gone");
    t.Write("dATA/oLD.txt", "2");
    EXPECT_EQ(ResolveHostPath(name), t / "dATA/oLD.txt");
    FILE* f = nullptr;
    ASSERT_EQ(fopen_s(&f, name.c_str(), "rb"), 0);
    EXPECT_EQ(fgetc(f), '2');
    fclose(f);
    // Deleted through our calls, then created again under the name as given.
    ASSERT_TRUE(DeleteFileA(name.c_str()));
    EXPECT_EQ(ResolveHostPath(name), t / "dATA/OLD.TXT");
    ASSERT_TRUE(RemoveDirectoryA((t.Path() + "\\data").c_str()));
    ASSERT_TRUE(CreateDirectoryA((t.Path() + "\\Data").c_str(), nullptr));
    ASSERT_EQ(fopen_s(&f, name.c_str(), "w"), 0);
    fclose(f);
    EXPECT_TRUE(std::filesystem::exists(t / "Data/OLD.TXT"));
    EXPECT_EQ(ResolveHostPath(t.Path() + "/data/old.txt"), t / "Data/OLD.TXT");
}
