// The music library stand-in ("bass.dll"): streams of Ogg Vorbis or PCM WAV, from memory or from a
// file, decoded at creation and played by the process's software mixer (Mixer.h) as channels with
// a volume 0..100, a pan, looping and a byte position.  See README.md for what it decodes and how
// volumes map to gains.
//
// Every function the music back end resolves is exported under its name; those the back end
// calls behave for real, the others answer failure and report "unexpected call".
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

using QWORD = uint64_t;
using HSTREAM = DWORD;
using HMUSIC = DWORD;

constexpr DWORD BASS_OK = 0;
constexpr DWORD BASS_ERROR_MEM = 1;
constexpr DWORD BASS_ERROR_FILEOPEN = 2;
constexpr DWORD BASS_ERROR_HANDLE = 5;
constexpr DWORD BASS_ERROR_POSITION = 7;
constexpr DWORD BASS_ERROR_INIT = 8;
constexpr DWORD BASS_ERROR_START = 9;
constexpr DWORD BASS_ERROR_ALREADY = 14;
constexpr DWORD BASS_ERROR_ILLPARAM = 20;
constexpr DWORD BASS_ERROR_NOPLAY = 24;
constexpr DWORD BASS_ERROR_NOTAVAIL = 37;
constexpr DWORD BASS_ERROR_FILEFORM = 41;
constexpr DWORD BASS_ERROR_UNKNOWN = static_cast<DWORD>(-1);

constexpr DWORD BASS_CONFIG_BUFFER = 0;
constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5;
constexpr DWORD BASS_CONFIG_GVOL_MUSIC = 6;

constexpr DWORD BASS_SAMPLE_LOOP = 4;

constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Both initialisation forms: the older passes four arguments, the newer adds a class id (ignored).
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const void* clsid);
BOOL BASS_Free();
BOOL BASS_Start();
BOOL BASS_Stop();
DWORD BASS_GetVersion();
DWORD BASS_ErrorGetCode();
DWORD BASS_SetConfig(DWORD option, DWORD value);
DWORD BASS_GetConfig(DWORD option);
BOOL BASS_SetGlobalVolumes(int musics, int samples, int streams);

// From memory (mem true: file is the block, offset and length in bytes) or from a path.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);
// Tracker modules are not decoded: always 0 (BASS_ERROR_FILEFORM).
HMUSIC BASS_MusicLoad(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD freq);
BOOL BASS_MusicFree(HMUSIC handle);
BOOL BASS_MusicSetAttribute(HMUSIC handle, DWORD attrib, DWORD value);

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPause(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
// freq -1 (0xFFFFFFFF) and volume -1 leave those unchanged, pan -101 too; pan -100..100.
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
DWORD BASS_ChannelSetFlags(DWORD handle, DWORD flags);
// Positions are bytes of the decoded 16-bit data at the source's rate and channel count.
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos);
QWORD BASS_ChannelGetPosition(DWORD handle);
QWORD BASS_ChannelGetLength(DWORD handle);

namespace Pavo {

// Puts "bass.dll" into the platform's module table (idempotent).
void RegisterBassModule();

// Test control: frees every channel and forgets the initialisation, as a fresh process.
void PavoBassReset();

} // namespace Pavo
