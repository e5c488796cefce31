// An X server of the test process's own: Xvfb picks a free display number and writes it to a
// pipe; DISPLAY is set to it and the headless settings are cleared, so windows become real ones.
// A server that cannot start is a failure, never a skip (CI has no display of its own).
// Register it once per test program:
//   const auto* g_server = ::testing::AddGlobalTestEnvironment(new PavoTest::XvfbServer("1280x800x24"));
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace PavoTest {

class XvfbServer : public ::testing::Environment
{
public:
    explicit XvfbServer(std::string screen) : mScreen(std::move(screen)) {}

    void SetUp() override
    {
        // A server that dies while starting (two starting at once may want one number) is started
        // again, as xvfb.sh does.
        std::string number;
        for (int attempt = 0; attempt < 3 && number.empty(); ++attempt)
            number = StartOnce();
        ASSERT_FALSE(number.empty()) << "Xvfb could not start";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::unsetenv("PAVO_HEADLESS");
        ::unsetenv("PAVO_DESKTOP");
    }
    void TearDown() override
    {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
        mPid = -1;
    }

private:
    // The display number, or nothing when the server did not start.
    std::string StartOnce()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return std::string();
        mPid = ::fork();
        if (mPid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return std::string();
        }
        if (mPid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            // -noreset: a server resets when its last client leaves, and a client connecting
            // meanwhile is refused (a tool's look that ends just before the program connects would
            // leave the program without a display).
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", mScreen.c_str(), "-nolisten", "tcp",
                     "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The number and the line break come in separate writes: read up to the line break.
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (c != '\n' || number.empty()) {
            TearDown();
            return std::string();
        }
        return number;
    }

    std::string mScreen;
    pid_t mPid = -1;
};

} // namespace PavoTest
