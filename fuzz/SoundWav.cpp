// fuzz-libs: pavo_audio
// The RIFF/WAVE sound loader over arbitrary file contents.
#include "framework/audio/SoundLoaders.h"
#include "fuzz/SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSound::Run(Pavo::LoadWavSound, data, size);
    return 0;
}
