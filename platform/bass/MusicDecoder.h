// Decodes a whole music file held in memory to PCM for the mixer: Ogg Vorbis (to 16-bit) or a PCM
// WAV image (as it stands).  Anything else (MP3, tracker modules) is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dsound/PcmVoice.h"

namespace Pavo::Audio {

// The most decoded bytes one stream may hold (about 12 minutes of CD audio).
constexpr size_t kMaxMusicBytes = 128u << 20;

bool DecodeOggImage(const uint8_t* image, size_t size, PcmData& out);
// Ogg or WAV, told apart by their leading bytes.
bool DecodeMusicImage(const uint8_t* image, size_t size, PcmData& out);

// The bytes of a file named the Windows way (any letter case); false for anything that is not a
// readable regular file.
bool ReadMusicFile(const char* name, std::vector<uint8_t>& out);

} // namespace Pavo::Audio
