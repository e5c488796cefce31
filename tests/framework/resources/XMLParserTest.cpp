// The framework's own XML reader: node sequence, quirks, entities, errors and encodings.
#include "framework/resources/XMLParser.h"

#include "PakTestSupport.h"

#include <gtest/gtest.h>

using namespace Pavo;
using namespace PakTest;

namespace {

// One line per node: type letter, [section], value, attributes in order, declaration text.
std::wstring Describe(const XMLParserElement& e)
{
    // The node's mType value indexes this string, so its letters must follow the enum's order; the
    // expected lists below show text nodes as T, starts as S, ends as E and the TYPE_INSTRUCTION
    // declaration as D.
    static const wchar_t kTypes[] = L"?SETDC";
    std::wstring out(1, kTypes[e.mType]);
    out += L"[" + e.mSection + L"]" + e.mValue;
    // Names come from mAttributeOrder and each value is looked up with at(). A name kept in the
    // map but not in the order, such as the "/" of an empty element, is never printed.
    for (const std::wstring& name : e.mAttributeOrder)
        out += L" " + name + L"=" + e.mAttributes.at(name);
    // Only declarations carry instruction text. It is printed raw, so "<?xml version="1.0"?>"
    // gives {␣version="1.0"} with its leading space.
    if (e.mType == XMLParserElement::TYPE_INSTRUCTION)
        out += L"{" + e.mInstruction + L"}";
    return out;
}

// Everything one parse produced: the nodes read before the parser stopped, and its state at that
// point.
struct Parsed
{
    std::vector<std::wstring> nodes;
    bool failed = false;
    std::wstring error;
    int line = 0;
};

// Reads nodes until NextElement returns false, whether because the input ended or because of an
// error. The failure, error text and line are then read in either case.
Parsed ParseFile(const std::string& path)
{
    Parsed result;
    XMLParser parser;
    // When the open fails, no node is read, but the error fields below still record why.
    if (parser.OpenFile(path)) {
        XMLParserElement element;
        while (parser.NextElement(&element))
            result.nodes.push_back(Describe(element));
    }
    // Failure is taken from HasFailed, not from NextElement's return. A clean end and an error
    // both stop the loop.
    result.failed = parser.HasFailed();
    result.error = parser.GetErrorText();
    result.line = parser.GetCurrentLine();
    return result;
}

class XMLParserTest : public ::testing::Test
{
protected:
    TempFolder mFolder;

    // Every call writes to the same name, doc.xml, so each case in a loop parses under that one
    // file name.
    Parsed Parse(const std::string& bytes)
    {
        WriteFile("doc.xml", bytes);
        return ParseFile("doc.xml");
    }
};

TEST_F(XMLParserTest, NodeSequenceOfAManifest)
{
    // Shows the section path in use. A start's section lists its ancestors joined by "/". An end's
    // section also includes the element itself. The comment produces no node.
    Parsed p = Parse("<?xml version=\"1.0\"?>\n"
                     "<!-- resources -->\n"
                     "<ResourceManifest>\n"
                     "  <Resources id=\"Common\">\n"
                     "    <SetDefaults path = \"images\" idprefix=IMAGE_ />\n"
                     "    <Image id=\"CURSOR\" path=\"cursor.png\"/>\n"
                     "    <Text>  some   spaced\n\ttext  </Text>\n"
                     "    <Quoted>\"  kept   as  is <b>\"</Quoted>\n"
                     "  </Resources>\n"
                     "</ResourceManifest>\n");
    // The error is narrowed one wide character at a time, which only keeps ASCII messages
    // readable.
    ASSERT_FALSE(p.failed) << std::string(p.error.begin(), p.error.end());
    // Unquoted text is trimmed, and its runs of white space become single spaces: "  some
    // spaced\n\ttext  " gives "some spaced text". Text starting with a quote keeps every character
    // up to its closing quote, including "<b>". A self-closing element gives a start followed at
    // once by its own end.
    const std::vector<std::wstring> expected = {
        L"D[]xml{ version=\"1.0\"}",
        L"S[]ResourceManifest",
        L"S[ResourceManifest]Resources id=Common",
        L"S[ResourceManifest/Resources]SetDefaults path=images idprefix=IMAGE_",
        L"E[ResourceManifest/Resources/SetDefaults]SetDefaults",
        L"S[ResourceManifest/Resources]Image id=CURSOR path=cursor.png",
        L"E[ResourceManifest/Resources/Image]Image",
        L"S[ResourceManifest/Resources]Text",
        L"T[ResourceManifest/Resources/Text]some spaced text",
        L"E[ResourceManifest/Resources/Text]Text",
        L"S[ResourceManifest/Resources]Quoted",
        L"T[ResourceManifest/Resources/Quoted]\"  kept   as  is <b>\"",
        L"E[ResourceManifest/Resources/Quoted]Quoted",
        L"E[ResourceManifest/Resources]Resources",
        L"E[ResourceManifest]ResourceManifest",
    };
    EXPECT_EQ(p.nodes, expected);
    EXPECT_EQ(p.line, 12);
}

TEST_F(XMLParserTest, KeptQuirks)
{
    struct Case
    {
        const char* text;
        std::vector<std::wstring> nodes;
    };
    const Case cases[] = {
        // An "=" inside quotes is dropped.
        {"<a v=\"x=y\"></a>", {L"S[]a v=xy", L"E[a]a"}},
        // A trailing "/" in the last attribute value makes an empty element, quoted or not.
        {"<a v=\"dir/\">", {L"S[]a v=dir", L"E[a]a"}},
        {"<a v=dir/>", {L"S[]a v=dir", L"E[a]a"}},
        {"<a =\"x/\">", {L"S[]a =x", L"E[a]a"}},
        // A lone "/" attribute closes the element; it is kept in the map but not the order.
        {"<a k=1 />", {L"S[]a k=1", L"E[a]a"}},
        // "<!--" needs white space after it to open a comment.
        {"<!-- c --><a/>", {L"S[]a", L"E[a]a"}},
        {"<!--c--><a/>", {L"S[]!--c--", L"S[!--c--]a", L"E[!--c--/a]a"}},
        // Attributes without a value, spaces around "=", a name given twice is listed twice.
        {"<a x y = 2 x=3></a>", {L"S[]a x=3 y=2 x=3", L"E[a]a"}},
        {"<a e=\"\" f=\"1\"></a>", {L"S[]a e= f=1", L"E[a]a"}},
        // Quotes in text are kept, and so is everything between them.
        {"<t> say \"a  <b>\" now </t>", {L"S[]t", L"T[t]say \"a  <b>\" now", L"E[t]t"}},
        // Entities are decoded in text, names and values.
        {"<a v=\"&lt;&amp;&gt;\">x &quot;y&apos; &nbsp;&cr;&foo;z</a>",
         {L"S[]a v=<&>", L"T[a]x \"y'  \n&z", L"E[a]a"}},
    };
    // Every case must parse without failure and give exactly its listed nodes. The case text
    // labels any mismatch.
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_FALSE(p.failed) << c.text;
        EXPECT_EQ(p.nodes, c.nodes) << c.text;
    }
}

// Checks the element map directly, because Describe prints only attributes listed in
// mAttributeOrder.
TEST_F(XMLParserTest, EmptyElementKeepsTheSlashAttributeInTheMap)
{
    WriteFile("doc.xml", "<a k=1 />");
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile("doc.xml"));
    XMLParserElement e;
    ASSERT_TRUE(parser.NextElement(&e));
    // Two entries: "k" and the "/" that made the element empty.
    EXPECT_EQ(e.mAttributes.size(), 2u);
    EXPECT_EQ(e.mAttributes.count(L"/"), 1u);
    EXPECT_EQ(e.mAttributeOrder, std::vector<std::wstring>{L"k"});
}

TEST(XMLDecodeTest, Entities)
{
    struct Case
    {
        const wchar_t* in;
        const wchar_t* out;
    };
    // An unknown or numeric entity collapses to a bare "&", so "&#65;" is not turned into a
    // letter. "&amp;lt;" is decoded only once, to "&lt;". Without a closing ";" the text is left
    // as it is.
    const Case cases[] = {
        {L"&foo;", L"&"},       {L"a & b", L"a & b"},
        {L"&amp;lt;", L"&lt;"}, {L"&lt;&gt;&quot;&apos;&nbsp;&cr;", L"<>\"' \n"},
        {L"&#65;", L"&"},       {L"x&;y", L"x&y"},
        {L"&lt", L"&lt"},       {L"", L""},
    };
    // On a mismatch, the input's length is printed to tell the cases apart.
    for (const Case& c : cases)
        EXPECT_EQ(XMLDecode(c.in), c.out) << std::wstring(c.in).size();
}

TEST_F(XMLParserTest, ErrorsCarryTheirTextAndLine)
{
    struct Case
    {
        std::string text;
        const wchar_t* error;
        int line;
        size_t nodesBefore;
    };
    const Case cases[] = {
        {"\n</a>", L"Unexpected End", 2, 0},
        {"<a>\n\n</b>", L"End 'b' Doesn't Match Start 'a'", 3, 1},
        {"<a <b>", L"Unexpected '<'", 1, 0},
        {"<a>x > y</a>", L"Unexpected '>'", 1, 1},
        {"<a>\n<b", L"Unexpected End of File", 2, 1},
        {"<a>text", L"Unexpected End of File", 1, 1},
        {"<a>\x01</a>", L"Illegal Character", 1, 1},
        {"<!-- never closed", L"Unexpected End of File", 1, 0},
        {"\xEF\xBB\xBF<a>\xC0\x80</a>", L"Illegal Character", 1, 1},
        {"\xEF\xBB\xBF<a>x\xC0\x80</a>", L"Illegal Character", 1, 1},
        {"\xEF\xBB\xBF<a b=\"\xE9\"/>", L"Illegal Character", 1, 0},
        {"\xEF\xBB\xBF\xE9", L"Illegal Character", 1, 0},
    };
    // Each case must fail with exactly its message and line, after returning exactly the expected
    // number of nodes.
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_TRUE(p.failed) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
        EXPECT_EQ(p.line, c.line) << c.text;
        EXPECT_EQ(p.nodes.size(), c.nodesBefore) << c.text;
    }

    // When the file cannot be opened, no line has been read, so the line stays 0. The message
    // repeats the path as given.
    Parsed missing = ParseFile("missing/file.xml");
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.error, L"Unable to open file missing/file.xml");
    EXPECT_EQ(missing.line, 0);

    // The end of the input between nodes is no error.
    Parsed fine = Parse("<a/>\n\n");
    EXPECT_FALSE(fine.failed);
    // "<a/>" gives its start and its end; the trailing blank lines add nothing.
    EXPECT_EQ(fine.nodes.size(), 2u);
}

TEST_F(XMLParserTest, IllegalUtf8Sequences)
{
    const char* cases[] = {
        "\x80",             // continuation byte as lead
        "\xC0\x80",         // overlong
        "\xC1\xBF",         // overlong
        "\xE0\x80\x80",     // overlong
        "\xF0\x80\x80\x80", // overlong
        "\xED\xA0\x80",     // surrogate
        "\xEF\xBF\xBF",     // U+FFFF
        "\xEF\xBF\xBE",     // U+FFFE
        "\xFC\x80",         // lead too large
        "\xC3\x28",         // bad continuation
        "\xE2\x82",         // cut short
    };
    for (const char* bad : cases) {
        // The UTF-8 prefix makes the parser decode UTF-8. The "x" places the bad bytes inside text
        // that has already begun.
        Parsed p = Parse(std::string("\xEF\xBB\xBF<a>x") + bad + "</a>");
        EXPECT_TRUE(p.failed) << bad;
        EXPECT_EQ(p.error, L"Illegal Character") << bad;
        // At the top level too.
        Parsed top = Parse(std::string("\xEF\xBB\xBF") + bad);
        EXPECT_EQ(top.error, L"Illegal Character") << bad;
    }
}

// The same document in every encoding, from the disk and from an archive.
class XMLEncodingTest : public ::testing::Test
{
protected:
    // U+0420 (a letter whose low byte is a space), U+0A0D (CR LF as UTF-16 LE bytes),
    // U+041A (Ctrl-Z as its low byte), U+00E9 and a character beyond U+FFFF.
    static std::u32string Document()
    {
        // Every line ends in CR LF. The expected line of 6 means each CR LF pair counts as one
        // line end.
        return U"<?xml version=\"1.0\"?>\r\n<r n=\"\u0420\u0A0D\">\r\n  <i v=\"\u041A\u00E9\"/>\r\n"
               U"  <t>\U0001F600 \u0420x</t>\r\n</r>\r\n";
    }

    static std::vector<std::wstring> Expected()
    {
        // U+1F600 is expected as the pair D83D DE00. Nodes hold UTF-16 units whichever encoding
        // the file used.
        return {L"D[]xml{ version=\"1.0\"}",
                std::wstring(L"S[]r n=") + wchar_t(0x420) + wchar_t(0xA0D),
                std::wstring(L"S[r]i v=") + wchar_t(0x41A) + wchar_t(0xE9),
                L"E[r/i]i",
                L"S[r]t",
                std::wstring(L"T[r/t]") + wchar_t(0xD83D) + wchar_t(0xDE00) + L" " + wchar_t(0x420) + L"x",
                L"E[r/t]t",
                L"E[r]r"};
    }

    // Encodes each code point in 1 to 4 bytes by range. For example, U+00E9 gives 0xC0|(0xE9>>6) =
    // C3, then 0x80|(0xE9&0x3F) = A9.
    static std::string Utf8(const std::u32string& s)
    {
        std::string out;
        for (char32_t c : s) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    static std::string Utf16(const std::u32string& s, bool bigEndian)
    {
        std::string out;
        // Appends one 16-bit unit in the chosen byte order. 0xFEFF becomes FF FE in little-endian
        // and FE FF in big-endian.
        auto unit = [&](uint32_t u) {
            char hi = static_cast<char>(u >> 8);
            char lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        };
        // The file starts with U+FEFF, which marks its byte order.
        unit(0xFEFF);
        for (char32_t c : s) {
            if (c < 0x10000) {
                unit(c);
            } else {
                // Characters beyond U+FFFF become a surrogate pair. For U+1F600: 0x1F600-0x10000 =
                // 0xF600; 0xF600>>10 = 0x3D gives D83D, and 0xF600&0x3FF = 0x200 gives DE00.
                unit(0xD800 + ((c - 0x10000) >> 10));
                unit(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        return out;
    }

    using NamedFile = std::pair<const char*, std::string>;

    // Writes each file under "disk/" and into an archive mounted as "pak/", then parses every copy
    // and hands the result to check.
    template <class Check> void ParseFromDiskAndArchive(const std::vector<NamedFile>& files, Check check)
    {
        std::vector<Entry> entries;
        for (const auto& [name, bytes] : files) {
            WriteFile(std::string("disk/") + name, bytes);
            // Inside the archive, entries are named "PAK\" plus the file name, but they are parsed
            // below through the "pak/" folder.
            entries.push_back({std::string("PAK\\") + name, bytes});
        }
        ScopedPakInterface pak;
        WriteArchive("main.pak", entries);
        // The archive must be mounted before any "pak/" path is parsed. A failed ASSERT here only
        // returns from this helper, so check is never called.
        ASSERT_TRUE(pak->MountArchive("main.pak"));
        for (const auto& [name, bytes] : files) {
            // Each file is checked twice: once from the disk copy and once from the archive copy.
            for (std::string folder : {"disk/", "pak/"}) {
                SCOPED_TRACE(folder + name);
                check(ParseFile(folder + name));
            }
        }
    }

    TempFolder mFolder;
};

TEST_F(XMLEncodingTest, EveryEncodingGivesTheSameNodesFromDiskAndArchive)
{
    ParseFromDiskAndArchive(
        {
            {"utf8.xml", "\xEF\xBB\xBF" + Utf8(Document())},
            {"utf16le.xml", Utf16(Document(), false)},
            {"utf16be.xml", Utf16(Document(), true)},
        },
        [](const Parsed& p) {
            EXPECT_FALSE(p.failed) << std::string(p.error.begin(), p.error.end());
            EXPECT_EQ(p.nodes, Expected());
            EXPECT_EQ(p.line, 6);
        });
}

TEST_F(XMLEncodingTest, LineEndsInsideQuotesReadAlikeFromDiskAndArchive)
{
    // CR LF inside a quoted value: the disk's text mode and the archive give the same LF.
    const std::string body = "<a v=\"one\r\ntwo\">\r\n\"x\r\ny\"</a>\r\n";
    // Each CR LF inside the quoted value and inside the quoted text becomes a single LF.
    const std::vector<std::wstring> expected = {L"S[]a v=one\ntwo", L"T[a]\"x\ny\"", L"E[a]a"};
    ParseFromDiskAndArchive({{"plain.xml", body}, {"utf8.xml", "\xEF\xBB\xBF" + body}}, [&](const Parsed& p) {
        EXPECT_FALSE(p.failed);
        EXPECT_EQ(p.nodes, expected);
        EXPECT_EQ(p.line, 5);
    });
}

TEST_F(XMLEncodingTest, ErrorsAndLinesAreTheSameInEveryEncodingFromDiskAndArchive)
{
    const std::u32string text = U"<r>\r\n  <\u0420 n=\"\u0A0D\">\r\n  </r>\r\n";
    const std::wstring error = std::wstring(L"End 'r' Doesn't Match Start '") + wchar_t(0x420) + L"'";
    ParseFromDiskAndArchive(
        {
            {"e8.xml", "\xEF\xBB\xBF" + Utf8(text)},
            {"e16le.xml", Utf16(text, false)},
            {"e16be.xml", Utf16(text, true)},
        },
        [&](const Parsed& p) {
            EXPECT_TRUE(p.failed);
            EXPECT_EQ(p.error, error);
            EXPECT_EQ(p.line, 3);
            // The two starts, r and U+0420, come before the failure.
            EXPECT_EQ(p.nodes.size(), 2u);
        });
}

TEST_F(XMLEncodingTest, Utf8BeyondUtf16IsStoredAsReplacementCharacter)
{
    // Well-formed 4- and 5-byte forms past U+10FFFF are characters, not errors.
    WriteFile("far.xml", "\xEF\xBB\xBF<a>\xF4\x90\x80\x80|\xF8\x88\x80\x80\x80</a>");
    Parsed p = ParseFile("far.xml");
    EXPECT_FALSE(p.failed) << std::string(p.error.begin(), p.error.end());
    // Each out-of-range form becomes a single U+FFFD unit, not a pair.
    EXPECT_EQ(p.nodes,
              (std::vector<std::wstring>{
                  L"S[]a", std::wstring(L"T[a]") + wchar_t(0xFFFD) + L"|" + wchar_t(0xFFFD), L"E[a]a"}));
}

TEST_F(XMLEncodingTest, EightBitFilesGiveByteValues)
{
    // There is no UTF-8 prefix, so each byte is read as its own value. E9 here is a character,
    // whereas after the prefix it gives "Illegal Character".
    WriteFile("latin.xml", "<a v=\"\xE9\xFF\">\xC0</a>");
    Parsed p = ParseFile("latin.xml");
    ASSERT_FALSE(p.failed);
    EXPECT_EQ(p.nodes, (std::vector<std::wstring>{std::wstring(L"S[]a v=") + wchar_t(0xE9) + wchar_t(0xFF),
                                                  std::wstring(L"T[a]") + wchar_t(0xC0), L"E[a]a"}));
}

TEST_F(XMLEncodingTest, UnpairedSurrogateEndsUtf16Input)
{
    std::string bytes = Utf16(U"<a>y", false);
    // In little-endian, these bytes are the unit D83D followed by "x" (0x0078), which cannot
    // complete the pair.
    bytes += std::string("\x3D\xD8x\x00", 4); // a lead surrogate followed by "x"
    WriteFile("bad.xml", bytes);
    Parsed p = ParseFile("bad.xml");
    EXPECT_TRUE(p.failed);
    EXPECT_EQ(p.error, L"Unexpected End of File");
    // Only a's start is returned: the input stops before "y" can end as a text node.
    EXPECT_EQ(p.nodes.size(), 1u);
}

} // namespace
