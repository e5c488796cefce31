// fuzz-libs: pavo_dsound
// The platform's PCM WAV reader (PlaySoundA's files) over arbitrary bytes.
#include "platform/dsound/RiffWave.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pavo::Audio::PcmData pcm;
    if (Pavo::Audio::ParsePcmWave(data, size, pcm)) {
        const Pavo::Audio::PcmFormat& f = pcm.format;
        if ((f.channels != 1 && f.channels != 2) || (f.bitsPerSample != 8 && f.bitsPerSample != 16) ||
            pcm.bytes.size() % f.BlockAlign() != 0 || pcm.bytes.size() > size)
            std::abort();
    }
    return 0;
}
