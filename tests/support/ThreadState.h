#pragma once

// Lets a test see that another thread of this process is blocked, instead of guessing a time.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace PavoTest {

// The kernel's id of the calling thread.
inline pid_t ThisThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// The scheduler's state of a thread of this process: 'R' running, 'S' sleeping (blocked on a
// lock, a condition or a sleep), '?' when it is gone.
inline char ThreadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : '?';
}

// Polls until the condition holds or a generous deadline passes; whether it came.
template <typename F> bool WaitUntil(F condition, std::chrono::seconds deadline = std::chrono::seconds(60))
{
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace PavoTest
