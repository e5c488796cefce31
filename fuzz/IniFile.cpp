// fuzz-libs: pavo_resources
// The simple ini parser and its getters over arbitrary text.
#include "framework/resources/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // GameIni() hands back the same object on every input, so its sections and current-section
    // pointer are emptied before parsing; otherwise keys from earlier inputs would still be read
    // below.
    IniFile& ini = GameIni();
    ini.mSections.clear();
    ini.mCurrentSection = nullptr;
    ini.Parse(std::string(reinterpret_cast<const char*>(data), size));

    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    for (const std::string& section : sections) {
        std::vector<std::string> keys;
        ini.GetKeyNames(section, keys);
        for (const std::string& key : keys) {
            ini.GetValueText(section, key);
            GameIniGetInt(section, key, -1, 0);
            // Empty section and key names try the lookup path for a pair that parsing may never
            // produce.
            GameIniGetInt("", "", 3, 0);
            GameIniGetHex(section, key, 0);
            GameIniGetPoint(section, key, Point());
            GameIniGetRect(section, key, Rect());
            GameIniGetFloat(section, key, 0.0f);
            ini.NextInt(0);
            ini.NextFloat(0.0f);
        }
    }
    // A section no input is likely to define tries the not-found path, with an empty default.
    ini.GetString("missing", "key", "");
    return 0;
}
