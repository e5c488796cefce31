#include "framework/log/LogPlatform.h"

#include "platform/win32/Win32.h"

#include <cstdlib>

namespace LogPlatform {

FILE* OpenForWriting(const char* path)
{
    return PavoFopen(path, "w");
}

void DebugOutput(const char* text)
{
    OutputDebugStringA(text);
}

void LocalTime(SYSTEMTIME& now)
{
    GetLocalTime(&now);
}

void ModulePath(char* buffer, size_t size)
{
    if (size == 0)
        return;
    buffer[0] = '\0';
    GetModuleFileNameA(nullptr, buffer, static_cast<DWORD>(size));
    buffer[size - 1] = '\0';
}

std::string DocumentsFolder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

} // namespace LogPlatform
