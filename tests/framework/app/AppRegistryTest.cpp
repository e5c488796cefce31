/*
 * Tests for the application's registry layer, run through a subclass that sets its key, with the
 * stored values checked by raw Win32 registry reads and writes that bypass the application. The
 * registry is kept as files and folders under the scratch root
 * (registry/HKEY_CURRENT_USER/SOFTWARE/...). The failure tests break that tree by putting a plain
 * file in place of the folder, making folders read-only or pointing symlinks at targets that are
 * gone. They then count the lines in the process log to check that each failing value is told
 * once, and told again only after a change to it went through. Other tests cover the empty key,
 * subkey splitting, values of the wrong type, the InProgress run indicator and how volumes are
 * stored.
 */
#include "AppTestSupport.h"

#include "framework/log/ProcessLog.h"
#include "platform/win32/Win32.h"
#include "tests/support/PermissionsHold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace Pavo;

namespace {

// Gives the application a non-empty key, which turns the registry layer on; its values are then
// read back under SOFTWARE plus this key. The plain base class has empty key text and writes
// nothing.
class RegistryApp : public PavoAppBase
{
public:
    RegistryApp() { mRegKey = "Brightleaf\\Test"; }
};

// Reads a value straight from the registry stand-in, without the application.
bool ReadRaw(const std::string& key, const std::string& name, DWORD& type, std::string& data)
{
    // Opens read-only under HKEY_CURRENT_USER; a key that cannot be opened gives false, and data
    // is left untouched.
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    // A value longer than 256 bytes makes the query fail, so ReadRaw returns false for it.
    char buffer[256];
    DWORD size = sizeof buffer;
    bool ok = RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                               &size) == ERROR_SUCCESS;
    RegCloseKey(handle);
    // Takes exactly the reported size, so a string value keeps its terminating null: the
    // 20-character text at 1040 comes back as 21 bytes.
    if (ok)
        data.assign(buffer, size);
    return ok;
}

// Returns -12345 when the key or value is missing, the type is not REG_DWORD or the size is not 4
// bytes; the tests use -12345 to mean "not stored".
int32_t ReadRawInt(const std::string& key, const std::string& name)
{
    DWORD type = 0;
    std::string data;
    if (!ReadRaw(key, name, type, data) || type != REG_DWORD || data.size() != 4)
        return -12345;
    int32_t value = 0;
    std::memcpy(&value, data.data(), 4);
    return value;
}

void WriteRaw(const std::string& key, const std::string& name, DWORD type, const std::string& data)
{
    HKEY handle = nullptr;
    // Creates the key with any missing parents; an ASSERT inside this void helper returns from the
    // helper only, and the test goes on.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    // The result of setting the value is not checked; callers confirm it through the application's
    // reads.
    RegSetValueExA(handle, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(handle);
}

// The nine values SaveSettings writes; the failure test expects exactly one log line for each of
// them, so nine in all.
const char* const kSavedValues[] = {"MusicVolume", "SfxVolume",     "Muted",      "ScreenMode",  "PreferredX",
                                    "PreferredY",  "CustomCursors", "InProgress", "WaitForVSync"};

// The settings saved as the exit saves them (twice: the loop's end and the shutdown), with the log
// open: the log's text.
std::string SaveWithLog(PavoAppBase& app, const std::string& logPath, bool holdPermissions)
{
    // The process log is a singleton; it stays open only around the saves, so the text read back
    // covers just them.
    ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
    log->Open(logPath.c_str());
    {
        // Puts aside root's permission override so read-only folders really refuse writes; the
        // check is enforced only where the failure depends on permission bits.
        PavoTest::PermissionsHold hold;
        EXPECT_TRUE(!holdPermissions || hold.Holding())
            << "root's permission override could not be put aside";
        // Saving twice shows that a value which fails again is not logged a second time.
        app.SaveSettings();
        app.SaveSettings();
    }
    log->Close();
    // Reads the whole log in binary so the counts see the exact bytes written.
    std::ifstream in(logPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// A registry that cannot take the settings: each value not kept is logged once with its key and
// the reason, however often it is saved, and told again once a save of it went through between.
TEST(AppRegistry, FailedSavesAreLoggedOncePerValue)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        const char* reason;
        bool permissions; // the failure rests on permission bits
    };
    const Case cases[] = {
        {"the registry folder is a file", "The system cannot find the path specified.", false},
        {"the key's folder is read-only", "Access is denied.", true},
        {"the values file is a link into a read-only folder", "Access is denied.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppScratch scratch;
        // The folder that backs the test key inside the scratch tree.
        const std::string key = scratch.Root() + "/registry/HKEY_CURRENT_USER/SOFTWARE/Brightleaf/Test";
        const std::string linked = scratch.Root() + "/synced";
        RegistryApp app;
        app.mPreferredX = 5;
        // A first save creates the key and all its values before anything is broken, so the later
        // failures are writes over values that already exist.
        app.SaveSettings(); // the key and its values are there
        ASSERT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "PreferredX"), 5);
        // In the link case the values file is moved to the synced folder and linked back, so the
        // read-only bits go on the synced folder rather than on the key.
        if (std::string(c.what).find("link") != std::string::npos) {
            fs::create_directories(linked);
            fs::rename(key + "/@values", linked + "/values");
            fs::create_symlink(linked + "/values", key + "/@values");
        }
        auto breakIt = [&] {
            // Without permissions, the registry folder is swapped for a plain file, so the key's
            // path cannot be found; otherwise the key's folder, or the linked folder if there is
            // one, becomes read-only.
            if (!c.permissions) {
                fs::rename(scratch.Root() + "/registry", scratch.Root() + "/registry.away");
                scratch.Write("registry", "not a folder");
            } else {
                fs::permissions(fs::exists(linked) ? linked : key,
                                fs::perms::owner_read | fs::perms::owner_exec);
            }
        };
        auto mendIt = [&] {
            // Undoes breakIt, putting the moved folder back or restoring full owner permissions.
            if (!c.permissions) {
                fs::remove(scratch.Root() + "/registry");
                fs::rename(scratch.Root() + "/registry.away", scratch.Root() + "/registry");
            } else {
                fs::permissions(fs::exists(linked) ? linked : key, fs::perms::owner_all);
            }
        };
        breakIt();
        app.mPreferredX = 6;
        std::string log = SaveWithLog(app, scratch.Root() + "/log1.html", c.permissions);
        for (const char* value : kSavedValues) {
            const std::string line =
                "Registry value not saved: HKEY_CURRENT_USER\\SOFTWARE\\Brightleaf\\Test \"" +
                std::string(value) + "\": " + c.reason;
            // Each value's line carries the key, the quoted name and the system's reason, and
            // appears once even after two saves.
            EXPECT_EQ(CountOf(log, line), 1) << value << "\n" << log;
        }
        EXPECT_EQ(CountOf(log, "Registry value not saved"), 9) << log;
        mendIt();
        // The failed save left the earlier PreferredX of 5 in place.
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "PreferredX"), 5); // not kept
        // With the store mended the save goes through; in the link case the save writes through
        // the symlink and leaves it in place.
        app.SaveSettings();
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "PreferredX"), 6);
        if (fs::exists(linked))
            EXPECT_TRUE(fs::is_symlink(key + "/@values"));
        // The successful save in between clears what was told, so breaking the store again logs
        // all nine values once more.
        breakIt();
        log = SaveWithLog(app, scratch.Root() + "/log2.html", c.permissions);
        EXPECT_EQ(CountOf(log, "Registry value not saved"), 9) << log;
        mendIt();
        // Marks the application as shut down so that its end does not save again into this scratch
        // tree.
        app.mShutdown = true; // no save at the end
    }
}

// A value the registry cannot remove is logged; one that is not there is nothing to tell.
TEST(AppRegistry, AFailedRemovalIsLogged)
{
    namespace fs = std::filesystem;
    AppScratch scratch;
    const std::string key = scratch.Root() + "/registry/HKEY_CURRENT_USER/SOFTWARE/Brightleaf/Test";
    RegistryApp app;
    // Creates the key and a value that can be removed; the bool is stored as a DWORD of 1, as 885
    // reads.
    ASSERT_TRUE(app.RegistryWriteBool("Is3D", true));
    const std::string logPath = scratch.Root() + "/log.html";
    ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
    log->Open(logPath.c_str());
    // Removing a value that does not exist succeeds silently; 892 checks that only one registry
    // line was logged.
    app.RegistryDeleteValue(L"Missing");
    // A read-only key folder lets the value be read but not removed.
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_exec);
    {
        PavoTest::PermissionsHold hold;
        EXPECT_TRUE(hold.Holding()) << "root's permission override could not be put aside";
        app.RegistryDeleteValue(L"Is3D");
    }
    fs::permissions(key, fs::perms::owner_all);
    log->Close();
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "Is3D"), 1);
    const std::string text = scratch.Read("log.html");
    EXPECT_EQ(CountOf(text,
                      "Registry value not removed: HKEY_CURRENT_USER\\SOFTWARE\\Brightleaf\\Test \"Is3D\": "
                      "Access is denied."),
              1)
        << text;
    EXPECT_EQ(CountOf(text, "Registry value"), 1) << text;
}

// A removal the registry could not make, because its store is behind a link whose drive is away
// or in place of a file, is logged once per value, as a failed save is: twice removed and still
// once told, told beside a failed save of the same value, and told again once a change of it went
// through between.
TEST(AppRegistry, ARemovalFromAStoreThatIsAwayIsLoggedOncePerValue)
{
    namespace fs = std::filesystem;
    struct Case
    {
        const char* what;
        // Path relative to the scratch root; the file or folder is moved to synced/linked and a
        // symlink is left at its old place.
        const char* link; // from the scratch folder, moved to "synced/<name>" and linked back
    };
    const Case cases[] = {
        {"the values file is a link whose folder is away",
         "registry/HKEY_CURRENT_USER/SOFTWARE/Brightleaf/Test/@values"},
        {"the key's folder is a link whose target is away",
         "registry/HKEY_CURRENT_USER/SOFTWARE/Brightleaf/Test"},
        {"the registry folder is a file", nullptr},
    };
    const std::string removed = "Registry value not removed: HKEY_CURRENT_USER\\SOFTWARE\\Brightleaf\\Test "
                                "\"Is3D\": The system cannot find the path specified.";
    const std::string saved = "Registry value not saved: HKEY_CURRENT_USER\\SOFTWARE\\Brightleaf\\Test "
                              "\"Is3D\": The system cannot find the path specified.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppScratch scratch;
        const std::string synced = scratch.Root() + "/synced";
        RegistryApp app;
        ASSERT_TRUE(app.RegistryWriteBool("Is3D", true));
        if (c.link) {
            fs::create_directories(synced);
            fs::rename(scratch.Root() + "/" + c.link, synced + "/linked");
            fs::create_symlink(synced + "/linked", scratch.Root() + "/" + c.link);
        }
        auto breakIt = [&] {
            if (c.link) {
                // Moving the synced folder away leaves the link dangling, so the store cannot be
                // reached, with the same reason as a registry folder that is a file.
                fs::rename(synced, synced + ".away");
            } else {
                fs::rename(scratch.Root() + "/registry", scratch.Root() + "/registry.away");
                scratch.Write("registry", "not a folder");
            }
        };
        auto mendIt = [&] {
            if (c.link) {
                fs::rename(synced + ".away", synced);
            } else {
                fs::remove(scratch.Root() + "/registry");
                fs::rename(scratch.Root() + "/registry.away", scratch.Root() + "/registry");
            }
        };
        ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
        breakIt();
        log->Open((scratch.Root() + "/log1.html").c_str());
        // The second removal of the same value while the store is still away adds no second line.
        app.RegistryDeleteValue(L"Is3D");
        app.RegistryDeleteValue(L"Is3D");
        // The write fails and is logged as a failed save; the removal after it is not told again,
        // so the log holds one line of each kind.
        app.RegistryWriteBool("Is3D", false);
        app.RegistryDeleteValue(L"Is3D");
        log->Close();
        mendIt();
        std::string text = scratch.Read("log1.html");
        EXPECT_EQ(CountOf(text, removed), 1) << text;
        EXPECT_EQ(CountOf(text, saved), 1) << text;
        EXPECT_EQ(CountOf(text, "Registry value"), 2) << text;
        // The store still holds the 1 written before it was broken.
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "Is3D"), 1); // neither change was kept

        // Back in place: the removal goes through, and the link stays.
        app.RegistryDeleteValue(L"Is3D");
        // -12345 from ReadRawInt: the removal really deleted the value once the store was back.
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "Is3D"), -12345);
        if (c.link)
            EXPECT_TRUE(fs::is_symlink(scratch.Root() + "/" + c.link));
        // A write that goes through between the two broken periods resets the told state, so the
        // next failed removal is logged again.
        ASSERT_TRUE(app.RegistryWriteBool("Is3D", true));
        breakIt();
        log->Open((scratch.Root() + "/log2.html").c_str());
        app.RegistryDeleteValue(L"Is3D");
        log->Close();
        mendIt();
        text = scratch.Read("log2.html");
        EXPECT_EQ(CountOf(text, removed), 1) << text;
        EXPECT_EQ(CountOf(text, "Registry value"), 1) << text;
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "Is3D"), 1);
        app.mShutdown = true;
    }
}

// Nothing stored is nothing to tell: a machine without a registry folder, a key or the value
// itself stays silent on a removal.
TEST(AppRegistry, ARemovalOfNothingStoredIsSilent)
{
    namespace fs = std::filesystem;
    AppScratch scratch;
    RegistryApp app;
    ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
    log->Open((scratch.Root() + "/log.html").c_str());
    // Each step removes Is3D from a store that lacks something more: no registry folder, no key,
    // no subkey, then a key without the value.
    fs::remove_all(scratch.Root() + "/registry");
    app.RegistryDeleteValue(L"Is3D");
    fs::create_directories(scratch.Root() + "/registry/HKEY_CURRENT_USER/SOFTWARE");
    app.RegistryDeleteValue(L"Is3D");
    app.RegistryDeleteValue(L"Test3D\\Is3D");
    ASSERT_TRUE(app.RegistryWriteInt("MusicVolume", 30));
    app.RegistryDeleteValue(L"Is3D");
    // A link whose target folder is there but holds no file yet (a fresh synced folder).
    const std::string values =
        scratch.Root() + "/registry/HKEY_CURRENT_USER/SOFTWARE/Brightleaf/Test/@values";
    // Moves the values file aside and links its path to a target file that does not exist, inside
    // a folder that does.
    fs::create_directories(scratch.Root() + "/synced");
    fs::rename(values, scratch.Root() + "/synced/kept");
    fs::create_symlink(scratch.Root() + "/synced/values", values);
    app.RegistryDeleteValue(L"Is3D");
    log->Close();
    EXPECT_EQ(CountOf(scratch.Read("log.html"), "Registry value"), 0) << scratch.Read("log.html");
    // The removal does not create the link's missing target.
    EXPECT_FALSE(fs::exists(scratch.Root() + "/synced/values"));
    app.mShutdown = true;
}

TEST(AppRegistry, EmptyKeyTurnsTheLayerOff)
{
    AppScratch scratch;
    // The base class keeps empty key text, so every registry call is skipped.
    PavoAppBase app; // the framework's key text is empty
    app.mMusicVolume = 0.4;
    // Loading still marks the settings as loaded, and the volume set beforehand stays.
    app.LoadSettings();
    EXPECT_TRUE(app.mSettingsLoaded);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.4);
    app.SaveSettings();
    EXPECT_FALSE(app.RegistryWriteInt("X", 1));
    EXPECT_FALSE(app.RegistryWriteText("Test3D\\RuntimeError", "x"));
    // A failed read leaves the output untouched, here keeping 7.
    int32_t value = 7;
    EXPECT_FALSE(app.RegistryReadInt("X", value));
    EXPECT_EQ(value, 7);
    // Neither a registry file nor a registry trace line was produced.
    EXPECT_TRUE(scratch.RegistryFiles().empty());
    EXPECT_EQ(CountOf(scratch.Trace(), "registry"), 0);
}

TEST(AppRegistry, KeyPathAndSubkeyValues)
{
    AppScratch scratch;
    RegistryApp app;
    // The value lands in SOFTWARE\...\Test, the same place as without the trailing separator.
    app.mRegKey = "Brightleaf\\Test\\"; // one trailing separator is dropped
    EXPECT_TRUE(app.RegistryWriteInt("MusicVolume", 42));
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "MusicVolume"), 42);

    // "subkey\value" reaches the subkey, split at the first '\' for writes and reads.
    EXPECT_TRUE(WriteRegistryText("Test3D\\RuntimeError", "DrawPrimitive failed"));
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(ReadRaw("SOFTWARE\\Brightleaf\\Test\\Test3D", "RuntimeError", type, data));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(data, std::string("DrawPrimitive failed", 21));
    // Split at the first backslash: subkey "A", value name "B\C".
    EXPECT_TRUE(app.RegistryWriteInt("A\\B\\C", 5));
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test\\A", "B\\C"), 5);
    int32_t value = 0;
    EXPECT_TRUE(app.RegistryReadInt("A\\B\\C", value));
    EXPECT_EQ(value, 5);

    // Deleting splits at the last '\'.
    WriteRaw("SOFTWARE\\Brightleaf\\Test\\A\\B", "C", REG_DWORD, std::string("\x09\0\0\0", 4));
    // Deletion splits at the last backslash instead, so this removes "C" in subkey "A\B" and
    // leaves "B\C" in "A" alone, as 1051 checks.
    app.RegistryDeleteValue(L"A\\B\\C");
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test\\A\\B", "C"), -12345);
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test\\A", "B\\C"), 5);
    app.RegistryDeleteValue(L"MusicVolume");
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "MusicVolume"), -12345);
}

TEST(AppRegistry, ValuesOfAnotherTypeAreIgnored)
{
    AppScratch scratch;
    RegistryApp app;
    // A string under a DWORD setting's name is ignored, and the volume set before loading stays at
    // 0.3.
    WriteRaw("SOFTWARE\\Brightleaf\\Test", "MusicVolume", REG_SZ, std::string("57\0", 3));
    WriteRaw("SOFTWARE\\Brightleaf\\Test", "WaitForVSync", REG_BINARY, std::string("\x01\0\0\0", 4));
    // A DWORD is read as a percentage, giving the 0.33 expected at 1067.
    WriteRaw("SOFTWARE\\Brightleaf\\Test", "SfxVolume", REG_DWORD, std::string("\x21\0\0\0", 4));
    app.mMusicVolume = 0.3;
    app.LoadSettings();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.3);
    EXPECT_FALSE(app.mWaitForVSync);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.33);
    bool flag = true;
    // A typed read of a value of another type fails and leaves the output unchanged.
    EXPECT_FALSE(app.RegistryReadBool("MusicVolume", flag));
    EXPECT_TRUE(flag);

    // RegistryRead itself gives any type with its size.
    uint8_t buffer[16];
    DWORD type = 0;
    DWORD length = sizeof buffer;
    // The untyped read returns the stored type and its length, three bytes for two characters and
    // their null.
    ASSERT_TRUE(app.RegistryRead("MusicVolume", type, buffer, length));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(length, 3u);
}

TEST(AppRegistry, SettingsRoundTripAndTheRunIndicator)
{
    AppScratch scratch;
    {
        RegistryApp app;
        app.mMusicVolume = 0.25;
        app.mEffectsVolume = 1.0;
        app.mWantWindowed = false;
        app.mPreferredX = 120;
        app.mPreferredY = -1;
        app.mCustomCursorsEnabled = true;
        app.mWaitForVSync = true;
        app.mMuteCount = 2;
        app.mAutoMuteCount = 1;
        // With nothing stored the fields keep their values, the run counts as having ended
        // normally, and InProgress is set to 1 until a save clears it.
        app.LoadSettings(); // nothing stored yet: nothing changes, InProgress becomes 1
        EXPECT_TRUE(app.mLastRunEndedNormally);
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "InProgress"), 1);
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.25);
        // The save writes InProgress 0, ScreenMode 1 for a full-screen wish, Muted 1, and music as
        // the whole percentage 25 from 0.25.
        app.SaveSettings();
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "InProgress"), 0);
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "ScreenMode"), 1);
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "Muted"), 1);
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "MusicVolume"), 25);
    }
    {
        RegistryApp app;
        // A fresh instance reads back every setting; its mute count comes back as 1, not the 2 set
        // before the save.
        app.LoadSettings();
        EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.25);
        EXPECT_DOUBLE_EQ(app.mEffectsVolume, 1.0);
        EXPECT_FALSE(app.mWantWindowed);
        EXPECT_EQ(app.mPreferredX, 120);
        EXPECT_EQ(app.mPreferredY, -1);
        EXPECT_TRUE(app.mCustomCursorsEnabled);
        EXPECT_GE(app.mCursorApplyCount, 1); // the cursor was applied with the stored choice
        EXPECT_TRUE(app.mWaitForVSync);
        EXPECT_EQ(app.mMuteCount, 1);
        EXPECT_TRUE(app.mLastRunEndedNormally);
        // This run never saves (it crashes before its shutdown): the next one sees that it did
        // not end normally.
        app.mShutdown = true;
    }
    {
        // InProgress is still 1 from the run above, which loaded but never saved, so this run
        // reports an abnormal end.
        RegistryApp app;
        app.mScreenSaverMode = true; // a screen saver leaves the indicator alone
        app.LoadSettings();
        EXPECT_FALSE(app.mLastRunEndedNormally);
        app.mShutdown = true;
    }
    // The screen-saver run neither set nor cleared the indicator, so the 1 from the second run
    // remains.
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "InProgress"), 1);
}

TEST(AppRegistry, KeyTextCanBeReplacedFromTheTextTable)
{
    AppScratch scratch;
    RegistryApp app;
    // A "RegistryKey" entry in the text table replaces the key when the settings are loaded, so
    // InProgress is written under the new path.
    app.SetString("RegistryKey", L"Other\\Place");
    app.LoadSettings();
    EXPECT_EQ(app.mRegKey, "Other\\Place");
    EXPECT_EQ(ReadRawInt("SOFTWARE\\Other\\Place", "InProgress"), 1);
}

TEST(AppRegistry, VolumesStayPutOverManySaves)
{
    AppScratch scratch;
    // Volumes whose product with 100 falls just below a whole number in floating point, plus both
    // ends of the range.
    for (double volume : {0.29, 0.57, 0.58, 0.01, 0.99, 1.0, 0.0, 0.3}) {
        {
            RegistryApp app;
            app.mMusicVolume = volume;
            app.mEffectsVolume = volume;
            app.SaveSettings();
        }
        // Four load-and-save cycles show that the stored percentage does not drift with repeated
        // rounding.
        for (int cycle = 0; cycle < 4; ++cycle) {
            RegistryApp app;
            app.LoadSettings();
            EXPECT_DOUBLE_EQ(app.mMusicVolume, volume) << volume << " cycle " << cycle;
            EXPECT_DOUBLE_EQ(app.mEffectsVolume, volume) << volume << " cycle " << cycle;
            app.SaveSettings();
        }
        // Stored as volume times 100 plus 0.5, truncated: 0.57 gives about 56.99999, plus 0.5 is
        // 57.49999, which truncates to 57.
        EXPECT_EQ(ReadRawInt("SOFTWARE\\Brightleaf\\Test", "MusicVolume"),
                  static_cast<int32_t>(volume * 100 + 0.5));
    }
    // Truncating without the added half would give 56 and 28 for these two volumes.
    EXPECT_EQ(PavoAppBase::StoredVolume(0.57), 57);
    EXPECT_EQ(PavoAppBase::StoredVolume(0.29), 29);
}
