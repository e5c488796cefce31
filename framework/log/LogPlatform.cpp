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

std::string ModulePath()
{
    // Grown until the path fits: a deep program folder is not cut at Windows' 260 characters.
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0)
            return std::string();
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

void ReceivePlatformLines(void (*sink)(const std::string& utf8Line))
{
    PavoSetLogHook(sink);
}

std::string DocumentsFolder()
{
    // Of any length: a MAX_PATH buffer would refuse a long home folder.
    std::wstring path;
    if (FAILED(PavoGetFolderPath(CSIDL_PERSONAL, path)) || path.empty())
        return std::string();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string narrow(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow.data(), bytes, nullptr, nullptr) != bytes)
        return std::string();
    narrow.pop_back(); // the terminator
    return narrow;
}

} // namespace LogPlatform
