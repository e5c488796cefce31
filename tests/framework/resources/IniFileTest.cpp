// The simple ini reader: parsing, the value cursor, the game-ini getters and saving.
#include "framework/resources/IniFile.h"

#include "PakTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Pavo;
using namespace PakTest;

namespace {

const std::string kGameIni = std::string(PAVO_TEST_DATA) + "/IniFileGame.ini";

// The game ini is a process-wide object: each test starts it empty.
class GameIniTest : public ::testing::Test
{
protected:
    // Resetting in both SetUp and TearDown means no test sees sections, a value cursor or a path
    // left by another test, and none leaks its own state into later code that uses the game ini.
    void SetUp() override { ResetGameIni(); }
    void TearDown() override { ResetGameIni(); }

    // Clears the sections, the current section and the path members directly rather than through a
    // load, so the game ini reads as never loaded.
    static void ResetGameIni()
    {
        IniFile& ini = GameIni();
        ini.mSections.clear();
        ini.mCurrentSection = nullptr;
        ini.mPath.clear();
    }
};

TEST_F(GameIniTest, IntGetterWalksTheValuesOfAKey)
{
    GameIni().Load(kGameIni);
    // The first value of "speed" is 5; this read also leaves the cursor on that key.
    EXPECT_EQ(GameIniGetInt("GAME", "SPEED", -1, 0), 5);
    // An empty section and key continue on the current key, so this returns the next value, 7.
    EXPECT_EQ(GameIniGetInt("", "", -1, 0), 7);
    // Both values have been read, so the default 99 comes back.
    EXPECT_EQ(GameIniGetInt("", "", -1, 99), 99);
    // Index 1 picks the second value directly, and section and key names match regardless of case.
    EXPECT_EQ(GameIniGetInt("Game", "Speed", 1, 0), 7);
    // Selecting the key again rewinds it.
    EXPECT_EQ(GameIniGetInt("game", "speed", -1, 0), 5);
    // Index 2 is past the two values, so the default is returned; the negative index -7 on the
    // next line gives the default as well.
    EXPECT_EQ(GameIniGetInt("game", "speed", 2, -4), -4);
    EXPECT_EQ(GameIniGetInt("game", "speed", -7, -4), -4);
    // A missing key and a missing section each fall back to the default.
    EXPECT_EQ(GameIniGetInt("game", "nokey", -1, 12), 12);
    EXPECT_EQ(GameIniGetInt("nosection", "speed", -1, 13), 13);
}

TEST_F(GameIniTest, EveryGetterReturnsItsDefaultBeforeAnythingIsLoaded)
{
    EXPECT_EQ(GameIniGetInt("", "", -1, 3), 3);
    // The hex getter takes no index argument, unlike the int getter.
    EXPECT_EQ(GameIniGetHex("", "k", 0x10), 0x10);
    EXPECT_EQ(GameIniGetPoint("", "", Point(1, 2)), Point(1, 2));
    EXPECT_EQ(GameIniGetRect("", "", Rect(1, 2, 3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(GameIniGetFloat("", "", 1.5f), 1.5f);
}

TEST_F(GameIniTest, HexGetterCountsOtherCharactersAsZero)
{
    GameIni().Load(kGameIni);
    struct Case
    {
        const char* key;
        int expected;
    };
    // "hex" and "hex0x" read to the same number, and "speed", whose digits are all decimal, reads
    // as 5 in hex too.
    const Case cases[] = {{"hex", 0xFF8080}, {"hex0x", 0xFF8080}, {"hexodd", 0x102}, {"speed", 5}};
    for (const Case& c : cases)
        EXPECT_EQ(GameIniGetHex("game", c.key, -1), c.expected) << c.key;
    EXPECT_EQ(GameIniGetHex("", "", -1), 7); // continues after "speed"'s first value

    IniFile& ini = GameIni();
    // SelectSection returns the section, so a key with three comma-separated values can be added
    // without loading a file.
    ini.SelectSection("colors").SetValue("argb", "ff102030,80000000,123456789");
    // A value with the top bit set comes back as a negative int.
    EXPECT_EQ(GameIniGetHex("colors", "argb", 0), static_cast<int>(0xFF102030u));
    EXPECT_EQ(GameIniGetHex("", "", 0), static_cast<int>(0x80000000u));
    // Nine digits overflow 32 bits: each digit shifts the total left by four, so 0x123456789 keeps
    // only 0x23456789.
    EXPECT_EQ(GameIniGetHex("", "", 0), 0x23456789); // the high digit is shifted out
}

TEST_F(GameIniTest, PointAndRectNeedEnoughValuesLeft)
{
    GameIni().Load(kGameIni);
    // "pos" holds 10, 20 and 30, and a point takes the first two.
    EXPECT_EQ(GameIniGetPoint("game", "pos", Point(-1, -1)), Point(10, 20));
    EXPECT_EQ(GameIniGetPoint("", "", Point(-1, -1)), Point(-1, -1)); // only 30 is left
    EXPECT_EQ(GameIniGetInt("", "", -1, 0), 30);                      // and the cursor stayed
    // "one" has a single value, so the point falls back to (7, 8) and the cursor stays on its 4.
    EXPECT_EQ(GameIniGetPoint("game", "one", Point(7, 8)), Point(7, 8));
    EXPECT_EQ(GameIniGetInt("", "", -1, 0), 4);
    EXPECT_EQ(GameIniGetRect("game", "area", Rect()), Rect(1, 2, 3, 4));
    // A rect needs four values and "pos" has only three, so the default comes back.
    EXPECT_EQ(GameIniGetRect("game", "pos", Rect(9, 9, 9, 9)), Rect(9, 9, 9, 9));
    EXPECT_FLOAT_EQ(GameIniGetFloat("game", "ratio", 0), 2.5f);
    EXPECT_FLOAT_EQ(GameIniGetFloat("game", "name", 3), 0.0f); // not a number reads as 0
}

// Uses its own IniFile, so it needs no reset.
TEST(IniFileTest, WholeFileIsLowerCasedAndValuesAreListsTrimmedOfSpaces)
{
    IniFile ini;
    ini.Load(kGameIni);
    EXPECT_EQ(ini.mPath, kGameIni);
    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    // Section names come back lower-cased and in file order.
    EXPECT_EQ(sections, (std::vector<std::string>{"game", "other"}));

    EXPECT_EQ(ini.GetString("Game", "Name", "x"), "hello world");
    std::vector<std::string> values;
    ini.GetValueList("game", "list", values);
    // Values are split on commas only, so the tab inside "c\td" is kept.
    EXPECT_EQ(values, (std::vector<std::string>{"a", "b", "c\td"}));
    ini.GetValueList("other", "empty", values);
    // An empty value is still a list with one empty string.
    EXPECT_EQ(values, (std::vector<std::string>{""}));
    ini.GetValueList("other", "holes", values);
    // Empty pieces are kept, including the one after a trailing comma.
    EXPECT_EQ(values, (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(ini.GetValueText("game", "list"), "a,b,c\td");
    EXPECT_EQ(ini.GetValueText("game", ""), "");

    // GetKeyNames appends to the vector rather than clearing it, so "kept" stays first.
    std::vector<std::string> keys = {"kept"};
    ini.GetKeyNames("game", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"kept", "speed", "name", "list", "hex", "hex0x", "hexodd",
                                              "pos", "one", "area", "ratio"}));
}

TEST(IniFileTest, StringGetterUsesTheCursorAndAddsMissingSections)
{
    IniFile ini;
    ini.Load(kGameIni);
    // GetString returns the first value and leaves the cursor on the key for NextInt and
    // NextFloat.
    EXPECT_EQ(ini.GetString("game", "speed", "d"), "5");
    EXPECT_EQ(ini.GetString("", "", "d"), "7");
    EXPECT_EQ(ini.GetString("", "", "d"), "d");
    EXPECT_EQ(ini.NextInt(-1), -1);
    EXPECT_EQ(ini.GetString("game", "pos", "d"), "10");
    // GetString consumed 10, so NextInt continues with 20.
    EXPECT_EQ(ini.NextInt(-1), 20);
    EXPECT_FLOAT_EQ(ini.NextFloat(-1), 30.0f);
    EXPECT_FLOAT_EQ(ini.NextFloat(-1), -1.0f);

    // A missing section is created, lower-cased and last, even though the default is returned.
    EXPECT_EQ(ini.GetString("Missing", "key", "dflt"), "dflt");
    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    EXPECT_EQ(sections.back(), "missing");
    // A missing key leaves no current key behind.
    EXPECT_EQ(ini.GetString("game", "nokey", "d"), "d");
    EXPECT_EQ(ini.NextInt(-5), -5);
    EXPECT_FLOAT_EQ(ini.SelectSection("game").GetFloat("RATIO", 0), 2.5f);
}

TEST(IniFileTest, ParsingRules)
{
    IniFile ini;
    ini.Parse("orphan=1\n"           // before any section: ignored
              "[ spaced ]\n"         // names are not trimmed
              ";x=1\n"               // no comments
              "  key  =  v1 ,v2  \n" // keys and values trimmed of spaces
              "\tk=tab\n"            // but not of tabs
              "no equals sign\n"
              "key=again\n" // a repeated key keeps its place, takes the new values
              "other=1\r\r\n\n"
              "]x[tail\n"  // "]" before "[": the name runs to the end of the line
              "]y[ta]il\n" // ... even past a later "]"
              "z[n]m]\n"   // otherwise it ends at the first "]"
              "a=[b]\n"    // a header after all
              "c=d=e\n");
    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    // " spaced " keeps its spaces, "]x[tail" and "]y[ta]il" run to the line end, "z[n]m]" stops at
    // its first "]", and "a=[b]" becomes section "b".
    EXPECT_EQ(sections, (std::vector<std::string>{" spaced ", "tail", "ta]il", "n", "b"}));
    std::vector<std::string> keys;
    ini.GetKeyNames(" spaced ", keys);
    // ";x" is an ordinary key, "key" appears once although repeated, and "no equals sign" and
    // "orphan" give no key here.
    EXPECT_EQ(keys, (std::vector<std::string>{";x", "key", "\tk", "other"}));
    EXPECT_EQ(ini.GetValueText(" spaced ", "key"), "again");
    // Only the first "=" splits key from value.
    EXPECT_EQ(ini.GetValueText("b", "c"), "d=e");
}

TEST(IniFileTest, SecondLoadMergesAndAMissingFileChangesNothing)
{
    TempFolder folder;
    WriteFile("one.ini", "[A]\nx=1\ny=2\n[B]\nz=3\n");
    WriteFile("two.ini", "[b]\nw=4\n[a]\nx=9\n[C]\n");
    IniFile ini;
    ini.Load("one.ini");
    // Loading again merges rather than replacing, and the upper-case name still finds two.ini.
    ini.Load("TWO.INI");
    ini.Load("absent.ini");
    // mPath follows the last Load even when that file is absent.
    EXPECT_EQ(ini.mPath, "absent.ini");
    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    EXPECT_EQ(sections, (std::vector<std::string>{"a", "b", "c"}));
    // "x" takes the second file's value while "y" from the first file survives.
    EXPECT_EQ(ini.GetValueText("a", "x"), "9");
    EXPECT_EQ(ini.GetValueText("a", "y"), "2");
    std::vector<std::string> keys;
    ini.GetKeyNames("b", keys);
    // Keys new to a section are appended after those already there.
    EXPECT_EQ(keys, (std::vector<std::string>{"z", "w"}));
}

TEST(IniFileTest, ArchiveAndDiskCopiesReadAlike)
{
    TempFolder folder;
    ScopedPakInterface pak;
    const std::string text = ReadFile(kGameIni);
    // The packed copy is stored under an upper-case, backslash name yet is loaded below by a
    // lower-case one.
    WriteArchive("main.pak", {{"RES\\PACKED.INI", text}});
    ASSERT_TRUE(pak->MountArchive("main.pak"));
    WriteFile("res/disk.ini", text);
    IniFile packed;
    IniFile disk;
    packed.Load("res\\packed.ini");
    disk.Load("res\\disk.ini");
    for (const char* key : {"speed", "name", "list", "pos", "ratio"})
        EXPECT_EQ(packed.GetValueText("game", key), disk.GetValueText("game", key)) << key;
    EXPECT_EQ(packed.GetValueText("other", "holes"), "a,,b,");
}

TEST(IniFileTest, SaveWritesAPlainDumpInTextMode)
{
    TempFolder folder;
    WriteFile("pic.ini", "[A]\nk=one,two\n[B]\nx = 1\ny=\n");
    {
        IniFile ini;
        ini.Load("pic.ini");
        // An empty name saves back to the loaded path.
        EXPECT_TRUE(ini.Save(""));
        // The dump uses lower-cased names, " = " separators, CRLF line ends and a blank line after
        // each section, whatever the source looked like.
        EXPECT_EQ(ReadFile(folder.Path() / "pic.ini"),
                  "[a]\r\nk = one,two\r\n\r\n[b]\r\nx = 1\r\ny = \r\n\r\n");
        // The key is lower-cased and the value trimmed, as the saved "new = v" shows.
        ini.SelectSection("b").SetValue("NEW", " v ");
        EXPECT_TRUE(ini.Save("copy.ini"));
        EXPECT_EQ(ReadFile(folder.Path() / "copy.ini"),
                  "[a]\r\nk = one,two\r\n\r\n[b]\r\nx = 1\r\ny = \r\nnew = v\r\n\r\n");
        // An unwritable path makes Save return false instead of throwing.
        EXPECT_FALSE(ini.Save("no/such/folder/x.ini"));
    }
    // Only the files asked for are left: no temporary beside them.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"copy.ini", "pic.ini"}));
}

TEST(IniFileTest, ModifiedFileIsSavedWhenDestroyed)
{
    TempFolder folder;
    WriteFile("m.ini", "[s]\nk=1\n");
    {
        IniFile ini;
        ini.Load("m.ini");
        ini.SelectSection("s").SetValue("k", "2");
    }
    // SetValue alone does not set mModified, so destruction writes nothing.
    EXPECT_EQ(ReadFile(folder.Path() / "m.ini"), "[s]\nk=1\n");
    {
        IniFile ini;
        ini.Load("m.ini");
        ini.SelectSection("s").SetValue("k", "2");
        // With mModified set, the destructor saves to mPath in the Save format.
        ini.mModified = true;
    }
    EXPECT_EQ(ReadFile(folder.Path() / "m.ini"), "[s]\r\nk = 2\r\n\r\n");
}

TEST(IniFileTest, NumberConversionsAreDefinedForAnyText)
{
    EXPECT_EQ(IniAtoi("12abc"), 12);
    EXPECT_EQ(IniAtoi(" -7"), -7);
    EXPECT_EQ(IniAtoi("x"), 0);
    // Out-of-range integers clamp to INT_MAX or INT_MIN, and out-of-range floats to plus or minus
    // HUGE_VALF.
    EXPECT_EQ(IniAtoi("99999999999999999999"), INT_MAX);
    EXPECT_EQ(IniAtoi("-99999999999"), INT_MIN);
    EXPECT_FLOAT_EQ(IniAtof("1.25e1"), 12.5f);
    EXPECT_EQ(IniAtof("1e300"), HUGE_VALF);
    EXPECT_EQ(IniAtof("-1e300"), -HUGE_VALF);
    EXPECT_EQ(IniAtof(""), 0.0f);
}

} // namespace
