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
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        mPid = ::fork();
        ASSERT_GE(mPid, 0);
        if (mPid == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", mScreen.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // The number and the line break come in separate writes: read up to the line break.
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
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
    }

private:
    std::string mScreen;
    pid_t mPid = -1;
};

} // namespace PavoTest
