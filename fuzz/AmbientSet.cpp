// fuzz-libs: lanternmoor_game
// An ambient set file: its sections and ranges, then every sound started, updated, stopped and
// updated again (no application: every factor is 0 and nothing plays).
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/resources/IniFile.h"
#include "src/AmbientSound.h"

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    IniFile ini;
    ini.Parse(text);
    AmbientSoundSet set;
    ReadAmbientSoundSet(ini, set);
    for (auto& sound : set.sounds) {
        sound->Start();
        for (int i = 0; i < 3; ++i)
            sound->Update(0.01f);
        sound->Stop();
        sound->Update(0.01f);
        if (!sound->instances.empty())
            __builtin_trap();
    }
    return 0;
}
