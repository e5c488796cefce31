/*
 * Checks the emulated system-information, user-name, MulDiv, shell-folder, module-loading and
 * version-resource calls. Several structures are sized by the caller, so the tests fill the size
 * field first and also check that a wrong size is refused with the documented error code. Shell
 * folders come from XDG_DATA_HOME and HOME and are reached through a function pointer taken from
 * the loaded shell32.dll module. The test sets and restores these variables around each case and
 * compares folder paths as UTF-8 after WideToUtf8.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TempDir.h"
#include "platform/win32/Win32.h"

TEST(System, VersionAnswersFollowTheStructureSize)
{
    // The reported version is fixed at 6.1 with Service Pack 1 on the NT platform, whatever host
    // runs the test.
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = PAVO_OSVERSIONINFOA_SIZE;
    ASSERT_TRUE(GetVersionExA(&basic));
    EXPECT_EQ(basic.dwMajorVersion, 6u);
    EXPECT_EQ(basic.dwMinorVersion, 1u);
    EXPECT_EQ(basic.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_STREQ(basic.szCSDVersion, "Service Pack 1");

    // The extended structure goes in through the basic pointer type; its larger size tells the
    // call to fill the service pack and product fields as well.
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = PAVO_OSVERSIONINFOEXA_SIZE;
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
    EXPECT_EQ(ex.wServicePackMajor, 1);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    OSVERSIONINFOA wrong{};
    // 100 matches neither accepted size, so the call fails instead of guessing which structure it
    // was given.
    wrong.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&wrong));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    OSVERSIONINFOEXW wide{};
    wide.dwOSVersionInfoSize = sizeof wide;
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&wide)));
    EXPECT_EQ(std::wstring(wide.szCSDVersion), L"Service Pack 1");

    // GetVersion packs the major version in the low byte and the minor in the next, with the top
    // bit clear on NT: 6.1 gives 0x0106 in the low word.
    DWORD v = GetVersion();
    EXPECT_EQ(v & 0xFF, 6u);
    EXPECT_EQ((v >> 8) & 0xFF, 1u);
    EXPECT_EQ(v & 0x80000000u, 0u); // NT
}

TEST(System, MachineFigures)
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_GE(si.dwNumberOfProcessors, 1u);
    EXPECT_EQ(si.dwAllocationGranularity, 65536u);

    MEMORYSTATUSEX ex{};
    ex.dwLength = sizeof ex;
    ASSERT_TRUE(GlobalMemoryStatusEx(&ex));
    EXPECT_GT(ex.ullTotalPhys, 64ull << 20);
    EXPECT_LE(ex.ullAvailPhys, ex.ullTotalPhys);
    EXPECT_LE(ex.dwMemoryLoad, 100u);
    // 12 is smaller than the structure, so the Ex call refuses it; the older GlobalMemoryStatus
    // returns nothing and sets dwLength itself.
    ex.dwLength = 12;
    EXPECT_FALSE(GlobalMemoryStatusEx(&ex));
    MEMORYSTATUS ms{};
    GlobalMemoryStatus(&ms);
    EXPECT_EQ(ms.dwLength, sizeof ms);
    EXPECT_GT(ms.dwTotalPhys, 0u);

    char name[100];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetUserNameA(name, &size));
    // On success size counts the terminating null, so a name of n characters gives n+1.
    EXPECT_EQ(size, strlen(name) + 1);
    DWORD tiny = 1;
    // A one-byte buffer fails and size is replaced by the full count needed, the same value the
    // successful call returned.
    EXPECT_FALSE(GetUserNameA(name, &tiny));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(tiny, size);
    // The wide form: the same name, an exact fit succeeds, and no size is refused.
    wchar_t wide[100];
    DWORD exact = size;
    ASSERT_TRUE(GetUserNameW(wide, &exact));
    EXPECT_EQ(exact, size);
    EXPECT_EQ(std::wstring(wide), std::wstring(name, name + strlen(name)));
    exact = size - 1;
    EXPECT_FALSE(GetUserNameW(wide, &exact));
    EXPECT_EQ(exact, size);
    EXPECT_FALSE(GetUserNameW(wide, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    struct Case
    {
        // Results round to nearest with halves away from zero: 960/72 is about 13.33 and gives 13,
        // 3.5 gives 4 and -3.5 gives -4. 0x7FFFFFFF*2 overflows 32 bits but the quotient fits, so
        // the product is not truncated before dividing; a result that does not fit, or a zero
        // denominator, gives -1.
        int n, num, den, expected;
    } cases[] = {
        {10, 96, 72, 13},
        {-10, 96, 72, -13},
        {7, 1, 2, 4},
        {-7, 1, 2, -4},
        {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
        {0x7FFFFFFF, 3, 2, -1},
        {5, 5, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.expected) << c.n << "*" << c.num << "/" << c.den;
}

TEST(System, ShellFoldersThroughTheLoadedModule)
{
    TempDir t;
    ::setenv("XDG_DATA_HOME", (t / "data").c_str(), 1);
    HMODULE shell = LoadLibraryA("shell32.dll");
    ASSERT_NE(shell, nullptr);
    auto getFolder = reinterpret_cast<PFNSHGETFOLDERPATHW>(GetProcAddress(shell, "SHGetFolderPathW"));
    ASSERT_NE(getFolder, nullptr);
    wchar_t path[MAX_PATH];
    // Not there yet: made on first use, with or without CSIDL_FLAG_CREATE, as the Windows folder
    // always exists.
    EXPECT_EQ(getFolder(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(Pavo::Platform::WideToUtf8(path), t / "data");
    EXPECT_TRUE(std::filesystem::is_directory(t / "data"));
    EXPECT_EQ(getFolder(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(Pavo::Platform::WideToUtf8(path), t / "data");
    // The common application data folder resolves to the same per-user folder.
    EXPECT_EQ(getFolder(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(Pavo::Platform::WideToUtf8(path), t / "data");
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // CSIDL_PERSONAL is the home folder taken from HOME, whatever XDG_DATA_HOME holds.
    EXPECT_EQ(getFolder(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    EXPECT_EQ(Pavo::Platform::WideToUtf8(path), std::string(std::getenv("HOME")));
    // A relative HOME is ignored too: the home folder comes from the password database.
    const std::string home = std::getenv("HOME");
    ::setenv("HOME", "relative/home", 1);
    EXPECT_EQ(getFolder(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
    // Only the leading slash is checked, since the test cannot know the password database entry.
    EXPECT_EQ(path[0], L'/');
    ::setenv("HOME", home.c_str(), 1);
    // An unknown folder id is refused with E_INVALIDARG.
    EXPECT_EQ(getFolder(nullptr, 0x7F, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);
    // A file in the data folder's place: no folder, and CSIDL_FLAG_DONT_VERIFY still names where it
    // belongs, leaving the file as it is.
    {
        TempDir f;
        f.Write("data", "a file");
        ::setenv("XDG_DATA_HOME", (f / "data").c_str(), 1);
        // On failure path is left as an empty string, not the text from the previous call.
        EXPECT_TRUE(FAILED(getFolder(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)));
        EXPECT_EQ(path[0], L'\0');
        EXPECT_EQ(
            getFolder(nullptr, CSIDL_APPDATA | CSIDL_FLAG_DONT_VERIFY, nullptr, SHGFP_TYPE_CURRENT, path),
            S_OK);
        EXPECT_EQ(Pavo::Platform::WideToUtf8(path), f / "data");
        EXPECT_EQ(f.Read("data"), "a file");
    }
    // A data folder longer than Windows' 260 characters: the MAX_PATH buffer form refuses it, as
    // documented; the platform's own form gives it whole, made, flags and all.
    {
        TempDir l;
        // The temporary root plus the 281 added characters goes past MAX_PATH's 260.
        const std::string data = l / (std::string(200, 'l') + "/" + std::string(80, 'g'));
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
        EXPECT_TRUE(FAILED(getFolder(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)));
        EXPECT_EQ(path[0], L'\0');
        EXPECT_FALSE(std::filesystem::exists(data)); // nothing made for a refused folder
        std::wstring whole;
        // PavoGetFolderPath fills a std::wstring, so it has no length limit, and it creates the
        // missing folder as the shell form does.
        EXPECT_EQ(PavoGetFolderPath(CSIDL_APPDATA, whole), S_OK);
        EXPECT_EQ(Pavo::Platform::WideToUtf8(whole), data);
        EXPECT_TRUE(std::filesystem::is_directory(data));
        EXPECT_EQ(PavoGetFolderPath(CSIDL_COMMON_APPDATA | CSIDL_FLAG_DONT_VERIFY, whole), S_OK);
        EXPECT_EQ(Pavo::Platform::WideToUtf8(whole), data);
        EXPECT_EQ(PavoGetFolderPath(0x7F, whole), E_INVALIDARG);
        // On failure the output string is cleared.
        EXPECT_TRUE(whole.empty());
    }
    ::unsetenv("XDG_DATA_HOME");
    FreeLibrary(shell);

    // psapi.dll is loaded here before GetModuleHandleA looks it up below, since that call only
    // finds modules already loaded.
    for (const char* other : {"shfolder.dll", "psapi.dll", "version.dll", "kernel32.dll"})
        EXPECT_NE(LoadLibraryA(other), nullptr) << other;
    auto memInfo = reinterpret_cast<BOOL (*)(HANDLE, PPROCESS_MEMORY_COUNTERS, DWORD)>(
        GetProcAddress(GetModuleHandleA("psapi.dll"), "GetProcessMemoryInfo"));
    ASSERT_NE(memInfo, nullptr);
    PROCESS_MEMORY_COUNTERS pmc;
    ASSERT_TRUE(memInfo(GetCurrentProcess(), &pmc, sizeof pmc));
    EXPECT_GT(pmc.WorkingSetSize, 0u);
    // The peak working set can only be at or above the current one.
    EXPECT_GE(pmc.PeakWorkingSetSize, pmc.WorkingSetSize);

    // The program has no version block: the size query says so.
    char self[4096];
    // The running test binary's own path is used so the version lookup works on a real file.
    GetModuleFileNameA(nullptr, self, sizeof self);
    DWORD handle = 1;
    EXPECT_EQ(GetFileVersionInfoSizeA(self, &handle), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
}
