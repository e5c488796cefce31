// The profile store: checksum, hex names, the files on disk, the current profile across
// restarts, the Bad CRC refusal, files that cannot be read or written, two files with one name,
// creation, renaming, deletion and the exit save.
#include "src/Profiles.h"

#include "framework/base/StrUtil.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/FileMove.h"
#include "platform/win32/Win32.h"
#include "support/EndedProcess.h"
#include "support/PermissionsHold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

std::string ReadProfileFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A profile file as the store writes it: [Main] Name=hex, the values, CRC last.
std::string ProfileText(const std::wstring& name,
                        const std::vector<std::pair<std::string, std::string>>& values)
{
    IniDocument<char> doc;
    *doc.AddKey(doc.AddSection("Main"), "Name").value = WStringToHex(name);
    for (const auto& [key, value] : values)
        *doc.AddKey(doc.AddSection("Game"), key).value = value;
    *doc.AddKey(doc.AddSection("Main"), "CRC").value = std::to_string(Profiles::Checksum(doc));
    return doc.SerializeBytes();
}

// The names in a folder, sorted (links not followed).
std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Log entries and message boxes, captured through the debugger-output hook and the trace.
class ProfilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = fs::temp_directory_path() / ("pavo-profiles-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir / "user" / "profiles");
        WriteFile(mDir / "res" / "game.ini",
                  "[Options]\r\nMusic=70\r\nSpeed=1.5\r\n\r\n[Game]\r\nlevel=default");
        Profiles::SetPerUserFolder(User().wstring());
        Profiles::SetGameIniPath((mDir / "res" / "game.ini").string());
        ::setenv("PAVO_TRACE", (mDir / "trace.txt").c_str(), 1);
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        ::setenv("PAVO_HEADLESS", "1", 1); // the Bad CRC box is answered at once
        static bool logOpen = false;
        if (!logOpen) {
            // Entries are read through the debugger-output hook; the file itself is not needed.
            fs::path log =
                fs::temp_directory_path() / ("pavo-profiles-log-" + std::to_string(::getpid()) + ".html");
            Singletone<ProcessLog>::Instance()->Open(log.c_str());
            fs::remove(log);
            logOpen = true;
        }
        mLog.clear();
        PavoSetDebugOutputHook([this](const std::string& text) { mLog += text; });
        mCwd = fs::current_path();
    }
    void TearDown() override
    {
        PavoSetDebugOutputHook(nullptr);
        ::unsetenv("PAVO_TRACE");
        EXPECT_EQ(fs::current_path(), mCwd); // the store never changes the current folder
        fs::remove_all(mDir);
    }

    fs::path User() const { return mDir / "user"; }
    fs::path ProfileDir() const { return User() / "profiles"; }
    std::string Trace() const { return ReadProfileFile(mDir / "trace.txt"); }
    int LogCount(const std::string& text) const
    {
        int n = 0;
        for (size_t at = mLog.find(text); at != std::string::npos; at = mLog.find(text, at + 1))
            ++n;
        return n;
    }

    fs::path mDir;
    fs::path mCwd;
    std::string mLog;
};

} // namespace

TEST(ProfilesChecksum, MatchesTheGivenFigures)
{
    EXPECT_EQ(Profiles::Checksum(std::string("123456789")), 19255);
    EXPECT_EQ(Profiles::Checksum(std::string("\xE9")), 52865); // sign-extended, not 52862
    EXPECT_EQ(Profiles::Checksum(std::string()), 65535);

    // Values are fed back to back in document order; keys named exactly "CRC" are skipped,
    // names and comments are not covered.
    IniDocument<char> doc;
    EXPECT_EQ(Profiles::Checksum(doc), 65535);
    *doc.AddKey(doc.AddSection("A"), "x").value = "1234";
    *doc.AddKey(doc.AddSection("Main"), "CRC").value = "999";
    *doc.AddKey(doc.AddSection("B"), "y").value = "56789";
    EXPECT_EQ(Profiles::Checksum(doc), 19255);
    *doc.AddKey(doc.AddSection("B"), "crc").value = "0";
    EXPECT_NE(Profiles::Checksum(doc), 19255);
}

TEST_F(ProfilesTest, CreateSaveAndReloadKeepsEveryValue)
{
    const std::vector<std::string> values = {
        "//",           "/* x */",        "#",    ";", "\\", "a\nb", "\r\n", " lead", "trail ",
        "\xE9\xF1\xFF", "<s a=\"//x\"/>", "end/", ""};
    {
        Profiles store;
        EXPECT_TRUE(store.HasNoProfiles());
        EXPECT_TRUE(store.CreateProfile(L"Ann"));
        EXPECT_FALSE(store.CreateProfile(L"Ann"));
        EXPECT_EQ(store.GetCurrentProfileName(), L""); // a new profile is not made current
        store.SelectProfile(L"Ann");
        for (size_t i = 0; i < values.size(); ++i)
            store.SetValue("Game", "v" + std::to_string(i), values[i]);
        store.SaveCurrentProfile();
    }
    std::string file = ReadProfileFile(ProfileDir() / "profile0.prf");
    EXPECT_EQ(file.rfind("[Main]\r\nName=0041006e006e\r\n", 0), 0u) << file;

    Profiles again;
    EXPECT_EQ(again.GetCurrentProfileName(), L"Ann"); // the first profile when settings name none
    ASSERT_TRUE(again.LoadCurrentProfile());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.GetString("game", "V" + std::to_string(i)), values[i]) << i;
    EXPECT_EQ(Trace().find("Bad CRC"), std::string::npos);
}

TEST_F(ProfilesTest, HexNamesDecode)
{
    WriteFile(ProfileDir() / "a.prf", "[main]\r\nNAME=0041006E006E");
    WriteFile(ProfileDir() / "b.prf",
              "[Main]\r\nName=0042006f0062\r\n[Other]\r\nName=0058\r\n[MAIN]\r\nname=0042006f00621");
    WriteFile(ProfileDir() / "d.txt", "[Main]\r\nName=0044");
    // Odd names a player can still have typed and see: a blank, a whole surrogate pair (with a NUL).
    WriteFile(ProfileDir() / "e.prf", "[Main]\r\nName=0020");
    WriteFile(ProfileDir() / "f.prf", "[Main]\r\nName=d83dde000000");
    Profiles store;
    std::vector<std::wstring> names;
    store.GetProfileNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L" ", L"Ann", L"Bob", std::wstring(L"\xD83D\xDE00\0", 3)}));
    EXPECT_EQ(LogCount("Error in profile ini"), 0);
    EXPECT_TRUE(store.HasProfile(L"Bob"));
    EXPECT_FALSE(store.HasProfile(L"bob"));
}

// Two files carrying one name are both listed and neither is touched: the one written last keeps
// the name, each other gets "<name> N", no longer than a typed name (the list shows none longer),
// and is told in the log; equal times leave the name to the file that sorts first.
TEST_F(ProfilesTest, TwoFilesWithOneNameAreBothListed)
{
    const auto now = fs::file_time_type::clock::now();
    struct File
    {
        const char* file;
        std::wstring name;
        int age; // hours since written
    };
    struct Case
    {
        const char* what;
        std::vector<File> files;
        // The name each file is listed under, in the files' order.
        std::vector<std::wstring> listed;
    };
    const std::wstring pair = L"\xD83D\xDE00";
    const Case cases[] = {
        {"the later one sorts second",
         {{"profile0.prf", L"Ann", 5}, {"profile1.prf", L"Ann", 1}},
         {L"Ann 2", L"Ann"}},
        {"the later one sorts first",
         {{"profile0.prf", L"Ann", 1}, {"profile1.prf", L"Ann", 5}},
         {L"Ann", L"Ann 2"}},
        {"written together: byte order",
         {{"profile1.prf", L"Ann", 2}, {"Profile9.prf", L"Ann", 2}},
         {L"Ann 2", L"Ann"}},
        {"three, and a name taken",
         {{"a.prf", L"Ann", 3}, {"b.prf", L"Ann", 2}, {"c.prf", L"Ann", 1}, {"d.prf", L"Ann 2", 4}},
         {L"Ann 4", L"Ann 3", L"Ann", L"Ann 2"}},
        {"a typed name's length",
         {{"a.prf", L"Alexandria", 2}, {"b.prf", L"Alexandria", 1}},
         {L"Alexandr 2", L"Alexandria"}},
        {"never half a pair",
         {{"a.prf", L"Abcdefg" + pair, 2}, {"b.prf", L"Abcdefg" + pair, 1}},
         {L"Abcdefg 2", L"Abcdefg" + pair}},
        // Past a typed name's length (a developer's save state, never listed) nothing is cut.
        {"a save state's name",
         {{"a.prf", L"DeveloperProfile1", 2}, {"b.prf", L"DeveloperProfile1", 1}},
         {L"DeveloperProfile1 2", L"DeveloperProfile1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProfileDir());
        mLog.clear();
        for (const File& f : c.files) {
            WriteFile(ProfileDir() / f.file, ProfileText(f.name, {{"from", f.file}}));
            fs::last_write_time(ProfileDir() / f.file, now - std::chrono::hours(f.age));
        }
        std::vector<std::string> before;
        for (const File& f : c.files)
            before.push_back(ReadProfileFile(ProfileDir() / f.file));
        {
            Profiles store;
            std::vector<std::wstring> names;
            store.GetProfileNames(names);
            EXPECT_EQ(names.size(), c.files.size());
            for (size_t i = 0; i < c.files.size(); ++i) {
                SCOPED_TRACE(c.files[i].file);
                std::string from;
                EXPECT_TRUE(store.PeekValue(c.listed[i], "Game", "from", from));
                EXPECT_EQ(from, c.files[i].file);
                if (c.files[i].name.size() <= 10)
                    EXPECT_LE(c.listed[i].size(), 10u);
                // Each told in the log with the file keeping the name.
                if (c.listed[i] != c.files[i].name) {
                    const auto keeper = std::find(c.listed.begin(), c.listed.end(), c.files[i].name);
                    ASSERT_NE(keeper, c.listed.end());
                    EXPECT_EQ(LogCount("Profile \"" + std::string(c.files[i].file) +
                                       "\" carries the name of \"" + c.files[keeper - c.listed.begin()].file +
                                       "\", written later: listed as \"" +
                                       std::string(c.listed[i].begin(), c.listed[i].end()) + "\""),
                              1)
                        << mLog;
                }
            }
        }
        for (size_t i = 0; i < c.files.size(); ++i)
            EXPECT_EQ(ReadProfileFile(ProfileDir() / c.files[i].file), before[i]) << c.files[i].file;
    }
    EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
}

TEST_F(ProfilesTest, ADamagedProfileIsToldKeptAsideAndTheStoreGoesOnWithoutIt)
{
    std::string text = ProfileText(L"Ann", {{"level", "5"}});
    text[text.find("level=5") + 6] = '9';
    WriteFile(ProfileDir() / "profile0.prf", text);
    // A file an earlier refusal kept aside is never written over.
    WriteFile(ProfileDir() / "profile0.prf.damaged", "kept from before");
    WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Bob", {{"level", "2"}}));
    {
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"Ann");
        EXPECT_FALSE(store.LoadCurrentProfile());
        const std::string trace = Trace();
        EXPECT_NE(
            trace.find("message box caption=\"Error!\" text=\"The profile \\\"Ann\\\" is damaged (Bad CRC: "
                       "\\\"profile0.prf\\\")"),
            std::string::npos)
            << trace;
        EXPECT_NE(trace.find("kept aside as \\\"profile0.prf.damaged2\\\""), std::string::npos) << trace;
        EXPECT_FALSE(fs::exists(ProfileDir() / "profile0.prf"));
        EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf.damaged2"), text);
        EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf.damaged"), "kept from before");
        // No profile is current, the damaged one is no longer listed; values come from the defaults.
        EXPECT_EQ(store.GetCurrentProfileName(), L"");
        std::vector<std::wstring> names;
        store.GetProfileNames(names);
        EXPECT_EQ(names, std::vector<std::wstring>{L"Bob"});
        EXPECT_EQ(store.GetString("Game", "level"), "default");
        // The player makes the profile again: a file of its own, and saves reach it.
        ASSERT_TRUE(store.CreateProfile(L"Ann"));
        store.SelectProfile(L"Ann");
        store.SetValue("Game", "level", "6");
        store.SaveCurrentProfile();
        store.SaveAll();
    }
    Profiles again;
    EXPECT_EQ(again.GetCurrentProfileName(), L"Ann");
    EXPECT_EQ(again.GetString("Game", "level"), "6");
    std::vector<std::wstring> names;
    again.GetProfileNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Bob"}));
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf.damaged2"), text);
    const std::string trace = Trace();
    EXPECT_EQ(trace.find("is damaged"), trace.rfind("is damaged")) << "told once";
}

// A file no player can reach (no name, or an empty one, in [Main]) is damaged like one whose
// checksum fails: told in the same box, kept aside byte for byte, and the store goes on with the good ones.
TEST_F(ProfilesTest, AProfileFileWithoutANameIsToldAndKeptAside)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const std::string good = ProfileText(L"Ann", {{"level", "5"}});
    // A whole file with a checksum of its own, whose name is there but names no one.
    auto named = [](const std::string& hex) {
        IniDocument<char> doc;
        *doc.AddKey(doc.AddSection("Main"), "Name").value = hex;
        *doc.AddKey(doc.AddSection("Game"), "level").value = "6";
        *doc.AddKey(doc.AddSection("Main"), "CRC").value = std::to_string(Profiles::Checksum(doc));
        return doc.SerializeBytes();
    };
    const Case cases[] = {
        {"NulBytes", std::string(4096, '\0')},
        {"NameEmpty", named("")},
        {"NameShortOfAUnit", named("004")},
        // Names that decode to nothing a player types or sees: one NUL, controls, noncharacters,
        // halves of surrogate pairs in the wrong order.
        {"NameNul", named("0000")},
        {"NameNotHex", named("zzzz")},
        {"NameControls", named("0009000a001f007f0080009f")},
        {"NameNoncharacters", named("fffffffe")},
        {"NameHalvesOfPairs", named("dc00d800")},
        {"Empty", ""},
        {"NameCutOff", good.substr(0, good.find("Name="))},
        {"NameElsewhere", "[Other]\r\nName=0043"},
        {"NotIni", "\x89PNG\r\n\x1a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ProfileDir());
        fs::remove(mDir / "trace.txt");
        mLog.clear();
        WriteFile(ProfileDir() / "profile0.prf", good);
        WriteFile(ProfileDir() / "profile1.prf", c.bytes);
        // An earlier one kept aside stays as it is.
        WriteFile(ProfileDir() / "profile1.prf.damaged", "kept from before");
        {
            Profiles store;
            std::vector<std::wstring> names;
            store.GetProfileNames(names);
            EXPECT_EQ(names, std::vector<std::wstring>{L"Ann"});
            EXPECT_EQ(store.GetString("Game", "level"), "5");
            EXPECT_EQ(
                Trace().find(
                    "message box caption=\"Error!\" text=\"The profile file \\\"profile1.prf\\\" is "
                    "damaged (no name in [Main]). Its file is kept aside as \\\"profile1.prf.damaged2\\\"; "
                    "choose or create another profile.\""),
                Trace().rfind("message box"))
                << Trace();
            EXPECT_EQ(LogCount("Profile damaged (no name): \"profile1.prf\"; kept as profile1.prf.damaged2"),
                      1)
                << mLog;
            EXPECT_FALSE(fs::exists(ProfileDir() / "profile1.prf"));
            EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile1.prf.damaged2"), c.bytes);
            EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile1.prf.damaged"), "kept from before");
            ASSERT_TRUE(store.CreateProfile(L"Bob"));
            store.SelectProfile(L"Bob");
            store.SaveAll();
        }
        // Told once: the next start finds nothing to tell.
        Profiles again;
        std::vector<std::wstring> names;
        again.GetProfileNames(names);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Bob"}));
        const std::string trace = Trace();
        EXPECT_EQ(trace.find("is damaged"), trace.rfind("is damaged")) << trace;
        EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile1.prf.damaged2"), c.bytes);
    }
}

// Where the file system refuses the no-replace flag of the host's rename (EINVAL), a damaged
// profile is still set aside, and never over a file kept aside before.
TEST_F(ProfilesTest, ADamagedProfileIsSetAsideWhereTheNoReplaceFlagIsRefused)
{
    std::string text = ProfileText(L"Ann", {{"level", "5"}});
    text[text.find("level=5") + 6] = '9';
    WriteFile(ProfileDir() / "profile0.prf", text);
    WriteFile(ProfileDir() / "profile0.prf.damaged", "kept from before");
    Platform::SetNoReplaceRenameForTest([](const char*, const char*) {
        errno = EINVAL;
        return -1;
    });
    bool loaded = true;
    {
        Profiles store;
        loaded = store.LoadCurrentProfile();
    }
    Platform::SetNoReplaceRenameForTest(nullptr);
    EXPECT_FALSE(loaded);
    EXPECT_NE(Trace().find("kept aside as \\\"profile0.prf.damaged2\\\""), std::string::npos) << Trace();
    EXPECT_FALSE(fs::exists(ProfileDir() / "profile0.prf"));
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf.damaged2"), text);
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf.damaged"), "kept from before");
}

TEST_F(ProfilesTest, ADamagedProfileThatIsNotCurrentIsFoundWhenItIsRead)
{
    std::string text = ProfileText(L"Bob", {{"level", "5"}});
    text[text.find("level=5") + 6] = '1';
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Ann", {{"level", "4"}}));
    WriteFile(ProfileDir() / "profile1.prf", text);
    Profiles store;
    ASSERT_TRUE(store.LoadCurrentProfile());
    std::string value;
    EXPECT_TRUE(store.PeekValue(L"Ann", "Game", "level", value));
    EXPECT_EQ(value, "4");
    EXPECT_FALSE(store.PeekValue(L"Ann", "Game", "missing", value));
    EXPECT_FALSE(store.PeekValue(L"Nobody", "Game", "level", value));
    EXPECT_FALSE(store.PeekValue(L"Bob", "Game", "level", value));
    EXPECT_FALSE(store.HasProfile(L"Bob"));
    EXPECT_EQ(store.GetCurrentProfileName(), L"Ann");
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile1.prf.damaged"), text);
    EXPECT_FALSE(fs::exists(ProfileDir() / "profile1.prf"));
    // Renaming a damaged profile finds it too.
    WriteFile(ProfileDir() / "profile2.prf", text);
    store.PreloadProfiles();
    store.SelectProfile(L"Ann");
    EXPECT_FALSE(store.RenameProfile(L"Bob", L"Rob"));
    EXPECT_FALSE(store.HasProfile(L"Rob"));
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile2.prf.damaged"), text);
}

TEST_F(ProfilesTest, MissingChecksumLoadsOnlyWhenTheValuesSumToZero)
{
    // Four letters and digits whose checksum is 0.
    const std::string alnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string zero;
    uint16_t prefix = Profiles::Checksum(WStringToHex(L"Z"));
    const size_t n = alnum.size();
    for (size_t i = 0; i < n * n * n * n && zero.empty(); ++i) {
        std::string s{alnum[i % n], alnum[i / n % n], alnum[i / n / n % n], alnum[i / n / n / n]};
        if (Profiles::Checksum(s, prefix) == 0)
            zero = s;
    }
    ASSERT_FALSE(zero.empty());
    WriteFile(ProfileDir() / "profile0.prf", "[Main]\r\nName=005a\r\nx=" + zero);
    WriteFile(ProfileDir() / "profile1.prf", "[Main]\r\nName=0059\r\nx=" + zero);
    Profiles store;
    store.SelectProfile(L"Z");
    EXPECT_TRUE(store.LoadCurrentProfile());
    EXPECT_TRUE(store.HasValue("Main", "CRC"));
    store.SelectProfile(L"Y");
    EXPECT_FALSE(store.LoadCurrentProfile());
}

TEST_F(ProfilesTest, SettingsNameTheCurrentProfileAcrossRestarts)
{
    {
        Profiles store;
        store.CreateProfile(L"Ann");
        store.SelectProfile(L"Ann");
        store.SaveCurrentProfile();
        store.CreateProfile(L"\u0416\u0435\u043D\u044F");
        store.SelectProfile(L"\u0416\u0435\u043D\u044F");
        store.SetValue("Game", "level", "3");
        store.SaveAll();
        EXPECT_TRUE(store.HasNoProfiles());
    }
    std::wstring expected = L"[Main]\r\nProfile=\"\u0416\u0435\u043D\u044F\"";
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : expected) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    EXPECT_EQ(ReadProfileFile(User() / "settings.ini"), bytes);
    {
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"\u0416\u0435\u043D\u044F");
        EXPECT_EQ(store.GetString("Game", "level"), "3");
    }

    // Values that name no profile leave the first one in map order current.
    for (std::wstring value : {L"\"\"", L"\u0416\u0435\u043D\u044F", L"\"Nobody\""}) {
        IniDocument<wchar_t> settings;
        *settings.AddKey(settings.AddSection(L"Main"), L"Profile").value = value;
        ASSERT_TRUE(IniDocument<wchar_t>::SaveFile((User() / "settings.ini").c_str(), settings));
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"Ann");
    }
}

TEST_F(ProfilesTest, NewProfilesNeverShareAFile)
{
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Old", {}));
    WriteFile(ProfileDir() / "profile2.prf", ProfileText(L"Older", {}));
    WriteFile(ProfileDir() / "PROFILE3.PRF", ProfileText(L"Oldest", {}));
    Profiles store;
    // Two creations before any save.
    ASSERT_TRUE(store.CreateProfile(L"A"));
    ASSERT_TRUE(store.CreateProfile(L"B"));
    store.SelectProfile(L"A");
    store.SetValue("Game", "who", "a");
    store.SelectProfile(L"B");
    store.SetValue("Game", "who", "b");
    store.SaveAll();
    EXPECT_TRUE(fs::exists(ProfileDir() / "profile1.prf"));
    EXPECT_TRUE(fs::exists(ProfileDir() / "profile4.prf"));

    Profiles again;
    std::vector<std::wstring> names;
    again.GetProfileNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B", L"Old", L"Older", L"Oldest"}));
    again.SelectProfile(L"A");
    EXPECT_EQ(again.GetString("Game", "who"), "a");
    again.SelectProfile(L"B");
    EXPECT_EQ(again.GetString("Game", "who"), "b");
}

TEST_F(ProfilesTest, RenameKeepsTheCurrentProfile)
{
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Ann", {{"level", "4"}}));
    WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Bob", {}));
    Profiles store;
    store.SelectProfile(L"Ann");
    ASSERT_TRUE(store.LoadCurrentProfile());
    EXPECT_FALSE(store.RenameProfile(L"Ann", L"Bob"));
    EXPECT_FALSE(store.RenameProfile(L"Nobody", L"Cid"));
    ASSERT_TRUE(store.RenameProfile(L"Ann", L"Zoe"));
    EXPECT_EQ(store.GetCurrentProfileName(), L"Zoe");
    EXPECT_EQ(store.GetString("Game", "level"), "4");
    store.SetValue("Game", "level", "5");
    store.SaveCurrentProfile();

    Profiles again;
    std::vector<std::wstring> names;
    again.GetProfileNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Bob", L"Zoe"}));
    again.SelectProfile(L"Zoe");
    EXPECT_EQ(again.GetString("Game", "level"), "5");
}

TEST_F(ProfilesTest, RenamingAProfileThatIsNotLoadedIsWrittenAtOnce)
{
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Ann", {{"level", "4"}}));
    WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Bob", {{"level", "7"}}));
    {
        Profiles store;
        store.SelectProfile(L"Ann");
        ASSERT_TRUE(store.LoadCurrentProfile());
        ASSERT_TRUE(store.RenameProfile(L"Bob", L"Rob"));
        // Ended here without the exit's save (a kill, a crash).
    }
    {
        Profiles again;
        std::vector<std::wstring> names;
        again.GetProfileNames(names);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Rob"}));
        again.SelectProfile(L"Rob");
        ASSERT_TRUE(again.LoadCurrentProfile());
        EXPECT_EQ(again.GetString("Game", "level"), "7");
        again.SelectProfile(L"Ann");
        // Renamed again and this time ended through the exit's save.
        ASSERT_TRUE(again.RenameProfile(L"Rob", L"Bo"));
        again.SaveAll();
    }
    Profiles last;
    std::vector<std::wstring> names;
    last.GetProfileNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Bo"}));
    EXPECT_EQ(last.GetCurrentProfileName(), L"Ann");
    last.SelectProfile(L"Bo");
    EXPECT_EQ(last.GetString("Game", "level"), "7");
    EXPECT_TRUE(fs::exists(ProfileDir() / "profile1.prf"));
    EXPECT_EQ(Trace().find("message box"), std::string::npos);
}

TEST_F(ProfilesTest, DeleteRemovesTheFileAndMovesOn)
{
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Ann", {}));
    WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Bob", {}));
    WriteFile(ProfileDir() / "profile2.prf", ProfileText(L"Cid", {}));
    Profiles store;
    store.SelectProfile(L"Ann");
    EXPECT_TRUE(store.LoadCurrentProfile());
    EXPECT_FALSE(store.DeleteProfile(L"Nobody"));
    EXPECT_TRUE(store.DeleteProfile(L"Ann"));
    EXPECT_FALSE(fs::exists(ProfileDir() / "profile0.prf"));
    EXPECT_EQ(store.GetCurrentProfileName(), L"Bob");
    EXPECT_TRUE(store.DeleteProfile(L"Cid"));
    EXPECT_EQ(store.GetCurrentProfileName(), L""); // nothing follows the last one
    EXPECT_TRUE(fs::exists(ProfileDir() / "profile1.prf"));
}

TEST_F(ProfilesTest, NothingHappensWithoutACurrentProfile)
{
    Profiles store;
    EXPECT_FALSE(store.LoadCurrentProfile());
    store.SaveCurrentProfile();
    store.RemoveSection("Game");
    store.SetValue("Game", "level", "9");
    EXPECT_FALSE(store.HasValue("Game", "level"));
    std::vector<std::string> keys;
    EXPECT_FALSE(store.GetKeyNames("Game", keys));
    // Values come from the defaults; a value missing in both is empty and logged.
    EXPECT_EQ(store.GetValue("Options", "Music").GetInt(), 70);
    EXPECT_FLOAT_EQ(store.GetValue("options", "speed").GetFloat(), 1.5f);
    EXPECT_EQ(store.GetString("Options", "missing"), "");
    EXPECT_EQ(store.GetValue("Options", "missing").GetInt(), 0);
    EXPECT_EQ(LogCount("String not found in profile: section=\"Options\"; key=\"missing\""), 2);
    store.SaveAll();
    EXPECT_FALSE(fs::exists(User() / "settings.ini"));
    EXPECT_TRUE(fs::is_empty(ProfileDir()));
}

TEST_F(ProfilesTest, ValuesKeyNamesListsAndSections)
{
    Profiles store;
    store.CreateProfile(L"Ann");
    store.SelectProfile(L"Ann");
    // The profile's own value wins over the default; SetInt stores decimal text.
    store.SetValue("Options", "Music", "20");
    EXPECT_EQ(store.GetValue("Options", "Music").GetInt(), 20);
    store.GetValue("Levels", "done").SetInt(-12);
    EXPECT_EQ(store.GetString("Levels", "done"), "-12");
    store.SetValue("Levels", "list", "a, b,c");
    std::vector<std::string> keys;
    EXPECT_TRUE(store.GetKeyNames("levels", keys));
    EXPECT_EQ(keys, (std::vector<std::string>{"done", "list"}));
    StringTokenizer tokens = store.GetValueList("Levels", "list");
    std::string token, all;
    while (tokens.NextToken(&token))
        all += "[" + token + "]";
    EXPECT_EQ(all, "[a][b][c]");
    EXPECT_TRUE(store.HasValue("Levels", "list"));
    store.RemoveSection("LEVELS");
    EXPECT_FALSE(store.HasValue("Levels", "list"));
    EXPECT_FALSE(store.HasValue("Game", "level")); // the defaults are not consulted
}

TEST_F(ProfilesTest, ACutOffSaveLeavesThePreviousFile)
{
    {
        Profiles store;
        store.CreateProfile(L"Ann");
        store.SelectProfile(L"Ann");
        store.SetValue("Game", "level", "1");
        store.SaveCurrentProfile();
    }
    std::string before = ReadProfileFile(ProfileDir() / "profile0.prf");
    {
        Profiles store;
        store.SetValue("Game", "big", std::string(100000, 'x'));
        struct rlimit old;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        store.SaveCurrentProfile();
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf"), before);
    // The player is told which file could not be written and why.
    const std::string trace = Trace();
    EXPECT_NE(trace.find("message box caption=\"Error!\" text=\"The game could not be saved to \\\"" +
                         (ProfileDir() / "profile0.prf").string() + "\\\": File too large"),
              std::string::npos)
        << trace;
    Profiles again;
    EXPECT_TRUE(again.LoadCurrentProfile());
    EXPECT_EQ(again.GetString("Game", "level"), "1");
}

TEST_F(ProfilesTest, ExitSavesEveryLoadedProfile)
{
    // The process's store saves at exit: run it in a child that ends through exit().
    EXPECT_EXIT(
        {
            Profiles* store = Profiles::Instance();
            store->CreateProfile(L"Ann");
            store->CreateProfile(L"Bob");
            store->SelectProfile(L"Ann");
            store->SetValue("Game", "level", "8");
            store->SelectProfile(L"Bob");
            store->SetValue("Game", "level", "2");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    Profiles store;
    EXPECT_EQ(store.GetCurrentProfileName(), L"Bob");
    EXPECT_EQ(store.GetString("Game", "level"), "2");
    store.SelectProfile(L"Ann");
    EXPECT_EQ(store.GetString("Game", "level"), "8");
}

TEST_F(ProfilesTest, FilesFromTheOldWriterStillLoad)
{
    // Slashes were never escaped and blanks never protected; such files read as before.
    uint16_t crc = Profiles::Checksum(std::string("0041006e006e") + "c:\\x/y/" + "a#b;c" + "http:/x");
    WriteFile(ProfileDir() / "profile0.prf", "[Main]\r\nName=0041006e006e\r\nCRC=" + std::to_string(crc) +
                                                 "\r\n\r\n[Game]\r\npath=c:\\\\x/y/\r\nnote=a\\#b\\;c\r\n"
                                                 "url = http:/x ");
    Profiles store;
    ASSERT_TRUE(store.LoadCurrentProfile());
    EXPECT_EQ(store.GetString("Game", "path"), "c:\\x/y/");
    EXPECT_EQ(store.GetString("Game", "url"), "http:/x");
    store.SaveCurrentProfile();
    Profiles again;
    EXPECT_TRUE(again.LoadCurrentProfile());
    EXPECT_EQ(again.GetString("Game", "note"), "a#b;c");
}

TEST_F(ProfilesTest, BadCrcBoxHasNoOwnerAWarningIconAndOnlyAnOkButton)
{
    // Shown through a window system's presenter, which sees the owner and the style bits.
    std::string text = ProfileText(L"Ann", {{"level", "5"}});
    text[text.find("level=5") + 6] = '6';
    WriteFile(ProfileDir() / "profile0.prf", text);
    struct Shown
    {
        HWND owner;
        std::string text, caption;
        UINT type;
    };
    std::vector<Shown> shown;
    const char* display = std::getenv("DISPLAY");
    std::string oldDisplay = display ? display : "";
    ::setenv("PAVO_HEADLESS", "0", 1);
    ::setenv("DISPLAY", ":pavo-test", 1);
    PavoSetMessageBoxPresenter([&](HWND owner, const std::string& t, const std::string& c, UINT type) {
        shown.push_back({owner, t, c, type});
        return IDOK;
    });
    {
        Profiles store;
        EXPECT_FALSE(store.LoadCurrentProfile());
    }
    PavoSetMessageBoxPresenter(nullptr);
    ::setenv("PAVO_HEADLESS", "1", 1);
    if (display)
        ::setenv("DISPLAY", oldDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].text,
              "The profile \"Ann\" is damaged (Bad CRC: \"profile0.prf\"). Its file is kept aside as "
              "\"profile0.prf.damaged\"; choose or create another profile.");
    EXPECT_EQ(shown[0].caption, "Error!");
    EXPECT_EQ(shown[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf.damaged"), text);
}

TEST_F(ProfilesTest, ASaveKilledMidwayLeavesNoTemporaryFileAfterTheNextSave)
{
    {
        Profiles store;
        store.CreateProfile(L"Ann");
        store.SelectProfile(L"Ann");
        store.SetValue("Game", "level", "1");
        store.SaveCurrentProfile();
    }
    auto leftovers = [this] {
        int n = 0;
        for (const auto& entry : fs::directory_iterator(ProfileDir()))
            n += entry.path().filename().string().rfind("profile0.prf.tmp", 0) == 0;
        return n;
    };
    // A child saves a large profile under a file-size limit smaller than the profile: the
    // kernel kills it (SIGXFSZ) in the middle of writing, whatever the machine's load.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit{1 << 20, 1 << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Profiles store;
        store.SetValue("Game", "big", std::string(4 << 20, 'x'));
        store.SaveCurrentProfile();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not cut short";
    ASSERT_GT(leftovers(), 0) << "no save was caught in flight";
    // This process is not the one that was killed: its save clears the leftover.
    Profiles store;
    store.SetValue("Game", "level", "2");
    store.SaveCurrentProfile();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ProfileDir()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"profile0.prf"});
    Profiles again;
    EXPECT_EQ(again.GetString("Game", "level"), "2");
}

TEST_F(ProfilesTest, ASaveThatCannotBeWrittenIsToldOncePerSavePointAndLogged)
{
    // The profiles folder is a file: nothing can be written into it.
    fs::remove_all(ProfileDir());
    WriteFile(ProfileDir(), "not a folder");
    const std::string told = "message box caption=\"Error!\" text=\"The game could not be saved to \\\"" +
                             (ProfileDir() / "profile0.prf").string() + "\\\": Not a directory";
    auto boxes = [this] {
        const std::string trace = Trace();
        int n = 0;
        for (size_t at = trace.find("message box"); at != std::string::npos;
             at = trace.find("message box", at + 1))
            ++n;
        return n;
    };
    Profiles store;
    ASSERT_TRUE(store.CreateProfile(L"Ann"));
    store.SelectProfile(L"Ann");
    store.SetValue("Game", "level", "1");
    store.SaveCurrentProfile();
    EXPECT_NE(Trace().find(told), std::string::npos) << Trace();
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(
        LogCount("Profile not saved: \"" + (ProfileDir() / "profile0.prf").string() + "\": Not a directory"),
        1);
    // The same content once more (the exit's save after the last save point): logged, not told again.
    store.SaveCurrentProfile();
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(LogCount("Profile not saved"), 2);
    // A later save point with new progress is told again.
    store.SetValue("Game", "level", "2");
    store.SaveCurrentProfile();
    EXPECT_EQ(boxes(), 2);
    store.SaveAll();
    EXPECT_EQ(boxes(), 2);
    EXPECT_EQ(ReadProfileFile(ProfileDir()), "not a folder");
}

// The new file is in place and only the folder's flush after the rename failed: the save stands,
// the log has it, naming the file, and the player is not told that anything may be lost. So for
// the profile and for "settings.ini".
TEST_F(ProfilesTest, AFolderFlushThatFailsAfterTheSaveIsLoggedNotTold)
{
    Platform::SetFolderSyncForTest([](int) {
        errno = EIO;
        return -1;
    });
    bool saved = false;
    bool savedAll = false;
    {
        Profiles store;
        EXPECT_TRUE(store.CreateProfile(L"Ann"));
        store.SelectProfile(L"Ann");
        store.SetValue("Game", "level", "1");
        saved = store.SaveCurrentProfile();
        savedAll = store.SaveAll();
    }
    Platform::SetFolderSyncForTest(nullptr);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(savedAll);
    EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
    EXPECT_EQ(LogCount("Profile saved, but its folder could not be flushed to the disk: \"" +
                       (ProfileDir() / "profile0.prf").string() + "\": Input/output error"),
              2)
        << mLog;
    EXPECT_EQ(LogCount("Settings saved, but its folder could not be flushed to the disk: \"" +
                       (User() / "settings.ini").string() + "\": Input/output error"),
              1)
        << mLog;
    EXPECT_EQ(LogCount("could not be flushed"), 3) << mLog;
    Profiles again;
    EXPECT_EQ(again.GetCurrentProfileName(), L"Ann");
    EXPECT_EQ(again.GetString("Game", "level"), "1");
}

// A player keeps the profile and "settings.ini" in a synced folder behind symbolic links: saves go
// through the links to the files there, the links stay, and the next start reads the saved
// progress through them.
TEST_F(ProfilesTest, AProfileAndSettingsBehindSymbolicLinksAreSavedThroughThem)
{
    WriteFile(mDir / "sync" / "profile0.prf", ProfileText(L"Ann", {{"level", "4"}}));
    fs::create_symlink("../../sync/profile0.prf", ProfileDir() / "profile0.prf");
    // Not there yet in the synced folder: the first save makes it.
    fs::create_symlink(mDir / "sync" / "settings.ini", User() / "settings.ini");
    for (const char* level : {"5", "6"}) {
        SCOPED_TRACE(level);
        {
            Profiles store;
            ASSERT_EQ(store.GetCurrentProfileName(), L"Ann");
            store.SetValue("Game", "level", level);
            EXPECT_TRUE(store.SaveCurrentProfile());
            EXPECT_TRUE(store.SaveAll());
        }
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ProfileDir() / "profile0.prf")));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(User() / "settings.ini")));
        EXPECT_NE(ReadProfileFile(mDir / "sync" / "profile0.prf").find(std::string("level=") + level),
                  std::string::npos);
        EXPECT_TRUE(fs::exists(mDir / "sync" / "settings.ini"));
        std::vector<std::string> synced;
        for (const auto& entry : fs::directory_iterator(mDir / "sync"))
            synced.push_back(entry.path().filename().string());
        std::sort(synced.begin(), synced.end());
        EXPECT_EQ(synced, (std::vector<std::string>{"profile0.prf", "settings.ini"}));
        Profiles again;
        EXPECT_EQ(again.GetCurrentProfileName(), L"Ann");
        EXPECT_EQ(again.GetString("Game", "level"), level);
    }
    EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
}

TEST_F(ProfilesTest, LeftoversOfKilledSavesAreRemovedWhenTheStoreOpens)
{
    const pid_t gone = PavoTest::EndedProcessId();
    ASSERT_GT(gone, 0);
    const std::string dead = std::to_string(gone);
    const std::string self = std::to_string(::getpid());
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Ann", {}));
    WriteFile(ProfileDir() / ("profile0.prf.tmp" + dead + "-3"), "cut off");
    WriteFile(ProfileDir() / ("profile7.prf.tmp" + dead), "a profile never saved again");
    WriteFile(User() / ("settings.ini.tmp" + dead + "-1"), "cut off");
    const std::vector<std::string> kept = {"notes.txt.tmp" + dead + "-1", "profile0.prf",
                                           "profile1.prf.tmp" + self + "-1"};
    WriteFile(ProfileDir() / kept[0], "not a profile's");
    WriteFile(ProfileDir() / kept[2], "a save in flight");
    // A linked profile's saves are made beside its target, in the synced folder.
    WriteFile(mDir / "sync" / "ann.prf", ProfileText(L"Bob", {}));
    fs::create_symlink("../../sync/ann.prf", ProfileDir() / "profile3.prf");
    WriteFile(mDir / "sync" / ("ann.prf.tmp" + dead + "-2"), "cut off");
    const std::vector<std::string> syncKept = {"ann.prf", "ann.prf.tmp" + self + "-1"};
    WriteFile(mDir / "sync" / syncKept[1], "a save in flight");
    Profiles store;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ProfileDir()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = kept;
    expected.push_back("profile3.prf");
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(fs::exists(User() / ("settings.ini.tmp" + dead + "-1")));
    names.clear();
    for (const auto& entry : fs::directory_iterator(mDir / "sync"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, syncKept);
}

// A profile kept in a synced folder whose folder goes away in the session (the drive taken out):
// each save point that cannot reach it is told and logged as any failed save, the link stays,
// nothing is written in its place, and once the folder is back the saves go through it again.
// So for "settings.ini" linked into the same folder.
TEST_F(ProfilesTest, ALinkedProfileWhoseFolderIsAwayFailsItsSaveAndKeepsTheLink)
{
    const fs::path sync = mDir / "sync";
    const fs::path away = mDir / "away";
    WriteFile(sync / "profile0.prf", ProfileText(L"Ann", {{"level", "4"}}));
    fs::create_symlink("../../sync/profile0.prf", ProfileDir() / "profile0.prf");
    fs::create_symlink(sync / "settings.ini", User() / "settings.ini");
    const std::string file = (ProfileDir() / "profile0.prf").string();
    auto told = [this](const fs::path& path) {
        const std::string box = "message box caption=\"Error!\" text=\"The game could not be saved to \\\"" +
                                path.string() + "\\\": No such file or directory";
        const std::string trace = Trace();
        int n = 0;
        for (size_t at = trace.find(box); at != std::string::npos; at = trace.find(box, at + 1))
            ++n;
        return n;
    };
    auto linksStay = [&] {
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ProfileDir() / "profile0.prf")));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(User() / "settings.ini")));
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(ProfileDir()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"profile0.prf"});
    };
    {
        Profiles store;
        ASSERT_EQ(store.GetCurrentProfileName(), L"Ann");
        store.SetValue("Game", "level", "5");
        fs::rename(sync, away);
        EXPECT_FALSE(store.SaveCurrentProfile());
        EXPECT_EQ(told(ProfileDir() / "profile0.prf"), 1) << Trace();
        EXPECT_EQ(LogCount("Profile not saved: \"" + file + "\": No such file or directory"), 1) << mLog;
        linksStay();
        // Back: the same save point goes through the link.
        fs::rename(away, sync);
        EXPECT_TRUE(store.SaveCurrentProfile());
        EXPECT_NE(ReadProfileFile(sync / "profile0.prf").find("level=5"), std::string::npos);
        // Away at the exit: the profile and the settings are both told.
        store.SetValue("Game", "level", "6");
        fs::rename(sync, away);
        EXPECT_FALSE(store.SaveAll());
        EXPECT_EQ(told(ProfileDir() / "profile0.prf"), 2) << Trace();
        EXPECT_EQ(told(User() / "settings.ini"), 1) << Trace();
        EXPECT_EQ(LogCount("Settings not saved: \"" + (User() / "settings.ini").string() +
                           "\": No such file or directory"),
                  1)
            << mLog;
        linksStay();
        EXPECT_FALSE(fs::exists(User() / "profiles" / "profile0.prf"));
    }
    fs::rename(away, sync);
    Profiles again;
    EXPECT_EQ(again.GetCurrentProfileName(), L"Ann");
    EXPECT_EQ(again.GetString("Game", "level"), "5");
}

// A profile file the store cannot read when it lists the folder (a link into a drive that is away,
// a loop, a link under a file) is told in a box and the log with the reason, and left as it is; the
// player it may belong to is not replaced by another one unasked.
TEST_F(ProfilesTest, AProfileFileThatCannotBeReadIsToldAndLeftAsItIs)
{
    struct Case
    {
        const char* what;
        const char* to;
        const char* reason;
    };
    const Case cases[] = {
        {"a drive away", "../../sync/profile0.prf", "No such file or directory"},
        {"a loop", "profile0.prf", "Too many levels of symbolic links"},
        {"under a file", "profile1.prf/profile0.prf", "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProfileDir());
        fs::remove(mDir / "trace.txt");
        mLog.clear();
        WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Bob", {{"level", "2"}}));
        fs::create_symlink(c.to, ProfileDir() / "profile0.prf");
        IniDocument<wchar_t> settings;
        *settings.AddKey(settings.AddSection(L"Main"), L"Profile").value = L"\"Ann\"";
        ASSERT_TRUE(IniDocument<wchar_t>::SaveFile((User() / "settings.ini").c_str(), settings));
        {
            Profiles store;
            std::vector<std::wstring> names;
            store.GetProfileNames(names);
            EXPECT_EQ(names, std::vector<std::wstring>{L"Bob"});
            EXPECT_EQ(store.GetCurrentProfileName(), L"");
            const std::string box =
                "message box caption=\"Error!\" text=\"The profile file \\\"profile0.prf\\\" "
                "cannot be read (" +
                std::string(c.reason) + "). It is left as it is";
            EXPECT_NE(Trace().find(box), std::string::npos) << Trace();
            EXPECT_EQ(Trace().find("message box"), Trace().rfind("message box")) << Trace();
            EXPECT_EQ(LogCount("Error while loading profile: \"profile0.prf\": " + std::string(c.reason)), 1)
                << mLog;
            // A new player never takes the file's name.
            ASSERT_TRUE(store.CreateProfile(L"Cy"));
            store.SelectProfile(L"Cy");
            EXPECT_EQ(store.GetCurrentProfileFile(), "profile2.prf");
            store.SaveAll();
        }
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ProfileDir() / "profile0.prf")));
        EXPECT_EQ(fs::read_symlink(ProfileDir() / "profile0.prf").string(), c.to);
    }
    // With a readable player named in the settings, that player stays current.
    {
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"Cy");
    }
    // Settings that cannot be read may name the one that cannot be read either: logged, and no
    // player is current. So with every profile read: the player last played is still unknown.
    fs::remove(User() / "settings.ini");
    fs::create_symlink("../sync/settings.ini", User() / "settings.ini");
    mLog.clear();
    {
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"");
        EXPECT_EQ(LogCount("Settings cannot be read: \"" + (User() / "settings.ini").string() +
                           "\": No such file or directory"),
                  1)
            << mLog;
    }
    fs::remove(ProfileDir() / "profile0.prf");
    Profiles store;
    EXPECT_EQ(store.GetCurrentProfileName(), L"");
}

// The issue's recipe: players Anna and Zoe, Zoe played last, settings.ini kept in a synced folder
// behind a link, and that folder taken away (a synced or removable drive). The player last played
// cannot be known: no one is current (the main menu asks who plays, as when the named player's
// file cannot be read) and the log says why. While no one is current nothing is written: no
// session into Anna's file, no settings.ini naming a guess. Once a player is chosen her play goes
// into her own file, and settings.ini names her once it can be written.
TEST_F(ProfilesTest, SettingsThatCannotBeReadLeaveNoPlayerCurrent)
{
    const fs::path sync = mDir / "sync";
    const fs::path away = mDir / "away";
    {
        Profiles store;
        ASSERT_TRUE(store.CreateProfile(L"Anna"));
        ASSERT_TRUE(store.CreateProfile(L"Zoe"));
        store.SelectProfile(L"Anna");
        store.SetValue("Game", "level", "2");
        store.SelectProfile(L"Zoe");
        store.SetValue("Game", "level", "5");
        ASSERT_TRUE(store.SaveAll());
    }
    fs::create_directories(sync);
    fs::rename(User() / "settings.ini", sync / "settings.ini");
    fs::create_symlink("../sync/settings.ini", User() / "settings.ini");
    {
        Profiles store;
        ASSERT_EQ(store.GetCurrentProfileName(), L"Zoe");
    }
    const std::string anna = ReadProfileFile(ProfileDir() / "profile0.prf");
    const std::string zoe = ReadProfileFile(ProfileDir() / "profile1.prf");
    const std::string settings = ReadProfileFile(sync / "settings.ini");
    ASSERT_NE(anna.find("level=2"), std::string::npos);
    ASSERT_NE(zoe.find("level=5"), std::string::npos);
    const std::string logged = "Settings cannot be read: \"" + (User() / "settings.ini").string() +
                               "\": No such file or directory; no player is current until one is chosen";
    auto nothingWritten = [&] {
        EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf"), anna);
        EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile1.prf"), zoe);
        EXPECT_EQ(NamesIn(ProfileDir()), (std::vector<std::string>{"profile0.prf", "profile1.prf"}));
        EXPECT_EQ(NamesIn(User()), (std::vector<std::string>{"profiles", "settings.ini"}));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(User() / "settings.ini")));
        EXPECT_EQ(fs::read_symlink(User() / "settings.ini").string(), "../sync/settings.ini");
        EXPECT_FALSE(fs::exists(sync));
        EXPECT_EQ(ReadProfileFile(away / "settings.ini"), settings);
    };

    fs::rename(sync, away);
    mLog.clear();
    {
        Profiles store;
        std::vector<std::wstring> names;
        store.GetProfileNames(names);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Anna", L"Zoe"}));
        EXPECT_EQ(store.GetCurrentProfileName(), L"");
        EXPECT_EQ(store.GetCurrentProfileFile(), "");
        EXPECT_FALSE(store.LoadCurrentProfile());
        EXPECT_EQ(LogCount(logged), 1) << mLog;
        // Played on before anyone is chosen: values come from the defaults, nothing is kept, and
        // every save has nothing to write.
        store.SetValue("Game", "level", "9");
        EXPECT_EQ(store.GetString("Game", "level"), "default");
        EXPECT_FALSE(store.HasValue("Game", "level"));
        EXPECT_TRUE(store.SaveCurrentProfile());
        // The profile list reads each player's values without making her current.
        std::string level;
        EXPECT_TRUE(store.PeekValue(L"Anna", "Game", "level", level));
        EXPECT_EQ(level, "2");
        EXPECT_EQ(store.GetCurrentProfileName(), L"");
        EXPECT_TRUE(store.SaveAll());
    }
    EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
    nothingWritten();
    // The exit's save of the process's store the same way.
    mLog.clear();
    {
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"");
        EXPECT_TRUE(store.SaveAll());
        EXPECT_EQ(LogCount(logged), 1) << mLog;
    }
    nothingWritten();

    // Zoe is chosen and plays: her file gets it, Anna's stays; settings.ini, still away, fails its
    // save (told) and stays as it was.
    {
        Profiles store;
        ASSERT_EQ(store.GetCurrentProfileName(), L"");
        store.SelectProfile(L"Zoe");
        EXPECT_EQ(store.GetString("Game", "level"), "5");
        store.SetValue("Game", "level", "6");
        EXPECT_TRUE(store.SaveCurrentProfile());
        EXPECT_FALSE(store.SaveAll());
    }
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf"), anna);
    EXPECT_NE(ReadProfileFile(ProfileDir() / "profile1.prf").find("level=6"), std::string::npos);
    EXPECT_NE(Trace().find("The game could not be saved to \\\"" + (User() / "settings.ini").string() +
                           "\\\": No such file or directory"),
              std::string::npos)
        << Trace();
    EXPECT_EQ(ReadProfileFile(away / "settings.ini"), settings);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(User() / "settings.ini")));

    // Anna is chosen while the folder is away and it is back by the exit: settings.ini names her,
    // the choice, and the next start plays her.
    {
        Profiles store;
        ASSERT_EQ(store.GetCurrentProfileName(), L"");
        store.SelectProfile(L"Anna");
        EXPECT_EQ(store.GetString("Game", "level"), "2");
        fs::rename(away, sync);
        EXPECT_TRUE(store.SaveAll());
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(User() / "settings.ini")));
    mLog.clear();
    Profiles again;
    EXPECT_EQ(again.GetCurrentProfileName(), L"Anna");
    EXPECT_EQ(again.GetString("Game", "level"), "2");
    again.SelectProfile(L"Zoe");
    EXPECT_EQ(again.GetString("Game", "level"), "6");
    EXPECT_EQ(LogCount("Settings cannot be read"), 0) << mLog;
}

// Settings that are there but cannot be read, whatever the reason: no player is current, the log
// names the file and the reason, and the exit writes nothing, settings.ini left as it was. As
// root too: the permission bits hold while the store reads.
TEST_F(ProfilesTest, SettingsThereButUnreadableForAnyReasonLeaveNoPlayerCurrent)
{
    // Reading one's own memory at address 0 fails with a true I/O error.
    {
        std::ifstream mem("/proc/self/mem", std::ios::binary);
        char byte = 0;
        ASSERT_TRUE(mem.is_open());
        mem.read(&byte, 1);
        ASSERT_TRUE(mem.bad()) << "/proc/self/mem reads at address 0";
    }
    struct Case
    {
        const char* what;
        const char* reason;
    };
    const Case cases[] = {
        {"a loop of links", "Too many levels of symbolic links"},
        {"a link through a file", "Not a directory"},
        {"a folder in its place", "Is a directory"},
        {"no permission to read", "Permission denied"},
        {"an I/O error", "Input/output error"},
    };
    const fs::path file = User() / "settings.ini";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ProfileDir());
        fs::remove_all(file);
        fs::remove(mDir / "trace.txt");
        mLog.clear();
        WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Anna", {{"level", "2"}}));
        WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Zoe", {{"level", "5"}}));
        const std::string anna = ReadProfileFile(ProfileDir() / "profile0.prf");
        const std::string zoe = ReadProfileFile(ProfileDir() / "profile1.prf");
        const std::string what = c.what;
        std::string link;
        if (what == "a loop of links")
            link = "settings.ini";
        else if (what == "a link through a file")
            link = "profiles/profile0.prf/settings.ini";
        else if (what == "an I/O error")
            link = "/proc/self/mem";
        if (!link.empty())
            fs::create_symlink(link, file);
        else if (what == "a folder in its place")
            fs::create_directories(file);
        {
            IniDocument<wchar_t> settings;
            *settings.AddKey(settings.AddSection(L"Main"), L"Profile").value = L"\"Zoe\"";
            if (what == "no permission to read") {
                ASSERT_TRUE(IniDocument<wchar_t>::SaveFile(file.c_str(), settings));
                fs::permissions(file, fs::perms::none);
            }
        }
        const std::string before = what == "no permission to read" ? ReadProfileFile(file) : std::string();
        {
            PavoTest::PermissionsHold hold; // also as root
            ASSERT_TRUE(hold.Holding()) << "root's permission override could not be put aside";
            Profiles store;
            std::vector<std::wstring> names;
            store.GetProfileNames(names);
            EXPECT_EQ(names, (std::vector<std::wstring>{L"Anna", L"Zoe"}));
            EXPECT_EQ(store.GetCurrentProfileName(), L"");
            EXPECT_EQ(LogCount("Settings cannot be read: \"" + file.string() + "\": " + c.reason +
                               "; no player is current until one is chosen"),
                      1)
                << mLog;
            store.SetValue("Game", "level", "9");
            EXPECT_TRUE(store.SaveAll());
        }
        EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
        EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile0.prf"), anna);
        EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile1.prf"), zoe);
        EXPECT_EQ(NamesIn(ProfileDir()), (std::vector<std::string>{"profile0.prf", "profile1.prf"}));
        EXPECT_EQ(NamesIn(User()), (std::vector<std::string>{"profiles", "settings.ini"}));
        if (!link.empty()) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
            EXPECT_EQ(fs::read_symlink(file).string(), link);
        } else if (what == "a folder in its place") {
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(file)));
            EXPECT_TRUE(fs::is_empty(file));
        } else {
            EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::none);
            EXPECT_EQ(ReadProfileFile(file), before);
        }
    }
    fs::remove_all(file);
}

// Settings that are not there still leave the first player current, as on a first run or in a
// fresh folder: no settings.ini, a link into a synced folder that holds none yet (the exit's save
// makes it there), and settings that name no one; nothing of it is logged as unreadable.
TEST_F(ProfilesTest, SettingsThatAreNotThereLeaveTheFirstPlayerCurrent)
{
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Anna", {{"level", "2"}}));
    WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Zoe", {{"level", "5"}}));
    const fs::path file = User() / "settings.ini";
    {
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"Anna");
    }
    fs::remove(file);
    fs::create_directories(mDir / "sync");
    fs::create_symlink("../sync/settings.ini", file);
    {
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"Anna");
        EXPECT_TRUE(store.SaveAll());
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file)));
    EXPECT_TRUE(fs::is_regular_file(mDir / "sync" / "settings.ini"));
    // An empty file, one without [Main] "Profile", and one whose value is not a quoted name.
    struct Named
    {
        const wchar_t* section;
        const wchar_t* value;
    };
    const Named cases[] = {{nullptr, nullptr}, {L"Other", L"\"Zoe\""}, {L"Main", L"Zoe"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Named& named = cases[i];
        IniDocument<wchar_t> settings;
        if (named.section)
            *settings.AddKey(settings.AddSection(named.section), L"Profile").value = named.value;
        fs::remove(mDir / "sync" / "settings.ini");
        if (named.section)
            ASSERT_TRUE(IniDocument<wchar_t>::SaveFile((mDir / "sync" / "settings.ini").c_str(), settings));
        else
            WriteFile(mDir / "sync" / "settings.ini", "");
        Profiles store;
        EXPECT_EQ(store.GetCurrentProfileName(), L"Anna");
    }
    EXPECT_EQ(LogCount("Settings cannot be read"), 0) << mLog;
    EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
}

// A first start with settings.ini behind a link into a synced folder that is itself a link (a
// folder linked in: settings.ini -> sync/lm/settings.ini, sync/lm -> the real folder) holding no
// settings yet: nothing is there to read, so the first player is current and nothing is logged as
// unreadable. The exit's save goes through the links into the real folder, and the next start
// reads the player chosen from there. So for relative and absolute links and a chain of folder
// links.
TEST_F(ProfilesTest, SettingsLinkedIntoALinkedFolderNotHoldingThemYetAreAFirstStart)
{
    struct Case
    {
        const char* what;
        // Links made in order, in the test folder: name, then what it holds ("@" stands for the
        // test folder).
        std::vector<std::pair<std::string, std::string>> links;
    };
    const Case cases[] = {
        {"relative", {{"sync/lm", "../real"}, {"user/settings.ini", "../sync/lm/settings.ini"}}},
        {"absolute", {{"sync/lm", "@/real"}, {"user/settings.ini", "@/sync/lm/settings.ini"}}},
        {"a chain of folder links",
         {{"sync/lm2", "../real"}, {"sync/lm", "lm2"}, {"user/settings.ini", "../sync/lm/settings.ini"}}},
    };
    WriteFile(ProfileDir() / "profile0.prf", ProfileText(L"Anna", {{"level", "2"}}));
    WriteFile(ProfileDir() / "profile1.prf", ProfileText(L"Zoe", {{"level", "5"}}));
    const fs::path file = User() / "settings.ini";
    auto text = [&](const std::string& to) { return to[0] == '@' ? mDir.string() + to.substr(1) : to; };
    // Settings naming Zoe, as the store writes them: UTF-16 with its byte order mark.
    std::string zoeSettings = "\xFF\xFE";
    for (const wchar_t unit : std::wstring(L"[Main]\r\nProfile=\"Zoe\"")) {
        zoeSettings.push_back(static_cast<char>(unit & 0xFF));
        zoeSettings.push_back(static_cast<char>(unit >> 8));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        fs::remove_all(mDir / "sync");
        fs::remove_all(mDir / "real");
        fs::remove(mDir / "trace.txt");
        mLog.clear();
        fs::create_directories(mDir / "sync");
        fs::create_directories(mDir / "real");
        for (const auto& [name, to] : c.links)
            fs::create_symlink(text(to), mDir / name);
        {
            Profiles store;
            EXPECT_EQ(store.GetCurrentProfileName(), L"Anna");
            store.SelectProfile(L"Zoe");
            EXPECT_TRUE(store.SaveAll());
        }
        EXPECT_EQ(LogCount("Settings cannot be read"), 0) << mLog;
        EXPECT_EQ(LogCount("not saved"), 0) << mLog;
        EXPECT_EQ(Trace().find("message box"), std::string::npos) << Trace();
        for (const auto& [name, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(mDir / name))) << name;
            EXPECT_EQ(fs::read_symlink(mDir / name).string(), text(to));
        }
        EXPECT_EQ(NamesIn(mDir / "real"), std::vector<std::string>{"settings.ini"});
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(mDir / "real" / "settings.ini")));
        EXPECT_EQ(ReadProfileFile(mDir / "real" / "settings.ini"), zoeSettings);
        {
            Profiles store;
            EXPECT_EQ(store.GetCurrentProfileName(), L"Zoe");
        }
        EXPECT_EQ(LogCount("Settings cannot be read"), 0) << mLog;
    }
}

// The whole story: the synced folder is away at the start, the player makes the same name again
// and plays; once the folder is back both profiles are listed, the one played last under the name
// and current, the other under a name of its own, both files as they were. Playing that one stores
// its new name, and the two names then stand on their own.
TEST_F(ProfilesTest, AProfileMadeAgainWhileItsFileWasAwayKeepsBothProgresses)
{
    const fs::path sync = mDir / "sync";
    const fs::path away = mDir / "away";
    WriteFile(away / "profile0.prf", ProfileText(L"Ann", {{"level", "3"}}));
    fs::last_write_time(away / "profile0.prf", fs::file_time_type::clock::now() - std::chrono::hours(24));
    fs::create_symlink("../../sync/profile0.prf", ProfileDir() / "profile0.prf");
    {
        Profiles store;
        EXPECT_TRUE(store.HasNoProfiles());
        EXPECT_NE(Trace().find("The profile file \\\"profile0.prf\\\" cannot be read"), std::string::npos)
            << Trace();
        ASSERT_TRUE(store.CreateProfile(L"Ann"));
        store.SelectProfile(L"Ann");
        store.SetValue("Game", "level", "7");
        EXPECT_TRUE(store.SaveAll());
    }
    EXPECT_TRUE(fs::exists(ProfileDir() / "profile1.prf"));
    fs::rename(away, sync);
    const std::string synced = ReadProfileFile(sync / "profile0.prf");
    mLog.clear();
    {
        Profiles store;
        std::vector<std::wstring> names;
        store.GetProfileNames(names);
        EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Ann 2"}));
        EXPECT_EQ(store.GetCurrentProfileName(), L"Ann");
        EXPECT_EQ(store.GetString("Game", "level"), "7");
        EXPECT_EQ(LogCount("Profile \"profile0.prf\" carries the name of \"profile1.prf\", written later: "
                           "listed as \"Ann 2\""),
                  1)
            << mLog;
        store.SaveAll();
    }
    EXPECT_EQ(ReadProfileFile(sync / "profile0.prf"), synced);
    const std::string made = ReadProfileFile(ProfileDir() / "profile1.prf");
    EXPECT_NE(made.find("level=7"), std::string::npos);
    {
        Profiles store;
        store.SelectProfile(L"Ann 2");
        EXPECT_EQ(store.GetString("Game", "level"), "3");
        store.SetValue("Game", "level", "4");
        EXPECT_TRUE(store.SaveAll());
    }
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ProfileDir() / "profile0.prf")));
    EXPECT_EQ(ReadProfileFile(ProfileDir() / "profile1.prf"), made);
    mLog.clear();
    Profiles again;
    std::vector<std::wstring> names;
    again.GetProfileNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Ann", L"Ann 2"}));
    EXPECT_EQ(again.GetCurrentProfileName(), L"Ann 2");
    EXPECT_EQ(again.GetString("Game", "level"), "4");
    EXPECT_EQ(LogCount("carries the name of"), 0) << mLog;
}

// A profile listed at the start whose file has gone when it is wanted (the drive taken out before
// the player's first move): told once, whatever asks for it, and read again once it is back.
TEST_F(ProfilesTest, AProfileWhoseFileGoesAwayAfterTheStartIsToldOnceWhenItIsWanted)
{
    const fs::path sync = mDir / "sync";
    WriteFile(sync / "profile0.prf", ProfileText(L"Ann", {{"level", "4"}}));
    fs::create_symlink("../../sync/profile0.prf", ProfileDir() / "profile0.prf");
    Profiles store;
    ASSERT_EQ(store.GetCurrentProfileName(), L"Ann");
    fs::rename(sync, mDir / "away");
    EXPECT_FALSE(store.LoadCurrentProfile());
    EXPECT_EQ(store.GetString("Game", "level"), "default");
    std::string value;
    EXPECT_FALSE(store.PeekValue(L"Ann", "Game", "level", value));
    const std::string trace = Trace();
    EXPECT_NE(trace.find("The profile file \\\"profile0.prf\\\" cannot be read (No such file or directory)"),
              std::string::npos)
        << trace;
    EXPECT_EQ(trace.find("message box"), trace.rfind("message box")) << trace;
    EXPECT_EQ(LogCount("Error while loading profile: \"profile0.prf\": No such file or directory"), 1)
        << mLog;
    // Read once it is back; gone again, it is told again.
    fs::rename(mDir / "away", sync);
    EXPECT_TRUE(store.PeekValue(L"Ann", "Game", "level", value));
    EXPECT_EQ(value, "4");
    fs::rename(sync, mDir / "away");
    EXPECT_FALSE(store.PeekValue(L"Ann", "Game", "level", value));
    EXPECT_EQ(LogCount("Error while loading profile: \"profile0.prf\": No such file or directory"), 2)
        << mLog;
    EXPECT_TRUE(store.SaveAll());
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(ProfileDir() / "profile0.prf")));
    fs::rename(mDir / "away", sync);
    Profiles again;
    EXPECT_EQ(again.GetString("Game", "level"), "4");
}
