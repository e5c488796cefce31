/*
 * Exercises the application's command-line handling: taking the program path off the raw line,
 * splitting the rest into name/value parameters, parsing numbers, applying known options to
 * fields, and building numbered demo names in the user data folder. OptionRecorder overrides the
 * option hook so that splitting can be checked alone. The other tests use the real application and
 * look at its fields, the files left in the scratch folder and its trace. Unknown options end the
 * process, so they are checked in death tests.
 */
#include "AppTestSupport.h"

#include "framework/base/StrUtil.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

using namespace Pavo;

namespace {

using Options = std::vector<std::pair<std::string, std::string>>;

// Recording instead of applying shows SplitCommandLine's output as exact ordered pairs and touches
// no option field and no fatal error, which is why the unknown name "x" is simply recorded.
class OptionRecorder : public PavoAppBase
{
public:
    void ApplyCommandOption(const std::string& name, const std::string& value) override
    {
        options.emplace_back(name, value);
    }
    Options options;
};

} // namespace

TEST(AppCommandLine, SplittingIntoParameters)
{
    AppScratch scratch;
    struct Case
    {
        const char* text;
        Options expected;
    };
    // The text before the first '=' becomes the name and the rest the value, with quotes removed;
    // surrounding and repeated blanks only separate parameters.
    const Case cases[] = {
        {"", {}},
        {"-play", {{"-play", ""}}},
        {"-play -record", {{"-play", ""}, {"-record", ""}}},
        {"-recnum=3", {{"-recnum", "3"}}},
        {"-recnum=3 ", {{"-recnum", "3"}}},
        {"  -a=1   -b=2  ", {{"-a", "1"}, {"-b", "2"}}},
        {"\"-demofile=my demo.dmo\"", {{"-demofile", "my demo.dmo"}}},
        {"-demofile=\"c:\\x y.dmo\"", {{"-demofile", "c:\\x y.dmo"}}},
        {"-demofile=\"c:\\x y.dmo\" -play", {{"-demofile", "c:\\x y.dmo"}, {"-play", ""}}},
        // '=' counts inside quotes too, and a second '=' is dropped.
        {"\"-a=b=c\"", {{"-a", "bc"}}},
        // A closing quote ends the parameter at once.
        {"\"-a\"-b", {{"-a", ""}, {"-b", ""}}},
        // An unclosed quote runs to the end, which ends the parameter.
        {"-a=\"x y", {{"-a", "x y"}}},
        // A parameter without a name applies nothing.
        {"=5 -play", {{"-play", ""}}},
        {"x", {{"x", ""}}},
    };
    // A fresh recorder per case keeps pairs from one case out of the next.
    for (const Case& c : cases) {
        OptionRecorder app;
        app.SplitCommandLine(c.text);
        EXPECT_EQ(app.options, c.expected) << "[" << c.text << "]";
    }
}

TEST(AppCommandLine, TheProgramPathIsSkipped)
{
    // After a quoted path, everything up to and including the next blank is skipped: two blanks
    // leave " -play", and "x -play" leaves "-play". An unquoted path ends at its first blank, and
    // an unclosed quote or a lone path leaves nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"\"c:\\games\\lantern moor.exe\" -play -record", "-play -record"},
        {"\"c:\\games\\lanternmoor.exe\"", ""},
        {"\"c:\\games\\lanternmoor.exe\"  -play", " -play"},
        {"\"unclosed path -play", ""},
        {"c:\\games\\lanternmoor.exe -screensaver", "-screensaver"},
        {"lanternmoor.exe", ""},
        {"", ""},
        {"\"/opt/lanternmoor\"x -play", "-play"}, // the blank after the closing quote
    };
    // CommandLineParameters is static, so these cases need no application.
    for (const auto& c : cases)
        EXPECT_EQ(PavoAppBase::CommandLineParameters(c.first), c.second) << c.first;

    // Reading the real command line sets its flag even when nothing follows the path.
    AppScratch scratch;
    OptionRecorder app;
    EXPECT_FALSE(app.mCommandLineRead);
    app.ReadCommandLine();
    EXPECT_TRUE(app.mCommandLineRead);
}

TEST(AppCommandLine, NumbersSaturateAndNonNumbersReadAsZero)
{
    // Leading blanks and a sign are accepted and reading stops at the first non-digit. Text with
    // no digits gives 0, and out-of-range values clamp to INT32_MAX or INT32_MIN instead of
    // wrapping.
    const std::pair<const char*, int32_t> cases[] = {
        {"3", 3},          {"  42", 42},         {"-7", -7},          {"+8", 8},
        {"12abc", 12},     {"abc", 0},           {"", 0},             {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},               {"99999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN},              {"-99999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCommandNumber(c.first), c.second) << c.first;
}

TEST(AppCommandLine, OptionsSetTheirFields)
{
    AppScratch scratch;
    // An empty data folder prefixes nothing, so "-demofile=x.dmo" below stays "x.dmo".
    SetUserDataFolder(L"");
    PavoAppBase app;
    // -play and -record exclude each other and the later one wins: here recording ends true, and
    // the next split with -play alone turns it back.
    app.SplitCommandLine("-play -record");
    EXPECT_TRUE(app.mRecording);
    EXPECT_FALSE(app.mPlaying);
    app.SplitCommandLine("-play");
    EXPECT_TRUE(app.mPlaying);
    EXPECT_FALSE(app.mRecording);
    // -changedir stores the path as given even for a folder that does not exist, and -crash is
    // accepted without ending the test.
    app.SplitCommandLine("-screensaver -changedir=/no/such/folder -crash");
    EXPECT_TRUE(app.mScreenSaverMode);
    EXPECT_EQ(app.mProgramFolder, "/no/such/folder");
    app.SplitCommandLine("-demofile=x.dmo");
    EXPECT_EQ(app.mDemoFileName, "x.dmo");
    EXPECT_TRUE(app.mPlaying); // -demofile leaves the flags alone
}

TEST(AppCommandLine, DemoNamesAreMadeAbsoluteAgainstTheDataFolder)
{
    AppScratch scratch;
    PavoAppBase app;
    SetUserDataFolder(L"/data\\\\Lanternmoor\\");
    // Names starting with '/' or with '\' as their third character are kept as they are. Any other
    // name, even a single letter, gets the data folder text prepended verbatim, doubled
    // backslashes included.
    const std::pair<const char*, const char*> cases[] = {
        {"my demo.dmo", "/data\\\\Lanternmoor\\my demo.dmo"},
        {"c:\\x y.dmo", "c:\\x y.dmo"},
        {"ab\\c.dmo", "ab\\c.dmo"}, // third character '\'
        {"/tmp/d.dmo", "/tmp/d.dmo"},
        {"d", "/data\\\\Lanternmoor\\d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app.MakeDemoPathAbsolute(c.first), c.second) << c.first;
    // Quoting the whole parameter or only its value gives the same name.
    app.SplitCommandLine("\"-demofile=my demo.dmo\"");
    EXPECT_EQ(app.mDemoFileName, "/data\\\\Lanternmoor\\my demo.dmo");
    app.SplitCommandLine("-demofile=\"c:\\x y.dmo\"");
    EXPECT_EQ(app.mDemoFileName, "c:\\x y.dmo");
    SetUserDataFolder(L"");
}

TEST(AppCommandLine, NumberedDemos)
{
    struct Case
    {
        std::vector<std::string> present;
        const char* option;
        std::string expectedName;
        std::vector<std::string> remaining;
        bool recording;
    };
    // -recnum=N names the demo after the highest present number and deletes the lowest until N-1
    // remain: with 1, 2 and 7 present and N=3, it deletes 1 and names 8. A value of 0 or
    // non-numeric keeps five. -playnum=N names highest-N+1: with 9 highest and N=2 that is 8. Junk
    // reads as 1, and with no demos the highest is 0. A saturated 99999999999 gives 4-2147483647+1
    // = -2147483642, and 2147483647+1 gives 2147483648 with no wrap.
    const Case cases[] = {
        {{"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp7.dmo"}, "-recnum=3", "pavoapp8.dmo",
         {"pavoapp2.dmo", "pavoapp7.dmo"}, true},
        {{}, "-recnum=3", "pavoapp1.dmo", {}, true},
        // Fewer than N present: nothing is deleted. A bad value keeps five.
        {{"pavoapp1.dmo", "pavoapp2.dmo"}, "-recnum=3", "pavoapp3.dmo", {"pavoapp1.dmo", "pavoapp2.dmo"}, true},
        {{"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp3.dmo", "pavoapp4.dmo"}, "-recnum=x", "pavoapp5.dmo",
         {"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp3.dmo", "pavoapp4.dmo"}, true},
        {{"pavoapp1.dmo", "pavoapp2.dmo", "pavoapp3.dmo", "pavoapp4.dmo", "pavoapp5.dmo"}, "-recnum=0",
         "pavoapp6.dmo", {"pavoapp2.dmo", "pavoapp3.dmo", "pavoapp4.dmo", "pavoapp5.dmo"}, true},
        // Other names do not count: another prefix, no number, letters, folders.
        {{"pavoapp.dmo", "pavoappx.dmo", "other9.dmo", "pavoapp3.txt", "pavoapp5.dmo"}, "-recnum=1", "pavoapp1.dmo",
         {"other9.dmo", "pavoapp.dmo", "pavoapp3.txt", "pavoapp5.dmo", "pavoappx.dmo"}, true},
        {{"pavoapp4.dmo", "pavoapp9.dmo"}, "-playnum=2", "pavoapp8.dmo", {"pavoapp4.dmo", "pavoapp9.dmo"}, false},
        {{"pavoapp4.dmo", "pavoapp9.dmo"}, "-playnum=1", "pavoapp9.dmo", {"pavoapp4.dmo", "pavoapp9.dmo"}, false},
        {{"pavoapp4.dmo", "pavoapp9.dmo"}, "-playnum=junk", "pavoapp9.dmo", {"pavoapp4.dmo", "pavoapp9.dmo"}, false},
        {{}, "-playnum=1", "pavoapp0.dmo", {}, false},
        // Arithmetic that cannot wrap: the name simply names no demo.
        {{"pavoapp4.dmo"}, "-playnum=99999999999", "pavoapp-2147483642.dmo", {"pavoapp4.dmo"}, false},
        {{"pavoapp2147483647.dmo"}, "-recnum=9", "pavoapp2147483648.dmo", {"pavoapp2147483647.dmo"}, true},
    };
    for (const Case& c : cases) {
        AppScratch scratch;
        SetUserDataFolder(L"");
        for (const std::string& name : c.present) {
            // In this one case pavoapp5.dmo is a folder, showing that a matching folder is not
            // counted: the highest stays 0, so the new name is pavoapp1.dmo.
            if (name == "pavoapp5.dmo" && c.option == std::string("-recnum=1"))
                std::filesystem::create_directory(name);
            else
                scratch.Write(name, "demo");
        }
        PavoAppBase app;
        app.SplitCommandLine(c.option);
        EXPECT_EQ(app.mDemoFileName, c.expectedName) << c.option;
        EXPECT_EQ(app.mRecording, c.recording) << c.option;
        EXPECT_EQ(app.mPlaying, !c.recording) << c.option;
        std::vector<std::string> remaining;
        // The scratch folder's own trace, registry and data entries are left out, so only the demo
        // files are compared.
        for (const auto& entry : std::filesystem::directory_iterator("."))
            if (entry.path().filename().string().find("trace") == std::string::npos &&
                entry.path().filename() != "registry" && entry.path().filename() != "data")
                remaining.push_back(entry.path().filename().string());
        std::sort(remaining.begin(), remaining.end());
        EXPECT_EQ(remaining, c.remaining) << c.option;
    }
}

TEST(AppCommandLine, NumberedDemosLiveInTheDataFolderNotTheWorkingFolder)
{
    AppScratch scratch;
    const std::string data = (std::filesystem::current_path() / "user data").string() + "/";
    std::filesystem::create_directories(data);
    SetUserDataFolder(StringToWString(data));
    // Demos in the working folder are someone else's: neither counted nor deleted.
    scratch.Write("pavoapp7.dmo", "not ours");
    // Each run names the next number and then writes the file so the following run sees it. Run 4
    // sees 1, 2 and 3 and deletes 1; run 5 sees 2, 3 and 4 and deletes 2, leaving 3, 4 and 5.
    for (int run = 1; run <= 5; ++run) {
        PavoAppBase app;
        app.SplitCommandLine("-recnum=3");
        ASSERT_EQ(app.mDemoFileName, data + "pavoapp" + std::to_string(run) + ".dmo");
        std::ofstream(app.mDemoFileName) << "run " << run;
    }
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(data))
        kept.push_back(entry.path().filename().string());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"pavoapp3.dmo", "pavoapp4.dmo", "pavoapp5.dmo"}));
    EXPECT_TRUE(std::filesystem::exists("pavoapp7.dmo"));

    PavoAppBase app;
    // Counting back from the highest in the data folder gives 5 for 1 and 3 for 3; pavoapp7.dmo in
    // the working folder plays no part.
    app.SplitCommandLine("-playnum=1");
    EXPECT_EQ(app.mDemoFileName, data + "pavoapp5.dmo");
    app.SplitCommandLine("-playnum=3");
    EXPECT_EQ(app.mDemoFileName, data + "pavoapp3.dmo");
    SetUserDataFolder(L"");
}

TEST(AppCommandLineDeathTest, UnknownOptionsEndTheProgramWithCode1)
{
    // Matching is case-sensitive, and a name without a leading dash is unknown as well.
    for (const char* option : {"-Play", "-unknown=3", "play"}) {
        AppScratch scratch;
        // EXPECT_EXIT runs the block in a child process, so the exit with code 1 does not end the
        // test run. The -record placed first shows that an earlier valid option does not prevent
        // the exit.
        EXPECT_EXIT(
            {
                PavoAppBase app;
                app.SplitCommandLine(std::string("-record ") + option);
            },
            ::testing::ExitedWithCode(1), "")
            << option;
        // The message names only the part before '=', so "-unknown=3" is reported as "-unknown".
        std::string name = std::string(option).substr(0, std::string(option).find('='));
        EXPECT_EQ(CountOf(scratch.Trace(), "caption=\"FATAL ERROR\" text=\"Invalid command line parameter: " +
                                               name + "\""),
                  1)
            << scratch.Trace();
    }
}
