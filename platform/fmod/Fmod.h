// The second music library stand-in ("fmod.dll"): samples decoded whole from Ogg Vorbis or PCM
// WAV files (always to 16-bit), played on numbered channels by the process's software mixer, with
// loop points, volume, pause and position.  Tracker modules and MP3 are not decoded.  See
// README.md for the exported names and the volume mapping.
//
// Functions are exported under their decorated (stdcall) names; those the program calls behave
// for real, the others answer failure and report "unexpected call".
#pragma once

#include "platform/win32/WinTypes.h"

struct FSOUND_SAMPLE;
struct FMUSIC_MODULE;

constexpr unsigned int FSOUND_LOOP_OFF = 0x01;
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x02;
constexpr unsigned int FSOUND_LOOP_BIDI = 0x04;
constexpr unsigned int FSOUND_8BITS = 0x08;
constexpr unsigned int FSOUND_16BITS = 0x10;
constexpr unsigned int FSOUND_MONO = 0x20;
constexpr unsigned int FSOUND_STEREO = 0x40;
constexpr unsigned int FSOUND_UNSIGNED = 0x80;
constexpr unsigned int FSOUND_SIGNED = 0x100;
constexpr unsigned int FSOUND_2D = 0x2000;
constexpr unsigned int FSOUND_LOADMEMORY = 0x8000;
constexpr int FSOUND_FREE = -1;

signed char FSOUND_SetHWND(void* window);
signed char FSOUND_SetBufferSize(int milliseconds);
signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags);
void FSOUND_Close();

// index FSOUND_FREE (or any); the name is a file path (Windows style).  Offset and length are not
// supported (0).  The sample's mode tells 16 bits, mono or stereo, and the loop mode asked for.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned int mode, int offset, int length);
// An empty sample of `length` frames in the format `mode` names, with its defaults.
FSOUND_SAMPLE* FSOUND_Sample_Alloc(int index, int length, unsigned int mode, int frequency, int volume, int pan,
                                   int priority);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample);
signed char FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned int mode);
signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan, int* priority);
unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample); // frames
// The loop runs from `start` to `end` (frames, inclusive); only loops that reach the last frame.
signed char FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int start, int end);
// Offsets and lengths in bytes; the whole lock lies in part1 (the data is never split).
signed char FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned int* length1, unsigned int* length2);
signed char FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void* part1, void* part2, unsigned int length1,
                                 unsigned int length2);

// A channel handle (>= 0) or -1.  Volume 0..255 is the linear gain v / 255.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
signed char FSOUND_StopSound(int channel);
signed char FSOUND_SetVolume(int channel, int volume);
int FSOUND_GetVolume(int channel);
signed char FSOUND_SetPaused(int channel, signed char paused);
signed char FSOUND_GetPaused(int channel);
signed char FSOUND_IsPlaying(int channel);
signed char FSOUND_SetCurrentPosition(int channel, unsigned int frame);
unsigned int FSOUND_GetCurrentPosition(int channel);

// Tracker modules are not decoded: always null.
FMUSIC_MODULE* FMUSIC_LoadSong(const char* name);
signed char FMUSIC_FreeSong(FMUSIC_MODULE* module);

namespace Pavo {

// Puts "fmod.dll" into the platform's module table (once; later registrations of single names
// replace them, which tests use).
void RegisterFmodModule();

// Test control: frees every channel and sample and forgets the initialisation.
void PavoFmodReset();

} // namespace Pavo
