#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "platform/win32/PlatformLog.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"

namespace {

std::mutex& DebugMutex()
{
    static std::mutex m;
    return m;
}

PavoDebugOutputHook& DebugHook()
{
    static PavoDebugOutputHook hook;
    return hook;
}

void EmitDebugText(const std::string& text)
{
    std::lock_guard<std::mutex> lock(DebugMutex());
    if (std::getenv("PAVO_DEBUG_OUTPUT")) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    }
    if (DebugHook())
        DebugHook()(text);
}

std::mutex& TraceMutex()
{
    static std::mutex m;
    return m;
}

std::atomic<PavoLogHook> gLogHook{nullptr};

} // namespace

void OutputDebugStringA(LPCSTR text)
{
    if (text)
        EmitDebugText(Pavo::Platform::AnsiToUtf8(text));
}

void OutputDebugStringW(LPCWSTR text)
{
    if (text)
        EmitDebugText(Pavo::Platform::WideToUtf8(text));
}

void PavoSetDebugOutputHook(PavoDebugOutputHook hook)
{
    std::lock_guard<std::mutex> lock(DebugMutex());
    DebugHook() = std::move(hook);
}

void PavoSetLogHook(PavoLogHook hook)
{
    gLogHook.store(hook);
}

void PavoLogLine(const std::string& utf8Line)
{
    if (PavoLogHook hook = gLogHook.load())
        hook(utf8Line);
    else
        EmitDebugText(utf8Line + "\n");
}

void PavoTrace(const std::string& line)
{
    std::string out;
    out.reserve(line.size() + 1);
    for (char c : line) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    out += '\n';

    // The file is opened per line so that a test or harness may point PAVO_TRACE elsewhere at any
    // time; effects are rare enough for this to cost nothing.  O_APPEND keeps lines whole even
    // across processes.
    std::lock_guard<std::mutex> lock(TraceMutex());
    const char* path = std::getenv("PAVO_TRACE");
    if (!path || !*path)
        return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char* p = out.data();
    size_t left = out.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

void PavoUnexpectedCall(const char* name)
{
    std::fprintf(stderr, "unexpected call: %s\n", name ? name : "?");
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
}
