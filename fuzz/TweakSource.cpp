// fuzz-libs: pavo_app
// The tweakable reload's lexer and value parsers over arbitrary source text: every line of the
// input is registered, so every call found is parsed.
#include "framework/app/Tweakables.h"
#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Boxes are answered at once and not traced.
    setenv("PAVO_HEADLESS", "1", 0);
    unsetenv("PAVO_TRACE");
    if (!FuzzScratch::Write(data, size))
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    ParseTweakString(text.c_str(), text);
    int32_t i = 0;
    ParseTweakInt(text.c_str(), i);
    double f = 0;
    ParseTweakFloat(text.c_str(), f);

    ResetTweakablesForTest();
    std::vector<std::vector<uint8_t>> tags;
    for (int line = 1; line <= 64; ++line) {
        std::string tag(kTweakHeaderSize, '\0');
        tag[0] = 1;
        tag += "PAVOMODVAL" + FuzzScratch::Path() + "," + std::to_string(line) + ",0";
        tags.emplace_back(tag.begin(), tag.end());
        tags.back().push_back(0);
        ScanForTweakTags(tags.back().data(), tags.back().data() + tags.back().size());
        RegisterTweakable(tags.back().data());
    }
    ReloadTweakables();
    ResetTweakablesForTest();
    return 0;
}
