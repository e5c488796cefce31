// fuzz-libs: pavo_audio
// The Ogg Vorbis sound loader over arbitrary file contents.
#include "framework/audio/SoundLoaders.h"
#include "fuzz/SoundLoaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSound::Run(Pavo::LoadOggSound, data, size);
    return 0;
}
