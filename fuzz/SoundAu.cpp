// fuzz-libs: pavo_audio
// The Sun audio sound loader over arbitrary file contents.
#include "framework/audio/SoundLoaders.h"
#include "fuzz/SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSound::Run(Pavo::LoadAuSound, data, size);
    return 0;
}
