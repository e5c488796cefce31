// Tweakable constants: keys, the value parsers, the tag scan and registration, and reloads of
// real source files in a scratch folder with the boxes they show.
#include "framework/app/Tweakables.h"

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

using namespace Pavo;

// One tag in the program's tag section, naming a file the process-scan test writes.
PAVO_TWEAK_TAG(gSectionTag, "section_fixture.cpp,2,0");

namespace {

// A tag built by hand in ordinary memory, as the tag section holds them.
std::vector<uint8_t> MakeTag(const std::string& key)
{
    // The tag starts with kTweakHeaderSize zero bytes, then the "PAVOMODVAL" marker, the key and a
    // zero byte, so tag.data() points at the header that RegisterTweakable takes.
    std::vector<uint8_t> tag(kTweakHeaderSize, 0);
    // The first header byte starts as 1. The tag test below shows that registration clears it to 0
    // and writes the record's pointer just after it.
    tag[0] = 1;
    for (char c : std::string("PAVOMODVAL") + key)
        tag.push_back(static_cast<uint8_t>(c));
    // The terminating zero: a scan range that ends before this byte finds no tag.
    tag.push_back(0);
    return tag;
}

// On success the key is cut down to its file part and the two numbers are filled in; on failure
// the key is left exactly as given. Only the last two commas split, so "dir,with,commas.cpp,7,0"
// keeps its commas in the file name.
TEST(TweakKeyTest, SplitsFileLineAndIndex)
{
    struct Case
    {
        const char* key;
        bool ok;
        const char* file;
        int32_t line;
        int32_t n;
    };
    // A line number too large for int32_t, such as 99999999999, is rejected rather than wrapped.
    const Case cases[] = {
        {"src/a.cpp,12,3", true, "src/a.cpp", 12, 3},
        {"dir,with,commas.cpp,7,0", true, "dir,with,commas.cpp", 7, 0},
        {"a.cpp,12", false, "", 0, 0},     // no second number
        {",12,3", false, "", 0, 0},        // the stop at the start
        {"a.cpp,12,", false, "", 0, 0},    // the stop at the last character
        {"a.cpp12,3", false, "", 0, 0},    // no ',' before the line
        {"a.cpp,99999999999,1", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string key = c.key;
        int32_t line = -1;
        int32_t n = -1;
        ASSERT_EQ(ParseTweakKey(key, line, n), c.ok);
        if (c.ok) {
            EXPECT_EQ(key, c.file);
            EXPECT_EQ(line, c.line);
            EXPECT_EQ(n, c.n);
        } else {
            EXPECT_EQ(key, c.key);
        }
    }
}

TEST(TweakParserTest, IntegersFloatsAndStrings)
{
    // A registered name parses as its value: "kSpeed)" yields 42.
    TweakNamedConstants()["kSpeed"] = 42;
    struct IntCase
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Each text ends in ')' as it would inside M(...), and a space before the ')' fails. Hex up to
    // 32 bits wraps into the signed range (0xFFFFFFFF gives -1). A minus before hex fails, and
    // decimals outside INT32_MIN..INT32_MAX fail.
    const IntCase ints[] = {
        {"3)", true, 3},          {"-17)", true, -17},     {"0x1F)", true, 31},
        {"0XfF)", true, 255},     {"0xFFFFFFFF)", true, -1}, {"-0x10)", false, 0},
        {"2147483647)", true, INT32_MAX}, {"-2147483648)", true, INT32_MIN},
        {"2147483648)", false, 0}, {"0x100000000)", false, 0}, {"3 )", false, 0},
        {"kSpeed)", true, 42},    {"x)", false, 0},        {"2.5f)", false, 0},
        {")", false, 0},          {"-)", false, 0},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        int32_t value = 0;
        ASSERT_EQ(ParseTweakInt(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
    // The named-constant table is global, so kSpeed is removed before it can reach later tests.
    TweakNamedConstants().clear();

    struct FloatCase
    {
        const char* text;
        bool ok;
        double value;
    };
    // A float needs a '.' or a trailing 'f': "7)" fails while "7f)" and "3.f)" pass. Exponents and
    // a doubled 'f' fail.
    const FloatCase floats[] = {
        {"2.5f)", true, 2.5}, {"-0.25)", true, -0.25}, {"7)", false, 0}, {"7f)", true, 7.0}, {"3.f)", true, 3.0},
        {"2.5ff)", false, 0}, {"1e3)", false, 0},      {"f)", false, 0},  {"-x)", false, 0},
    };
    for (const FloatCase& c : floats) {
        SCOPED_TRACE(c.text);
        double value = 0;
        ASSERT_EQ(ParseTweakFloat(c.text, value), c.ok);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }

    std::string text;
    EXPECT_TRUE(ParseTweakString("\"a\\tb\\n\\\"q\\\\\")", text));
    EXPECT_EQ(text, "a\tb\n\"q\\");
    EXPECT_FALSE(ParseTweakString("\"bad \\x escape\")", text));
    EXPECT_FALSE(ParseTweakString("\"never closed", text));
    EXPECT_FALSE(ParseTweakString("3)", text));
}

TEST(TweakTagTest, ScanStoresKeysAndRegistrationPatchesTheHeader)
{
    // Scanned keys are kept in global state, so it is reset both before and after this test.
    ResetTweakablesForTest();
    // The two leading bytes put the tag's header at offset 2, which is where header points below.
    std::vector<uint8_t> memory = {'x', 'y'};
    std::vector<uint8_t> tag = MakeTag("a.cpp,4,0");
    memory.insert(memory.end(), tag.begin(), tag.end());
    // A tag too close to the start for its header, and one without its terminator, are ignored.
    EXPECT_FALSE(ScanForTweakTags(tag.data() + kTweakHeaderSize, tag.data() + tag.size()));
    EXPECT_FALSE(ScanForTweakTags(memory.data(), memory.data() + memory.size() - 1));
    EXPECT_TRUE(ScanForTweakTags(memory.data(), memory.data() + memory.size()));

    uint8_t* header = memory.data() + 2;
    TweakValue* value = RegisterTweakable(header);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(header[0], 0);
    TweakValue* stored = nullptr;
    // The pointer sits at header + 1, which need not be aligned, so it is read with memcpy rather
    // than by a cast.
    std::memcpy(&stored, header + 1, sizeof stored);
    EXPECT_EQ(stored, value);
    // Registering the same header again gives back the same record, not a second one.
    EXPECT_EQ(RegisterTweakable(header), value);
    ResetTweakablesForTest();
}

// Each test starts and ends with an empty registry. Source files are written into mScratch and
// read back by ReloadTweakables.
class TweakReloadTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetTweakablesForTest(); }
    void TearDown() override { ResetTweakablesForTest(); }

    // Registers a hand-built tag for file,line and returns its record.
    TweakValue* Register(const std::string& file, int line)
    {
        // The registry writes into these bytes, so every tag lives in mTags until the test ends. A
        // reallocation of the outer vector moves the inner vectors without moving their buffers,
        // so earlier tag.data() pointers stay valid.
        mTags.push_back(MakeTag(file + "," + std::to_string(line) + ",0"));
        std::vector<uint8_t>& tag = mTags.back();
        EXPECT_TRUE(ScanForTweakTags(tag.data(), tag.data() + tag.size()));
        return RegisterTweakable(tag.data());
    }
    // Pushes a file's time forward, so the reload sees it as changed.
    void Touch(const std::string& file, int seconds)
    {
        // The time is pushed ahead so that an edit made within the same timestamp tick still
        // counts as a change.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(seconds));
    }

    AppScratch mScratch;
    std::vector<std::vector<uint8_t>> mTags;
};

TEST_F(TweakReloadTest, ReloadStoresValuesAndWarnsWhenNothingChanged)
{
    mScratch.Write("values.cpp", "int a = M(3);\n"
                                 "float b = M(2.5f); // M(99)\n"
                                 "const char* c = M(\"x\\ty\");\n"
                                 "/* M(1)\n"
                                 "   M(2) */ int d = M1(-0x7fffffff);\n"
                                 "int e = M(0x1F);\n");
    TweakValue* a = Register("values.cpp", 1);
    TweakValue* b = Register("values.cpp", 2);
    TweakValue* c = Register("values.cpp", 3);
    // Line 5 is not registered: its value (not hexadecimal after the '-') is never parsed.
    TweakValue* e = Register("values.cpp", 6);
    mScratch.Write("other.cpp", "x = M(7);\n");
    TweakValue* other = Register("other.cpp", 1);

    EXPECT_TRUE(ReloadTweakables());
    EXPECT_TRUE(a->mChanged);
    EXPECT_EQ(a->mInt, 3);
    EXPECT_DOUBLE_EQ(b->mFloat, 2.5);
    // A float value leaves mInt at zero.
    EXPECT_EQ(b->mInt, 0);
    EXPECT_EQ(c->mText, "x\ty");
    EXPECT_EQ(e->mInt, 31);
    EXPECT_EQ(other->mInt, 7);

    // Nothing edited since: the warning lists the files parsed, in name order.
    EXPECT_FALSE(ReloadTweakables());
    // The box text is traced with "\r\n" written out as escaped characters, and the two files are
    // listed alphabetically.
    EXPECT_NE(mScratch.Trace().find("caption=\"MODVAL WARNING!\" text=\"WARNING: No file changes detected.  "
                                    "Files parsed: \\r\\n  other.cpp\\r\\n  values.cpp\""),
              std::string::npos)
        << mScratch.Trace();

    // An edit is stored at the next reload.
    mScratch.Write("values.cpp", "int a = M(-8);\n");
    // Five seconds ahead, so the rewritten file is newer than the time recorded at the last
    // reload.
    Touch("values.cpp", 5);
    EXPECT_TRUE(ReloadTweakables());
    EXPECT_EQ(a->mInt, -8);
}

TEST_F(TweakReloadTest, ErrorsShowTheirBoxAndKeepEarlierValues)
{
    struct Case
    {
        const char* source;
        int line;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"x = M(x);\n", 1, "ERROR in bad.cpp on line 1.  Parsing Error.", "MODVAL ERROR"},
        {"x = M(-0x10);\n", 1, "ERROR in bad.cpp on line 1.  Parsing Error.", "MODVAL ERROR"},
        {"x = M(2147483648);\n", 1, "ERROR in bad.cpp on line 1.  Parsing Error.", "MODVAL ERROR"},
        {"s = \"open\nx = M(1);\n", 2, "ERROR in bad.cpp on line 1: Error parsing quotes", "MODVAL ERROR"},
        {"s = \"open \\\n", 1, "ERROR in bad.cpp on line 1: Error parsing quotes", "MODVAL ERROR"},
        {"/* open\nx = M(1);\n", 2, "ERROR in bad.cpp on line 2: Error parsing c comment", "MODVAL ERROR"},
        {"// comment \\\n", 1, "ERROR in bad.cpp on line 1: Error parsing c++ comment", "MODVAL ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        ResetTweakablesForTest();
        mScratch.Write("good.cpp", "v = M(5);\n");
        mScratch.Write("bad.cpp", c.source);
        TweakValue* bad = Register("bad.cpp", c.line);
        TweakValue* good = Register("good.cpp", 1);
        // Emptying the trace means the search only sees this case's box.
        mScratch.Write("trace.txt", "");
        EXPECT_FALSE(ReloadTweakables());
        EXPECT_NE(mScratch.Trace().find(std::string("caption=\"") + c.caption + "\" text=\"" + c.text + "\""),
                  std::string::npos)
            << mScratch.Trace();
        // A failed reload leaves mChanged false.
        EXPECT_FALSE(bad->mChanged);
        // Files are reparsed in name order: bad.cpp fails before good.cpp is reached.
        EXPECT_FALSE(good->mChanged);
    }

    ResetTweakablesForTest();
    // The file is never written, so it cannot be opened and the error box names it.
    Register("missing.cpp", 1);
    mScratch.Write("trace.txt", "");
    EXPECT_FALSE(ReloadTweakables());
    EXPECT_NE(mScratch.Trace().find("caption=\"MODVAL ERROR!\" text=\"ERROR: Unable to open missing.cpp for "
                                    "reparsing.\""),
              std::string::npos);
}

TEST_F(TweakReloadTest, LexerSkipsStringsCommentsAndOtherCalls)
{
    mScratch.Write("lex.cpp", "s = \"M(1)\"; t = SUM(2); u = M(3);\n"
                              "s = \"a \\\n"
                              "M(4)\"; v = M(5);\n"
                              "// skipped \\\n"
                              "x = M(6);\n"
                              "M(7); y = (M(8));\n");
    TweakValue* first = Register("lex.cpp", 1);
    TweakValue* third = Register("lex.cpp", 3);
    TweakValue* fifth = Register("lex.cpp", 5);
    TweakValue* sixth = Register("lex.cpp", 6);
    EXPECT_TRUE(ReloadTweakables());
    EXPECT_EQ(first->mInt, 3);
    EXPECT_EQ(third->mInt, 5);
    EXPECT_FALSE(fifth->mChanged);
    // An M first on its line opens no call; the later one does.
    EXPECT_EQ(sixth->mInt, 8);
}

TEST_F(TweakReloadTest, NoTweakablesWarnsWithNone)
{
    // With nothing registered, the reload returns false and the warning lists "none".
    EXPECT_FALSE(ReloadTweakables());
    EXPECT_NE(mScratch.Trace().find("text=\"WARNING: No file changes detected.  Files parsed: \\r\\n  none\""),
              std::string::npos)
        << mScratch.Trace();
}

TEST_F(TweakReloadTest, ProcessScanFindsTheTagSection)
{
    // The scan finds gSectionTag in the program's own tag section. It is then registered by its
    // address and read from the file named in its key.
    ASSERT_TRUE(ScanProcessForTweakTags());
    TweakValue* value = RegisterTweakable(reinterpret_cast<uint8_t*>(gSectionTag));
    ASSERT_NE(value, nullptr);
    mScratch.Write("section_fixture.cpp", "// tuned\nint k = M(\"tuned\");\n");
    Touch("section_fixture.cpp", 5);
    EXPECT_TRUE(ReloadTweakables());
    EXPECT_EQ(value->mText, "tuned");
}

} // namespace
