// The archive builder against the file layer's own reader: real folder trees in, archives that
// mount and serve every file's bytes out; refusals leave no archive and name the file in the log.
#include "framework/resources/PakBuilder.h"

#include "framework/log/ProcessLog.h"
#include "PakTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

using namespace PakTest;
namespace fs = std::filesystem;

namespace {

// "Картинка" in UTF-8 (the disk) and in Windows-1251 (the program's narrow names).
const char* const kCyrillicUtf8 = "\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB8\xD0\xBD\xD0\xBA\xD0\xB0";
const char* const kCyrillicAnsi = "\xCA\xE0\xF0\xF2\xE8\xED\xEA\xE0";

std::string Noise(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// The descrambled table of an archive: names and sizes in stored order.
std::vector<std::pair<std::string, uint32_t>> ReadTable(const std::string& plain)
{
    std::vector<std::pair<std::string, uint32_t>> table;
    size_t pos = 8;
    while (pos < plain.size() && static_cast<uint8_t>(plain[pos]) != PAK_FLAG_END) {
        size_t length = static_cast<uint8_t>(plain[pos + 1]);
        std::string name = plain.substr(pos + 2, length);
        uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size |= static_cast<uint32_t>(static_cast<uint8_t>(plain[pos + 2 + length + i])) << (8 * i);
        table.emplace_back(name, size);
        pos += 2 + length + 4 + 8;
    }
    return table;
}

class PakBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mLogPath = (mFolder.Path() / "log.html").string();
        Singletone<ProcessLog>::Instance()->Open(mLogPath.c_str());
    }
    void TearDown() override
    {
        Pavo::SetPakBuildHookForTest(nullptr);
        Singletone<ProcessLog>::Instance()->Close();
    }

    std::string Log() { return ReadFile(mLogPath); }

    TempFolder mFolder;
    std::string mLogPath;
};

TEST_F(PakBuilderTest, RoundTripServesEveryFileFromTheArchive)
{
    const std::string big = Noise(3 * 1024 * 1024 + 17, 5);
    WriteFile("Data/a.txt", "alpha");
    WriteFile("Data/Sub/Deep/b.bin", big);
    WriteFile("Data/Sub/empty.dat", "");
    WriteFile("Data/z.JPG", Noise(1000, 7));
    WriteFile(std::string("Data/") + kCyrillicUtf8 + ".png", "cyrillic");
    // A link to a folder outside "Data" is neither followed nor packed.
    WriteFile("outside/secret.txt", "never packed");
    fs::create_directory_symlink(mFolder.Path() / "outside", mFolder.Path() / "Data" / "Sub" / "link");

    ASSERT_TRUE(Pavo::CreateGameDat(nullptr));
    const std::string plain = Scramble(ReadFile("game.dat"));
    const auto table = ReadTable(plain);
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"DATA\\A.TXT", 5},
        {"DATA\\SUB\\DEEP\\B.BIN", static_cast<uint32_t>(big.size())},
        {"DATA\\SUB\\EMPTY.DAT", 0},
        {"DATA\\Z.JPG", 1000},
        {std::string("DATA\\") + kCyrillicAnsi + ".PNG", 8},
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(plain.substr(0, 8), std::string("\xC0\x4A\xC0\xBA\0\0\0\0", 8));
    EXPECT_FALSE(fs::exists("game.dat.tmp" + std::to_string(getpid())));

    // The files leave the disk: every read below must come from the archive.
    fs::rename("Data", "Data.moved");
    ScopedPakInterface pak;
    ASSERT_TRUE(pak->MountArchive("game.dat"));
    EXPECT_EQ(OpenAndReadAll("data\\a.txt"), "alpha");
    EXPECT_EQ(OpenAndReadAll("data/sub/deep/B.bin"), big);
    EXPECT_EQ(OpenAndReadAll("data\\sub\\empty.dat"), "");
    EXPECT_EQ(OpenAndReadAll("data\\z.jpg"), ReadFile("Data.moved/z.JPG"));
    EXPECT_EQ(OpenAndReadAll((std::string("data\\") + kCyrillicAnsi + ".png").c_str()), "cyrillic");
    EXPECT_EQ(pak->mPakRecordMap.count("DATA\\SUB\\LINK\\SECRET.TXT"), 0u);
}

TEST_F(PakBuilderTest, EmptyDataGivesHeaderAndEndMarkerOnly)
{
    fs::create_directory("Data");
    ASSERT_TRUE(Pavo::BuildPakArchive("Data", "game.dat"));
    EXPECT_EQ(Scramble(ReadFile("game.dat")), std::string("\xC0\x4A\xC0\xBA\0\0\0\0\x80", 9));
}

// Each case prepares "Data" (and maybe a test hook); the build must fail, leave the old archive
// as it was, leave no temporary file and name the file in the log.
TEST_F(PakBuilderTest, RefusalsLeaveTheOldArchiveAndLogTheFile)
{
    struct Case
    {
        const char* what;
        void (*prepare)();
        Pavo::PakBuildHook hook;
        const char* logged;
    };
    static const std::string longFolder(125, 'f');
    const Case cases[] = {
        {"name over 255 bytes",
         [] { WriteFile("Data/" + longFolder + "/" + longFolder + "/long.txt", "x"); }, nullptr, "long.txt is longer than 255 bytes"},
        {"name outside the ANSI code page", [] { WriteFile("Data/\xE6\x97\xA5.txt", "x"); }, nullptr, "?.txt"},
        {"file removed after listing", [] { WriteFile("Data/gone.txt", "soon gone"); },
         [](const std::vector<Pavo::PakBuildRecord>&) { fs::remove("Data/gone.txt"); }, "gone.txt"},
        {"file shortened after listing", [] { WriteFile("Data/short.txt", "longer text"); },
         [](const std::vector<Pavo::PakBuildRecord>&) { WriteFile("Data/short.txt", "short"); }, "short.txt"},
        {"file grown after listing", [] { WriteFile("Data/grown.txt", "text"); },
         [](const std::vector<Pavo::PakBuildRecord>&) { WriteFile("Data/grown.txt", "text and more"); },
         "grown.txt"},
        {"2 GiB or more in all (sparse files, sizes from the listing)",
         [] {
             WriteFile("Data/huge1.bin", "");
             WriteFile("Data/huge2.bin", "");
             fs::resize_file("Data/huge1.bin", 1536ull << 20);
             fs::resize_file("Data/huge2.bin", 1536ull << 20);
         },
         nullptr, "game.dat"},
        // Would block the build on opening it, or never end.
        {"a FIFO", [] {
             WriteFile("Data/ok.txt", "x");
             ASSERT_EQ(::mkfifo("Data/pipe", 0600), 0);
         },
         nullptr, "pipe is not a regular file"},
        // Nothing to pack: the player's archive stays.
        {"no Data folder", [] {}, nullptr, "there is no folder Data"},
        {"Data is a file", [] { WriteFile("Data", "not a folder"); }, nullptr, "there is no folder Data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("Data");
        WriteFile("game.dat", "old archive");
        c.prepare();
        Pavo::SetPakBuildHookForTest(c.hook);
        EXPECT_FALSE(Pavo::BuildPakArchive("Data", "game.dat"));
        Pavo::SetPakBuildHookForTest(nullptr);
        EXPECT_EQ(ReadFile("game.dat"), "old archive");
        for (const auto& entry : fs::directory_iterator(mFolder.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

} // namespace
