// Reads a standard RIFF/WAVE image holding PCM (8-bit unsigned or 16-bit signed, mono or stereo,
// 100 Hz..100 kHz): chunks padded to even sizes, "fmt " before "data".  Sizes are checked against
// the bytes present; a "data" chunk cut short by the end of the file keeps the bytes there are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dsound/PcmVoice.h"

namespace Pavo::Audio {

// Fills `out` (format and bytes); false when the image is not such a file.
bool ParsePcmWave(const uint8_t* image, size_t size, PcmData& out);

} // namespace Pavo::Audio
