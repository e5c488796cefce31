#include "framework/audio/FmodInstance.h"

#include "framework/base/StrUtil.h"
#include "framework/audio/BassInstance.h"
#include "platform/win32/WinModule.h"

namespace Pavo {

FMOD_INSTANCE* gFmodInstance = nullptr;
std::atomic<int32_t> gFmodInstanceCount{0};

namespace {

template <typename F> void Required(HMODULE module, F& slot, const char* name)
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
    Required(module, SetHWND, "_FSOUND_SetHWND@4");
    Required(module, SetBufferSize, "_FSOUND_SetBufferSize@4");
    Required(module, Init, "_FSOUND_Init@12");
    Required(module, Close, "_FSOUND_Close@0");
    Required(module, Sample_Load, "_FSOUND_Sample_Load@16");
    Required(module, Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    Required(module, Sample_Free, "_FSOUND_Sample_Free@4");
    Required(module, Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    Required(module, Sample_SetMode, "_FSOUND_Sample_SetMode@8");
    Required(module, Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    Required(module, Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    Required(module, Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    Required(module, Sample_Lock, "_FSOUND_Sample_Lock@28");
    Required(module, Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    Required(module, PlaySound, "_FSOUND_PlaySound@8");
    Required(module, StopSound, "_FSOUND_StopSound@4");
    Required(module, SetVolume, "_FSOUND_SetVolume@8");
    Required(module, GetVolume, "_FSOUND_GetVolume@4");
    Required(module, SetPaused, "_FSOUND_SetPaused@8");
    Required(module, GetPaused, "_FSOUND_GetPaused@4");
    Required(module, IsPlaying, "_FSOUND_IsPlaying@4");
    Required(module, SetCurrentPosition, "_FSOUND_SetCurrentPosition@8");
    Required(module, GetCurrentPosition, "_FSOUND_GetCurrentPosition@4");
    Required(module, Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    Required(module, Music_LoadSong, "_FMUSIC_LoadSong@4");
    Required(module, Music_FreeSong, "_FMUSIC_FreeSong@4");
    Required(module, Music_PlaySong, "_FMUSIC_PlaySong@4");
    Required(module, Music_StopSong, "_FMUSIC_StopSong@4");
    Required(module, Music_IsPlaying, "_FMUSIC_IsPlaying@4");
    Required(module, Music_SetPaused, "_FMUSIC_SetPaused@8");
    Required(module, Music_SetLooping, "_FMUSIC_SetLooping@8");
    Required(module, Music_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    Required(module, Music_SetOrder, "_FMUSIC_SetOrder@8");
}

FMOD_INSTANCE::~FMOD_INSTANCE()
{
    if (module)
        FreeLibrary(module);
}

FMOD_INSTANCE* AcquireFmodInstance()
{
    ++gFmodInstanceCount;
    if (!gFmodInstance)
        gFmodInstance = new FMOD_INSTANCE();
    return gFmodInstance;
}

void ReleaseFmodInstance()
{
    if (gFmodInstance && --gFmodInstanceCount <= 0) {
        delete gFmodInstance;
        gFmodInstance = nullptr;
    }
}

} // namespace Pavo
