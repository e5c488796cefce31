#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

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

// Lines that came while no hook was installed (the registry writes of the start-up come before the
// log opens), handed to the next hook; the first few are enough to tell what went wrong.
constexpr size_t kMostHeldLines = 64;
std::mutex gHeldLinesMutex;
std::vector<std::string> gHeldLines;
size_t gDroppedLines = 0;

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
    // Under the lock, so a line that comes meanwhile is either held and handed over here or sees
    // the hook.
    std::lock_guard<std::mutex> lock(gHeldLinesMutex);
    gLogHook.store(hook);
    if (!hook)
        return;
    std::vector<std::string> held;
    held.swap(gHeldLines);
    for (const std::string& line : held)
        hook(line);
    if (gDroppedLines != 0)
        hook(std::to_string(gDroppedLines) + " more lines came before the log opened and were not kept");
    gDroppedLines = 0;
}

void PavoLogLine(const std::string& utf8Line)
{
    PavoLogHook hook = gLogHook.load();
    if (!hook) {
        std::unique_lock<std::mutex> lock(gHeldLinesMutex);
        hook = gLogHook.load();
        if (!hook) {
            if (gHeldLines.size() < kMostHeldLines)
                gHeldLines.push_back(utf8Line);
            else
                ++gDroppedLines;
            lock.unlock();
            EmitDebugText(utf8Line + "\n");
            return;
        }
    }
    // Never under the lock: the hook takes the log's own lock, which a thread installing the hook
    // holds while it waits for this one.
    hook(utf8Line);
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
