// fuzz-libs: pavo_resources pavo_graphics pavo_audio
// The resource manifest reader over an arbitrary file; the manager is freed after every input.
#include "framework/resources/ResourceManager.h"

#include "ScratchFile.h"

#include <cstddef>
#include <cstdint>

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Write(data, size))
        return 0;
    ResourceManager manager(nullptr);
    manager.ReadManifestFile(FuzzScratch::Path());
    manager.GetErrorText();
    return 0;
}
