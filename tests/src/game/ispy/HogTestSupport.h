// What the hidden-object tests share: one scratch folder per process as the current directory
// (game ini, language table and pictures live relative to it), the process log's lines, an
// application object, a game ini and a language table of the test's own, and a real profile
// "Tester" in a per-user folder of the test's own.
#pragma once

#include "src/Lang.h"
#include "src/Profiles.h"
#include "src/game/ispy/TMessenger.h"

#include "framework/app/PavoAppBase.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/WinDebug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace HogTest {

// res\game.ini (under the current folder) with this text, loaded as the game's; the find list's
// once-read settings are read again. (In a unit of its own: the game ini's header clashes with the
// profile's.)
void LoadGameIni(const std::string& text);

inline std::string Utf16File(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process's scratch folder, made once and entered.
inline const std::string& ScratchDir()
{
    static const std::string dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-hog-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        std::filesystem::create_directories(pattern + "/res");
        std::filesystem::create_directories(pattern + "/registry");
        EXPECT_EQ(::chdir(pattern.c_str()), 0);
        static std::string kept = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(kept, ec);
        });
        return pattern;
    }();
    return dir;
}

// The [Game] lines most tests use: a find list at (700, 500) of 300 × 200, five rows shown
// (NotepadLines 6) 30 px below its top, three rows per column.
inline const char* const kDefaultGameIni = "[Game]\r\n"
                                           "ItemsInHog=15\r\n"
                                           "Notepad=ff102030,ffc00000\r\n"
                                           "NotepadPosition=700,500,300,200\r\n"
                                           "NotepadLines=6,30\r\n"
                                           "NotepadItemsInCol=3\r\n"
                                           "HintNoRandomRecord=0\r\n";

// Numerals and a few object names in the forms the find list builds its rows from.
inline const wchar_t* const kDefaultLang = L"[Keys]\r\n"
                                           L"Num_0=zero\r\n"
                                           L"Num_1=one\r\n"
                                           L"Num_2=t|M|W|O|N\r\n"
                                           L"Num_3=three\r\n"
                                           L"Num_4=four\r\n"
                                           L"Num_5=five\r\n"
                                           L"Num_6=six\r\n"
                                           L"[Interface]\r\n"
                                           L"NotepadTitle=Find these\r\n";

// Records every message of the ids it is given, with the data's value, picture, element and level.
class Recorder : public Pavo::TMessenger
{
public:
    struct Entry
    {
        int id;
        TMessenger* sender;
        int value;
        void* pointer;
    };
    explicit Recorder(std::initializer_list<int> ids)
    {
        for (int id : ids)
            Subscribe(id);
    }
    void OnMessage(int id, TMessenger* sender, Pavo::TMessageData* data) override
    {
        void* pointer = data->mPicture   ? static_cast<void*>(data->mPicture)
                        : data->mElement ? static_cast<void*>(data->mElement)
                                         : static_cast<void*>(data->mLevel);
        mEntries.push_back({id, sender, data->mValue, pointer});
    }
    int Count(int id) const
    {
        int n = 0;
        for (const Entry& entry : mEntries)
            n += entry.id == id;
        return n;
    }
    std::vector<int> Values(int id) const
    {
        std::vector<int> values;
        for (const Entry& entry : mEntries)
            if (entry.id == id)
                values.push_back(entry.value);
        return values;
    }
    std::vector<Entry> mEntries;
};

// The scratch folder as current directory, the log collected, an application, the game ini and
// language table above, and the profile "Tester" selected.
class HogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string& dir = ScratchDir();
        ::setenv("PAVO_REGISTRY_DIR", (dir + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
        ::setenv("PAVO_HEADLESS", "1", 1);
        ::setenv("PAVO_BOX_ANSWER", "ok", 1);
        static bool logOpen = false;
        if (!logOpen) {
            Singletone<ProcessLog>::Instance()->Open((dir + "/log.html").c_str());
            logOpen = true;
        }
        PavoSetDebugOutputHook([this](const std::string& text) { mLog += text; });
        mApp = std::make_unique<Pavo::PavoAppBase>();
        WriteGameIni(kDefaultGameIni);
        WriteLang(kDefaultLang);
        mUserDir = dir + "/user-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(mUserDir);
        std::filesystem::create_directories(mUserDir + "/profiles");
        Profiles::SetPerUserFolder(std::wstring(mUserDir.begin(), mUserDir.end()));
        Profiles* profiles = Profiles::Instance();
        profiles->PreloadProfiles();
        profiles->CreateProfile(L"Tester");
        profiles->SelectProfile(L"Tester");
        profiles->SaveCurrentProfile();
    }
    void TearDown() override
    {
        Profiles::Instance()->PreloadProfiles();
        std::filesystem::remove_all(mUserDir);
        mApp.reset();
        PavoSetDebugOutputHook(nullptr);
        for (const char* name : {"PAVO_REGISTRY_DIR", "XDG_DATA_HOME", "PAVO_HEADLESS", "PAVO_BOX_ANSWER"})
            ::unsetenv(name);
    }

    static void WriteGameIni(const std::string& text) { LoadGameIni(text); }
    // res\lang.ini (UTF-16, as shipped) with these lines.
    static void WriteLang(const std::wstring& lines)
    {
        std::ofstream(ScratchDir() + "/res/lang.ini", std::ios::binary) << Utf16File(lines);
        Lang::Instance()->Reload();
    }
    int LogCount(const std::string& text) const
    {
        int n = 0;
        for (size_t at = mLog.find(text); at != std::string::npos; at = mLog.find(text, at + 1))
            ++n;
        return n;
    }
    // The profile written to its file and read back as a new run would.
    static void ReloadProfile()
    {
        Profiles* profiles = Profiles::Instance();
        profiles->SaveCurrentProfile();
        profiles->PreloadProfiles();
        profiles->SelectProfile(L"Tester");
        ASSERT_TRUE(profiles->LoadCurrentProfile());
    }
    // The profile file as on disk.
    std::string ProfileFile() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(mUserDir + "/profiles"))
            if (entry.path().extension() == ".prf")
                return ReadFile(entry.path().string());
        return std::string();
    }

    std::unique_ptr<Pavo::PavoAppBase> mApp;
    std::string mLog;
    std::string mUserDir;
};

} // namespace HogTest
