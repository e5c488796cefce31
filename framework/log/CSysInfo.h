// Facts about the machine the program runs on, gathered once for the log's
// "System information" block.
#pragma once

#include <cstdint>
#include <string>

class CSysInfo
{
public:
    CSysInfo() = default;
    virtual ~CSysInfo() = default;

    // Asks the system for every fact below.
    void Collect();
    // The operating system's name from the version answer (Windows NT family or 9x).
    void NameSystem(bool isNT, uint32_t major, uint32_t minor, const std::string& servicePack,
                    bool haveExtended, uint8_t productType, uint16_t suiteMask);

    bool mIsNT = false;
    std::string mOSName;
    uint32_t mMajor = 0;
    uint32_t mMinor = 0;
    uint32_t mBuild = 0;
    std::string mServicePack;
    int mServicePackNumber = 0;
    uint32_t mProcessorCount = 0;
    std::string mProcessorIdentifier;
    std::string mProcessorVendor;
    std::string mProcessorName;
    uint32_t mProcessorMHz = 0;
    uint64_t mTotalPhysical = 0;
    uint64_t mAvailablePhysical = 0;
    int mIEVersion[4] = {0, 0, 0, 0};
    int mADOVersion[4] = {0, 0, 0, 0};
    int mAdminRights = 0;
    std::string mUserName;
};
