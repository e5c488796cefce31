// fuzz-libs: pavo_resources
// The redirect file's reader and the redirect lookup over arbitrary text.
#include "framework/resources/CommonFiles.h"
#include "framework/resources/PakInterface.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PakInterface* pak = FindPakInterface();
    if (pak == nullptr)
        return 0;
    pak->mCommonFileMap = ParseCommonFiles(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& [duplicate, kept] : std::map<std::string, std::string>(pak->mCommonFileMap)) {
        FindCommonFile(duplicate);
        FindCommonFile(kept);
        // What the tool would add next to what was read, and the text it would write.
        AddCommonFile(kept, duplicate + "X");
        AddCommonFile(duplicate, kept);
    }
    CommonFilesText(pak->mCommonFileMap);
    pak->mCommonFileMap.clear();
    return 0;
}
