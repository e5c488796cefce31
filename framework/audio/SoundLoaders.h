// The sound file loaders behind DSoundManager::LoadSoundAt.  Each takes the full file name (with
// its extension), the manager and the slot id, reads through the file layer, decodes the whole
// sound into the slot's buffer and answers whether it did.  They log nothing (callers do) and
// close their file on every path.
#pragma once

#include <cstdint>

namespace Pavo {

class DSoundManager;

// RIFF/WAVE with the program's own "dep " (tie to another file's last-write time) and "xor "
// (data key) chunks.  Chunks are walked by their stated size, without pad bytes.
bool LoadWavSound(const char* fileName, DSoundManager* manager, int id);
// MP3 through the fmod library (only used with the manager's use-fmod flag).
bool LoadMp3Sound(const char* fileName, DSoundManager* manager, int id);
// Ogg Vorbis through Tremor, to 16-bit PCM.
bool LoadOggSound(const char* fileName, DSoundManager* manager, int id);
// Sun audio: 8-bit mu-law to 16-bit PCM by the program's own table, 8-bit linear to unsigned.
bool LoadAuSound(const char* fileName, DSoundManager* manager, int id);

// The 16-bit sample the Sun audio loader makes of a mu-law byte.
int16_t SunMuLawSample(uint8_t byte);

// Decoded sounds larger than this are refused.
constexpr uint32_t kMaxDecodedSoundBytes = 64u << 20;

} // namespace Pavo
