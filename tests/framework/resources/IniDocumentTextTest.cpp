// The text format of IniDocument: grammar, line-end learning, byte-exact round trips, value
// escaping, wide files, walk mode and atomic saving.
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniDocument.h"
#include "framework/resources/PakTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

class IniDocumentText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = fs::temp_directory_path() / ("pavo-initext-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir);
    }
    void TearDown() override { fs::remove_all(mDir); }

    std::string PathOf(const std::string& name) const { return (mDir / name).string(); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    template <class T> void Load(IniDocument<T>& doc, const std::string& bytes)
    {
        ASSERT_TRUE(IniDocument<T>::LoadFile(Write("in.ini", bytes).c_str(), doc));
    }

    // Saves through SaveFile and returns the bytes on disk.
    template <class T> std::string Save(const IniDocument<T>& doc)
    {
        std::string path = PathOf("out.ini");
        EXPECT_TRUE(IniDocument<T>::SaveFile(path.c_str(), doc));
        return ReadBytes(path);
    }

    fs::path mDir;
};

std::string Utf16(const std::wstring& text, bool bom = true)
{
    std::string out;
    if (bom)
        out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(PAVO_TEST_DATA) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

template <class T> const IniEntry<T>& EntryAt(const IniDocument<T>& doc, int section, int entry)
{
    return *doc.GetSection(section).order.at(entry);
}

} // namespace

TEST_F(IniDocumentText, CanonicalFilesRoundTripByteForByte)
{
    for (const char* name : {"IniCanonical.ini", "IniLoose.expected.ini"}) {
        std::string bytes = Fixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        IniDocument<char> doc;
        Load(doc, bytes);
        EXPECT_EQ(Save(doc), bytes) << name;
    }
    std::string wide = Fixture("IniWide.ini");
    ASSERT_FALSE(wide.empty());
    IniDocument<wchar_t> w;
    Load(w, wide);
    EXPECT_EQ(Save(w), wide);
    EXPECT_EQ(w.GetLineEnd(), L"\n");
}

TEST_F(IniDocumentText, CanonicalFileContent)
{
    IniDocument<char> doc;
    Load(doc, Fixture("IniCanonical.ini"));
    ASSERT_EQ(doc.SectionCount(), 3);
    EXPECT_EQ(doc.GetSection(0).name, "");
    EXPECT_EQ(doc.GetSection(0).order.size(), 3u);
    EXPECT_EQ(doc.Find("", "top").GetValue(), "1");
    EXPECT_EQ(doc.Find("main", "key").GetValue(), "some value");
    EXPECT_EQ(doc.Find("main", "path").GetValue(), "c:\\dir\\file#1;x");
    EXPECT_EQ(doc.Find("main", "multi").GetValue(), "line1\nline2\r");
    EXPECT_EQ(doc.Find("main", "url").GetValue(), "http://example.com/*x*/");
    EXPECT_EQ(doc.Find("main", "sp").GetValue(), "  padded  ");
    EXPECT_EQ(doc.Find("main", "after").GetValue(), "1");
    EXPECT_EQ(doc.Find("other", "").GetValue(), "no name");
    EXPECT_EQ(doc.Find("other", "cp").GetValue(), "\xE9\xC0\xFF");

    const auto& main = doc.GetSection(1);
    // key=some value; note: the comment follows its key on the same line.
    EXPECT_EQ(main.order[2]->kind, INI_COMMENT);
    EXPECT_EQ(main.order[2]->name, "; note");
    EXPECT_EQ(main.order[2]->flags, 0u);
    // A block comment keeps its line ends.
    EXPECT_EQ(main.order[5]->name, "/* block\r\n   comment */");
    EXPECT_EQ(main.order[5]->flags, unsigned(INI_COMMENT_BEGINS_LINE));
    // A comment after a // comment still begins its own line; comments keep \ and /.
    EXPECT_EQ(main.order[9]->name, "// trailing slash comment");
    EXPECT_EQ(main.order[9]->flags, 0u);
    EXPECT_EQ(main.order[10]->name, "# hash c:\\dir/file");
    EXPECT_EQ(main.order[10]->flags, unsigned(INI_COMMENT_BEGINS_LINE));
    // Text after a closed block comment on its line.
    EXPECT_EQ(EntryAt(doc, 2, 0).flags, unsigned(INI_COMMENT_BEGINS_LINE | INI_COMMENT_TEXT_FOLLOWS));
}

TEST_F(IniDocumentText, LooseFilesNormalise)
{
    // Blanks, blank lines, junk after a header, duplicate keys, a repeated header (its keys go
    // to the last section), a continuation, text after a block comment, no final line end.
    IniDocument<char> doc;
    Load(doc, Fixture("IniLoose.ini"));
    EXPECT_EQ(doc.Find("sect", "a").GetValue(), "1");
    EXPECT_EQ(doc.Find("sect", "cont").GetValue(), "onetwo");
    EXPECT_EQ(doc.Find("other", "c").GetValue(), "3");
    EXPECT_EQ(doc.Find("other", "d").GetValue(), "4");
    EXPECT_FALSE(doc.HasKey("sect", "c"));
    std::string once = Save(doc);
    EXPECT_EQ(once, Fixture("IniLoose.expected.ini"));
}

TEST_F(IniDocumentText, LineEndsAreLearned)
{
    struct Case
    {
        std::string text;
        std::string lineEnd;
    } cases[] = {{"[s]\na=1\nb=2", "\n"}, {"[s]\r\na=1\r\nb=2", "\r\n"},
                 {"[s]\ra=1\rb=2", "\r"}, {"[s]\n\ra=1\n\rb=2", "\n\r"},
                 {"[s] a", "\r\n"},       {"", "\r\n"}};
    for (const auto& c : cases) {
        IniDocument<char> doc;
        Load(doc, c.text);
        EXPECT_EQ(doc.GetLineEnd(), c.lineEnd) << c.text;
        if (c.text.find('=') != std::string::npos) {
            EXPECT_EQ(doc.Find("s", "b").GetValue(), "2");
            EXPECT_EQ(Save(doc), c.text);
        }
    }
}

TEST_F(IniDocumentText, GrammarCases)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"a=1\\\n2", "a", "12"},       // continuation
        {"a=1\\\r\n2", "a", "12"},     // continuation over CR LF
        {"a = x = y ", "a", "x = y"},  // first '=' splits
        {"a=x\\ny", "a", "x\ny"},      // escapes
        {"a=\\q\\#\\\\", "a", "q#\\"}, //
        {"a\\=b=c", "a=b", "c"},       // an escaped '=' belongs to the name
        {"a=b/c", "a", "b/c"},         // a lone slash is text
        {"a=b/", "a", "b/"},           // also at the end of the file
        {"a=b//c", "a", "b"},          // two slashes start a comment
        {"a=b/*c*/", "a", "b"},        //
        {"a=b;c", "a", "b"},           //
        {"/x=1", "/x", "1"},           // a key may begin with a slash
        {"a=1\n  b=2", "b", "2"},      // leading blanks of a line
        {"a", "a", ""},                // a key without '='
        {"a=\\ \\ x\\t", "a", "  xt"}, // escaped blanks are kept
    };
    for (const auto& c : cases) {
        IniDocument<char> doc;
        Load(doc, c.text);
        auto cur = doc.Find("", c.key);
        ASSERT_NE(cur, IniDocument<char>::EndCursor()) << c.text;
        EXPECT_EQ(cur.GetValue(), c.value) << c.text;
    }
}

TEST_F(IniDocumentText, CommentsKeepTheirText)
{
    // A backslash ending a comment line does not swallow the next line.
    IniDocument<char> doc;
    Load(doc, "; dir c:\\tmp\\\nkey=1\n// a/b\\c\n#x//y");
    ASSERT_EQ(doc.GetSection(0).order.size(), 4u);
    EXPECT_EQ(EntryAt(doc, 0, 0).name, "; dir c:\\tmp\\");
    EXPECT_EQ(doc.Find("", "key").GetValue(), "1");
    EXPECT_EQ(EntryAt(doc, 0, 2).name, "// a/b\\c");
    EXPECT_EQ(EntryAt(doc, 0, 3).name, "#x//y");
    EXPECT_EQ(Save(doc), "; dir c:\\tmp\\\nkey=1\n// a/b\\c\n#x//y");
}

TEST_F(IniDocumentText, WriterLayout)
{
    // An empty unnamed first section writes nothing; later sections are separated by one
    // empty line; an entry after a block comment followed by text joins its line, but never
    // the line of a header.
    IniDocument<char> doc;
    doc.InsertSection("", IniDocument<char>::EndCursor());
    *doc.AddKey(doc.AddSection("A"), "k").value = "v";
    IniEntry<char> block;
    block.kind = INI_COMMENT;
    block.name = "/* c */";
    block.flags = INI_COMMENT_BEGINS_LINE | INI_COMMENT_TEXT_FOLLOWS;
    doc.InsertEntry(block, IniDocument<char>::EndCursor());
    *doc.AddKey(doc.AddSection("B"), "x").value = "1";
    doc.AddSection("C");
    *doc.AddKey(doc.FindSection("C"), "y").value = "2";
    EXPECT_EQ(Save(doc), "[A]\r\nk=v\r\n/* c */\r\n\r\n[B]\r\nx=1\r\n\r\n[C]\r\ny=2");

    IniDocument<char> empty;
    EXPECT_EQ(Save(empty), "");
    IniDocument<wchar_t> wempty;
    EXPECT_EQ(Save(wempty), "\xFF\xFE");
}

TEST_F(IniDocumentText, AnyValueSurvivesSaveAndLoad)
{
    const std::vector<std::string> values = {
        "//",     "/*",  "*/",     "a//b",      "x/",      "/",          "a/*b*/c",
        "#",      ";",   "\\",     "\\n",       "\n",      "\r\n",       " lead",
        "trail ", "  ",  "\t",     " \t x \t ", "",        "\xE9",       "\xC0\xFF\x80",
        "=",      "[s]", "k=v;c",  "a\\",       "//\\/*/", "http://x/y", "<a href=\"//x\"/>",
        "\\/",    "*",   "a /* b", "c:\\d\\"};
    IniDocument<char> doc;
    for (size_t i = 0; i < values.size(); ++i)
        *doc.AddKey(doc.AddSection("S"), "k" + std::to_string(i)).value = values[i];
    // A comment written right after the last value on its line.
    IniEntry<char> trailing;
    trailing.kind = INI_COMMENT;
    trailing.name = "// note";
    doc.InsertEntry(trailing, IniDocument<char>::EndCursor());
    *doc.AddKey(doc.AddSection("T"), "last").value = "ends/";

    std::string bytes = Save(doc);
    IniDocument<char> back;
    Load(back, bytes);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.Find("S", "k" + std::to_string(i)).GetValue(), values[i]) << i;
    EXPECT_EQ(back.Find("T", "last").GetValue(), "ends/");
    EXPECT_EQ(Save(back), bytes);

    IniDocument<wchar_t> w;
    const std::wstring wv[] = {L"//", L" a ", L"\u042F/*\u044F", L"\xD83C\xDFEE", L"x/"};
    for (size_t i = 0; i < 5; ++i)
        *w.AddKey(w.AddSection(L"S"), L"k" + std::to_wstring(i)).value = wv[i];
    IniDocument<wchar_t> wback;
    Load(wback, Save(w));
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(wback.Find(L"S", L"k" + std::to_wstring(i)).GetValue(), wv[i]) << i;
}

namespace {

// Every section, key name and value in document order.
template <class T> std::vector<std::basic_string<T>> KeysInOrder(const IniDocument<T>& doc)
{
    std::vector<std::basic_string<T>> out;
    for (int s = 0; s < doc.SectionCount(); ++s)
        for (const auto& entry : doc.GetSection(s).order)
            if (entry->kind == INI_KEY) {
                out.push_back(doc.GetSection(s).name);
                out.push_back(entry->name);
                out.push_back(entry->value);
            }
    return out;
}

// Texts the reader would otherwise take for a header, a separator, a comment, an escape, a line
// end or blanks to trim.
const std::vector<std::string>& AwkwardTexts()
{
    using namespace std::string_literals;
    static const std::vector<std::string> texts = {
        "a=b",   "=",      "==x=",   "[",   "[s]",        "[s",        "]",        "a]b",    "]=[",
        "#",     ";x",     "\\",     "a\\", "\\=",        "//",        "/*",       "x/",     "a//b",
        " lead", "trail ", " ",      "\t",  " \t[x] \t ", "\r",        "\n",       "a\r\nb", "\\n",
        "x\\\r", "\0"s,    "a\0=b"s, "",    "=[#;]",      "manor,a=b", "\xE9=\xFF"};
    return texts;
}

// Bytes as they are, or each byte as the UTF-16 unit of that number.
template <class T> std::basic_string<T> Widen(const std::string& text)
{
    std::basic_string<T> out;
    for (char c : text)
        out.push_back(static_cast<T>(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

TEST_F(IniDocumentText, AnyNameAndValueSurvivesSaveAndLoad)
{
    // Each text as a section name, a key name and a value; in a section of plain keys; and as a
    // key of the unnamed section, whose keys are written before any header.
    auto check = [&](auto tag) {
        using T = decltype(tag);
        IniDocument<T> doc;
        const auto& texts = AwkwardTexts();
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto text = Widen<T>(texts[i]);
            const auto number = Widen<T>(std::to_string(i));
            *doc.AddKey(doc.AddSection(Widen<T>("names")), text).value = number;
            *doc.AddKey(doc.AddSection(Widen<T>("values")), number).value = text;
            *doc.AddKey(doc.AddSection(text), text).value = text;
            doc.InsertKey(text, number, doc.MakeCursor(true));
        }
        ASSERT_EQ(doc.GetSection(0).name, std::basic_string<T>());
        ASSERT_EQ(doc.GetSection(0).order.size(), texts.size());

        std::string bytes = Save(doc);
        IniDocument<T> back;
        Load(back, bytes);
        EXPECT_EQ(KeysInOrder(back), KeysInOrder(doc)) << bytes;
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto text = Widen<T>(texts[i]);
            EXPECT_EQ(back.Find(Widen<T>("names"), text).GetValue(), Widen<T>(std::to_string(i))) << i;
            EXPECT_EQ(back.Find(text, text).GetValue(), text) << i;
        }
        // Written again as it was read.
        EXPECT_EQ(Save(back), bytes);
    };
    check(char());
    check(wchar_t());

    // One line per key: nothing in a name splits it or opens a section.
    IniDocument<char> diary;
    *diary.AddKey(diary.AddSection("Notebook"), "a=b").value = "0,0";
    *diary.AddKey(diary.AddSection("Notebook"), "[x]").value = "1,0";
    EXPECT_EQ(Save(diary), "[Notebook]\r\na\\=b=0,0\r\n\\[x]=1,0");
}

TEST_F(IniDocumentText, FilesWrittenBeforeNamesWereEscapedReadAsBefore)
{
    // Unescaped, a leading "[" opens a section, the first "=" splits, "]" ends a header, blanks
    // at the ends of names are dropped; the escapes that were always written keep their meaning.
    IniDocument<char> doc;
    Load(doc, "a=b=0,0\n  sp  =1\n[ Main ]x\n[s]=2\n\\#h\\;\\\\\\/\\/=\\n\\r");
    EXPECT_EQ(KeysInOrder(doc),
              (std::vector<std::string>{"", "a", "b=0,0", "", "sp", "1", "s", "#h;\\//", "\n\r"}));
    ASSERT_EQ(doc.SectionCount(), 3);
    EXPECT_EQ(doc.GetSection(1).name, "Main");
    EXPECT_TRUE(doc.GetSection(1).order.empty());
}

TEST_F(IniDocumentText, WideUnitsAFileCannotHoldAreLeftOutWithALogLine)
{
    // A wide document stores two bytes a character: a name or value past them is left out of the
    // file and logged, never written cut down to another text; the rest is saved.
    const std::string logPath = PathOf("log.html");
    Singletone<ProcessLog>::Instance()->Open(logPath.c_str());
    IniDocument<wchar_t> doc;
    const std::wstring wide(1, static_cast<wchar_t>(0x1F600));
    // The two units at the edge: U+FFFF is the last that two bytes hold, U+10000 the first they do not.
    const std::wstring last(1, static_cast<wchar_t>(0xFFFF));
    const std::wstring first(1, static_cast<wchar_t>(0x10000));
    *doc.AddKey(doc.AddSection(L"S"), L"before").value = L"1";
    *doc.AddKey(doc.AddSection(L"S"), L"name" + wide).value = L"2";
    *doc.AddKey(doc.AddSection(L"S"), L"value").value = L"x" + wide;
    *doc.AddKey(doc.AddSection(L"S"), L"after").value = L"3";
    *doc.AddKey(doc.AddSection(L"S"), L"edge" + last).value = last;
    *doc.AddKey(doc.AddSection(L"S"), L"past" + first).value = L"6";
    *doc.AddKey(doc.AddSection(L"T" + wide), L"k").value = L"4";
    *doc.AddKey(doc.AddSection(L"U"), L"k").value = L"5";
    std::string bytes = Save(doc);
    Singletone<ProcessLog>::Instance()->Close();

    IniDocument<wchar_t> back;
    Load(back, bytes);
    EXPECT_EQ(KeysInOrder(back), (std::vector<std::wstring>{L"S", L"before", L"1", L"S", L"after", L"3", L"S",
                                                            L"edge" + last, last, L"U", L"k", L"5"}));
    EXPECT_EQ(bytes,
              Utf16(L"[S]\r\nbefore=1\r\nafter=3\r\nedge" + last + L"=" + last + L"\r\n\r\n[U]\r\nk=5"));
    const std::string log = ReadBytes(logPath);
    EXPECT_NE(log.find("Ini key not saved: [S]"), std::string::npos) << log;
    EXPECT_NE(log.find("name?"), std::string::npos) << log;
    EXPECT_NE(log.find("value"), std::string::npos) << log;
    EXPECT_NE(log.find("past?"), std::string::npos) << log;
    size_t told = 0;
    for (size_t at = log.find("Ini key not saved"); at != std::string::npos;
         at = log.find("Ini key not saved", at + 1))
        ++told;
    EXPECT_EQ(told, 3u) << "the name, the value and U+10000 only: " << log;
    EXPECT_NE(log.find("Ini section not saved: [T?]"), std::string::npos) << log;
}

TEST_F(IniDocumentText, WideFilesDropTheirFirstTwoBytes)
{
    IniDocument<wchar_t> doc;
    Load(doc, std::string("XY") + Utf16(L"[M]\r\nk=\u0416", false));
    EXPECT_EQ(doc.Find(L"m", L"K").GetValue(), L"\u0416");
    EXPECT_EQ(Save(doc), Utf16(L"[M]\r\nk=\u0416"));

    // An odd trailing byte ends the stream; what was read stays.
    IniDocument<wchar_t> odd;
    Load(odd, Utf16(L"a=1\nb=2") + "\x41");
    EXPECT_EQ(odd.Find(L"", L"b").GetValue(), L"2");
}

TEST_F(IniDocumentText, LoadFailureKeepsContent)
{
    IniDocument<char> doc;
    *doc.AddKey(doc.AddSection("S"), "k").value = "v";
    EXPECT_FALSE(IniDocument<char>::LoadFile(PathOf("missing.ini").c_str(), doc));
    EXPECT_EQ(doc.Find("S", "k").GetValue(), "v");
    EXPECT_FALSE(IniDocument<char>::SaveFile(PathOf("no/such/folder/x.ini").c_str(), doc));

    // Loading replaces the content.
    Load(doc, "[T]\nq=1");
    EXPECT_FALSE(doc.HasKey("S", "k"));
    EXPECT_TRUE(doc.HasKey("T", "q"));
}

TEST_F(IniDocumentText, SaveReplacesAtomically)
{
    IniDocument<char> doc;
    *doc.AddKey(doc.AddSection("S"), "k").value = std::string(200000, 'x');
    std::string path = Write("keep.ini", "[S]\r\nk=old");

    // A write cut off by the file-size limit fails and leaves the old file whole.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = IniDocument<char>::SaveFile(path.c_str(), doc);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=old");
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(mDir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);

    EXPECT_TRUE(IniDocument<char>::SaveFile(path.c_str(), doc));
    EXPECT_EQ(ReadBytes(path).size(), 200000u + 7u);
}

TEST_F(IniDocumentText, WalkModeShowsNodesWithoutStoring)
{
    std::string path = Write("walk.prf", "; c\n[Main]\nName=0041\n[Other]\nName=x\n[main]\nname=0042");
    IniDocument<char> doc;
    IniStdIFile file(path.c_str());
    ASSERT_TRUE(file.IsOpen());
    IniReader<char> reader(doc, file, INI_SECTION | INI_KEY);
    std::vector<std::string> seen;
    for (; reader.cursor != IniDocument<char>::EndCursor(); reader.Next())
        seen.push_back(std::to_string(reader.cursor.kind) + ":" + reader.cursor.GetName() + "=" +
                       reader.cursor.GetValue());
    EXPECT_EQ(seen, (std::vector<std::string>{"1:Main=", "2:Name=0041", "1:Other=", "2:Name=x",
                                              "1:main=", "2:name=0042"}));
    EXPECT_EQ(doc.SectionCount(), 0);

    IniStdIFile missing(PathOf("nothing.prf").c_str());
    EXPECT_FALSE(missing.IsOpen());
    missing.SkipByteOrderMark(true);
    IniReader<char> none(doc, missing);
    EXPECT_EQ(none.cursor, IniDocument<char>::EndCursor());
}

TEST_F(IniDocumentText, WindowsNamesResolveOnTheDisk)
{
    // Backslashes and a folder matched without regard to case, through both name widths.
    fs::create_directories(mDir / "Profiles");
    std::wstring wideDir(mDir.wstring());
    std::wstring name = wideDir + L"\\profiles\\\u0416.ini";
    IniDocument<wchar_t> doc;
    *doc.AddKey(doc.AddSection(L"Main"), L"Profile").value = L"\"Ann\"";
    ASSERT_TRUE(IniDocument<wchar_t>::SaveFile(name.c_str(), doc));
    EXPECT_TRUE(fs::exists(mDir / "Profiles" / "\xD0\x96.ini"));
    IniDocument<wchar_t> back;
    ASSERT_TRUE(IniDocument<wchar_t>::LoadFile(name.c_str(), back));
    EXPECT_EQ(back.Find(L"main", L"profile").GetValue(), L"\"Ann\"");
    EXPECT_FALSE(IniDocument<wchar_t>::LoadFile((wideDir + L"\\nothing.ini").c_str(), back));
    EXPECT_TRUE(back.HasKey(L"Main", L"Profile"));

    std::string narrow = mDir.string() + "\\PROFILES\\a.prf";
    IniDocument<char> n;
    *n.AddKey(n.AddSection("S"), "k").value = "v";
    ASSERT_TRUE(IniDocument<char>::SaveFile(narrow.c_str(), n));
    EXPECT_TRUE(fs::exists(mDir / "Profiles" / "a.prf"));
    IniStdIFile file(narrow.c_str());
    EXPECT_TRUE(file.IsOpen());
}

TEST_F(IniDocumentText, StopAtASectionStillStoresTheWholeFile)
{
    // A store-mode reader told to stop at a section within it reads the rest into the document.
    std::string path = Write("stop.ini", "a=1\n[S]\nb=2\n[T]\nc=3");
    std::ifstream in(path, std::ios::binary);
    IniStdIStream stream(&in);
    IniDocument<char> doc;
    IniReader<char> reader(doc, stream, true, INI_SECTION | INI_IN_SECTION);
    EXPECT_EQ(reader.cursor, IniDocument<char>::EndCursor());
    EXPECT_EQ(doc.Find("T", "c").GetValue(), "3");
    EXPECT_EQ(doc.Find("", "a").GetValue(), "1");

    // A walk stops there instead.
    std::ifstream again(path, std::ios::binary);
    IniStdIStream walkStream(&again);
    IniDocument<char> scratch;
    IniReader<char> walk(scratch, walkStream, INI_KEY | INI_SECTION | INI_IN_SECTION);
    EXPECT_EQ(walk.cursor.GetName(), "a");
    walk.Next();
    EXPECT_EQ(walk.cursor, IniDocument<char>::EndCursor());
    EXPECT_EQ(scratch.SectionCount(), 0);
}

TEST_F(IniDocumentText, AnOpenBlockCommentIsClosedBeforeWhatFollows)
{
    // Left open at the end of the file it stays as it is; once something is written after it,
    // it is closed so the new text is not swallowed on the next load.
    IniDocument<char> doc;
    Load(doc, "[S]\na=1\n/* open\nstill");
    EXPECT_EQ(Save(doc), "[S]\na=1\n/* open\nstill");
    *doc.AddKey(doc.FindSection("S"), "b").value = "2";
    *doc.AddKey(doc.AddSection("T"), "c").value = "3";
    std::string bytes = Save(doc);
    EXPECT_EQ(bytes, "[S]\na=1\n/* open\nstill */\nb=2\n\n[T]\nc=3");
    IniDocument<char> back;
    Load(back, bytes);
    EXPECT_EQ(back.Find("S", "b").GetValue(), "2");
    EXPECT_EQ(back.Find("T", "c").GetValue(), "3");
}

TEST_F(IniDocumentText, NothingIsWrittenOntoALineComment)
{
    // The second "a" is dropped as a repeated key; the block comment that followed it on its
    // line must not be written onto the line of "; note", which would swallow "b".
    IniDocument<char> doc;
    Load(doc, "a=1\n; note\na=2 /* c */b=3");
    EXPECT_EQ(doc.Find("", "b").GetValue(), "3");
    std::string bytes = Save(doc);
    EXPECT_EQ(bytes, "a=1\n; note\n/* c */b=3");
    IniDocument<char> back;
    Load(back, bytes);
    EXPECT_EQ(back.Find("", "b").GetValue(), "3");
}

TEST_F(IniDocumentText, LoadsThroughTheArchivesFirst)
{
    PakTest::TempFolder folder;
    PakTest::ScopedPakInterface pak;
    PakTest::WriteArchive("main.pak", {{"RES\\SOUNDS.INI", "[Click]\r\nfile=packed"}});
    ASSERT_TRUE(pak->MountArchive("main.pak"));
    PakTest::WriteFile("res/sounds.ini", "[Click]\r\nfile=disk");
    PakTest::WriteFile("res/other.ini", "[Click]\r\nfile=disk");
    IniDocument<char> doc;
    ASSERT_TRUE(IniDocument<char>::LoadFile("res\\sounds.ini", doc));
    EXPECT_EQ(doc.Find("click", "file").GetValue(), "packed");
    ASSERT_TRUE(IniDocument<char>::LoadFile("RES/Other.ini", doc));
    EXPECT_EQ(doc.Find("click", "file").GetValue(), "disk");
    // Saving goes to the disk under the name given.
    *doc.Find("click", "file").value = "saved";
    ASSERT_TRUE(IniDocument<char>::SaveFile("res\\sounds.ini", doc));
    EXPECT_EQ(PakTest::ReadFile("res/sounds.ini"), "[Click]\r\nfile=saved");
}

TEST_F(IniDocumentText, ASlashRightAfterTheOpeningStarClosesTheBlock)
{
    // "/*/" is a whole comment: what follows on its line and below is read as usual.
    IniDocument<char> doc;
    Load(doc, "/*/ a=1\nb=2\n/*/");
    ASSERT_EQ(doc.SectionCount(), 1);
    EXPECT_EQ(EntryAt(doc, 0, 0).name, "/*/");
    EXPECT_EQ(EntryAt(doc, 0, 0).flags, unsigned(INI_COMMENT_BEGINS_LINE | INI_COMMENT_TEXT_FOLLOWS));
    EXPECT_EQ(doc.Find("", "a").GetValue(), "1");
    EXPECT_EQ(doc.Find("", "b").GetValue(), "2");
    // Being closed, it gets no closing text when something is written after it.
    *doc.AddKey(doc.AddSection("S"), "c").value = "3";
    std::string bytes = Save(doc);
    EXPECT_EQ(bytes, "/*/a=1\nb=2\n/*/\n\n[S]\nc=3");
    IniDocument<char> back;
    Load(back, bytes);
    EXPECT_EQ(back.Find("", "a").GetValue(), "1");
    EXPECT_EQ(back.Find("S", "c").GetValue(), "3");
}

TEST_F(IniDocumentText, AFailedRenameLeavesTheTargetAndNoTemporaryFile)
{
    // The target is a folder: the new file is written and flushed, but cannot replace it.
    fs::create_directories(mDir / "busy.ini" / "inside");
    IniDocument<char> doc;
    *doc.AddKey(doc.AddSection("S"), "k").value = "v";
    EXPECT_FALSE(IniDocument<char>::SaveFile(PathOf("busy.ini").c_str(), doc));
    EXPECT_TRUE(fs::is_directory(mDir / "busy.ini" / "inside"));
    int files = 0;
    for (const auto& e : fs::directory_iterator(mDir)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(IniDocumentText, LeftoversOfACutOffSaveDoNotBlockLaterSaves)
{
    // A process with our id that died mid-save left its temporary files behind; run in a child
    // so the files can carry the id of the process that saves.
    std::string path = Write("keep.ini", "[S]\r\nk=old");
    EXPECT_EXIT(
        {
            for (int n = 0; n < 4096; ++n)
                std::ofstream(path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(n)) << "x";
            IniDocument<char> doc;
            *doc.AddKey(doc.AddSection("S"), "k").value = "new";
            std::exit(IniDocument<char>::SaveFile(path.c_str(), doc) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(path), "[S]\r\nk=new");
}
