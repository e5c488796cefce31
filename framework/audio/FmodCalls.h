// The calls of the fmod library that the sound manager makes (set-up and close with the use-fmod
// flag, and the MP3 loader).  Acquired from the "fmod.dll" module by their decorated names.
#pragma once

struct FSOUND_SAMPLE;

namespace Pavo {

struct FmodCalls
{
    signed char (*SetHWND)(void* window);
    signed char (*SetBufferSize)(int milliseconds);
    signed char (*Init)(int mixRate, int maxSoftwareChannels, unsigned int flags);
    void (*Close)();
    FSOUND_SAMPLE* (*Sample_Load)(int index, const char* name, unsigned int mode, int offset, int length);
    unsigned int (*Sample_GetMode)(FSOUND_SAMPLE* sample);
    signed char (*Sample_GetDefaults)(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan, int* priority);
    unsigned int (*Sample_GetLength)(FSOUND_SAMPLE* sample);
    signed char (*Sample_Lock)(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned int* length1, unsigned int* length2);
    signed char (*Sample_Unlock)(FSOUND_SAMPLE* sample, void* part1, void* part2, unsigned int length1,
                                 unsigned int length2);
    void (*Sample_Free)(FSOUND_SAMPLE* sample);
};

constexpr unsigned int FSOUND_8BITS = 0x08;
constexpr unsigned int FSOUND_16BITS = 0x10;
constexpr unsigned int FSOUND_MONO = 0x20;
constexpr unsigned int FSOUND_STEREO = 0x40;

// The calls, or null when the library or one of its names cannot be had.  Each acquisition is
// paired with a release.  (The music back end's shared fmod binding takes this over.)
const FmodCalls* AcquireFmodCalls();
void ReleaseFmodCalls();

} // namespace Pavo
