// fuzz-libs: lanternmoor_game
// The sound table read from "res\sounds.ini": every tag loads and plays (no sound manager: every
// file fails and nothing plays).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "framework/resources/IniDocument.h"
#include "src/Sounds.h"

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Sounds& sounds = Sounds::Instance();
    std::istringstream in(bytes);
    IniStdIStream stream(&in);
    IniDocument<char>::ReadAll(*sounds.document, stream);
    std::vector<std::string> tags;
    sounds.document->GetKeyNames("sounds", tags);
    for (const std::string& tag : tags) {
        if (sounds.Load(tag) != -1)
            std::abort(); // nothing can load without a sound manager
        if (sounds.Play(tag, 0.5, 0.0, false, true, false))
            std::abort();
    }
    sounds.ReleaseAll();
    return 0;
}
