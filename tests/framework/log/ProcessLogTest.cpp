/*
 * Drives the HTML process log and its HtmlLog writer, comparing what reaches the file and the
 * debugger-output hook with exact text. The fixture sends debugger output into a vector, fixes the
 * clock, and hands the log a filled-in CSysInfo, so headers and stamps come out the same on every
 * run. TearDown undoes all three before the folder is removed. Cases cover the header, entry
 * markup and escaping, error blocks, lines logged while no log is open, fallback folders, locking
 * across threads, and the singleton's creation, deletion and closing at process exit.
 */
#include "framework/log/ProcessLog.h"

#include "framework/log/CSysInfo.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PlatformLog.h"
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void FixedTime(SYSTEMTIME& now)
{
    // A constant SYSTEMTIME makes every stamp fixed; its milliseconds field of 7 appears as .007
    // in entries.
    now = SYSTEMTIME{2009, 8, 4, 13, 15, 51, 31, 7};
}

// Returns the raw bytes with any \r\n kept; the byte-for-byte comparison with the stored file
// relies on this.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log is a text-mode file: every '\n' is stored as "\r\n".
std::string ReadFile(const fs::path& path)
{
    std::string bytes = ReadBytes(path), text;
    // Only a \r directly followed by \n is dropped, so "a\r\nb" reads as "a\nb" while a lone \r
    // stays.
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        text += bytes[i];
    }
    return text;
}

class ProcessLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Named by process id and test name so parallel runs and separate tests do not share a
        // folder; leftovers from an earlier run are removed first.
        dir = fs::temp_directory_path() / ("plog-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Every line sent to the debugger output is recorded in echoes for the cases to inspect.
        PavoSetDebugOutputHook([this](const std::string& text) { echoes.push_back(text); });
        // A fixed clock and fixed system facts make the header and every stamp predictable.
        ProcessLogWin32::SetTimeSourceForTest(FixedTime);
        info.mOSName = "Windows 7 Professional";
        info.mBuild = 7601;
        info.mMajor = 6;
        info.mMinor = 1;
        info.mProcessorCount = 2;
        info.mProcessorMHz = 2400;
        info.mProcessorIdentifier = "x86 Family 6 Model 15 Stepping 11";
        info.mProcessorVendor = "GenuineIntel";
        info.mProcessorName = "Test CPU";
        // 2048 MiB in bytes prints as 2048M. The available amount, 1024 MiB plus 12345 bytes, must
        // print as 1024M, so the extra bytes are dropped.
        info.mTotalPhysical = 2048ull << 20;
        info.mAvailablePhysical = (1024ull << 20) + 12345;
        info.mIEVersion[0] = 8;
        info.mADOVersion[0] = 6;
        info.mADOVersion[1] = 1;
        info.mUserName = "player";
        info.mAdminRights = 1;
        // The log is given a pointer to this member; TearDown clears it before the fixture is
        // destroyed.
        ProcessLogWin32::SetSysInfoForTest(&info);
    }
    void TearDown() override
    {
        PavoSetDebugOutputHook(nullptr);
        ProcessLogWin32::SetTimeSourceForTest(nullptr);
        ProcessLogWin32::SetSysInfoForTest(nullptr);
        fs::remove_all(dir);
    }

    fs::path dir;
    std::vector<std::string> echoes;
    CSysInfo info;
};

// Opening tag of a plain entry: Verdana, size 2, black.
const std::string kFont = "<font face=\"Verdana\" size=\"2\" color=\"#000000\">";

// Markup of one Info entry wrapped around its text.
std::string InfoEntry(const std::string& text)
{
    return kFont + "<span class=\"info\">" + text + "</span>\n<br></font>";
}

} // namespace

// Open alone must produce the whole header: page head and styles, system time, the crash link, and
// the system block built from info. Leaving the scope closes the log, which appends </body>.
TEST_F(ProcessLogTest, OpenWritesHeaderAndSystemBlock)
{
    fs::path file = dir / "log.html";
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
        ASSERT_TRUE(log.IsOpen());
    }
    std::string expected =
        "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\">"
        "<meta http-equiv=Content-Language content=ru><style>\nbody {font-family:verdana;}\n"
        "hr { size:1px;color:000000 }\n"
        "div.error { border-width:0 0 0 0px;border-style:solid;border-color:FF0000;color:AA0000;"
        "background:#CCCCCC;font-weight:bold;padding-bottom:0px; }\n"
        "span.info { color:000000; }\n"
        "div.block { border-width:1px;border-style:solid;border-color:000000;padding:3px;margin-bottom:5px; "
        "}\n "
        "div.blockhead { border-width:0px;padding:3px; font-weight:bold ;color:000000;background:#DDDDDD;}\n "
        "</style></head><body>" +
        InfoEntry("System time: [08-13-09 15:51:31]") + InfoEntry("Go to: <a href='#crash'>Crash dump</a>") +
        kFont + "<div class=\"block\"><div class=\"blockhead\">System information</div>\n</font>" +
        InfoEntry("Windows 7 Professional build=7601") + InfoEntry("WinMajor=6 WinMinor=1") +
        InfoEntry("CPUs: 2 Speed=2400") +
        InfoEntry("x86 Family 6 Model 15 Stepping 11 GenuineIntel Test CPU") +
        InfoEntry("Total size of physical memory=2048M") +
        InfoEntry("Size of physical memory available=1024M") + InfoEntry("IE version: 8.0.0.0") +
        InfoEntry("ADO version: 6.1.0.0") + InfoEntry("User=player (Admin rights=1)") + kFont +
        "</div>\n</font>" + "</body>";
    EXPECT_EQ(expected, ReadFile(file));
}

// Records a session using every kind of entry and compares it byte for byte with a stored file,
// line ends included.
TEST_F(ProcessLogTest, GoldenSession)
{
    fs::path file = dir / "log.html";
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
        log.SetContext(".\\game\\quest\\Layer\\QstImageLayer.cpp", "Thu Aug 13 15:51:31 2009",
                       "void __thiscall Pavo::QstImageLayerData::DoLoad(void)", 93);
        log.Error("Image not found: \"%s\"", "data\\img\\a<b>.png");
        log.Info("Loaded %d of %s", 3, "100%s");
        log.Write(LOG_DARK_RED | LOG_ITALIC | LOG_NO_LINE_END | LOG_NO_FILE_LINE, "tail");
        log.Write(LOG_BLOCK_HEAD, "Block %d", 2);
        log.Write(LOG_BLOCK_END, "%s", "");
    }
    // The program's path depends on the build folder; the golden file names it @MODULE@.
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string written = ReadBytes(file);
    size_t at = written.find(module);
    // The path must be present; otherwise nothing would be replaced and the comparison would
    // depend on the build folder.
    ASSERT_NE(std::string::npos, at);
    written.replace(at, std::strlen(module), "@MODULE@");
    fs::path golden = fs::path(PAVO_TEST_DATA) / "golden_log.html";
    // With PAVO_UPDATE_GOLDEN set, the stored file is rewritten from this run before the
    // comparison.
    if (std::getenv("PAVO_UPDATE_GOLDEN"))
        std::ofstream(golden, std::ios::binary) << written;
    EXPECT_EQ(ReadBytes(golden), written);
}

TEST_F(ProcessLogTest, InfoKeepsPercentAndPrefixes)
{
    fs::path file = dir / "log.html";
    std::string body;
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
        // The length of the header alone, so body below holds only the entries written after it.
        size_t headerEnd = ReadFile(file).size();
        log.SetContext(".\\game\\Scene.cpp", "Thu Aug 13 15:51:31 2009", "void Pavo::Scene::Load(void)", 93);
        // Drops the header's echoes so the indices below count entries only.
        echoes.clear();
        // The % and %s inside the argument are printed as they stand, not formatted a second time.
        log.Info("Loaded %s", "100% of %s");
        // A trailing \n in the message gives no extra line end and no empty entry.
        log.Info("line ends here\n");
        // An empty message still writes an entry, which ends right after the stamp's separator.
        log.Info("%s", "");
        // LOG_NO_TIME drops the stamp; red, bold and bigger give color #ff0000, size 3 and <b>.
        // The text is escaped in the file but echoed raw.
        log.Write(LOG_RED | LOG_BOLD | LOG_BIGGER | LOG_NO_TIME, "a<b>&c");
        body = ReadFile(file).substr(headerEnd);
    }
    EXPECT_EQ(InfoEntry(".\\game\\Scene.cpp(93) : 15:51:31.007 : Loaded 100% of %s") +
                  InfoEntry(".\\game\\Scene.cpp(93) : 15:51:31.007 : line ends here") +
                  InfoEntry(".\\game\\Scene.cpp(93) : 15:51:31.007 : ") +
                  "<font face=\"Verdana\" size=\"3\" color=\"#ff0000\"><b>.\\game\\Scene.cpp(93) : "
                  "a&lt;b&gt;&amp;c</b><br></font>",
              body);
    // One echo per entry; the empty one at index 2 is not checked.
    ASSERT_EQ(4u, echoes.size());
    EXPECT_EQ(".\\game\\Scene.cpp(93) : 15:51:31.007 : Loaded 100% of %s\n", echoes[0]);
    EXPECT_EQ(".\\game\\Scene.cpp(93) : 15:51:31.007 : line ends here\n", echoes[1]);
    EXPECT_EQ(".\\game\\Scene.cpp(93) : a<b>&c\n", echoes[3]);
}

TEST_F(ProcessLogTest, EntryFlagsShapeTheMarkup)
{
    struct Case
    {
        uint32_t flags;
        std::string expected;
    } cases[] = {
        {LOG_RED | LOG_DARK_RED | LOG_GREEN | LOG_DARK_BLUE | LOG_BLUE,
         "<font face=\"Verdana\" size=\"2\" color=\"#7fff7f\">t<br></font>"},
        {LOG_BIGGER | LOG_SMALLER | LOG_FIXED_FONT,
         "<font face=\"fixedsys\" size=\"2\" color=\"#000000\">t<br></font>"},
        {LOG_SMALLER | LOG_ITALIC | LOG_UNDERLINE | LOG_BOLD,
         "<font face=\"Verdana\" size=\"1\" color=\"#000000\"><b><i><u>t</b></i></u><br></font>"},
        {LOG_NO_LINE_END | LOG_ERROR_LINE, kFont + "<div class=\"error\">t</font>"},
        {LOG_ERROR_LINE, kFont + "<div class=\"error\">t</div>\n</font>"},
        {LOG_BLOCK_END, kFont + "</div>\nt</font>"},
    };
    // Each flag set is written alone by an HtmlLog into a new file, and since HtmlLog writes no
    // header here, the file is just the entry plus </body>. The rows show how conflicts resolve:
    // several colors yield one color, bigger with smaller stays at size 2, and an error line with
    // LOG_NO_LINE_END leaves its div open.
    for (const Case& c : cases) {
        fs::path file = dir / "entry.html";
        // Removed so that Open starts an empty file rather than one left by the previous case.
        fs::remove(file);
        {
            HtmlLog writer;
            ASSERT_TRUE(writer.Open(file.string().c_str()));
            writer.WriteEntry(c.flags, "t");
        }
        // The flags are printed in hex to identify the failing case.
        EXPECT_EQ(c.expected + "</body>", ReadFile(file)) << "flags " << std::hex << c.flags;
    }
}

TEST_F(ProcessLogTest, LongEntriesAreCut)
{
    fs::path file = dir / "long.html";
    {
        HtmlLog writer;
        ASSERT_TRUE(writer.Open(file.string().c_str()));
        // 5000 characters are cut to 1023 in the file; the echo is 1024 long, one more than the
        // kept text.
        writer.WriteEntry(0, std::string(5000, 'x').c_str());
    }
    EXPECT_EQ(kFont + std::string(1023, 'x') + "<br></font></body>", ReadFile(file));
    ASSERT_EQ(1u, echoes.size());
    EXPECT_EQ(1024u, echoes[0].size());
}

TEST_F(ProcessLogTest, ErrorWritesABlock)
{
    fs::path file = dir / "log.html";
    std::string body;
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
        size_t headerEnd = ReadFile(file).size();
        log.SetContext("Layer.cpp", "Thu Aug 13 15:51:31 2009", "void Pavo::Layer<int>::DoLoad(void)", 93);
        log.Error("Image not found: \"%s\"", "img/a.png");
        body = ReadFile(file).substr(headerEnd);
    }
    std::string errorOpen = kFont + "<div class=\"error\">";
    std::string errorClose = "</div>\n</font>";
    std::string modulePrefix = errorOpen + ">>>>>Module: ";
    // The block head carries the context and message, and the Module line must follow it at once.
    ASSERT_EQ(0u, body.find(kFont +
                            "<div class=\"block\"><div class=\"blockhead\">Layer.cpp(93) : 15:51:31.007 : "
                            "Image not found: \"img/a.png\"</div>\n</font>" +
                            modulePrefix));
    // After the File line, the escaped Func line, the Compiled at line and the block's close must
    // come directly, in that order; < and > in the function name become &lt; and &gt;.
    size_t fileLine = body.find(errorOpen + ">>>>>File: Layer.cpp(93)" + errorClose);
    ASSERT_NE(std::string::npos, fileLine);
    EXPECT_EQ(fileLine + (errorOpen + ">>>>>File: Layer.cpp(93)" + errorClose).size(),
              body.find(errorOpen + ">>>>>Func: void Pavo::Layer&lt;int&gt;::DoLoad(void)" + errorClose +
                        errorOpen + ">>>>>Compiled at: Thu Aug 13 15:51:31 2009" + errorClose + kFont +
                        "</div>\n</font>"));
}

// An error's block names the program file, whole.
TEST_F(ProcessLogTest, ModuleLineNamesTheProgram)
{
    fs::path file = dir / "log.html";
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
        log.SetContext("Layer.cpp", "Thu Aug 13 15:51:31 2009", "f", 1);
        log.Error("failed");
    }
    // /proc/self/exe resolves to this program's full path, which the Module line must contain
    // whole.
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    const std::string content = ReadFile(file);
    EXPECT_NE(content.find("<div class=\"error\">>>>>>Module: " + program + "</div>"), std::string::npos)
        << content;
}

// So also for a program in a folder longer than Windows' 260 characters: this program, linked
// into such a folder, runs the case above.
TEST_F(ProcessLogTest, ModuleLineNamesAProgramInADeepFolder)
{
    const fs::path program = fs::read_symlink("/proc/self/exe");
    // Beside the program, so a hard link can reach it: the folder is the program's own.
    const fs::path deep = program.parent_path() / ("deep-" + std::to_string(::getpid())) /
                          std::string(200, 'd') / std::string(80, 'p');
    // The 200- and 80-character folder names take the path past 260 characters.
    fs::create_directories(deep);
    const fs::path linked = deep / program.filename();
    std::error_code error;
    // A hard link needs the same file system, which is why the folder sits beside the program.
    fs::create_hard_link(program, linked, error);
    ASSERT_FALSE(error) << "the program could not be linked into " << deep << ": " << error.message();
    // Runs the linked copy on the case above only; the single quotes keep the path a single
    // argument to the shell.
    const std::string command =
        "'" + linked.string() + "' --gtest_filter=ProcessLogTest.ModuleLineNamesTheProgram";
    const int status = std::system(command.c_str());
    // Cleanup comes before the check so a failure leaves no deep folder behind.
    fs::remove_all(program.parent_path() / ("deep-" + std::to_string(::getpid())));
    // std::system returns a wait status, so the case passes only if the child exited normally with
    // code 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << ": " << status;
}

// The platform's lines for the log (a registry change whose folder could not be flushed) are
// errors of the log while it is open. Those that come while no log is open go to the debugger output
// and are held for the next log that opens, after its header: the start-up's registry writes come
// before the log opens, and one whose folder flush fails must not go unlogged. So a real registry
// write made before the log opens, as the start-up makes it.
TEST_F(ProcessLogTest, PlatformLinesAreErrorsOfTheLogAndThoseBeforeItComeInWhenItOpens)
{
    fs::path file = dir / "log.html";
    const std::string registry = (dir / "reg").string();
    ::setenv("PAVO_REGISTRY_DIR", registry.c_str(), 1);
    // Every folder flush fails with EIO, so the registry write succeeds but reports that its
    // folder was not flushed.
    Pavo::Platform::SetFolderSyncForTest([](int) {
        errno = EIO;
        return -1;
    });
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Brightleaf\\Lanternmoor", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD one = 1;
    const LSTATUS set = RegSetValueExA(key, "InProgress", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4);
    // Real flushing is restored right after the one write, before any assertion can return.
    Pavo::Platform::SetFolderSyncForTest(nullptr);
    RegCloseKey(key);
    ::unsetenv("PAVO_REGISTRY_DIR");
    // The write itself must have succeeded; only the flush failed.
    ASSERT_EQ(set, ERROR_SUCCESS);
    // The expected line ends with the C library's text for EIO.
    const std::string flushLine = "Registry saved, but its folder could not be flushed to the disk: \"" +
                                  registry +
                                  "/HKEY_CURRENT_USER/Software/Brightleaf/Lanternmoor\": Input/output error";
    // Logged before any log is open, so it is echoed now and held.
    PavoLogLine("before the log");
    // Told on the debugger output when they come, as before.
    EXPECT_NE(std::find(echoes.begin(), echoes.end(), flushLine + "\n"), echoes.end());
    EXPECT_NE(std::find(echoes.begin(), echoes.end(), "before the log\n"), echoes.end());
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
        // While the log is open, the line goes into it as an error entry.
        PavoLogLine("while the log is open");
        // Closed explicitly so the next line arrives with no log open and is held again.
        log.Close();
        PavoLogLine("after the log");
    }
    EXPECT_NE(std::find(echoes.begin(), echoes.end(), "after the log\n"), echoes.end());
    const std::string content = ReadFile(file);
    const size_t header = content.find("User=player (Admin rights=1)");
    // Held and live platform lines both appear as error entries ending " : text</div>".
    const size_t flushed = content.find(" : " + flushLine + "</div>");
    const size_t before = content.find(" : before the log</div>");
    const size_t during = content.find(" : while the log is open</div>");
    ASSERT_NE(header, std::string::npos) << content;
    EXPECT_NE(flushed, std::string::npos) << content;
    EXPECT_NE(before, std::string::npos) << content;
    EXPECT_NE(during, std::string::npos) << content;
    // After the header, in the order they came, each once.
    EXPECT_LT(header, flushed);
    EXPECT_LT(flushed, before);
    EXPECT_LT(before, during);
    // A search past the first match shows the flush line was written only once.
    EXPECT_EQ(content.find(flushLine, flushed + flushLine.size()), std::string::npos) << content;
    // The line logged after Close is not in this file.
    EXPECT_EQ(content.find("after the log"), std::string::npos) << content;
    // A line after the log closed waits for the next one.
    fs::path next = dir / "next.html";
    {
        ProcessLogWin32 log;
        log.Open(next.string().c_str());
    }
    const std::string nextContent = ReadFile(next);
    EXPECT_NE(nextContent.find(" : after the log</div>"), std::string::npos) << nextContent;
    // Lines already given to the first log are not held again for the second.
    EXPECT_EQ(nextContent.find("before the log"), std::string::npos) << nextContent;
}

// Held lines are bounded: a flood while no log is open keeps the first ones and counts the rest.
TEST_F(ProcessLogTest, HeldPlatformLinesAreBounded)
{
    // 1000 lines arrive with no log open: the first 64 (held 0 to 63) are kept, and 1000 - 64 =
    // 936 are counted.
    for (int i = 0; i < 1000; ++i)
        PavoLogLine("held " + std::to_string(i) + ".");
    fs::path file = dir / "log.html";
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
    }
    const std::string content = ReadFile(file);
    EXPECT_NE(content.find(" : held 0.</div>"), std::string::npos) << content;
    EXPECT_NE(content.find(" : held 63.</div>"), std::string::npos) << content;
    EXPECT_EQ(content.find("held 64."), std::string::npos) << content;
    EXPECT_NE(content.find(" : 936 more lines came before the log opened and were not kept</div>"),
              std::string::npos)
        << content;
}

// The count of lines not kept is told once, to the log that opens next: a later log is told only
// what was lost while it was closed.
TEST_F(ProcessLogTest, LinesNotKeptAreCountedAfreshForEachLog)
{
    struct Round
    {
        int lines;
        const char* told; // null: no such line
    };
    // Per round, 70 lines keep 64 and lose 6, 100 lose 36, 3 lose none so no count line appears,
    // and 65 lose 1. Each count covers only its own round, so the counter restarts after each
    // open.
    const Round rounds[] = {{70, "6 more lines"}, {100, "36 more lines"}, {3, nullptr}, {65, "1 more lines"}};
    int opened = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.lines);
        for (int i = 0; i < round.lines; ++i)
            PavoLogLine("held " + std::to_string(i) + ".");
        const fs::path file = dir / ("log" + std::to_string(++opened) + ".html");
        {
            ProcessLogWin32 log;
            log.Open(file.string().c_str());
        }
        const std::string content = ReadFile(file);
        // min(lines, 64) - 1 is the last held line kept: 63 for 70 lines, 2 for 3.
        EXPECT_NE(content.find(" : held " + std::to_string(std::min(round.lines, 64) - 1) + ".</div>"),
                  std::string::npos)
            << content;
        const size_t told = content.find(" more lines came before the log opened");
        if (!round.told) {
            EXPECT_EQ(told, std::string::npos) << content;
            continue;
        }
        EXPECT_NE(content.find(std::string(" : ") + round.told +
                               " came before the log opened and were not kept</div>"),
                  std::string::npos)
            << content;
        // The count line appears once per log.
        EXPECT_EQ(content.find(" more lines came", told + 1), std::string::npos) << content;
    }
}

TEST_F(ProcessLogTest, ClosedLogDropsEntriesAndLongContextIsCut)
{
    ProcessLogWin32 log;
    std::string longName(5000, 'f');
    log.SetContext(longName.c_str(), longName.c_str(), longName.c_str(), 1);
    log.Info("dropped");
    log.Error("dropped");
    // Entries on a closed log reach neither a file nor the debugger output.
    EXPECT_TRUE(echoes.empty());
    EXPECT_FALSE(log.IsOpen());
}

TEST_F(ProcessLogTest, FallsBackToTheCurrentFolder)
{
    fs::path cwd = fs::current_path();
    fs::current_path(dir);
    {
        ProcessLogWin32 log;
        // The folder does not exist, so the file is made under its own name in the current folder.
        log.Open((dir / "missing" / "folder" / "fallback.html").string().c_str());
        EXPECT_TRUE(log.IsOpen());
    }
    // The working folder is process-wide, so it is restored before the check.
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(dir / "fallback.html"));
}

TEST_F(ProcessLogTest, EntriesFromTwoThreadsDoNotInterleave)
{
    fs::path file = dir / "log.html";
    {
        ProcessLogWin32 log;
        log.Open(file.string().c_str());
        // Each thread writes 200 entries of 300 copies of its letter.
        auto worker = [&log](char c) {
            std::string text(300, c);
            for (int i = 0; i < 200; ++i) {
                // Holding EntryLock across SetContext and Info keeps the other thread from
                // changing the context between the two calls.
                std::lock_guard<std::recursive_mutex> guard(log.EntryLock());
                log.SetContext(std::string(1, c).c_str(), "", "", i);
                log.Info("%s", text.c_str());
            }
        };
        std::thread a(worker, 'a'), b(worker, 'b');
        a.join();
        b.join();
    }
    std::string content = ReadFile(file);
    size_t entries = 0;
    for (char c : {'a', 'b'}) {
        std::string run(300, c);
        // Each run of 300 letters must sit whole between " : " and "</span>"; 400 such runs mean
        // every entry from both threads arrived intact.
        for (size_t pos = content.find(run); pos != std::string::npos; pos = content.find(run, pos + 1)) {
            ++entries;
            EXPECT_EQ("</span>", content.substr(pos + 300, 7));
            EXPECT_EQ(" : ", content.substr(pos - 3, 3));
        }
    }
    EXPECT_EQ(400u, entries);
}

TEST(ProcessLogSingleton, InstanceIsOneObjectAndMacrosCompile)
{
    // The ProcessLog singleton is a ProcessLogWin32, and the same pointer comes back on each call.
    ProcessLogWin32* a = Singletone<ProcessLog>::Instance();
    EXPECT_EQ(a, Singletone<ProcessLog>::Instance());
    // The macros must compile and, with the log closed, drop their entries.
    PLOG_INFO("closed log drops %d", 1);
    PLOG_ERROR("closed log drops %s", "this");
}

namespace {

// A minimal type built on the same singleton template.
struct Counter : Singletone<Counter>
{
    int value = 0;
};

} // namespace

TEST(ProcessLogSingleton, GenericSingletonIsCreatedOnceAndForgottenWhenDeleted)
{
    Counter* a = Singletone<Counter>::Instance();
    a->value = 5;
    EXPECT_EQ(a, Singletone<Counter>::Instance());
    delete a; // leaves the list; the next use creates a fresh object
    Counter* b = Singletone<Counter>::Instance();
    // The new object starts from 0, not from the deleted one's 5.
    EXPECT_EQ(0, b->value);
}

TEST_F(ProcessLogTest, FallsBackToTheDocumentsFolder)
{
    // Neither the given folder nor the current one can take the file; HOME is the documents folder,
    // also one longer than Windows' 260 characters.
    fs::path cwd = fs::current_path();
    fs::path blocked = dir / "blocked";
    // A folder named like the log file, so neither that path nor the current folder, set to it
    // below, can take the file.
    fs::create_directories(blocked / "doc.html"); // a folder where the file would go
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    // Two documents folders: a short one and one whose path exceeds 260 characters.
    for (const fs::path& home : {dir / "home", dir / "long" / std::string(200, 'h') / std::string(60, 'o')}) {
        SCOPED_TRACE(home.string());
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        fs::current_path(blocked);
        {
            ProcessLogWin32 log;
            log.Open((blocked / "doc.html").string().c_str());
            EXPECT_TRUE(log.IsOpen());
        }
        fs::current_path(cwd);
        // The file must land in HOME under its own name.
        EXPECT_TRUE(fs::is_regular_file(home / "doc.html"));
    }
    if (oldHome)
        ::setenv("HOME", savedHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(ProcessLogTest, MacrosWriteTheCallersContext)
{
    fs::path file = dir / "macro.html";
    // Opens the singleton that the macros write to; Close below ends it within this case.
    ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
    log->Open(file.string().c_str());
    // The line number of PLOG_INFO below; PLOG_ERROR is the line after it.
    int line = __LINE__ + 1;
    PLOG_INFO("info %d", 7);
    PLOG_ERROR("failed: %s", "x");
    log->Close();

    std::string content = ReadFile(file);
    std::string source = __FILE__;
    EXPECT_NE(std::string::npos,
              content.find(source + "(" + std::to_string(line) + ") : 15:51:31.007 : info 7"));
    EXPECT_NE(std::string::npos,
              content.find(source + "(" + std::to_string(line + 1) + ") : 15:51:31.007 : failed: x"));
    // The Func line names the enclosing test body, which is a virtual function.
    EXPECT_NE(std::string::npos, content.find(">>>>>Func: virtual void "));
    // The Compiled at line carries __TIMESTAMP__ from the call site.
    EXPECT_NE(std::string::npos, content.find(std::string(">>>>>Compiled at: ") + __TIMESTAMP__));
}

TEST_F(ProcessLogTest, ProcessExitClosesTheSingletonLog)
{
    // The singleton list deletes the log at exit, which ends the file with "</body>".
    fs::path file = dir / "exit.html";
    // The block runs in a child process, where std::exit runs static destructors; the file is read
    // in this process after the child ends.
    EXPECT_EXIT(
        {
            ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
            log->Open(file.string().c_str());
            log->Info("%s", "last words");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::string content = ReadFile(file);
    ASSERT_GE(content.size(), 7u);
    EXPECT_NE(std::string::npos, content.find("last words"));
    // The file must end with </body>, written when the log was closed at exit.
    EXPECT_EQ("</body>", content.substr(content.size() - 7));
}
