/*
 * Builds the one shared FMOD_INSTANCE on demand. The constructor loads "fmod.dll" and resolves
 * every function pointer of the struct by its decorated name. AcquireFmodInstance and
 * ReleaseFmodInstance count users in gFmodInstanceCount, so the instance, and with it the module,
 * lives from the first acquisition to the last release. Each acquisition needs one matching
 * release.
 */
#include "framework/audio/FmodInstance.h"

#include "framework/base/StrUtil.h"
#include "framework/audio/BassInstance.h"
#include "platform/win32/WinModule.h"

namespace Pavo {

FMOD_INSTANCE* gFmodInstance = nullptr;
std::atomic<int32_t> gFmodInstanceCount{0};

namespace {

// A missing name goes to FatalMusicLibraryError, with the name in its message, before the slot is
// written. A found address is cast to the slot's own pointer type.
template <typename F> void RequiredFmod(HMODULE module, F& slot, const char* name)
{
    FARPROC address = GetProcAddress(module, name);
    if (!address)
        FatalMusicLibraryError(FormatString("%s function not found in fmod.dll", name).c_str());
    slot = reinterpret_cast<F>(address);
}

} // namespace

FMOD_INSTANCE::FMOD_INSTANCE()
{
    RegisterFmodModule();
    module = LoadLibraryA("fmod.dll");
    if (!module)
        FatalMusicLibraryError("Can't find fmod.dll.");
    // The 33 names follow the fields in order. Under the stdcall convention the number after @ is
    // the byte count of the arguments, so _FSOUND_Init@12 takes three 4-byte arguments.
    RequiredFmod(module, SetHWND, "_FSOUND_SetHWND@4");
    RequiredFmod(module, SetBufferSize, "_FSOUND_SetBufferSize@4");
    RequiredFmod(module, Init, "_FSOUND_Init@12");
    RequiredFmod(module, Close, "_FSOUND_Close@0");
    RequiredFmod(module, Sample_Load, "_FSOUND_Sample_Load@16");
    RequiredFmod(module, Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    RequiredFmod(module, Sample_Free, "_FSOUND_Sample_Free@4");
    RequiredFmod(module, Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    RequiredFmod(module, Sample_SetMode, "_FSOUND_Sample_SetMode@8");
    RequiredFmod(module, Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    RequiredFmod(module, Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    RequiredFmod(module, Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    RequiredFmod(module, Sample_Lock, "_FSOUND_Sample_Lock@28");
    RequiredFmod(module, Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    RequiredFmod(module, PlaySound, "_FSOUND_PlaySound@8");
    RequiredFmod(module, StopSound, "_FSOUND_StopSound@4");
    RequiredFmod(module, SetVolume, "_FSOUND_SetVolume@8");
    RequiredFmod(module, GetVolume, "_FSOUND_GetVolume@4");
    RequiredFmod(module, SetPaused, "_FSOUND_SetPaused@8");
    RequiredFmod(module, GetPaused, "_FSOUND_GetPaused@4");
    RequiredFmod(module, IsPlaying, "_FSOUND_IsPlaying@4");
    RequiredFmod(module, SetCurrentPosition, "_FSOUND_SetCurrentPosition@8");
    RequiredFmod(module, GetCurrentPosition, "_FSOUND_GetCurrentPosition@4");
    RequiredFmod(module, Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    RequiredFmod(module, Music_LoadSong, "_FMUSIC_LoadSong@4");
    RequiredFmod(module, Music_FreeSong, "_FMUSIC_FreeSong@4");
    RequiredFmod(module, Music_PlaySong, "_FMUSIC_PlaySong@4");
    RequiredFmod(module, Music_StopSong, "_FMUSIC_StopSong@4");
    RequiredFmod(module, Music_IsPlaying, "_FMUSIC_IsPlaying@4");
    RequiredFmod(module, Music_SetPaused, "_FMUSIC_SetPaused@8");
    RequiredFmod(module, Music_SetLooping, "_FMUSIC_SetLooping@8");
    RequiredFmod(module, Music_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    RequiredFmod(module, Music_SetOrder, "_FMUSIC_SetOrder@8");
}

FMOD_INSTANCE::~FMOD_INSTANCE()
{
    if (module)
        FreeLibrary(module);
}

FMOD_INSTANCE* AcquireFmodInstance()
{
    // The count rises on every call, even when the instance already exists; only a call that finds
    // no instance builds one.
    ++gFmodInstanceCount;
    if (!gFmodInstance)
        gFmodInstance = new FMOD_INSTANCE();
    return gFmodInstance;
}

void ReleaseFmodInstance()
{
    // The count only falls while an instance exists. For example, two acquisitions give a count of
    // 2. The first release leaves 1 and keeps the instance. The second reaches 0, deletes the
    // instance (its destructor frees the module) and clears the pointer, so a later acquisition
    // loads the library afresh.
    if (gFmodInstance && --gFmodInstanceCount <= 0) {
        delete gFmodInstance;
        gFmodInstance = nullptr;
    }
}

} // namespace Pavo
