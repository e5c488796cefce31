/*
 * Answers Win32 system queries from Linux sources: a fixed version 6.1 build 7601, processor and
 * page figures from sysconf, memory figures from /proc/meminfo and /proc/self, the user name from
 * the password database, and special folders mapped onto HOME and the XDG data folder, created on
 * demand. Version-resource queries always report that no data exists. PavoRegisterSystemModules
 * publishes some of these functions, and some defined elsewhere, under Windows DLL names once per
 * process, so lookups by module and export name find them.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/win32/HomeFolder.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinFile.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinShell.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinText.h"

namespace Pavo::Platform {

// HOME is used only when it is absolute; otherwise the password entry of the real user, and /tmp
// when that lookup fails.
std::string HomeDir()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    if (passwd* pw = ::getpwuid(::getuid()))
        return pw->pw_dir;
    return "/tmp";
}

// Returns XDG_RUNTIME_DIR when absolute, else a /tmp/pavo-<uid> folder it tries to make; an empty
// string means no usable folder, so callers must check for it.
std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return runtime;
    std::string dir = "/tmp/pavo-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    // The mkdir result is ignored, since an existing folder is judged by the checks below; lstat
    // keeps a symbolic link from passing as a directory, and any group or other permission bit
    // rejects the folder.
    struct stat st;
    // Only a private folder of our own: another user's folder of that name is not trusted.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077))
        return {};
    return dir;
}

} // namespace Pavo::Platform

using namespace Pavo::Platform;

namespace {

constexpr DWORD kMajor = 6, kMinor = 1, kBuild = 7601;
constexpr char kServicePack[] = "Service Pack 1";

// Char picks the narrow or wide CSDVersion; the field is zeroed first so the copied name ends
// terminated, which relies on szCSDVersion being longer than kServicePack. dwOSVersionInfoSize
// keeps the caller's value.
template <typename Info, typename Char> void FillBasic(Info* info)
{
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    for (size_t i = 0; kServicePack[i]; ++i)
        info->szCSDVersion[i] = static_cast<Char>(kServicePack[i]);
}

// Called only when the caller's size announced the EX structure, because these fields lie past the
// end of the basic one.
template <typename Ex> void FillExtended(Ex* info)
{
    info->wServicePackMajor = 1;
    info->wServicePackMinor = 0;
    info->wSuiteMask = 0x0100; // VER_SUITE_SINGLEUSERTS
    info->wProductType = VER_NT_WORKSTATION;
    info->wReserved = 0;
}

// A /proc/meminfo field in bytes, 0 when absent.
uint64_t MemInfo(const char* field)
{
    // The file is read afresh on each call. Each line is read as key, number, rest of line:
    // "MemTotal: 16384 kB" matches field MemTotal and yields 16777216. A line that does not parse
    // this way ends the scan, as does reaching the end without a match, and 0 is returned.
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string unit;
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == std::string(field) + ":")
            return kb * 1024;
    }
    return 0;
}

// The effective user's entry is preferred; USER is used only without one, and the name is empty
// when both are missing.
std::string UserName()
{
    if (passwd* pw = ::getpwuid(::geteuid()))
        return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "";
}

// size: in, the buffer size; out, the characters written including the terminator, or the size
// needed.
template <typename Char> BOOL CopyUserName(const std::basic_string<Char>& name, Char* buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Example: for the name "ab" and *size 2, fits is false, *size becomes 3 and
    // ERROR_INSUFFICIENT_BUFFER is set; called again with *size 3, the name and its terminator are
    // copied. A null buffer also only reports the size.
    const bool fits = buffer && *size >= name.size() + 1;
    *size = static_cast<DWORD>(name.size() + 1);
    if (!fits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(Char));
    return TRUE;
}

std::string DataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') // relative values are to be ignored
        return data;
    return HomeDir() + "/.local/share";
}

// Makes each prefix that ends before a slash and then the whole path, mode 0700, ignoring every
// mkdir result: "/a/b" tries "/a", then "/a/b". Starting at 1 skips the empty prefix of an
// absolute path.
void MakeFolders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0700);
    }
}

} // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    // Only the two structure sizes are accepted; any other size, zero included, fails and leaves
    // the structure untouched.
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    FillBasic<OSVERSIONINFOA, char>(info);
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA))
        FillExtended(reinterpret_cast<OSVERSIONINFOEXA*>(info));
    return TRUE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) &&
                  info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    FillBasic<OSVERSIONINFOW, wchar_t>(info);
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW))
        FillExtended(reinterpret_cast<OSVERSIONINFOEXW*>(info));
    return TRUE;
}

DWORD GetVersion()
{
    // Packs major in the low byte, minor in the next byte and build in the high word: 6 | 1 << 8 |
    // 7601 << 16.
    return kMajor | (kMinor << 8) | (kBuild << 16);
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof *info);
    // Non-positive sysconf results fall back below to a 4096-byte page and one processor.
    long page = ::sysconf(_SC_PAGESIZE);
    long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->wProcessorArchitecture =
        sizeof(void*) == 8 ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x7FFEFFFF));
    info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
    // One bit per online processor, so 4 processors give 0b1111; at the full width of DWORD_PTR
    // every bit is set instead, because shifting by the full width is undefined.
    info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 8 * sizeof(DWORD_PTR)
                                      ? ~DWORD_PTR(0)
                                      : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwProcessorType = sizeof(void*) == 8 ? 8664 : 586;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

// Filled from GlobalMemoryStatusEx, so the same /proc/meminfo figures appear here narrowed to
// SIZE_T.
void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status)
        return;
    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    GlobalMemoryStatusEx(&ex);
    status->dwLength = sizeof *status;
    status->dwMemoryLoad = ex.dwMemoryLoad;
    status->dwTotalPhys = static_cast<SIZE_T>(ex.ullTotalPhys);
    status->dwAvailPhys = static_cast<SIZE_T>(ex.ullAvailPhys);
    status->dwTotalPageFile = static_cast<SIZE_T>(ex.ullTotalPageFile);
    status->dwAvailPageFile = static_cast<SIZE_T>(ex.ullAvailPageFile);
    status->dwTotalVirtual = static_cast<SIZE_T>(ex.ullTotalVirtual);
    status->dwAvailVirtual = static_cast<SIZE_T>(ex.ullAvailVirtual);
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    uint64_t total = MemInfo("MemTotal"), avail = MemInfo("MemAvailable");
    uint64_t swapTotal = MemInfo("SwapTotal"), swapFree = MemInfo("SwapFree");
    // The load is the used share of physical memory in percent, truncated: 2000000 available of
    // 8000000 gives 100 - 25 = 75. A zero total, as when /proc/meminfo cannot be read, gives load
    // 0.
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - avail * 100 / total) : 0;
    status->ullTotalPhys = total;
    status->ullAvailPhys = avail;
    // Page-file figures are physical memory plus swap.
    status->ullTotalPageFile = total + swapTotal;
    status->ullAvailPageFile = avail + swapFree;
    // The 2 GB user space a 32-bit program had; what is free of it is not tracked.
    status->ullTotalVirtual = 0x7FFE0000ull;
    status->ullAvailVirtual = 0x7FFE0000ull;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

// The value -1 as a handle; GetProcessMemoryInfo accepts no other.
HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

BOOL GetProcessMemoryInfo(HANDLE process, PPROCESS_MEMORY_COUNTERS counters, DWORD size)
{
    if (process != GetCurrentProcess()) {
        PavoUnexpectedCall("GetProcessMemoryInfo (another process)");
        return FALSE;
    }
    if (!counters || size < sizeof(PROCESS_MEMORY_COUNTERS)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(counters, 0, sizeof *counters);
    counters->cb = sizeof *counters;
    std::ifstream in("/proc/self/status");
    std::string key;
    uint64_t kb = 0;
    std::string rest;
    // A line whose second word is not a number, such as "Name: game", clears the stream's failure
    // and is skipped. Number lines are in kB, so "VmRSS: 2048 kB" sets WorkingSetSize to 2097152.
    while (in >> key) {
        if (!(in >> kb)) {
            in.clear();
            std::getline(in, rest);
            continue;
        }
        std::getline(in, rest);
        // VmData serves as both current and peak page-file use; counters not read here stay zero
        // from the memset.
        if (key == "VmRSS:")
            counters->WorkingSetSize = static_cast<SIZE_T>(kb * 1024);
        else if (key == "VmHWM:")
            counters->PeakWorkingSetSize = static_cast<SIZE_T>(kb * 1024);
        else if (key == "VmData:")
            counters->PagefileUsage = counters->PeakPagefileUsage = static_cast<SIZE_T>(kb * 1024);
    }
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    // The command name in parentheses may itself hold spaces or ')', so parsing starts after the
    // last ')'. The fault count is minor plus major faults, without the children's; unless all ten
    // values are read it stays 0.
    size_t close = line.rfind(')');
    if (close != std::string::npos) {
        // Fields after the command: state ppid pgrp session tty tpgid flags minflt cminflt majflt
        unsigned long long minflt = 0, majflt = 0, skip;
        char state;
        if (std::sscanf(line.c_str() + close + 1, " %c %llu %llu %llu %llu %llu %llu %llu %llu %llu", &state,
                        &skip, &skip, &skip, &skip, &skip, &skip, &minflt, &skip, &majflt) == 10)
            counters->PageFaultCount = static_cast<DWORD>(minflt + majflt);
    }
    return TRUE;
}

BOOL GetUserNameA(LPSTR buffer, LPDWORD size)
{
    // The size check counts characters of the converted name, so the narrow and wide forms of one
    // name can need different sizes.
    return CopyUserName(Utf8ToAnsi(UserName()), buffer, size);
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    return CopyUserName(Utf8ToWide(UserName()), buffer, size);
}

// Computes number * numerator / denominator in 64 bits, rounding halves away from zero, and
// returns -1 for a zero denominator or a result outside int. MulDiv(5, 3, 2): 15 plus half (1) is
// 16, divided by 2 gives 8; MulDiv(-5, 3, 2) gives -8.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long half = (denominator < 0 ? -static_cast<long long>(denominator) : denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    long long absProduct = product < 0 ? -product : product;
    long long absDen = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    long long q = (absProduct + half) / absDen;
    // A negative result may reach -2147483648, one further than the positive limit.
    if (q > 0x7FFFFFFFll + (negative ? 1 : 0))
        return -1;
    return static_cast<int>(negative ? -q : q);
}

// Only the low byte chooses the folder; the high bits carry the CSIDL flags tested below. The
// three application-data folders share the data home and CSIDL_PERSONAL is the home folder; any
// other folder gives E_INVALIDARG with an empty path.
HRESULT PavoGetFolderPath(int folder, std::wstring& path)
{
    path.clear();
    std::string dir;
    switch (folder & 0xFF) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA: // per user here: a shared folder would not be writable by the player
        dir = DataHome();
        break;
    case CSIDL_PERSONAL:
        dir = HomeDir();
        break;
    default:
        return E_INVALIDARG;
    }
    // Trailing slashes are dropped but a lone "/" is kept: "/home/p/" becomes "/home/p".
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (!(folder & CSIDL_FLAG_DONT_VERIFY)) {
        // The Windows application-data folders always exist; the XDG one is made on first use, as
        // the XDG rules ask, so that callers which never pass CSIDL_FLAG_CREATE still get it.
        if ((folder & CSIDL_FLAG_CREATE) || (folder & 0xFF) != CSIDL_PERSONAL)
            MakeFolders(dir);
        struct stat st;
        // Made or not, the folder must exist as a directory; otherwise the not-found HRESULT is
        // returned and path stays empty.
        if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return static_cast<HRESULT>(0x80070002u); // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
    }
    path = Utf8ToWide(dir);
    return S_OK;
}

// The window, token and flags arguments are unused; the buffer is taken to hold MAX_PATH wide
// characters and starts empty, so every failure leaves it empty.
HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
    if (!path)
        return E_INVALIDARG;
    path[0] = 0;
    // A folder the buffer cannot hold is refused before anything is made for it.
    std::wstring wide;
    HRESULT result = PavoGetFolderPath(folder | CSIDL_FLAG_DONT_VERIFY, wide);
    // A path of MAX_PATH characters or more would leave no room for its terminator.
    if (SUCCEEDED(result) && wide.size() >= MAX_PATH)
        return E_FAIL;
    // This second call verifies the folder and makes it unless CSIDL_FLAG_DONT_VERIFY was passed.
    result = PavoGetFolderPath(folder, wide);
    if (FAILED(result))
        return result;
    std::memcpy(path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    return S_OK;
}

// The file's existence only selects the error; no version resource is ever found, so the size is
// always 0.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle)
{
    if (handle)
        *handle = 0;
    if (!fileName || GetFileAttributesA(fileName) == 0xFFFFFFFFu) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return 0;
}

// Always fails, leaving the last error set by the size query; the caller's buffer is not written.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD, LPVOID)
{
    GetFileVersionInfoSizeA(fileName, &handle);
    return FALSE;
}

BOOL VerQueryValueA(LPCVOID, LPCSTR, LPVOID* buffer, UINT* length)
{
    if (buffer)
        *buffer = nullptr;
    if (length)
        *length = 0;
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return FALSE;
}

// Each module is registered as a table of export names to functions, once per process, so later
// calls do not register again.
void PavoRegisterSystemModules()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PavoRegisterModule("shell32.dll", {{"SHGetFolderPathW", &SHGetFolderPathW},
                                           {"ShellExecuteA", &ShellExecuteA},
                                           {"ShellExecuteW", &ShellExecuteW}});
        PavoRegisterModule("shfolder.dll", {{"SHGetFolderPathW", &SHGetFolderPathW}});
        PavoRegisterModule("version.dll", {{"GetFileVersionInfoSizeA", &GetFileVersionInfoSizeA},
                                           {"GetFileVersionInfoA", &GetFileVersionInfoA},
                                           {"VerQueryValueA", &VerQueryValueA}});
        PavoRegisterModule("psapi.dll", {{"GetProcessMemoryInfo", &GetProcessMemoryInfo}});
        PavoRegisterModule("user32.dll", {{"GetLastInputInfo", &GetLastInputInfo}});
        PavoRegisterModule("kernel32.dll", {{"GlobalMemoryStatusEx", &GlobalMemoryStatusEx},
                                            {"GlobalMemoryStatus", &GlobalMemoryStatus},
                                            {"GetVersionExA", &GetVersionExA}});
    });
}
