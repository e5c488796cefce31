// The id of a process that no longer runs, for the files a killed process leaves behind.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PavoTest {

// A child that has exited and been reaped; -1 when no child could be made.
inline pid_t EndedProcessId()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return child;
}

} // namespace PavoTest
