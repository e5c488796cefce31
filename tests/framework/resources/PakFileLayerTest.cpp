// Name resolution, precedence, redirects, listings and the free functions of the file layer.
#include "PakTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace PakTest;

namespace {

// Each test runs with a fresh temporary folder as the current folder and a fresh PakInterface as
// the process's instance. Members are destroyed in reverse order, so the file layer goes before
// the folder is left and removed.
class PakFileLayerTest : public ::testing::Test
{
protected:
    TempFolder mFolder;
    ScopedPakInterface mPak;

    // One listing entry as the test compares it: name, directory flag and the low 32 bits of the
    // size. The defaulted == lets whole vectors of results be compared in one expectation.
    struct Found
    {
        std::string name;
        bool directory;
        DWORD size;
        bool operator==(const Found&) const = default;
    };

    // Walks PakFindFirst and PakFindNext until Next returns false, then requires PakFindClose to
    // succeed. When the first call finds nothing it returns an empty vector and closes nothing,
    // since there is no handle.
    std::vector<Found> List(const char* pattern)
    {
        std::vector<Found> out;
        WIN32_FIND_DATAA data;
        HANDLE h = PakFindFirst(pattern, &data);
        if (h == INVALID_HANDLE_VALUE)
            return out;
        do {
            out.push_back(
                {data.cFileName, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, data.nFileSizeLow});
        } while (PakFindNext(h, &data));
        EXPECT_TRUE(PakFindClose(h));
        return out;
    }
};

// Slashes become backslashes, runs of separators collapse, ".." removes the component before it
// and ASCII letters are upper-cased. A leading "." or a ".." with nothing before it to remove
// stays. For example "a/b\\/..//c" becomes A\B, then ".." drops B, giving A\C. The last case shows
// bytes above 127 are kept as they are.
TEST(NormalizePakNameTest, FoldsSeparatorsDotsAndCase)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"data/gui//menu.png", "DATA\\GUI\\MENU.PNG"},
        {"DATA\\GUI\\MENU.PNG", "DATA\\GUI\\MENU.PNG"},
        {"data\\gui\\..\\x.png", "DATA\\X.PNG"},
        {"data/gui/../../x.png", "X.PNG"},
        {"a/b\\/..//c", "A\\C"},
        {"gui\\..\\x", "X"},
        {"./data/x.png", ".\\DATA\\X.PNG"},
        {"..\\x", "..\\X"},
        {"a..b/c", "A..B\\C"},
        {"data/.x", "DATA\\.X"},
        {"", ""},
        {"\xe9t\xe9.png", "\xe9T\xe9.PNG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePakName(c.in), c.out) << c.in;
}

// Builds 200 "folder/" segments plus "file.png", which is 1408 characters. Each '/' becomes
// exactly one '\\', so the length is unchanged and nothing is cut off however long the name is.
TEST(NormalizePakNameTest, AnyLengthIsHandled)
{
    std::string longName;
    for (int i = 0; i < 200; ++i)
        longName += "folder/";
    longName += "file.png";
    std::string normal = NormalizePakName(longName);
    EXPECT_EQ(normal.size(), longName.size());
    EXPECT_EQ(normal.substr(normal.size() - 9), "\\FILE.PNG");
    EXPECT_EQ(std::count(normal.begin(), normal.end(), '\\'), 200);
}

// The temporary folder is the current folder, so an absolute path inside it loses that prefix, and
// a drive prefix in front is dropped as well. A path outside the current folder keeps its leading
// separator.
TEST_F(PakFileLayerTest, AbsolutePathsInsideTheCurrentFolderLoseIt)
{
    std::string abs = (mFolder.Path() / "data" / "gui" / "x.png").string();
    EXPECT_EQ(NormalizePakName(abs), "DATA\\GUI\\X.PNG");
    EXPECT_EQ(NormalizePakName("C:" + abs), "DATA\\GUI\\X.PNG");
    EXPECT_EQ(NormalizePakName("/elsewhere/x.png"), "\\ELSEWHERE\\X.PNG");
}

// The 14 bytes include a NUL, CR LF, 0x1A and 0xFF, so any text-mode or string-terminator handling
// would change the result. The disk copy of x.png differs, which shows which source served each
// read.
TEST_F(PakFileLayerTest, ArchiveIsServedBeforeDiskAndGivesTheSameBytes)
{
    const std::string bytes("PNG\r\n\x1a\n\0\xff tail", 14);
    WriteArchive("main.pak", {{"DATA\\GUI\\X.PNG", bytes}});
    WriteFile("data/gui/x.png", "disk copy");
    WriteFile("data/gui/y.png", bytes);
    ASSERT_TRUE(mPak->MountArchive("main.pak"));

    const std::string absolute = (mFolder.Path() / "data/gui/x.png").string();
    for (const char* name : {"Data/Gui/X.png", "data\\gui\\x.png", absolute.c_str()})
        EXPECT_EQ(OpenAndReadAll(name), bytes) << name;
    // A leading "." stays in the normalised name: the archive misses and the disk serves it.
    EXPECT_EQ(OpenAndReadAll("./data/gui/x.png"), "disk copy");
    // Archive and disk give the same bytes for the same content.
    EXPECT_EQ(OpenAndReadAll("data/gui/y.png"), bytes);

    // Sizes by seek and tell agree too.
    // Character reads differ: an archive entry skips the CR, the disk stream does not.
    for (auto [name, third] : {std::pair{"data/gui/x.png", '\n'}, std::pair{"data/gui/y.png", '\r'}}) {
        // Both files hold the same 14 bytes, so seeking to the end gives the same size. Offset 3
        // is the CR of "\r\n": the archive entry returns the LF after it, while the disk file
        // returns the CR itself.
        PakFile* f = PakOpen(name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(PakSeek(f, 0, SEEK_END), 0);
        EXPECT_EQ(PakTell(f), 14) << name;
        EXPECT_EQ(PakSeek(f, 3, SEEK_SET), 0);
        EXPECT_EQ(PakGetC(f), third) << name;
        PakClose(f);
    }
}

TEST_F(PakFileLayerTest, DiskFilesKeepTheCallersNameAndMode)
{
    // The disk file is named res/Text.ini, but the upper-case, backslash name below still reaches
    // it.
    WriteFile("res/Text.ini", "a\r\nb");
    // Binary: byte-exact.
    EXPECT_EQ(OpenAndReadAll("RES\\TEXT.INI"), "a\r\nb");
    // Text mode: CR LF becomes LF.
    PakFile* f = PakOpenText("res/text.ini");
    ASSERT_NE(f, nullptr);
    // A null mRecord marks a handle backed by a disk file rather than by an archive entry.
    EXPECT_EQ(f->mRecord, nullptr);
    EXPECT_EQ(ReadAll(f), "a\nb");
    PakClose(f);
    // With no archive entry, no disk file and no redirect, opening gives null rather than an empty
    // file.
    EXPECT_EQ(PakOpen("res/none.ini"), nullptr);
}

// mCommonFileMap is keyed by normalised names. A target may be an archive name or a disk path, and
// is used only after both the archive and the disk have missed.
TEST_F(PakFileLayerTest, RedirectIsTriedWhenNothingElseServesTheName)
{
    WriteArchive("main.pak", {{"DATA\\KEPT.PNG", "kept bytes"}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    WriteFile("data/other.png", "other kept");
    mPak->mCommonFileMap["DATA\\GONE.PNG"] = "DATA\\KEPT.PNG";
    mPak->mCommonFileMap["DATA\\GONE2.PNG"] = "data/other.png";
    mPak->mCommonFileMap["DATA\\DANGLING.PNG"] = "DATA\\NOWHERE.PNG";
    WriteFile("data/present.png", "present");
    mPak->mCommonFileMap["DATA\\PRESENT.PNG"] = "DATA\\KEPT.PNG";

    EXPECT_EQ(OpenAndReadAll("data/gone.png"), "kept bytes");
    EXPECT_EQ(OpenAndReadAll("Data\\Gone2.png"), "other kept");
    EXPECT_EQ(OpenAndReadAll("data/dangling.png"), "<null>");
    EXPECT_EQ(OpenAndReadAll("data/unknown.png"), "<null>");
    // A file that exists is not redirected.
    EXPECT_EQ(OpenAndReadAll("data/present.png"), "present");
    // Text-mode opens follow the redirect too.
    PakFile* f = PakOpenText("data/gone.png");
    ASSERT_NE(f, nullptr);
    PakClose(f);
    // FindCommonFile normalises its argument before the lookup. It consults only the redirect map,
    // so a name that the archive serves directly still gives "".
    EXPECT_EQ(FindCommonFile("data//gone.png"), "DATA\\KEPT.PNG");
    EXPECT_EQ(FindCommonFile("data/kept.png"), "");
}

TEST_F(PakFileLayerTest, WritesGoToTheDiskAndAreNeverRedirected)
{
    WriteArchive("main.pak", {{"DATA\\A.TXT", "archived"}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));

    // An archive name opened for writing creates a disk file; the archive is untouched.
    std::filesystem::create_directories("data");
    // The name is in the archive, but an open for writing always creates a disk file, so mRecord
    // stays null.
    PakFile* w = PakOpenForWrite("data/a.txt");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mRecord, nullptr);
    EXPECT_EQ(PakWrite(w, "new", 3), 3u);
    // PakWriteIndirect takes the address of the handle. Its two bytes append to the earlier three,
    // giving "newer" on disk.
    EXPECT_EQ(PakWriteIndirect(&w, "er", 2), 2u);
    PakClose(w);
    EXPECT_EQ(ReadFile(mFolder.Path() / "data" / "a.txt"), "newer");
    // The archive still comes before the disk for reads, so the freshly written disk file is not
    // what a plain open returns.
    EXPECT_EQ(OpenAndReadAll("data/a.txt"), "archived");

    // The disk refuses the name (its folder is a file): the kept shared file is not opened.
    WriteFile("data/shared.png", "kept");
    // "blocked" is a plain file, so "blocked/dup.png" cannot be created. The redirect for that
    // name is ignored for writing, and the call returns null rather than opening data/shared.png.
    WriteFile("blocked", "a file, not a folder");
    mPak->mCommonFileMap["BLOCKED\\DUP.PNG"] = "data/shared.png";
    EXPECT_EQ(PakOpenForWrite("blocked/dup.png"), nullptr);
    EXPECT_EQ(ReadFile(mFolder.Path() / "data" / "shared.png"), "kept");

    // Nothing is written into an archive entry.
    PakFile* r = PakOpen("data/a.txt");
    ASSERT_NE(r, nullptr);
    // A handle backed by an archive entry accepts no bytes: PakWrite reports 0 written.
    EXPECT_EQ(PakWrite(r, "x", 1), 0u);
    PakClose(r);
}

// PakReadWholeFile returns a new[] buffer with a NUL after the data, which the caller frees with
// delete[]. A zero-length file gives null, the same as a missing one, whether it is on disk or in
// the archive.
TEST_F(PakFileLayerTest, ReadWholeFile)
{
    WriteFile("three.bin", "abc");
    WriteFile("empty.bin", "");
    WriteArchive("main.pak", {{"ARC.BIN", "xyz!"}, {"ARCEMPTY", ""}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));

    char* three = PakReadWholeFile("three.bin");
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(std::memcmp(three, "abc\0", 4), 0);
    delete[] three;
    char* arc = PakReadWholeFile("arc.bin");
    ASSERT_NE(arc, nullptr);
    EXPECT_STREQ(arc, "xyz!");
    delete[] arc;
    EXPECT_EQ(PakReadWholeFile("empty.bin"), nullptr);
    EXPECT_EQ(PakReadWholeFile("arcempty"), nullptr);
    EXPECT_EQ(PakReadWholeFile("absent.bin"), nullptr);
}

// Archive matches come first, in name order rather than table order (B.PNG is stored before
// A.PNG). DATA\SUB\C.JPG matches "data\\*" too and is reported by its last component only. The
// disk part has no fixed order, so it is compared as a set.
TEST_F(PakFileLayerTest, ListingGivesArchiveNamesFirstThenTheDisk)
{
    WriteArchive(
        "main.pak",
        {{"DATA\\B.PNG", "bb"}, {"DATA\\A.PNG", "a"}, {"DATA\\SUB\\C.JPG", "ccc"}, {"OTHER\\D.PNG", "d"}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    WriteFile("data/disk.png", "disk!");
    WriteFile("data/A.png", "also on disk");

    std::vector<Found> all = List("data\\*");
    const std::vector<Found> archived = {{"A.PNG", false, 1}, {"B.PNG", false, 2}, {"C.JPG", false, 3}};
    ASSERT_GE(all.size(), archived.size());
    EXPECT_EQ(std::vector<Found>(all.begin(), all.begin() + 3), archived);
    std::set<std::string> disk;
    for (size_t i = 3; i < all.size(); ++i)
        disk.insert(all[i].name);
    // The disk part, with "." and ".."; a file in both places is listed twice.
    EXPECT_EQ(disk, (std::set<std::string>{".", "..", "A.png", "disk.png"}));

    // Windows wildcards on the disk side: "*.*" also matches a name without a dot.
    WriteFile("data/README", "r");
    // On the disk side, "*.*" also matches the dotless README; the archive side still contributes
    // B.PNG.
    std::set<std::string> dotted;
    for (const Found& f : List("data\\*.*"))
        dotted.insert(f.name);
    EXPECT_EQ(dotted.count("README"), 1u);
    EXPECT_EQ(dotted.count("B.PNG"), 1u);

    // The disk sees the normalised, upper-cased pattern and still matches lower-case names.
    std::vector<Found> png = List("data/*.png");
    ASSERT_EQ(png.size(), 4u);
    EXPECT_EQ(png[0].name, "A.PNG");
    EXPECT_EQ(png[1].name, "B.PNG");
    EXPECT_EQ((std::set<std::string>{png[2].name, png[3].name}),
              (std::set<std::string>{"A.png", "disk.png"}));
}

TEST_F(PakFileLayerTest, ListingMatchesPrefixAndSuffix)
{
    WriteArchive(
        "main.pak",
        {{"DATA\\A.PNG", "a"}, {"DATA\\B.JPG", "b"}, {"DATA\\SUB\\C.PNG", "c"}, {"DATA\\SUB\\X\\Y", "odd"}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    std::filesystem::create_directories("data");

    // Drops "." and "..", and marks directories with a trailing slash so that the flag is compared
    // as well as the name.
    auto names = [&](const char* pattern) {
        std::vector<std::string> out;
        for (const Found& f : List(pattern))
            if (f.name != "." && f.name != "..")
                out.push_back(f.name + (f.directory ? "/" : ""));
        return out;
    };
    EXPECT_EQ(names("data/*.png"), (std::vector<std::string>{"A.PNG", "C.PNG"}));
    EXPECT_EQ(names("DATA\\*.*"), (std::vector<std::string>{"A.PNG", "B.JPG", "C.PNG", "Y/"}));
    EXPECT_EQ(names("data/sub/*"), (std::vector<std::string>{"C.PNG", "Y"}));
    // Without a star no archive name matches; here the disk has nothing either.
    EXPECT_TRUE(names("data/a.png").empty());
    WIN32_FIND_DATAA data;
    // When neither the archive nor the disk matches, PakFindFirst gives INVALID_HANDLE_VALUE, and
    // there is nothing to close.
    EXPECT_EQ(PakFindFirst("nothing*", &data), INVALID_HANDLE_VALUE);
}

TEST_F(PakFileLayerTest, WithoutTheLayerTheRuntimeLibraryServesEverything)
{
    WriteArchive("main.pak", {{"X.TXT", "archived"}});
    ASSERT_TRUE(mPak->MountArchive("main.pak"));
    WriteFile("x.txt", "plain\r\ndisk");
    ScopedNoPakInterface none;
    ASSERT_EQ(FindPakInterface(), nullptr);

    // With no file layer the archive is never consulted, so even the archive's name X.TXT reads
    // the disk file byte for byte.
    EXPECT_EQ(OpenAndReadAll("X.TXT"), "plain\r\ndisk");
    PakFile* f = PakOpenText("x.txt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(PakGetC(f), 'p');
    // The pushed-back 'p' is read again, so ReadAll sees the whole text, with CR LF folded to LF
    // in text mode.
    EXPECT_EQ(PakUnGetC('p', f), 'p');
    EXPECT_EQ(ReadAll(f), "plain\ndisk");
    EXPECT_NE(PakEof(f), 0);
    EXPECT_EQ(PakClose(f), 0);

    PakFile* w = PakOpenForWrite("out.bin");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(PakWrite(w, "ab", 2), 2u);
    PakClose(w);
    EXPECT_EQ(ReadFile(mFolder.Path() / "out.bin"), "ab");

    char* whole = PakReadWholeFile("out.bin");
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole, "ab");
    delete[] whole;

    WIN32_FIND_DATAA data;
    // Without the layer the listing comes only from the disk, and out.bin is the one match.
    HANDLE h = PakFindFirst("*.bin", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "out.bin");
    EXPECT_FALSE(PakFindNext(h, &data));
    PakFindClose(h);
}

// Constructing a second PakInterface leaves FindPakInterface unchanged, both while it lives and
// after it is gone. ScopedPakInterface clears the process pointer before making its own instance
// for this reason.
TEST(PakInterfaceInstanceTest, TheProcessHasOneInstanceAndNewOnesDoNotReplaceIt)
{
    PakInterface* process = FindPakInterface();
    ASSERT_NE(process, nullptr);
    {
        PakInterface another;
        EXPECT_EQ(FindPakInterface(), process);
    }
    EXPECT_EQ(FindPakInterface(), process);
}

} // namespace
