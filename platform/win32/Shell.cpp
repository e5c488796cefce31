/*
 * Implements ShellExecuteA and ShellExecuteW by handing web and mail addresses to xdg-open. Both
 * convert their strings to UTF-8 and go through Open, which refuses any verb but open, any
 * parameters, and any target that is not an http, https or mailto address free of control bytes;
 * every outcome is traced and returned as an int code cast to HINSTANCE.
 */
#include <cctype>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "platform/win32/WinDebug.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinShell.h"
#include "platform/win32/WinText.h"

extern char** environ;

namespace {

HINSTANCE Result(int code)
{
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
}

bool IsOpenableAddress(const std::string& target)
{
    std::string lower;
    for (char c : target.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool scheme =
        lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("mailto:", 0) == 0;
    // A control byte anywhere, such as a newline, rejects the address even when the scheme
    // matched.
    for (unsigned char c : target) {
        if (c < 0x20 || c == 0x7F)
            return false;
    }
    return scheme;
}

HINSTANCE Open(const std::string& verb, const std::string& target, bool hasParameters)
{
    if (!verb.empty() && verb != "open") {
        PavoTrace("shell open refused (verb " + verb + ") " + target);
        return Result(SE_ERR_NOASSOC);
    }
    if (target.empty() || hasParameters || !IsOpenableAddress(target)) {
        PavoTrace("shell open refused " + target);
        return Result(SE_ERR_ACCESSDENIED);
    }
    PavoTrace("shell open " + target);
    if (PavoIsHeadless())
        return Result(42);
    // xdg-open returns once the browser has been asked, so waiting for it is short.
    pid_t pid = 0;
    std::string arg = target;
    char* argv[] = {const_cast<char*>("xdg-open"), arg.data(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return Result(SE_ERR_FNF);
    int status = 0;
    // The caller blocks until xdg-open exits; a nonzero exit or a death by signal becomes
    // SE_ERR_NOASSOC.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return Result(SE_ERR_NOASSOC);
    return Result(42);
}

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, int)
{
    return Open(verb ? Pavo::Platform::AnsiToUtf8(verb) : std::string(),
                file ? Pavo::Platform::AnsiToUtf8(file) : std::string(), parameters && *parameters);
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, int)
{
    return Open(verb ? Pavo::Platform::WideToUtf8(verb) : std::string(),
                file ? Pavo::Platform::WideToUtf8(file) : std::string(), parameters && *parameters);
}
