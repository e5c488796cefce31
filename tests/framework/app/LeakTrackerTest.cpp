/*
 * Tests the leak report. Blocks recorded with LeakTrackerAdd and not removed before
 * WriteLeakReport are written to mem_leaks.txt in the current folder and also sent to the debug
 * output hook. The report has a time-stamped header, the entries in address order, a dashed line
 * and a byte total. The fixture runs each test in its own temporary folder and collects debug
 * text.
 */
#include "framework/app/LeakTracker.h"

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

using namespace Pavo;
namespace fs = std::filesystem;

namespace {

class LeakTrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps concurrently running test processes from sharing
        // one report file.
        dir = fs::temp_directory_path() / ("leaks-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        previous = fs::current_path();
        // WriteLeakReport writes into the current folder, and Report reads it from dir.
        fs::current_path(dir);
        PavoSetDebugOutputHook([this](const std::string& text) { debug += text; });
    }
    void TearDown() override
    {
        // Unhooks before the fixture is destroyed, since the hook's lambda captures this.
        PavoSetDebugOutputHook(nullptr);
        fs::current_path(previous);
        fs::remove_all(dir);
    }
    std::string Report()
    {
        std::ifstream in(dir / "mem_leaks.txt", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir, previous;
    std::string debug;
};

// The header is followed by a blank line; both lines end in CRLF. The day field is two characters,
// padded with a space for days below 10.
const std::regex kHeader(
    "Memory Leak Report for [A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\r\n\r\n");

} // namespace

TEST_F(LeakTrackerTest, ReportListsLeaksInAddressOrder)
{
    int block[4] = {};
    // The "%s" in the file name must appear unchanged in the report, so the name is printed
    // literally.
    LeakTrackerAdd(&block[2], 2, "b%s.cpp", 20);
    LeakTrackerAdd(&block[0], 1, "a.cpp", 10);
    // Added then removed before the report, so it must not be listed.
    LeakTrackerAdd(&block[3], 4096, "gone.cpp", 30);
    LeakTrackerRemove(&block[3]);
    WriteLeakReport();
    // Removed only after the report, leaving the tracker empty for the next test.
    LeakTrackerRemove(&block[0]);
    LeakTrackerRemove(&block[2]);

    std::string report = Report();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, kHeader)) << report;
    EXPECT_EQ(0, m.position(0));
    // a.cpp comes first although it was added second, because block[0] has the lower address. One
    // byte reads "byte", and the 3-byte total shows as 0KB.
    EXPECT_EQ("a.cpp(10) : Leak 1 byte\r\n"
              "b%s.cpp(20) : Leak 2 bytes\r\n"
              "-----------------------------------------------------------\r\n"
              "Total Unfreed: 3 bytes (0KB)\r\n\r\n",
              m.suffix().str());
    // The debug copy begins with a newline and ends its lines in LF, not CRLF.
    EXPECT_EQ(0u, debug.find("\nMemory Leak Report for "));
    EXPECT_NE(std::string::npos, debug.find("b%s.cpp(20) : Leak 2 bytes\n"));
}

TEST_F(LeakTrackerTest, EmptyReportHasHeaderDashesAndZeroTotal)
{
    WriteLeakReport();
    std::string report = Report();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(report, m, kHeader)) << report;
    EXPECT_EQ(
        "-----------------------------------------------------------\r\nTotal Unfreed: 0 bytes (0KB)\r\n\r\n",
        m.suffix().str());
}
