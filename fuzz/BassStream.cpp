// fuzz-libs: pavo_bass
// The music stand-in's stream reader (Ogg or WAV in memory) over arbitrary bytes, and a stream
// made from them played for a moment.
#include "platform/bass/MusicDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Pavo::Audio::PcmData pcm;
    if (Pavo::Audio::DecodeMusicImage(data, size, pcm)) {
        Pavo::Audio::PcmVoice voice(std::make_shared<Pavo::Audio::PcmData>(std::move(pcm)));
        std::vector<int32_t> mix(2 * 512);
        voice.Play(false);
        voice.MixInto(mix.data(), 512);
    }
    return 0;
}
