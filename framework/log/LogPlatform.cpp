#include "framework/log/LogPlatform.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace LogPlatform {

FILE* OpenForWriting(const char* path)
{
    return std::fopen(path, "w");
}

void DebugOutput(const char*) {}

void LocalTime(SYSTEMTIME& now)
{
    using namespace std::chrono;
    auto t = system_clock::now();
    std::time_t secs = system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&secs, &tm);
    now.wYear = static_cast<WORD>(tm.tm_year + 1900);
    now.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    now.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    now.wDay = static_cast<WORD>(tm.tm_mday);
    now.wHour = static_cast<WORD>(tm.tm_hour);
    now.wMinute = static_cast<WORD>(tm.tm_min);
    now.wSecond = static_cast<WORD>(tm.tm_sec);
    now.wMilliseconds = static_cast<WORD>(duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000);
}

void ModulePath(char* buffer, size_t size)
{
    if (size == 0)
        return;
    ssize_t n = readlink("/proc/self/exe", buffer, size - 1);
    buffer[n > 0 ? n : 0] = '\0';
}

std::string DocumentsFolder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

} // namespace LogPlatform
