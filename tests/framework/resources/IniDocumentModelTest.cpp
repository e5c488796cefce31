// The in-memory model of IniDocument: cursor walks, lookups, where inserts land, erasure.
#include "framework/resources/IniDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pavo;

namespace {

using Doc = IniDocument<char>;
using Cursor = IniCursor<char>;

IniEntry<char> Comment(const std::string& text, uint32_t flags = INI_COMMENT_BEGINS_LINE)
{
    IniEntry<char> e;
    e.kind = INI_COMMENT;
    e.name = text;
    e.flags = flags;
    return e;
}

void Set(Doc& doc, const std::string& section, const std::string& key, const std::string& value)
{
    Cursor c = doc.AddKey(doc.AddSection(section), key);
    *c.value = value;
}

// The cursor with the default mask (sections, keys and comments).
Cursor Any(Cursor c)
{
    c.mask = INI_SECTION | INI_KEY | INI_COMMENT;
    return c;
}

// "kind:name" for every stop of a walk.
std::vector<std::string> Walk(Cursor c)
{
    std::vector<std::string> out;
    for (; c != Doc::EndCursor(); c.Next())
        out.push_back(std::to_string(c.kind) + ":" + c.GetName());
    return out;
}

// [A] x=1 ;c y=2 / [B] z=3 / [C] (empty)
void Fill(Doc& doc)
{
    Set(doc, "A", "x", "1");
    doc.InsertEntry(Comment(";c"), Doc::EndCursor());
    Set(doc, "A", "y", "2");
    Set(doc, "B", "z", "3");
    doc.AddSection("C");
}

} // namespace

TEST(IniDocumentModel, CursorWalksFollowMasks)
{
    Doc doc;
    Fill(doc);
    using V = std::vector<std::string>;
    EXPECT_EQ(Walk(doc.MakeCursor(true)), (V{"1:A", "2:x", "4:;c", "2:y", "1:B", "2:z", "1:C"}));
    EXPECT_EQ(Walk(doc.MakeCursor(true, INI_KEY)), (V{"2:x", "2:y", "2:z"}));
    EXPECT_EQ(Walk(doc.MakeCursor(true, INI_SECTION)), (V{"1:A", "1:B", "1:C"}));
    EXPECT_EQ(Walk(doc.MakeCursor(true, INI_SECTION | INI_COMMENT)), (V{"1:A", "4:;c", "1:B", "1:C"}));
    EXPECT_EQ(Walk(doc.MakeCursor(false)), V{});

    // A section cursor walks only its own section's entries, then ends.
    Cursor a = doc.FindSection("a");
    EXPECT_EQ(a.mask, INI_KEY | INI_COMMENT | INI_IN_SECTION);
    a.Next();
    EXPECT_EQ(Walk(a), (V{"2:x", "4:;c", "2:y"}));

    std::vector<std::string> keys;
    EXPECT_TRUE(doc.GetKeyNames("A", keys));
    EXPECT_EQ(keys, (V{"x", "y"}));
    EXPECT_TRUE(doc.GetKeyNames("C", keys));
    EXPECT_FALSE(doc.GetKeyNames("missing", keys));
    EXPECT_EQ(keys.size(), 2u);

    Doc empty;
    EXPECT_EQ(empty.MakeCursor(true), Doc::EndCursor());
    EXPECT_EQ(empty.MakeCursor(true, INI_KEY), Doc::EndCursor());
}

TEST(IniDocumentModel, LookupsIgnoreAsciiCaseOnly)
{
    Doc doc;
    Set(doc, "Main", "name", "ann");
    Cursor c = doc.Find("MAIN", "Name");
    ASSERT_NE(c, Doc::EndCursor());
    EXPECT_EQ(c.kind, INI_KEY);
    EXPECT_EQ(c.GetValue(), "ann");
    EXPECT_EQ(doc.FindSection("main").GetName(), "Main"); // stored as first met
    EXPECT_TRUE(doc.HasKey("mAiN", "NAME"));
    EXPECT_FALSE(doc.HasKey("Main", "names"));
    EXPECT_FALSE(doc.HasKey("Other", "name"));
    EXPECT_EQ(doc.Find("Other", "name"), Doc::EndCursor());

    // Bytes above 0x7F are not folded.
    Set(doc, "S", "\xC0", "1");
    EXPECT_FALSE(doc.HasKey("S", "\xE0"));

    IniDocument<wchar_t> w;
    *w.AddKey(w.AddSection(L"Main"), L"Profile").value = L"x";
    EXPECT_TRUE(w.HasKey(L"MAIN", L"profile"));
}

TEST(IniDocumentModel, ExistingKeysAndSectionsAreReturnedUnchanged)
{
    Doc doc;
    Set(doc, "Options", "volume", "5");
    auto r = doc.InsertKey("Volume", "9", Doc::EndCursor());
    EXPECT_FALSE(r.second);
    EXPECT_EQ(r.first.GetName(), "volume");
    EXPECT_EQ(r.first.GetValue(), "5");

    auto s = doc.InsertSection("OPTIONS", Doc::EndCursor());
    EXPECT_FALSE(s.second);
    EXPECT_EQ(s.first.sectionIndex, 0);
    EXPECT_EQ(doc.SectionCount(), 1);

    // Setting twice through AddSection/AddKey leaves one key with the second value.
    Set(doc, "Main", "Name", "first");
    Set(doc, "main", "NAME", "second");
    EXPECT_EQ(doc.SectionCount(), 2);
    EXPECT_EQ(doc.GetSection(1).order.size(), 1u);
    EXPECT_EQ(doc.Find("Main", "Name").GetValue(), "second");
}

TEST(IniDocumentModel, InsertPositions)
{
    // A key at the end of an empty document creates the unnamed section first.
    Doc a;
    auto k = a.InsertKey("k", "v", Doc::EndCursor());
    EXPECT_TRUE(k.second);
    ASSERT_EQ(a.SectionCount(), 1);
    EXPECT_EQ(a.GetSection(0).name, "");
    EXPECT_EQ(k.first.sectionIndex, 0);

    // A section at the end of an empty document becomes section 0.
    Doc b;
    auto s = b.InsertSection("S", Doc::EndCursor());
    EXPECT_TRUE(s.second);
    EXPECT_EQ(s.first.sectionIndex, 0);

    // A key before a named section 0 creates the unnamed section at the front.
    auto front = b.InsertKey("k", "v", b.FindSection("S"));
    EXPECT_TRUE(front.second);
    ASSERT_EQ(b.SectionCount(), 2);
    EXPECT_EQ(b.GetSection(0).name, "");
    EXPECT_EQ(b.GetSection(1).name, "S");
    EXPECT_EQ(b.GetSection(1).position, 1);
    EXPECT_EQ(b.Find("", "k").sectionIndex, 0);

    // A named section never goes before the unnamed one; an unnamed one always goes first.
    auto t = b.InsertSection("T", b.MakeCursor(true));
    EXPECT_EQ(t.first.sectionIndex, 1);
    EXPECT_EQ(b.GetSection(2).name, "S");
    Doc c;
    c.AddSection("X");
    c.InsertSection("", c.EndCursor());
    EXPECT_EQ(c.GetSection(0).name, "");

    // Before section s > 0: at the end of section s-1.  Before an entry: in front of it.
    Doc d;
    Fill(d);
    auto r = d.InsertKey("w", "", d.FindSection("B"));
    EXPECT_EQ(r.first.sectionIndex, 0);
    EXPECT_EQ(r.first.entryIndex, 3);
    auto before = d.InsertEntry(Comment("#first"), d.Find("A", "x"));
    EXPECT_EQ(before.first.entryIndex, 0);
    EXPECT_EQ(before.first.kind, INI_COMMENT);
    EXPECT_EQ(d.Find("A", "x").entryIndex, 1); // positions renumbered
    EXPECT_EQ(d.Find("A", "w").entryIndex, 4);

    // AddKey lands at the end of the cursor's section, also from a cursor on an entry.
    auto added = d.AddKey(d.Find("A", "x"), "late");
    EXPECT_EQ(added.sectionIndex, 0);
    EXPECT_EQ(added.entryIndex, 5);
    auto inLast = d.AddKey(d.FindSection("C"), "c1");
    EXPECT_EQ(inLast.sectionIndex, 2);
}

TEST(IniDocumentModel, EraseReturnsWhatFollows)
{
    Doc doc;
    Fill(doc);
    // An entry in the middle: the next entry.
    Cursor c = doc.Erase(Any(doc.Find("A", "x")));
    EXPECT_EQ(c.kind, INI_COMMENT);
    EXPECT_EQ(c.GetName(), ";c");
    EXPECT_FALSE(doc.HasKey("A", "x"));
    EXPECT_EQ(doc.Find("A", "y").entryIndex, 1);
    // The last entry of a section: the next section.
    c = doc.Erase(Any(doc.Find("A", "y")));
    EXPECT_EQ(c.kind, INI_SECTION);
    EXPECT_EQ(c.GetName(), "B");
    // A section: the one that now has its index; its keys are gone from the index.
    c = doc.Erase(Any(doc.FindSection("B")));
    EXPECT_EQ(c.GetName(), "C");
    EXPECT_EQ(doc.FindSection("C").sectionIndex, 1);
    EXPECT_FALSE(doc.HasKey("B", "z"));
    doc.AddSection("B"); // the name is free again
    EXPECT_EQ(doc.FindSection("b").sectionIndex, 2);
    // The last entry of the last section: the end.
    Set(doc, "B", "q", "1");
    EXPECT_EQ(doc.Erase(Any(doc.Find("B", "q"))), Doc::EndCursor());
    // The last section: the end; the end: the end.
    EXPECT_EQ(doc.Erase(Any(doc.FindSection("B"))), Doc::EndCursor());
    EXPECT_EQ(doc.Erase(Doc::EndCursor()), Doc::EndCursor());

    // A result whose kind is outside the mask moves on: with a section cursor's mask the walk
    // goes into the next section's entries; with a keys-only cursor to the next key.
    Doc e;
    Fill(e);
    Cursor inSection = e.Erase(e.Find("A", "y"));
    EXPECT_EQ(inSection.kind, INI_KEY);
    EXPECT_EQ(inSection.GetName(), "z");

    Doc d;
    Fill(d);
    Cursor keys = d.MakeCursor(true, INI_KEY);
    Cursor next = d.Erase(keys);
    EXPECT_EQ(next.kind, INI_KEY);
    EXPECT_EQ(next.GetName(), "y");
}

TEST(IniDocumentModel, ValuePointerWritesAndGetInt)
{
    Doc doc;
    Set(doc, "Main", "CRC", "");
    Cursor c = doc.Find("Main", "CRC");
    EXPECT_EQ(c.GetInt(), 0);
    struct Case
    {
        const char* text;
        int value;
    } cases[] = {{"12345", 12345},
                 {"  -7x", -7},
                 {"+3", 3},
                 {"abc", 0},
                 {"65535", 65535},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& k : cases) {
        *doc.Find("main", "crc").value = k.text;
        EXPECT_EQ(doc.Find("Main", "CRC").GetInt(), k.value) << k.text;
    }
    // A comment has no value pointer; the end cursor has no name.
    doc.InsertEntry(Comment("; x"), Doc::EndCursor());
    Cursor walk = doc.MakeCursor(true, INI_COMMENT);
    EXPECT_EQ(walk.value, nullptr);
    EXPECT_EQ(walk.GetValue(), "");
    EXPECT_EQ(Doc::EndCursor().name, nullptr);
    EXPECT_EQ(Doc::EndCursor().GetName(), "");
}
