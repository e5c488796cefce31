// Archive mounting and the reads of an open archive entry.
#include "PakTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>

using namespace PakTest;

namespace {

class PakArchiveTest : public ::testing::Test
{
protected:
    TempFolder mFolder;
    ScopedPakInterface mPak;

    PakFile* OpenEntry(const char* name)
    {
        PakFile* file = mPak->OpenEntry(name, "rb");
        EXPECT_NE(file, nullptr) << name;
        if (file != nullptr) {
            EXPECT_NE(file->mRecord, nullptr) << name << " should come from an archive";
        }
        return file;
    }
};

TEST_F(PakArchiveTest, MountsTableAndServesDescrambledBytes)
{
    WriteArchive("main.pak",
                 {{"DATA\\A.TXT", "alpha"}, {"DATA\\GUI\\B.BIN", std::string("\0\x01\xff\r\n", 5)}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));

    EXPECT_EQ(OpenAndReadAll("data/a.txt"), "alpha");
    EXPECT_EQ(OpenAndReadAll("Data\\Gui\\b.bin"), std::string("\0\x01\xff\r\n", 5));

    // The archive's own name yields the whole archive, descrambled, from its first byte.
    std::string plain =
        PlainArchive({{"DATA\\A.TXT", "alpha"}, {"DATA\\GUI\\B.BIN", std::string("\0\x01\xff\r\n", 5)}});
    EXPECT_EQ(OpenAndReadAll("MAIN.PAK"), plain);

    // The data of the first record starts right after the end marker.
    const PakRecord& a = mPak->mPakRecordMap.at("DATA\\A.TXT");
    EXPECT_EQ(a.mStartPos, static_cast<int64_t>(plain.find("alpha")));
    EXPECT_EQ(a.mSize, 5);
    EXPECT_EQ(a.mFileName, "DATA\\A.TXT");
}

TEST_F(PakArchiveTest, EmptyTableRegistersOnlyTheArchiveItself)
{
    WriteArchive("game.dat", {});
    ASSERT_TRUE(mPak->MountArchive("game.dat"));
    ASSERT_EQ(mPak->mPakRecordMap.size(), 1u);
    EXPECT_EQ(mPak->mPakRecordMap.begin()->first, "GAME.DAT");
}

TEST_F(PakArchiveTest, RefusedArchivesRegisterNoTableNames)
{
    struct Case
    {
        const char* what;
        ArchiveOptions options;
    };
    const Case cases[] = {
        {"wrong magic", {0x12345678u, PAK_VERSION, true}},
        {"version 1", {PAK_MAGIC, 1, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedPakInterface pak;
        WriteArchive("bad.pak", {{"X.TXT", "archived"}}, c.options);
        WriteFile("x.txt", "on disk");
        EXPECT_FALSE(pak->MountArchive("bad.pak"));
        EXPECT_EQ(pak->mPakRecordMap.count("X.TXT"), 0u);
        EXPECT_EQ(OpenAndReadAll("x.txt"), "on disk");
    }
}

TEST_F(PakArchiveTest, UnopenableOrEmptyFilesFailToMount)
{
    EXPECT_FALSE(mPak->MountArchive("missing.pak"));
    WriteFile("empty.pak", "");
    EXPECT_FALSE(mPak->MountArchive("empty.pak"));
    EXPECT_TRUE(mPak->mPakRecordMap.empty());
    EXPECT_TRUE(mPak->mPakCollectionList.empty());
}

TEST_F(PakArchiveTest, TableWithoutEndMarkerKeepsTheRecordsRead)
{
    // Without an end marker the data follows the last record directly and is read as more
    // table: the whole-record reads that fail there stop the table.
    WriteArchive("main.pak", {{"ONE", "1"}}, {PAK_MAGIC, PAK_VERSION, false});
    EXPECT_TRUE(mPak->MountArchive("main.pak"));
    EXPECT_EQ(mPak->mPakRecordMap.count("ONE"), 1u);
}

TEST_F(PakArchiveTest, LaterRegistrationsWin)
{
    WriteArchive("first.pak", {{"SHARED.TXT", "first"}, {"ONLY1.TXT", "one"}});
    WriteArchive("second.pak", {{"SHARED.TXT", "second"}, {"DUP.TXT", "a"}, {"DUP.TXT", "b"}});
    ASSERT_TRUE(mPak->MountArchive("first.pak"));
    ASSERT_TRUE(mPak->MountArchive("second.pak"));
    EXPECT_EQ(OpenAndReadAll("shared.txt"), "second");
    EXPECT_EQ(OpenAndReadAll("only1.txt"), "one");
    // Twice in one table: the later record, with its start moved into the view only once.
    EXPECT_EQ(OpenAndReadAll("dup.txt"), "b");
}

TEST_F(PakArchiveTest, TableNamesAreOnlyUpperCased)
{
    WriteArchive("main.pak", {{"data/fwd.txt", "fwd"}, {"data\\lower.txt", "low"}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    EXPECT_EQ(mPak->mPakRecordMap.count("DATA/FWD.TXT"), 1u);
    // A forward slash never survives normalisation, so that entry cannot be found.
    EXPECT_EQ(OpenAndReadAll("data/fwd.txt"), "<null>");
    EXPECT_EQ(OpenAndReadAll("DATA/LOWER.TXT"), "low");
}

TEST_F(PakArchiveTest, WindowsPastTheFileAreCutBackAtMount)
{
    // Sizes that point past the end of the file: the first claims more than there is, the
    // second starts beyond the end, a third claims 4 GiB - 1.
    WriteArchive("main.pak", {{"BIG", "0123", 1000}, {"AFTER", "", 50}, {"HUGE", "", 0xFFFFFFFF}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    const int64_t fileSize = static_cast<int64_t>(std::filesystem::file_size("main.pak"));
    for (const auto& [key, record] : mPak->mPakRecordMap) {
        SCOPED_TRACE(key);
        EXPECT_GE(record.mStartPos, 0);
        EXPECT_GE(record.mSize, 0);
        EXPECT_LE(record.mStartPos + record.mSize, fileSize);
    }
    EXPECT_EQ(OpenAndReadAll("big"), "0123");
    EXPECT_EQ(OpenAndReadAll("after"), "");
    EXPECT_EQ(OpenAndReadAll("huge"), "");
}

TEST_F(PakArchiveTest, TruncatedRecordIsNotRegistered)
{
    std::string plain = PlainArchive({{"GOOD", "g"}, {"CUT.TXT", "c"}}, {PAK_MAGIC, PAK_VERSION, true});
    // Keep the magic, the version, the first record and half of the second record's name.
    size_t cut = 8 + (2 + 4 + 8 + 4) + 2 + 3;
    WriteFile("main.pak", Scramble(plain.substr(0, cut)));
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    EXPECT_EQ(mPak->mPakRecordMap.count("GOOD"), 1u);
    EXPECT_EQ(mPak->mPakRecordMap.count("CUT.TXT"), 0u);
    EXPECT_EQ(mPak->mPakRecordMap.count("CUT"), 0u);
}

TEST_F(PakArchiveTest, ArchiveNamedByAbsolutePathMounts)
{
    WriteArchive("sub/inner.pak", {{"IN.TXT", "inner"}});
    ASSERT_TRUE(mPak->MountArchive((mFolder.Path() / "sub" / "inner.pak").string()));
    EXPECT_EQ(OpenAndReadAll("in.txt"), "inner");
}

class PakEntryReadTest : public PakArchiveTest
{
protected:
    void SetUp() override
    {
        WriteArchive("main.pak", {{"CRLF", "a\r\nb"},
                                  {"TEN", "0123456789"},
                                  {"LINES", "abcdefghij\nxy"},
                                  {"EMPTY", ""},
                                  {"CRONLY", "\r\r"}});
        ASSERT_TRUE(mPak->MountArchive("main.pak"));
    }
};

TEST_F(PakEntryReadTest, ReadCharSkipsCarriageReturns)
{
    PakFile* f = OpenEntry("CRLF");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PakGetC(f), 'a');
    EXPECT_EQ(PakGetC(f), '\n');
    EXPECT_EQ(PakGetC(f), 'b');
    EXPECT_EQ(PakGetC(f), -1);
    EXPECT_NE(PakEof(f), 0);
    PakClose(f);

    f = OpenEntry("CRONLY");
    EXPECT_EQ(PakGetC(f), -1);
    PakClose(f);
}

TEST_F(PakEntryReadTest, UnreadCharStepsBackOneByteNotBelowZero)
{
    PakFile* f = OpenEntry("CRLF");
    EXPECT_EQ(PakUnGetC('z', f), 'z');
    EXPECT_EQ(PakTell(f), 0);
    EXPECT_EQ(PakGetC(f), 'a');
    EXPECT_EQ(PakGetC(f), '\n'); // skipped the CR
    EXPECT_EQ(PakUnGetC('q', f), 'q');
    // Back over the line feed only, not over the CR; the data wins over the argument.
    EXPECT_EQ(PakTell(f), 2);
    EXPECT_EQ(PakGetC(f), '\n');
    PakClose(f);
}

TEST_F(PakEntryReadTest, ReadLineDropsCarriageReturnsAndStopsAtBufferLength)
{
    char buf[64];
    PakFile* f = OpenEntry("CRLF");
    ASSERT_NE(mPak->ReadLine(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "a\n");
    ASSERT_NE(mPak->ReadLine(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "b");
    std::strcpy(buf, "keep");
    EXPECT_EQ(mPak->ReadLine(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "keep");
    PakClose(f);

    // Only carriage returns left: nothing is stored, so the end is reached with no line.
    f = OpenEntry("CRONLY");
    std::strcpy(buf, "keep");
    EXPECT_EQ(mPak->ReadLine(buf, sizeof(buf), f), nullptr);
    EXPECT_STREQ(buf, "keep");
    PakClose(f);

    f = OpenEntry("LINES");
    char small[4];
    ASSERT_NE(mPak->ReadLine(small, 4, f), nullptr);
    EXPECT_STREQ(small, "abc");
    ASSERT_NE(mPak->ReadLine(small, 4, f), nullptr);
    EXPECT_STREQ(small, "def");
    PakClose(f);
}

TEST_F(PakEntryReadTest, SeekClampsToTheEntry)
{
    struct Case
    {
        long offset;
        int origin;
        long expected;
    };
    const Case cases[] = {
        {-3, SEEK_END, 7},
        {20, SEEK_SET, 10},
        {-5, SEEK_SET, 0},
        {4, SEEK_SET, 4},
        {99, 7, 0},
        // Offsets at the ends of the range clamp too (no overflow on the way).
        {LONG_MAX, SEEK_CUR, 10},
        {LONG_MAX, SEEK_END, 10},
        {LONG_MIN, SEEK_END, 0},
        {LONG_MIN, SEEK_CUR, 0},
    };
    for (const Case& c : cases) {
        PakFile* f = OpenEntry("TEN");
        EXPECT_EQ(PakSeek(f, c.offset, c.origin), 0);
        EXPECT_EQ(PakTell(f), c.expected) << c.offset << " from " << c.origin;
        PakClose(f);
    }
    PakFile* f = OpenEntry("TEN");
    PakSeek(f, 8, SEEK_SET);
    PakSeek(f, -3, SEEK_CUR);
    EXPECT_EQ(PakTell(f), 5);
    PakSeek(f, 100, SEEK_CUR);
    EXPECT_EQ(PakTell(f), 10);
    PakClose(f);
}

TEST_F(PakEntryReadTest, ReadBytesCountsWholeElements)
{
    PakFile* f = OpenEntry("TEN");
    char buf[16] = {};
    EXPECT_EQ(PakRead(buf, 4, 3, f), 2u); // 10 bytes copied, a partial third element
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_EQ(PakTell(f), 10);
    EXPECT_EQ(PakRead(buf, 1, 1, f), 0u);

    PakSeek(f, 0, SEEK_SET);
    EXPECT_EQ(PakRead(buf, 0, 5, f), 0u);
    EXPECT_EQ(PakTell(f), 0);
    // A count whose product with the element size overflows reads what is left.
    EXPECT_EQ(PakRead(buf, 2, SIZE_MAX / 2 + 1, f), 5u);
    PakClose(f);
}

TEST_F(PakEntryReadTest, EmptyEntryReadsAsEmptyFile)
{
    PakFile* f = OpenEntry("EMPTY");
    char buf[8];
    EXPECT_EQ(PakGetC(f), -1);
    EXPECT_EQ(mPak->ReadLine(buf, sizeof(buf), f), nullptr);
    EXPECT_EQ(PakRead(buf, 1, 8, f), 0u);
    EXPECT_NE(PakEof(f), 0);
    PakClose(f);
}

TEST_F(PakEntryReadTest, HandlesKeepTheirOwnPositions)
{
    PakFile* a = OpenEntry("TEN");
    PakFile* b = OpenEntry("TEN");
    char buf[4];
    PakRead(buf, 1, 3, a);
    EXPECT_EQ(PakTell(a), 3);
    EXPECT_EQ(PakTell(b), 0);
    EXPECT_EQ(PakGetC(b), '0');
    PakClose(a);
    PakClose(b);
}

TEST_F(PakArchiveTest, ThreadsReadTheSameEntriesWithTheirOwnHandles)
{
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += static_cast<char>(i * 7);
    WriteArchive("main.pak", {{"DATA\\BIG.BIN", big}, {"DATA\\SMALL.TXT", "small\r\ntext"}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    auto reader = [&](bool* ok) {
        for (int i = 0; i < 50; ++i) {
            *ok = *ok && OpenAndReadAll("data/big.bin") == big;
            *ok = *ok && OpenAndReadAll("data\\small.txt") == "small\r\ntext";
        }
    };
    bool ok1 = true;
    bool ok2 = true;
    std::thread t1(reader, &ok1);
    std::thread t2(reader, &ok2);
    t1.join();
    t2.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

} // namespace
