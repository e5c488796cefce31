/*
 * Checks CSysInfo in three ways. NameSystem must turn version numbers, a service pack string, a
 * product type and a suite mask into an OS name and a service pack number. Collect on this machine
 * must report the version fields expected here, while its processor count, admin flag and user
 * name match the POSIX host. With PAVO_REGISTRY_DIR pointing at a private folder, values written
 * through the registry calls must reach the processor name and the version arrays that Collect
 * fills.
 */
#include "framework/log/CSysInfo.h"

#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

TEST(CSysInfo, NamesTheSystem)
{
    struct
    {
        bool nt;
        uint32_t major, minor;
        const char* servicePack;
        bool extended;
        uint8_t productType;
        // Suite bits add the edition: 0x200 turns the 5.1 workstation row into Home Edition, and
        // the same row with 0 is named Professional Edition.
        uint16_t suite;
        const char* name;
        // The leading number of the service pack text: "Service Pack 6a" gives 6 and an empty
        // string gives 0. Non-NT rows keep their text only as a suffix of the name and count 0.
        int servicePackNumber;
    } cases[] = {
        {true, 6, 1, "Service Pack 1", true, VER_NT_WORKSTATION, 0, "Windows 7 Service Pack 1", 1},
        {true, 6, 0, "", true, VER_NT_WORKSTATION, 0, "Windows Vista", 0},
        {true, 5, 1, "Service Pack 2", true, VER_NT_WORKSTATION, 0x200,
         "Windows XP Home Edition Service Pack 2", 2},
        {true, 5, 1, "", true, VER_NT_WORKSTATION, 0, "Windows XP Professional Edition", 0},
        {true, 5, 0, "Service Pack 4", true, VER_NT_WORKSTATION, 0,
         "Windows 2000 Professional Service Pack 4", 4},
        {true, 5, 0, "", true, VER_NT_SERVER, 0x2 | 0x10, "Windows 2000 Advanced Terminal Server", 0},
        {true, 5, 0, "", true, VER_NT_DOMAIN_CONTROLLER, 0x80,
         "Windows 2000 DataCenter Server Domain Controller", 0},
        {true, 4, 0, "Service Pack 6a", true, VER_NT_WORKSTATION, 0,
         "Windows NT 4.0 Workstation Service Pack 6a", 6},
        {true, 4, 0, "Service Pack 6", true, VER_NT_SERVER, 0, "Windows NT 4.0 Server Service Pack 6", 6},
        {true, 4, 0, "", false, 0, 0, "Windows NT 4.0", 0},
        {true, 10, 0, "", true, VER_NT_WORKSTATION, 0, "", 0},
        {false, 4, 10, " A", false, 0, 0, "Windows 98 A", 0},
        {false, 4, 90, "", false, 0, 0, "Windows ME", 0},
        {false, 4, 0, " C", false, 0, 0, "Windows 95 C", 0},
    };
    // Each case gets a fresh object, so no name carries over from an earlier row. An unknown
    // version such as 10.0 must leave the name empty, and extended false drops the product-type
    // word, as plain NT 4.0 shows.
    for (const auto& c : cases) {
        CSysInfo info;
        info.NameSystem(c.nt, c.major, c.minor, c.servicePack, c.extended, c.productType, c.suite);
        EXPECT_EQ(c.name, info.mOSName);
        EXPECT_EQ(c.servicePackNumber, info.mServicePackNumber) << c.name;
    }
}

TEST(CSysInfo, CollectsFromThisMachine)
{
    CSysInfo info;
    info.Collect();
    EXPECT_TRUE(info.mIsNT);
    EXPECT_EQ(6u, info.mMajor);
    EXPECT_EQ(1u, info.mMinor);
    EXPECT_EQ(7601u, info.mBuild);
    EXPECT_EQ(0u, info.mOSName.find("Windows 7")) << info.mOSName;
    EXPECT_EQ(static_cast<uint32_t>(::sysconf(_SC_NPROCESSORS_ONLN)), info.mProcessorCount);
    EXPECT_GT(info.mTotalPhysical, 0u);
    EXPECT_LE(info.mAvailablePhysical, info.mTotalPhysical);
    EXPECT_EQ(::geteuid() == 0 ? 1 : 0, info.mAdminRights);
    struct passwd* pw = ::getpwuid(::geteuid());
    // getpwuid gives null when the user has no entry; then only a non-empty name is required.
    if (pw)
        EXPECT_EQ(pw->pw_name, info.mUserName);
    else
        EXPECT_FALSE(info.mUserName.empty());
}

namespace {

// Creates or opens the key under HKEY_LOCAL_MACHINE and stores a REG_SZ value whose size counts
// the terminating NUL. The ASSERT returns from this helper only, not from the calling test.
void SetText(const char* path, const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

} // namespace

TEST(CSysInfo, ReadsProcessorAndComponentVersionsFromTheRegistry)
{
    // A per-process folder under the test temp directory, so concurrent runs do not share stored
    // values.
    std::string dir = ::testing::TempDir() + "sysinfo-registry-" + std::to_string(::getpid());
    const char* old = std::getenv("PAVO_REGISTRY_DIR");
    std::string saved = old ? old : "";
    ::setenv("PAVO_REGISTRY_DIR", dir.c_str(), 1);

    SetText("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "ProcessorNameString", "Stored CPU 3000");
    SetText("SOFTWARE\\Microsoft\\Internet Explorer", "Version", "8.0.6001.18702");
    SetText("SOFTWARE\\Microsoft\\DataAccess", "Version", "2.81.1117.0");
    // The first collection runs before FullInstallVer exists and the second after it, so the ADO
    // version is seen to switch from Version to FullInstallVer.
    CSysInfo first;
    first.Collect();
    SetText("SOFTWARE\\Microsoft\\DataAccess", "FullInstallVer", "6.1.7601.17514");
    CSysInfo second;
    second.Collect();

    if (old)
        ::setenv("PAVO_REGISTRY_DIR", saved.c_str(), 1);
    else
        ::unsetenv("PAVO_REGISTRY_DIR");
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);

    EXPECT_FALSE(first.mProcessorIdentifier.empty()); // the platform describes the host's processor
    EXPECT_EQ("Stored CPU 3000", first.mProcessorName); // a stored value wins over the machine's
    // Dotted version text is split into four integers: 8.0.6001.18702 becomes 8, 0, 6001, 18702.
    EXPECT_EQ((std::vector<int>{8, 0, 6001, 18702}),
              std::vector<int>(first.mIEVersion, first.mIEVersion + 4));
    EXPECT_EQ((std::vector<int>{2, 81, 1117, 0}), std::vector<int>(first.mADOVersion, first.mADOVersion + 4));
    EXPECT_EQ((std::vector<int>{6, 1, 7601, 17514}),
              std::vector<int>(second.mADOVersion, second.mADOVersion + 4));
}
