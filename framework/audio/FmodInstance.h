// The shared binding to the second music library "fmod.dll": the module and one pointer per
// function, resolved by decorated name.  The sound manager (with the use-fmod option) and the fmod
// music back end acquire it and release it; the last release unloads the library.  A missing
// library or function ends the program after an "Error" box.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/fmod/Fmod.h"
#include "platform/win32/WinTypes.h"

namespace Pavo {

struct FMOD_INSTANCE
{
    HMODULE module = nullptr;

    // The sound manager's set-up and close.
    signed char (*SetHWND)(void* window) = nullptr;
    signed char (*SetBufferSize)(int milliseconds) = nullptr;
    signed char (*Init)(int mixRate, int maxSoftwareChannels, unsigned int flags) = nullptr;
    void (*Close)() = nullptr;
    // Samples (the MP3 loader and the music back end).
    FSOUND_SAMPLE* (*Sample_Load)(int index, const char* name, unsigned int mode, int offset, int length) = nullptr;
    FSOUND_SAMPLE* (*Sample_Alloc)(int index, int length, unsigned int mode, int frequency, int volume, int pan,
                                   int priority) = nullptr;
    void (*Sample_Free)(FSOUND_SAMPLE* sample) = nullptr;
    unsigned int (*Sample_GetMode)(FSOUND_SAMPLE* sample) = nullptr;
    signed char (*Sample_SetMode)(FSOUND_SAMPLE* sample, unsigned int mode) = nullptr;
    signed char (*Sample_GetDefaults)(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan,
                                      int* priority) = nullptr;
    unsigned int (*Sample_GetLength)(FSOUND_SAMPLE* sample) = nullptr;
    signed char (*Sample_SetLoopPoints)(FSOUND_SAMPLE* sample, int start, int end) = nullptr;
    signed char (*Sample_Lock)(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned int* length1, unsigned int* length2) = nullptr;
    signed char (*Sample_Unlock)(FSOUND_SAMPLE* sample, void* part1, void* part2, unsigned int length1,
                                 unsigned int length2) = nullptr;
    // Channels.
    int (*PlaySound)(int channel, FSOUND_SAMPLE* sample) = nullptr;
    signed char (*StopSound)(int channel) = nullptr;
    signed char (*SetVolume)(int channel, int volume) = nullptr;
    int (*GetVolume)(int channel) = nullptr;
    signed char (*SetPaused)(int channel, signed char paused) = nullptr;
    signed char (*GetPaused)(int channel) = nullptr;
    signed char (*IsPlaying)(int channel) = nullptr;
    signed char (*SetCurrentPosition)(int channel, unsigned int frame) = nullptr;
    unsigned int (*GetCurrentPosition)(int channel) = nullptr;
    void* Stream_OpenFile = nullptr;
    // Tracker modules.
    FMUSIC_MODULE* (*Music_LoadSong)(const char* name) = nullptr;
    signed char (*Music_FreeSong)(FMUSIC_MODULE* module) = nullptr;
    signed char (*Music_PlaySong)(FMUSIC_MODULE* module) = nullptr;
    signed char (*Music_StopSong)(FMUSIC_MODULE* module) = nullptr;
    signed char (*Music_IsPlaying)(FMUSIC_MODULE* module) = nullptr;
    signed char (*Music_SetPaused)(FMUSIC_MODULE* module, int paused) = nullptr;
    signed char (*Music_SetLooping)(FMUSIC_MODULE* module, int looping) = nullptr;
    signed char (*Music_SetMasterVolume)(FMUSIC_MODULE* module, int volume) = nullptr;
    signed char (*Music_SetOrder)(FMUSIC_MODULE* module, int order) = nullptr;

    FMOD_INSTANCE();
    ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;
};

extern FMOD_INSTANCE* gFmodInstance;
extern std::atomic<int32_t> gFmodInstanceCount;

// Both end the program (exit code 1) after their box when the library or a name is missing.
FMOD_INSTANCE* AcquireFmodInstance();
void ReleaseFmodInstance();

} // namespace Pavo
