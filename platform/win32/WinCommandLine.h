// The process command line as Windows hands it to a program: one text, rebuilt from the
// process's own arguments (/proc/self/cmdline) in the ANSI code page. The program path stands in
// double quotes, as the shell writes it; an argument that is empty or contains a blank or a tab is
// quoted too, so a splitter reading the text sees the arguments the process was given.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/WinTypes.h"

LPSTR GetCommandLineA();

// The text GetCommandLineA gives for these arguments (UTF-8, the program path first).
std::string PavoJoinCommandLine(const std::vector<std::string>& arguments);
