// The few platform services the process log uses, gathered in one place.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdio>
#include <string>

namespace LogPlatform {

// Opens a file for writing in text mode, truncating it (Windows names accepted).
FILE* OpenForWriting(const char* path);
// Sends a text to the debugger output.
void DebugOutput(const char* text);
// The local time with milliseconds.
void LocalTime(SYSTEMTIME& now);
// The program file's path, whatever its length.
std::string ModulePath();
// Where the platform's lines for the log go (PavoLogLine), those held since no sink took them first;
// null: back to the debugger output, held for the next sink.
void ReceivePlatformLines(void (*sink)(const std::string& utf8Line));
// The user's documents folder (narrow, ANSI code page), empty when unknown.
std::string DocumentsFolder();

} // namespace LogPlatform
