// Lines for the program's log from the platform, and from the layers above it for what may come
// before the log opens: what went wrong without being the caller's to handle or the player's to be
// told (a registry change in place whose folder could not be flushed to the disk, a setting the
// registry could not keep).
#pragma once

#include <string>

// Goes to the hook when one is installed (the process log installs one while it is open), else to
// the debugger output and is held (the first 64 lines) for the next hook installed, which gets the
// held lines at once: a line from before the log opened is logged when it opens. Safe from any
// thread.
void PavoLogLine(const std::string& utf8Line);
using PavoLogHook = void (*)(const std::string& utf8Line);
void PavoSetLogHook(PavoLogHook hook);
