// The language table: lookups, the "???" answer, misses logged once and added to the file.
#include "src/Lang.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/PakTestSupport.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

std::string Utf16File(const std::wstring& text)
{
    std::string out = "\xFF\xFE";
    for (wchar_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return out;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LangTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDir = fs::temp_directory_path() / ("pavo-lang-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mDir);
        fs::create_directories(mDir / "res");
        static bool logOpen = false;
        if (!logOpen) {
            // Entries are read through the debugger-output hook; the file itself is not needed.
            fs::path log =
                fs::temp_directory_path() / ("pavo-lang-log-" + std::to_string(::getpid()) + ".html");
            Singletone<ProcessLog>::Instance()->Open(log.c_str());
            fs::remove(log);
            logOpen = true;
        }
        mLog.clear();
        PavoSetDebugOutputHook([this](const std::string& text) { mLog += text; });
    }
    void TearDown() override
    {
        PavoSetDebugOutputHook(nullptr);
        fs::remove_all(mDir);
    }

    std::string Path() const { return (mDir / "res" / "lang.ini").string(); }
    int LogCount(const std::string& text) const
    {
        int n = 0;
        for (size_t at = mLog.find(text); at != std::string::npos; at = mLog.find(text, at + 1))
            ++n;
        return n;
    }

    fs::path mDir;
    std::string mLog;
};

} // namespace

TEST_F(LangTest, LooksUpTexts)
{
    std::ofstream(Path(), std::ios::binary) << Utf16File(
        L"[Menu]\r\nPlay=\u0418\u0433\u0440\u0430\u0442\u044C\r\nQuit=Quit\\nnow\r\n=empty name");
    Lang lang(Path());
    EXPECT_EQ(lang("Menu", "Play"), L"\u0418\u0433\u0440\u0430\u0442\u044C");
    EXPECT_EQ(lang("MENU", "quit"), L"Quit\nnow");
    EXPECT_TRUE(lang.HasString("menu", "PLAY"));
    EXPECT_FALSE(lang.HasString("Menu", "Missing"));
    // An empty key answers "" at once, even though the section holds a key with an empty name.
    EXPECT_EQ(lang("Menu", ""), L"");
    EXPECT_EQ(mLog, "");

    // The key goes through the ANSI code page (Windows-1251), the section byte for byte.
    std::ofstream(Path(), std::ios::binary) << Utf16File(L"[\u00C0]\r\n\u0410=cyrillic key");
    lang.Reload();
    EXPECT_EQ(lang("\xC0", "\xC0"), L"cyrillic key");
    EXPECT_FALSE(lang.HasString("Menu", "Play"));
}

TEST_F(LangTest, MissesAnswerQuestionMarksAndGrowTheFile)
{
    std::ofstream(Path(), std::ios::binary) << Utf16File(L"[Menu]\r\nPlay=Play\r\n\r\n[Hints]\r\nA=a");
    Lang lang(Path());
    EXPECT_EQ(lang("Menu", "Credits"), L"???");
    EXPECT_EQ(lang("Menu", "Credits"), L"???");
    EXPECT_EQ(LogCount("Lang string not found: [\"Menu\"][\"Credits\"] in \"" + Path() + "\""), 1);
    // The miss is at the end of its section; a missing section is added at the end.
    EXPECT_EQ(ReadFile(Path()), Utf16File(L"[Menu]\r\nPlay=Play\r\nCredits=???\r\n\r\n[Hints]\r\nA=a"));
    EXPECT_EQ(lang("Scene", "Door"), L"???");
    EXPECT_EQ(
        ReadFile(Path()),
        Utf16File(L"[Menu]\r\nPlay=Play\r\nCredits=???\r\n\r\n[Hints]\r\nA=a\r\n\r\n[Scene]\r\nDoor=???"));
    EXPECT_FALSE(lang.HasString("Other", "x")); // asking never adds
    EXPECT_EQ(LogCount("Lang string not found"), 2);
}

TEST_F(LangTest, MissingFileStartsEmptyAndIsWrittenOnTheFirstMiss)
{
    Lang lang(Path());
    EXPECT_FALSE(fs::exists(Path()));
    EXPECT_EQ(lang("Menu", "Play"), L"???");
    EXPECT_EQ(ReadFile(Path()), Utf16File(L"[Menu]\r\nPlay=???"));
    Lang again(Path());
    EXPECT_TRUE(again.HasString("Menu", "Play"));
}

TEST_F(LangTest, ATableFromAnArchiveCollectsMissesOnTheDisk)
{
    PakTest::TempFolder folder;
    PakTest::ScopedPakInterface pak;
    const std::string packed = Utf16File(L"[Menu]\r\nPlay=Packed");
    PakTest::WriteArchive("main.pak", {{"RES\\LANG.INI", packed}});
    ASSERT_TRUE(pak->MountArchive("main.pak"));
    fs::create_directories("res");
    {
        Lang lang; // "res\lang.ini", archives first
        EXPECT_EQ(lang("Menu", "Play"), L"Packed");
        EXPECT_EQ(lang("Menu", "Quit"), L"???");
    }
    EXPECT_EQ(PakTest::ReadFile("res/lang.ini"), Utf16File(L"[Menu]\r\nPlay=Packed\r\nQuit=???"));
    // The archive still wins at the next start.
    Lang again;
    EXPECT_FALSE(again.HasString("Menu", "Quit"));
}
