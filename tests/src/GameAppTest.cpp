/*
 * Tests the game application in two ways: directly in this process, and through a probe program
 * run as a child process once per run of the game. GameScratch makes a temporary folder the
 * current directory and points the registry, per-user data, trace file and runtime folder there
 * through environment variables, so each test starts from nothing; its destructor restores what it
 * changed. RunProbe feeds the probe commands through a file and collects its standard output.
 * Tests then check either that output or trace.txt, where registry writes, message boxes and
 * broadcasts are recorded.
 */
#include "src/GameApp.h"

#include "framework/images/MemoryImage.h"
#include "framework/widgets/CursorWidget.h"
#include "framework/widgets/WidgetManager.h"

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace Pavo;

namespace {

// A temporary folder as current directory, registry and per-user data.
class GameScratch
{
public:
    // Saves the old directory and runtime variable before changing anything, so the destructor can
    // put them back.
    GameScratch()
    {
        // mkdtemp replaces the trailing XXXXXX inside the string's own buffer, which is why the
        // writable data() pointer is passed.
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-game-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        mRoot = made ? made : "";
        mOldCwd = std::filesystem::current_path();
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"))
            mOldRuntime = runtime;
        // The registry folder must exist before PAVO_REGISTRY_DIR names it.
        std::filesystem::create_directories(mRoot + "/registry");
        std::filesystem::current_path(mRoot);
        ::setenv("PAVO_REGISTRY_DIR", (mRoot + "/registry").c_str(), 1);
        ::setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
        ::setenv("PAVO_TRACE", (mRoot + "/trace.txt").c_str(), 1);
        // The single-instance mutex and broadcasts live in the runtime folder: a folder of our own
        // keeps other programs' and tests' copies from answering ours.
        std::filesystem::create_directories(mRoot + "/run");
        ::setenv("XDG_RUNTIME_DIR", (mRoot + "/run").c_str(), 1);
    }
    // Changes back to the old directory first, so remove_all is not deleting the current
    // directory. The variables this class introduced are unset, while XDG_RUNTIME_DIR gets its
    // earlier value back.
    ~GameScratch()
    {
        std::filesystem::current_path(mOldCwd);
        ::unsetenv("PAVO_REGISTRY_DIR");
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("PAVO_TRACE");
        if (mOldRuntime)
            ::setenv("XDG_RUNTIME_DIR", mOldRuntime->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        // The error_code overload keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }
    std::string Read(const std::string& relative) const
    {
        // A missing file gives an unreadable stream, and the range below is then empty, so Read
        // returns "".
        std::ifstream in(mRoot + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const std::string& relative, const std::string& bytes) const
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before a probe reads it.
        std::ofstream(mRoot + "/" + relative, std::ios::binary) << bytes;
    }

    // Runs the probe with these arguments (shell words) and input; returns its exit code.
    int RunProbe(const std::string& arguments, const std::string& input, std::string& output) const
    {
        Write("input.txt", input);
        // Paths are single-quoted so blanks survive the shell. The arguments go in unquoted, so a
        // caller can quote its own words. Standard error is thrown away.
        std::string command = std::string("'") + PAVO_GAMEAPP_PROBE + "' " + arguments + " < '" + mRoot +
                              "/input.txt' > '" + mRoot + "/output.txt' 2>/dev/null";
        int status = std::system(command.c_str());
        output = Read("output.txt");
        // A child killed by a signal gives -1, which no exit code in 0..255 can be confused with.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string mRoot;
    std::filesystem::path mOldCwd;
    // Optional tells an unset variable apart from one set to an empty string.
    std::optional<std::string> mOldRuntime;
};

// Searching again from at + 1 counts overlapping matches: "aaa" holds "aa" twice.
int Count(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

} // namespace

TEST(GameApp, DefaultsOfTheGame)
{
    GameScratch scratch;
    GameApp app;
    EXPECT_EQ(gGameApp, &app);
    EXPECT_EQ(gAppBase, &app);
    EXPECT_EQ(app.mProductName, "Lanternmoor");
    EXPECT_EQ(app.mProductVersion, "1.02");
    EXPECT_EQ(app.mTitle, L"Lanternmoor: Tessaly's box");
    EXPECT_EQ(app.mRegKey, "Brightleaf\\Lanternmoor");
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.5);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.5);
    EXPECT_DOUBLE_EQ(app.mAmbientVolume, 0.5);
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_TRUE(app.mRefreshPaced);
    EXPECT_TRUE(app.mAutoDetect3D);
    EXPECT_FALSE(app.mStartLoadingAtStart);
    EXPECT_TRUE(app.mWantWindowed);
    EXPECT_TRUE(app.mCustomCursorsEnabled);
    EXPECT_TRUE(app.mCustomCursorChoice);
    EXPECT_EQ(app.mGameCursorKind, 1);
    EXPECT_EQ(app.mRememberedCursorKind, 1);
    EXPECT_FALSE(app.mCursorFrozen);
    EXPECT_FALSE(app.mRunSplit);
    EXPECT_EQ(app.mBoard, nullptr);
    EXPECT_EQ(app.mNextBoard, nullptr);
    EXPECT_EQ(app.mLoadingScreen, nullptr);
    EXPECT_EQ(app.mTransition, nullptr);
    EXPECT_EQ(app.mMusics, nullptr);
    EXPECT_EQ(app.mCursorWidget, nullptr);
    // Base defaults the game keeps.
    EXPECT_EQ(app.mFullscreenBits, 16);
    EXPECT_TRUE(app.mOnlyOneInstance);
}

TEST(GameApp, TheDrawnCursorIsInstalledOverATransparentPixel)
{
    GameScratch scratch;
    GameApp app;
    app.InstallCursorWidget();
    ASSERT_NE(app.mCursorWidget, nullptr);
    EXPECT_EQ(app.mWidgetManager->mTopWidget, app.mCursorWidget);
    auto* empty = dynamic_cast<MemoryImage*>(app.mEmptyCursorImage);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->mWidth, 1);
    EXPECT_EQ(empty->mHeight, 1);
    EXPECT_EQ(empty->GetPixelAt(0, 0), 0u);
    // The cursor widget never joins the tree; the application frees both (the leak check sees it).
    EXPECT_EQ(app.mCursorWidget->mParent, nullptr);
}

// The test only holds if the constructor called srand with the tick count: reseeding with the same
// value must repeat the first number drawn. The manual clock keeps that value from changing
// between the two calls.
TEST(GameApp, GlobalsClearedAndRandomSeededFromTheTickCount)
{
    GameScratch scratch;
    PavoClockSetManual(true);
    {
        GameApp app;
        int afterConstruction = rand();
        srand(GetTickCount());
        EXPECT_EQ(afterConstruction, rand());
    }
    // The destructor clears both global pointers it set.
    EXPECT_EQ(gGameApp, nullptr);
    EXPECT_EQ(gAppBase, nullptr);
    PavoClockSetManual(false);
}

TEST(GameApp, CustomCursorChoiceIsSavedNotTheMomentaryFlag)
{
    GameScratch scratch;
    {
        GameApp app;
        app.SetCustomCursorsEnabled(true);
        // Changes only the momentary flag, as a lost focus would, leaving mCustomCursorChoice
        // true.
        app.mCustomCursorsEnabled = false; // switched off for a while (the window lost the focus)
        app.mAmbientVolume = 0.57;
        // SaveSettings writes the choice, and afterwards the momentary flag must still hold what
        // it held before the save.
        app.SaveSettings();
        EXPECT_FALSE(app.mCustomCursorsEnabled); // the momentary flag is back
    }
    {
        GameApp app;
        app.mCustomCursorsEnabled = false;
        app.mCustomCursorChoice = false;
        // Loading sets both the momentary flag and the choice from the saved value.
        app.LoadSettings();
        EXPECT_TRUE(app.mCustomCursorsEnabled);
        EXPECT_TRUE(app.mCustomCursorChoice);
        EXPECT_DOUBLE_EQ(app.mAmbientVolume, 0.57);
        app.SetCustomCursorsEnabled(false);
        app.SaveSettings();
    }
    GameApp app;
    app.LoadSettings();
    EXPECT_FALSE(app.mCustomCursorChoice);
}

TEST(GameApp, LosingFocusShowsTheSystemCursorAndRegainingItRestoresThePlayersChoice)
{
    GameScratch scratch;
    GameApp app;
    app.mActive = true;
    app.UpdateFocus();
    ASSERT_TRUE(app.mHasFocus);
    // Each choice goes through a focus loss and a regain. mCursorApplyCount must rise each time,
    // showing the cursor was reapplied.
    for (bool choice : {true, false}) {
        app.SetCustomCursorsEnabled(choice);
        int applied = app.mCursorApplyCount;
        app.mActive = false;
        app.UpdateFocus();
        EXPECT_FALSE(app.mCustomCursorsEnabled) << choice;
        EXPECT_EQ(app.mCustomCursorChoice, choice);
        EXPECT_GT(app.mCursorApplyCount, applied);
        EXPECT_TRUE(app.IsSoundMuted());
        // Saved in the background, the player's choice is what is kept.
        app.SaveSettings();
        const std::string trace = scratch.Read("trace.txt");
        const std::string written = "\"CustomCursors\" = REG_DWORD ";
        // rfind takes the last CustomCursors write, which is the one from this iteration's save.
        // The character right after the prefix is the value's digit.
        const size_t last = trace.rfind(written);
        ASSERT_NE(last, std::string::npos);
        EXPECT_EQ(trace[last + written.size()], choice ? '1' : '0');
        applied = app.mCursorApplyCount;
        app.mActive = true;
        app.UpdateFocus();
        EXPECT_EQ(app.mCustomCursorsEnabled, choice);
        EXPECT_GT(app.mCursorApplyCount, applied);
        EXPECT_FALSE(app.IsSoundMuted());
    }
}

TEST(GameApp, SplitOptionAndTheBaseOptions)
{
    GameScratch scratch;
    GameApp app;
    // One string carries the game's own -split and the base class's -screensaver; both must be
    // recognised.
    app.SplitCommandLine("-split -screensaver");
    EXPECT_TRUE(app.mRunSplit);
    EXPECT_TRUE(app.mScreenSaverMode);
}

TEST(GameAppProcess, SettingsWrittenByOneRunAreReadByTheNext)
{
    GameScratch scratch;
    std::string output;
    // Each input line is a probe command. This first run loads the defaults, sets new values and
    // saves them.
    ASSERT_EQ(scratch.RunProbe("", "load\nmusic 0.57\nsfx 0.29\nambient 0.58\ncursors 0\nwindowed 0\npos 33 44\nsave\n",
                               output),
              0);
    EXPECT_NE(output.find("music=0.5 sfx=0.5 ambient=0.5 windowed=1"), std::string::npos) << output; // defaults
    // Three more runs show that loading and saving again keeps the values. lastrun=1 reports that
    // the previous run saved.
    for (int run = 0; run < 3; ++run) {
        ASSERT_EQ(scratch.RunProbe("", "load\nsave\n", output), 0);
        EXPECT_NE(output.find("music=0.57 sfx=0.29 ambient=0.58 windowed=0 x=33 y=44 cursors=0 vsync=0 lastrun=1"),
                  std::string::npos)
            << output;
    }
    // A run that never saves leaves "InProgress" set: the next run knows.
    ASSERT_EQ(scratch.RunProbe("", "load\ncrash\n", output), 0);
    ASSERT_EQ(scratch.RunProbe("", "load\n", output), 0);
    EXPECT_NE(output.find("lastrun=0"), std::string::npos) << output;
}

TEST(GameAppProcess, CommandLineFromTheProcessArguments)
{
    GameScratch scratch;
    // Judging by the expectations below, with demos 1, 2 and 7 on disk and -recnum=3, the new
    // recording is numbered one past the highest (8). The oldest, 1, is deleted so that three
    // remain.
    scratch.Write("pavoapp1.dmo", "d");
    scratch.Write("pavoapp2.dmo", "d");
    scratch.Write("pavoapp7.dmo", "d");
    std::string output;
    ASSERT_EQ(scratch.RunProbe("-recnum=3 -split", "", output), 0);
    EXPECT_NE(output.find("demo=pavoapp8.dmo playing=0 recording=1 screensaver=0 split=1"), std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists("pavoapp1.dmo"));

    // The recording run wrote its demo at exit: 2, 7 and 8 are there now.
    EXPECT_TRUE(std::filesystem::exists("pavoapp8.dmo"));
    // One argument with a blank reaches the option whole; an empty argument applies nothing.
    ASSERT_EQ(scratch.RunProbe("'-demofile=my demo.dmo' '' -changedir=/opt/x -playnum=2", "", output), 0);
    EXPECT_NE(output.find("demo=pavoapp7.dmo playing=1 recording=0 screensaver=0 split=0 folder=/opt/x"),
              std::string::npos)
        << output;
    ASSERT_EQ(scratch.RunProbe("'-demofile=my demo.dmo'", "", output), 0);
    EXPECT_NE(output.find("demo=my demo.dmo "), std::string::npos) << output;
}

TEST(GameAppProcess, UnknownOptionsEndWithCode1AndTheirBox)
{
    GameScratch scratch;
    std::string output;
    // Each run reports only the unknown word, without its "=1" value. -play is accepted while
    // -Play, differing only in case, is rejected. Either way the run ends with code 1.
    EXPECT_EQ(scratch.RunProbe("-play -Play", "", output), 1);
    EXPECT_EQ(scratch.RunProbe("-record -bogus=1", "", output), 1);
    std::string trace = scratch.Read("trace.txt");
    EXPECT_EQ(Count(trace, "caption=\"FATAL ERROR\" text=\"Invalid command line parameter: -Play\""), 1) << trace;
    EXPECT_EQ(Count(trace, "caption=\"FATAL ERROR\" text=\"Invalid command line parameter: -bogus\""), 1) << trace;
}

TEST(GameAppProcess, ScreenSaverBoxesGoToTheErrorFileStartedAfreshEachRun)
{
    GameScratch scratch;
    std::string output;
    ASSERT_EQ(scratch.RunProbe("-screensaver", "box first run\npopup first popup\n", output), 0);
    EXPECT_NE(output.find("box=1"), std::string::npos) << output;
    std::string file = scratch.Read("ScrError.txt");
    // Each box or popup becomes one CRLF-ended line in ScrError.txt.
    EXPECT_EQ(Count(file, "\r\n"), 2) << file;
    ASSERT_EQ(scratch.RunProbe("-screensaver", "box second run\n", output), 0);
    file = scratch.Read("ScrError.txt");
    // The second run starts the file over, so only its single line is left.
    EXPECT_EQ(Count(file, "\r\n"), 1) << file;
    // rfind with position 0 tests whether the file starts with that text.
    EXPECT_EQ(file.rfind("second run ", 0), 0u) << file;
    // In screen-saver mode no message box reaches the trace.
    EXPECT_EQ(Count(scratch.Read("trace.txt"), "message box"), 0);
}

TEST(GameAppProcess, SecondInstanceHandsOverToTheRunningOne)
{
    GameScratch scratch;
    // This process plays the running instance: its main window and the message known by name.
    UINT notify = RegisterWindowMessageW(L"LanternmoorNotify");
    ASSERT_NE(notify, 0u);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = L"MainWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, L"MainWindow", L"Lanternmoor", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);

    std::string output;
    // The probe's output lacks "still running", showing it stopped after finding this window.
    EXPECT_EQ(scratch.RunProbe("", "second\n", output), 0);
    EXPECT_EQ(output.find("still running"), std::string::npos) << output;
    // The record was written before the probe ended; it arrives at the window's queue.
    MSG message{};
    bool arrived = false;
    // Polls for up to 500 × 10 ms, that is 5 s, because the message comes from another process.
    for (int i = 0; i < 500 && !arrived; ++i) {
        arrived = PeekMessageW(&message, window, notify, notify, PM_REMOVE) != 0;
        if (!arrived)
            Sleep(10);
    }
    EXPECT_TRUE(arrived);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    const std::string received = "broadcast received \"LanternmoorNotify\" wParam=0 lParam=0";
    EXPECT_EQ(Count(scratch.Read("trace.txt"), received), 1) << scratch.Read("trace.txt");

    // A screen saver runs beside the running instance: nothing is posted, it goes on.
    EXPECT_EQ(scratch.RunProbe("-screensaver", "second\n", output), 0);
    EXPECT_NE(output.find("still running"), std::string::npos) << output;
    Sleep(100);
    EXPECT_EQ(Count(scratch.Read("trace.txt"), received), 1);
    DestroyWindow(window);
}

TEST(GameApp, TabletAndPageFlippingFollowTheSystem)
{
    GameScratch scratch;
    GameApp app;
    // Page flipping is allowed exactly when the system does not report a tablet.
    EXPECT_EQ(app.mTabletPC, GetSystemMetrics(SM_TABLETPC) != 0);
    EXPECT_EQ(app.mAllowPageFlip, !app.mTabletPC);
}
