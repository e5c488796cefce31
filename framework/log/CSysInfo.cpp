/*
 * Gathers the machine facts for the log in one Collect call: the version answer (basic, then
 * extended where it can say more) becomes a name through NameSystem, and the processor count,
 * processor texts and speed, physical memory, two component version numbers, administrator rights
 * and user name fill the public fields. The registry helpers turn any failure into an empty text
 * or 0, so a missing key or value never stops the later steps. Fields a step cannot fill keep
 * their defaults or earlier values, except memory, which always has a fallback.
 */
#include "framework/log/CSysInfo.h"

#include "platform/win32/Win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using GlobalMemoryStatusExFn = BOOL (*)(LPMEMORYSTATUSEX);

// Returns empty when the query fails, including a value too big for the buffer, or when the value
// is not REG_SZ.
std::string ReadRegistryText(HKEY key, const char* name)
{
    char buffer[256];
    // One byte is held back so a terminator always fits, even when the value fills the space.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return std::string();
    // The returned size may or may not count a stored terminator, so one is written either way.
    // For example, "abc" stored with its terminator gives size 4, and the earlier NUL still ends
    // the text at 3.
    buffer[std::min<DWORD>(size, sizeof buffer - 1)] = '\0';
    return buffer;
}

// A stored zero, a failure and a non-DWORD value all give 0, so callers cannot tell them apart.
DWORD ReadRegistryDword(HKEY key, const char* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

// Fields the text lacks stay 0, so "6.0.2900" gives {6,0,2900,0}. An empty text, or one not
// starting with a number, leaves version untouched rather than zeroing it.
void ReadVersion(const std::string& text, int (&version)[4])
{
    int v[4] = {0, 0, 0, 0};
    if (!text.empty() && std::sscanf(text.c_str(), "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]) >= 1)
        std::memcpy(version, v, sizeof v);
}

// Membership of the built-in Administrators group: the platform has no process tokens, and the
// administrator of this system is the superuser.
bool IsAdministrator()
{
    // An effective user id of 0 counts as administrator.
    return ::geteuid() == 0;
}

// The first digit 1-9 of the service-pack text, 0 when none.
int ServicePackNumber(const std::string& text)
{
    // Only one digit is read, so "Service Pack 6a" gives 6.
    for (char c : text)
        if (c >= '1' && c <= '9')
            return c - '0';
    return 0;
}

} // namespace

// mOSName and mServicePackNumber are reset first, so a second call keeps nothing from the first. A
// version not listed leaves only the suffixes.
void CSysInfo::NameSystem(bool isNT, uint32_t major, uint32_t minor, const std::string& servicePack,
                          bool haveExtended, uint8_t productType, uint16_t suiteMask)
{
    mOSName.clear();
    mServicePackNumber = 0;
    if (!isNT) {
        if (minor == 0)
            mOSName = "Windows 95";
        else if (minor == 10)
            mOSName = "Windows 98";
        else if (minor == 90)
            mOSName = "Windows ME";
        // In the 9x branch the pack text is appended with no space, and mServicePackNumber stays
        // 0.
        mOSName += servicePack;
        return;
    }
    mServicePackNumber = ServicePackNumber(servicePack);
    if (major == 4)
        mOSName = "Windows NT 4.0";
    else if (major == 5 && minor == 0)
        mOSName = "Windows 2000";
    else if (major == 5 && minor == 1)
        mOSName = "Windows XP";
    else if (major == 6 && minor == 0)
        mOSName = "Windows Vista";
    else if (major == 6 && minor == 1)
        mOSName = "Windows 7";
    // Edition words come only from the extended answer; without it the name is the bare version
    // name.
    if (haveExtended) {
        if (productType == VER_NT_WORKSTATION) {
            if (major == 5 && minor == 1)
                mOSName += (suiteMask & VER_SUITE_PERSONAL) ? " Home Edition" : " Professional Edition";
            else if (major == 5 && minor == 0)
                mOSName += " Professional";
            else if (major == 4)
                mOSName += " Workstation";
        } else if (productType == VER_NT_SERVER || productType == VER_NT_DOMAIN_CONTROLLER) {
            // Suite bits are tested in a fixed order, and each set bit adds its word before "
            // Server". For example, bits 0x2 and 0x10 give " Advanced Terminal Server".
            if (major == 5) {
                if (suiteMask & 0x2)
                    mOSName += " Advanced";
                if (suiteMask & 0x80)
                    mOSName += " DataCenter";
                if (suiteMask & 0x10)
                    mOSName += " Terminal";
                if (suiteMask & 0x4)
                    mOSName += " BackOffice";
                mOSName += " Server";
            } else if (major == 4 && minor == 0) {
                mOSName += " Server";
            }
            // A domain controller gets " Domain Controller" after " Server", but only for major 5
            // or NT 4.0.
            if (productType == VER_NT_DOMAIN_CONTROLLER)
                mOSName += " Domain Controller";
        }
    }
    // The pack text is appended after a space only when it held a digit 1-9; otherwise it is
    // dropped.
    if (mServicePackNumber != 0)
        mOSName += " " + servicePack;
}

// mIsNT must be known first, because the version, memory and rights steps branch on it. The basic
// answer's major version and pack text then decide whether the extended answer is asked for.
void CSysInfo::Collect()
{
    // 1. The NT family has the top bit of GetVersion clear.
    mIsNT = (GetVersion() & 0x80000000u) == 0;
    if (mIsNT) {
        // Loaded and looked up as the system always did; no figure uses it.
        static HMODULE psapi = LoadLibraryA("psapi.dll");
        if (psapi)
            (void)GetProcAddress(psapi, "GetProcessMemoryInfo");
    }

    // 2. The operating system's name.
    OSVERSIONINFOA basic{};
    basic.dwOSVersionInfoSize = sizeof basic;
    // On failure the version fields keep their previous values (0 on a fresh object), and
    // NameSystem sees those.
    if (GetVersionExA(&basic)) {
        mMajor = basic.dwMajorVersion;
        mMinor = basic.dwMinorVersion;
        mBuild = basic.dwBuildNumber;
        mServicePack = basic.szCSDVersion;
    }
    OSVERSIONINFOEXA ex{};
    ex.dwOSVersionInfoSize = sizeof ex;
    bool haveExtended = false;
    if (mIsNT) {
        // The extended answer is asked for only where it can say more.
        int servicePack = ServicePackNumber(mServicePack);
        // Asked for from major 5 on, or on older NT whose pack digit is 6 or more. Otherwise ex
        // stays zeroed and haveExtended stays false, so NameSystem ignores its product type and
        // suite mask.
        if (mMajor >= 5 || servicePack >= 6)
            haveExtended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)) != FALSE;
    }
    NameSystem(mIsNT, mMajor, mMinor, mServicePack, haveExtended, ex.wProductType, ex.wSuiteMask);

    // 3. Processors.
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    mProcessorCount = system.dwNumberOfProcessors;

    // 4. The processor's names and speed.
    HKEY key = nullptr;
    // Only processor 0's key is read; the count comes from GetSystemInfo instead. If the key
    // cannot be opened, the four fields keep their values.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", 0, KEY_READ,
                      &key) == ERROR_SUCCESS) {
        mProcessorIdentifier = ReadRegistryText(key, "Identifier");
        mProcessorVendor = ReadRegistryText(key, "VendorIdentifier");
        mProcessorName = ReadRegistryText(key, "ProcessorNameString");
        mProcessorMHz = ReadRegistryDword(key, "~MHz");
        RegCloseKey(key);
    }

    // 5. Memory.
    bool haveMemory = false;
    // The 64-bit call is looked up at run time and used only on NT above major 4. If it is absent
    // or fails, the older call below fills the fields.
    if (mIsNT && mMajor > 4) {
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        if (!kernel)
            kernel = LoadLibraryA("kernel32.dll");
        auto statusEx =
            kernel ? reinterpret_cast<GlobalMemoryStatusExFn>(GetProcAddress(kernel, "GlobalMemoryStatusEx"))
                   : nullptr;
        MEMORYSTATUSEX status{};
        status.dwLength = sizeof status;
        if (statusEx && statusEx(&status)) {
            mTotalPhysical = status.ullTotalPhys;
            mAvailablePhysical = status.ullAvailPhys;
            haveMemory = true;
        }
    }
    if (!haveMemory) {
        MEMORYSTATUS status{};
        status.dwLength = sizeof status;
        // The older call's narrower counts are widened into the 64-bit fields.
        GlobalMemoryStatus(&status);
        mTotalPhysical = status.dwTotalPhys;
        mAvailablePhysical = status.dwAvailPhys;
    }

    // 6, 7. Component versions.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Internet Explorer", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        ReadVersion(ReadRegistryText(key, "Version"), mIEVersion);
        RegCloseKey(key);
    }
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DataAccess", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
        std::string version = ReadRegistryText(key, "FullInstallVer");
        // FullInstallVer is preferred; Version is read only when the first gives an empty text
        // (absent, of another type or failed).
        if (version.empty())
            version = ReadRegistryText(key, "Version");
        ReadVersion(version, mADOVersion);
        RegCloseKey(key);
    }

    // 8. Administrator rights.
    mAdminRights = mIsNT ? (IsAdministrator() ? 1 : 0) : 1;

    // 9. The user.
    char user[100] = {};
    DWORD size = sizeof user;
    // size carries the buffer size in and the written length out. The strnlen bound keeps the
    // assign inside the 100 bytes. On failure mUserName keeps its value.
    if (GetUserNameA(user, &size))
        mUserName.assign(user, strnlen(user, sizeof user));
}
