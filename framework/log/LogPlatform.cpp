#include "framework/log/LogPlatform.h"

#include "platform/win32/PlatformLog.h"
#include "platform/win32/Win32.h"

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

void ReceivePlatformLines(void (*sink)(const std::string& utf8Line))
{
    PavoSetLogHook(sink);
}

std::string DocumentsFolder()
{
    wchar_t path[MAX_PATH] = {};
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK || !path[0])
        return std::string();
    char narrow[MAX_PATH * 2];
    int bytes = WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr);
    return bytes > 0 ? std::string(narrow) : std::string();
}

} // namespace LogPlatform
