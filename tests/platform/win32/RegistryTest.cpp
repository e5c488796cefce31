#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "TempDir.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PlatformLog.h"
#include "platform/win32/RegistryFile.h"
#include "platform/win32/Win32.h"
#include "tests/support/PermissionsHold.h"

namespace {

// Each test gets its own registry folder and trace file.
class Registry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("PAVO_REGISTRY_DIR", (dir / "reg").c_str(), 1);
        ::setenv("PAVO_TRACE", (dir / "trace.txt").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("PAVO_REGISTRY_DIR");
        ::unsetenv("PAVO_TRACE");
    }
    TempDir dir;
};

HKEY CreateKey(const char* path)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, const_cast<LPSTR>("Key"), REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              static_cast<LSTATUS>(ERROR_SUCCESS));
    return key;
}

} // namespace

TEST_F(Registry, ValuesSurviveAReopen)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Brightleaf\\Lanternmoor", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    DWORD volume = 75;
    ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&volume), 4),
              ERROR_SUCCESS);
    const char name[] = "\xc8\xe3\xf0\xee\xea"; // "Игрок" in Windows-1251
    ASSERT_EQ(RegSetValueExA(key, "Player", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name),
              ERROR_SUCCESS);
    const BYTE blob[] = {0, 1, 2, 0xFF};
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Reopened with other spellings.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\BRIGHTLEAF\\lanternmoor", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, got = 0, size = sizeof got;
    ASSERT_EQ(RegQueryValueExA(key, "VOLUME", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(got, 75u);
    EXPECT_EQ(size, 4u);

    char text[32];
    size = sizeof text;
    ASSERT_EQ(RegQueryValueExA(key, "player", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof name);
    EXPECT_STREQ(text, name);
    wchar_t wide[32];
    size = sizeof wide;
    ASSERT_EQ(RegQueryValueExW(key, L"Player", nullptr, &type, reinterpret_cast<BYTE*>(wide), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 6 * sizeof(wchar_t));
    EXPECT_EQ(std::wstring(wide), L"\x0418\x0433\x0440\x043e\x043a");

    BYTE back[8];
    size = sizeof back;
    ASSERT_EQ(RegQueryValueExA(key, "Blob", nullptr, &type, back, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), size),
              std::string(reinterpret_cast<const char*>(blob), 4));
    // A read-only key refuses writes.
    EXPECT_EQ(RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&volume), 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);

    key = CreateKey("Software\\Brightleaf\\Lanternmoor");
    HKEY again = CreateKey("Software\\Brightleaf\\Lanternmoor");
    RegCloseKey(again);
    EXPECT_EQ(RegDeleteValueA(key, "volume"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "volume"), ERROR_FILE_NOT_FOUND);
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Volume", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    std::ifstream trace(dir / "trace.txt");
    std::string line, all;
    int lines = 0;
    while (std::getline(trace, line)) {
        all += line + "|";
        ++lines;
    }
    EXPECT_EQ(lines, 4) << all;
    EXPECT_NE(
        all.find(
            "registry write HKEY_CURRENT_USER\\SOFTWARE\\Brightleaf\\Lanternmoor \"Volume\" = REG_DWORD 75"),
        std::string::npos)
        << all;
}

TEST_F(Registry, DocumentedErrorsAndSizeQueries)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DataAccess", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    // The hives themselves exist before anything is stored: a missing value is just that.
    DWORD probe = 0, probeSize = sizeof probe;
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Nothing", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(&probe), &probeSize),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(key, "AtTheTop", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&probe), 4),
              ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "attHETOP", nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    key = nullptr;

    key = CreateKey("Software\\Test");
    const char text[] = "a longer text value";
    ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS); // size query
    EXPECT_EQ(size, sizeof text);
    char small[4];
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS); // exists
    EXPECT_EQ(RegSetValueExA(key, "Bad", 0, REG_DWORD, reinterpret_cast<const BYTE*>(text), 3),
              ERROR_INVALID_PARAMETER);
    // Key names cannot climb out of the registry folder.
    HKEY odd = CreateKey("..\\..\\escape/also");
    ASSERT_NE(odd, nullptr);
    RegCloseKey(odd);
    EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
    EXPECT_TRUE(std::filesystem::exists(dir / "reg/HKEY_CURRENT_USER/%2E./%2E./escape%2Falso"));
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(Registry, DamagedValuesFileReadsAsBadAndIsReplacedOnWrite)
{
    HKEY key = CreateKey("Software\\Damaged");
    DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(key, "One", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    std::string file = dir / "reg/HKEY_CURRENT_USER/Software/Damaged/@values";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ofstream(file, std::ios::binary | std::ios::app) << "\x10\x00"; // a torn record
    DWORD got = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "One", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_BADDB);
    ASSERT_EQ(RegSetValueExA(key, "Two", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "Two", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// A store that is there but cannot be reached is never taken for one that holds nothing: the game
// removes Is3D after a fresh device test and must hear when the removal did not happen. Each way
// of being away answers a failure that is not ERROR_FILE_NOT_FOUND, for every call on the key,
// leaves what is away as it was, and once it is back the removal goes through.
TEST_F(Registry, AStoreThatCannotBeReachedAnswersAFailureNotAMissingValue)
{
    namespace fs = std::filesystem;
    const std::string reg = dir / "reg";
    const std::string keyFolder = reg + "/HKEY_CURRENT_USER/Software/Away";
    const std::string values = keyFolder + "/@values";
    const std::string synced = dir / "synced";
    // Moves `path` into the synced folder and leaves a link in its place.
    auto linkIntoSynced = [&](const std::string& path, const std::string& name) {
        fs::create_directories(synced);
        fs::rename(path, synced + "/" + name);
        fs::create_symlink(synced + "/" + name, path);
    };
    auto driveAway = [&] { fs::rename(synced, synced + ".away"); };
    auto driveBack = [&] { fs::rename(synced + ".away", synced); };
    std::string kept; // the values file's bytes, for the cases that replace it
    struct Case
    {
        const char* what;
        std::string link; // the link left in place, if any
        std::function<void()> breakIt, mendIt;
        LSTATUS open, query, remove, set;
        bool permissions = false; // the failure rests on permission bits
    };
    const LSTATUS ok = ERROR_SUCCESS, away = ERROR_PATH_NOT_FOUND, denied = ERROR_ACCESS_DENIED;
    const Case cases[] = {
        {"the values file is a link whose folder is away", values,
         [&] { linkIntoSynced(values, "values"), driveAway(); }, driveBack, ok, away, away, away},
        {"the key's folder is a link whose target is away", keyFolder,
         [&] { linkIntoSynced(keyFolder, "Away"), driveAway(); }, driveBack, away, away, away, away},
        {"the registry folder is a link whose target is away", reg,
         [&] { linkIntoSynced(reg, "reg"), driveAway(); }, driveBack, away, away, away, away},
        {"the values file is a loop of links", "",
         [&] {
             kept = dir.Read("reg/HKEY_CURRENT_USER/Software/Away/@values");
             fs::remove(values);
             fs::create_symlink("@values.other", values);
             fs::create_symlink("@values", values + ".other");
         },
         [&] {
             fs::remove(values);
             fs::remove(values + ".other");
             dir.Write("reg/HKEY_CURRENT_USER/Software/Away/@values", kept);
             fs::permissions(values, fs::perms::owner_read | fs::perms::owner_write);
         },
         ok, away, away, away},
        {"the values file cannot be read", "", [&] { fs::permissions(values, fs::perms::none); },
         [&] { fs::permissions(values, fs::perms::owner_read | fs::perms::owner_write); }, ok, denied, denied,
         denied, true},
        {"the key's folder cannot be rewritten", "",
         [&] { fs::permissions(keyFolder, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(keyFolder, fs::perms::owner_all); }, ok, ok, denied, denied, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(reg);
        fs::remove_all(synced);
        HKEY key = CreateKey("Software\\Away");
        const DWORD one = 1;
        ASSERT_EQ(RegSetValueExA(key, "Is3D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
                  ERROR_SUCCESS);
        c.breakIt();
        {
            PavoTest::PermissionsHold hold;
            EXPECT_TRUE(!c.permissions || hold.Holding())
                << "root's permission override could not be put aside";
            EXPECT_EQ(RegDeleteValueA(key, "Is3D"), c.remove);
            EXPECT_EQ(RegDeleteValueW(key, L"Is3D"), c.remove);
            // A value never stored is only known missing where the values can be read.
            EXPECT_EQ(RegDeleteValueA(key, "NeverStored"), c.query == ok ? ERROR_FILE_NOT_FOUND : c.remove);
            DWORD got = 0, size = sizeof got;
            EXPECT_EQ(RegQueryValueExA(key, "Is3D", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
                      c.query);
            EXPECT_EQ(RegSetValueExA(key, "Other", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
                      c.set);
            HKEY again = nullptr;
            EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Away", 0, KEY_READ, &again), c.open);
            RegCloseKey(again);
            again = nullptr;
            EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Away", 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &again, nullptr),
                      c.open);
            RegCloseKey(again);
            if (c.open != ok) {
                // Neither is a key under the store, nor the store's hive itself.
                EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Away\\Below", 0, KEY_READ, &again),
                          away);
                if (c.link == reg)
                    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Is3D", nullptr, nullptr, nullptr, nullptr),
                              away);
            }
        }
        // What is away is left as it was: no folder or file made in its place.
        EXPECT_FALSE(fs::exists(synced));
        c.mendIt();
        EXPECT_EQ(RegDeleteValueA(key, "Is3D"), ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueA(key, "Is3D"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegQueryValueExA(key, "Is3D", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
        struct stat st;
        ASSERT_EQ(::stat(values.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (!c.link.empty())
            EXPECT_TRUE(fs::is_symlink(c.link));
        RegCloseKey(key);
    }
}

// A link whose target folder is there but holds no values file yet (a fresh synced folder) holds
// nothing: a removal finds nothing, and the next save makes the file behind the link. So too when
// that folder is itself a link (a synced folder linked in), or the key's own folder is one.
TEST_F(Registry, ALinkedValuesFileNotMadeYetHoldsNothing)
{
    namespace fs = std::filesystem;
    const std::string reg = dir / "reg";
    const std::string keyFolder = reg + "/HKEY_CURRENT_USER/Software/Linked";
    const std::string values = keyFolder + "/@values";
    struct Case
    {
        const char* what;
        // Links made in order once the key is made: path, then what it holds ("@" stands for the
        // test folder); a link takes the place of the key's own empty folder.
        std::vector<std::pair<std::string, std::string>> links;
        std::string lands; // where the values file is made, in the test folder
    };
    const Case cases[] = {
        {"into a folder", {{values, "@/synced/values"}}, "synced/values"},
        {"into a linked folder", {{"@/lm", "synced"}, {values, "@/lm/values"}}, "synced/values"},
        {"into a linked folder, relative",
         {{"@/lm", "synced"}, {values, "../../../../lm/values"}},
         "synced/values"},
        {"into a folder linked through a chain",
         {{"@/lm2", "synced"}, {"@/lm", "lm2"}, {values, "@/hop"}, {"@/hop", "lm/values"}},
         "synced/values"},
        {"the key's folder a link to a folder holding none yet", {{keyFolder, "@/synced"}}, "synced/@values"},
    };
    auto at = [&](const std::string& path) { return path[0] == '@' ? dir.Path() + path.substr(1) : path; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(reg);
        for (const char* name : {"synced", "lm", "lm2", "hop"})
            fs::remove_all(dir / name);
        HKEY key = CreateKey("Software\\Linked");
        fs::create_directories(dir / "synced");
        for (const auto& [path, to] : c.links) {
            fs::remove(at(path));
            fs::create_symlink(at(to), at(path));
        }
        EXPECT_EQ(RegDeleteValueA(key, "Is3D"), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegQueryValueExA(key, "Is3D", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
        HKEY again = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Linked", 0, KEY_READ, &again), ERROR_SUCCESS);
        RegCloseKey(again);
        const DWORD one = 1;
        EXPECT_EQ(RegSetValueExA(key, "Is3D", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
                  ERROR_SUCCESS);
        for (const auto& [path, to] : c.links)
            EXPECT_TRUE(fs::is_symlink(at(path))) << path;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / c.lands)));
        DWORD got = 0, size = sizeof got;
        EXPECT_EQ(RegQueryValueExA(key, "Is3D", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(got, 1u);
        EXPECT_EQ(RegDeleteValueA(key, "Is3D"), ERROR_SUCCESS);
        EXPECT_EQ(RegQueryValueExA(key, "Is3D", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
        RegCloseKey(key);
    }
}

TEST(RegistryFile, RoundTripAndBoundedParsing)
{
    using Pavo::Platform::RegistryValue;
    std::vector<RegistryValue> values = {
        {"A", 4, std::string("\x01\x00\x00\x00", 4)}, {"", 1, "text"}, {"B", 3, ""}};
    std::string bytes = Pavo::Platform::SerializeRegistryValues(values);
    std::vector<RegistryValue> back;
    ASSERT_TRUE(Pavo::Platform::ParseRegistryValues(bytes, back));
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0].data, values[0].data);
    EXPECT_EQ(back[1].data, "text");
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        bool ok = Pavo::Platform::ParseRegistryValues(bytes.substr(0, cut), back);
        // Only cuts at record boundaries parse (the header alone is an empty key).
        EXPECT_EQ(ok, cut == 8 || cut == 8 + 12 + 1 + 4 || cut == 8 + 12 + 1 + 4 + 12 + 4) << cut;
    }
    std::string huge =
        bytes.substr(0, 8) + std::string("\xff\xff\xff\x7f\x01\x00\x00\x00\x00\x00\x00\x00", 12);
    EXPECT_FALSE(Pavo::Platform::ParseRegistryValues(huge, back));
    EXPECT_TRUE(back.empty());
}

TEST_F(Registry, ProcessorDescriptionComesFromTheMachine)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string all((std::istreambuf_iterator<char>(cpuinfo)), {});
    char text[256];
    DWORD type = 0, size = sizeof text;
    if (all.find("vendor_id") != std::string::npos) {
        ASSERT_EQ(
            RegQueryValueExA(key, "VendorIdentifier", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_NE(all.find(text), std::string::npos) << text;
        size = sizeof text;
        ASSERT_EQ(RegQueryValueExA(key, "Identifier", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::string(text).rfind("x86 Family ", 0), 0u) << text;
    }
    DWORD mhz = 0;
    size = 4;
    if (all.find("cpu MHz") != std::string::npos) {
        ASSERT_EQ(RegQueryValueExA(key, "~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&mhz), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(type, REG_DWORD);
        EXPECT_GT(mhz, 0u);
    }
    EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // A value stored under the key wins over the machine's own answer.
    DWORD stored = 1234;
    ASSERT_EQ(RegSetValueExA(key, "~MHz", 0, REG_DWORD, reinterpret_cast<BYTE*>(&stored), 4), ERROR_SUCCESS);
    const char name[] = "Stored Processor";
    ASSERT_EQ(RegSetValueExA(key, "ProcessorNameString", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                             sizeof name),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    size = 4;
    ASSERT_EQ(RegQueryValueExA(key, "~MHz", nullptr, &type, reinterpret_cast<BYTE*>(&mhz), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(mhz, 1234u);
    size = sizeof text;
    ASSERT_EQ(
        RegQueryValueExA(key, "ProcessorNameString", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(text, name);
    RegCloseKey(key);
}

TEST_F(Registry, AStoreThatFailsPartWayLeavesThePreviousValuesWhole)
{
    HKEY key = CreateKey("Software\\Full");
    DWORD volume = 75;
    ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&volume), 4),
              ERROR_SUCCESS);
    const std::string file = dir / "reg/HKEY_CURRENT_USER/Software/Full/@values";
    const std::string before = dir.Read("reg/HKEY_CURRENT_USER/Software/Full/@values");
    ASSERT_FALSE(before.empty());

    // A file-size limit stands in for a full disk: the store gets part of the way and fails.
    const std::vector<BYTE> big(64 * 1024, 0xAB);
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const LSTATUS stored =
        RegSetValueExA(key, "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_NE(stored, ERROR_SUCCESS);

    EXPECT_EQ(dir.Read("reg/HKEY_CURRENT_USER/Software/Full/@values"), before);
    DWORD got = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Volume", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(got, 75u);
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "reg/HKEY_CURRENT_USER/Software/Full"))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"@lock", "@values"})); // no temporary file left
    RegCloseKey(key);
}

namespace {

// Puts back what the flush test below replaces, however it ends: the folder's flush, the
// debugger-output hook (which points into the test's frame), and the log hook. A line logged while
// no hook is installed is held for the next hook installed: taken here, or another test's capture of
// the log would get it.
class RegistryFlushStandInsRestored
{
public:
    RegistryFlushStandInsRestored() = default;
    RegistryFlushStandInsRestored(const RegistryFlushStandInsRestored&) = delete;
    RegistryFlushStandInsRestored& operator=(const RegistryFlushStandInsRestored&) = delete;
    ~RegistryFlushStandInsRestored()
    {
        Pavo::Platform::SetFolderSyncForTest(nullptr);
        PavoSetDebugOutputHook(nullptr);
        PavoSetLogHook([](const std::string&) {});
        PavoSetLogHook(nullptr);
    }
};

} // namespace

// The values file is in place and only the folder's flush after the rename failed: the change
// stands (a success for the caller) and the log gets a line naming the key's folder; the same for a
// deletion. Without a log the line goes to the debugger output and is held for the log, which gets
// it when it opens.
TEST_F(Registry, AFolderFlushThatFailsAfterAChangeIsLoggedAndTheChangeStands)
{
    static std::vector<std::string> lines;
    lines.clear();
    std::string debug;
    const RegistryFlushStandInsRestored restored;
    HKEY key = CreateKey("Software\\Flush");
    PavoSetLogHook([](const std::string& line) { lines.push_back(line); });
    Pavo::Platform::SetFolderSyncForTest([](int) {
        errno = EIO;
        return -1;
    });
    DWORD volume = 75;
    const LSTATUS set = RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&volume), 4);
    const LSTATUS deleted = RegDeleteValueA(key, "Volume");
    PavoSetLogHook(nullptr);
    PavoSetDebugOutputHook([&](const std::string& text) { debug += text; });
    volume = 80;
    const LSTATUS unhooked = RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<BYTE*>(&volume), 4);
    PavoSetDebugOutputHook(nullptr);
    Pavo::Platform::SetFolderSyncForTest(nullptr);
    const std::vector<std::string> hooked = lines;
    lines.clear();
    PavoSetLogHook([](const std::string& line) { lines.push_back(line); });
    PavoSetLogHook(nullptr);

    EXPECT_EQ(set, ERROR_SUCCESS);
    EXPECT_EQ(deleted, ERROR_SUCCESS);
    EXPECT_EQ(unhooked, ERROR_SUCCESS);
    const std::string expected = "Registry saved, but its folder could not be flushed to the disk: \"" +
                                 (dir / "reg/HKEY_CURRENT_USER/Software/Flush") + "\": Input/output error";
    EXPECT_EQ(hooked, (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(debug, expected + "\n");
    EXPECT_EQ(lines, std::vector<std::string>{expected}) << "the line logged without a log, held for it";
    DWORD got = 0, size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Volume", nullptr, nullptr, reinterpret_cast<BYTE*>(&got), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(got, 80u);
    RegCloseKey(key);
}

namespace {

constexpr int kValuesPerWriter = 150;

// A writer's value name; its data is the index.
std::string WriterValue(const std::string& tag, int i)
{
    return tag + "-" + std::to_string(i);
}

// Runs this test program twice at once as RegistryProbe.WriterChild, one child per tag, started
// together; true when both report that every call succeeded.
bool RunWriters(const std::string& step, const std::vector<std::string>& tags, const std::string& startFile)
{
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return false;
    self[length] = '\0';
    std::filesystem::remove(startFile);
    std::vector<pid_t> children;
    for (const std::string& tag : tags) {
        const pid_t pid = fork();
        if (pid == 0) {
            ::setenv("PAVO_REGISTRY_PROBE", (step + ":" + tag + ":" + startFile).c_str(), 1);
            ::unsetenv("PAVO_TRACE");
            ::execl(self, self, "--gtest_filter=RegistryProbe.WriterChild", static_cast<char*>(nullptr));
            std::_Exit(2);
        }
        if (pid > 0)
            children.push_back(pid);
    }
    std::ofstream(startFile) << "go";
    bool ok = children.size() == tags.size();
    for (pid_t pid : children) {
        int status = 0;
        ok &= waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

} // namespace

// Run in a child process by the test below (PAVO_REGISTRY_PROBE=<set|delete>:<tag>:<start file>):
// once the start file exists, sets 150 values of its own under the game's key, or deletes every
// third of them. The exit code says whether every call reported success.
TEST(RegistryProbe, WriterChild)
{
    const char* probe = std::getenv("PAVO_REGISTRY_PROBE");
    if (!probe)
        GTEST_SKIP() << "only run as a child of Registry.TwoProcessesWritingTheSameKeyKeepEveryChange";
    const std::string spec = probe;
    const size_t first = spec.find(':'), second = spec.find(':', first + 1);
    const std::string step = spec.substr(0, first);
    const std::string tag = spec.substr(first + 1, second - first - 1);
    const std::string start = spec.substr(second + 1);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brightleaf\\Lanternmoor", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        std::_Exit(3);
    // Both writers begin together, so that their changes overlap.
    for (int waited = 0; !std::filesystem::exists(start); ++waited) {
        if (waited > 240000)
            std::_Exit(4);
        ::usleep(500);
    }
    bool ok = true;
    for (DWORD i = 0; i < kValuesPerWriter; ++i) {
        const std::string name = WriterValue(tag, static_cast<int>(i));
        if (step == "set")
            ok &= RegSetValueExA(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) ==
                  ERROR_SUCCESS;
        else if (i % 3 == 0)
            ok &= RegDeleteValueA(key, name.c_str()) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    std::_Exit(ok ? 0 : 1);
}

// Two copies of the program changing the settings at once (a second copy loading while the first
// saves at exit, a screen-saver copy beside the game) keep every change of both.
TEST_F(Registry, TwoProcessesWritingTheSameKeyKeepEveryChange)
{
    const std::vector<std::string> tags = {"first", "second"};
    // Values present and holding their index, of the writers' values whose index passes the filter.
    auto count = [&](auto wanted) {
        HKEY key = CreateKey("Software\\Brightleaf\\Lanternmoor");
        int present = 0;
        for (const std::string& tag : tags) {
            for (int i = 0; i < kValuesPerWriter; ++i) {
                DWORD got = 0, size = 4;
                if (wanted(i) &&
                    RegQueryValueExA(key, WriterValue(tag, i).c_str(), nullptr, nullptr,
                                     reinterpret_cast<BYTE*>(&got), &size) == ERROR_SUCCESS &&
                    got == static_cast<DWORD>(i))
                    ++present;
            }
        }
        RegCloseKey(key);
        return present;
    };
    auto all = [](int) { return true; };
    auto deleted = [](int i) { return i % 3 == 0; };
    auto kept = [](int i) { return i % 3 != 0; };

    ASSERT_TRUE(RunWriters("set", tags, dir / "start"));
    EXPECT_EQ(count(all), 2 * kValuesPerWriter)
        << 2 * kValuesPerWriter - count(all) << " of " << 2 * kValuesPerWriter << " values lost";

    ASSERT_TRUE(RunWriters("delete", tags, dir / "start"));
    EXPECT_EQ(count(deleted), 0) << "deleted values came back";
    EXPECT_EQ(count(kept), 2 * (kValuesPerWriter - kValuesPerWriter / 3))
        << "values lost while others were deleted";
}
