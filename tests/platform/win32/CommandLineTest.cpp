/*
 * Tests how arguments are joined into a Windows-style command line and what the process's own
 * GetCommandLineA returns.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandLine, ArgumentsJoinedAsWindowsWritesThem)
{
    // The first argument is always quoted; later ones are quoted only when they are empty or hold
    // a space or a tab, so "-play" and "-x" stay bare.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"/opt/game/lanternmoor"}, "\"/opt/game/lanternmoor\""},
        {{"./lanternmoor", "-play"}, "\"./lanternmoor\" -play"},
        {{"/a b/lanternmoor", "-demofile=my demo.dmo", "", "-x"}, "\"/a b/lanternmoor\" \"-demofile=my demo.dmo\" \"\" -x"},
        {{"p", "tab\there"}, "\"p\" \"tab\there\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PavoJoinCommandLine(c.first), c.second);
}

TEST(CommandLine, TheProcessOwnLineStartsWithItsQuotedPath)
{
    std::string line = GetCommandLineA();
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line[0], '"');
    EXPECT_NE(line.find("test_win32\""), std::string::npos) << line;
    // EXPECT_EQ compares the pointers here, so every call must return the same buffer.
    EXPECT_EQ(GetCommandLineA(), GetCommandLineA()); // one text for the whole run
}
