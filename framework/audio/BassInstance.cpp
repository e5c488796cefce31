/*
 * Loads the music library from ".\bass.dll" and fills BASS_INSTANCE's function pointers by name,
 * shared through one counted global. A missing library or required function shows an "Error" box
 * and ends the program with code 1. Optional functions stay null when absent. The presence of
 * BASS_SetConfig decides which calling form of BASS_Init and BASS_MusicLoad receives the resolved
 * address. The first acquire creates the instance, and the release that brings the count to zero
 * deletes it.
 */
#include "framework/audio/BassInstance.h"

#include <string>

#include "framework/app/PavoAppBase.h"
#include "framework/base/StrUtil.h"
#include "platform/bass/Bass.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinModule.h"

namespace Pavo {

// Null until the first acquire, and again after the last release.
BASS_INSTANCE* gBassInstance = nullptr;
std::atomic<int32_t> gBassInstanceCount{0};

void FatalMusicLibraryError(const char* text)
{
    MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONERROR);
    // A program that cannot play its music has failed to start: never exit 0 for it.
    FatalExit(1);
}

namespace {

// The slot is written even when the name is missing, so it becomes null. F may be a function
// pointer or void*.
template <typename F> bool Resolve(HMODULE module, F& slot, const char* name)
{
    FARPROC address = GetProcAddress(module, name);
    slot = reinterpret_cast<F>(address);
    return address != nullptr;
}

// This never returns on failure, because FatalMusicLibraryError does not return.
template <typename F> void Required(HMODULE module, F& slot, const char* name)
{
    if (!Resolve(module, slot, name))
        FatalMusicLibraryError(FormatString("%s function not found in bass.dll", name).c_str());
}

} // namespace

BASS_INSTANCE::BASS_INSTANCE()
{
    RegisterBassModule();
    // The path is relative with ".\\", so the library is looked up in the current directory.
    module = LoadLibraryA(".\\bass.dll");
    if (!module)
        FatalMusicLibraryError("Can't find bass.dll.");

    // The two calling forms share one name; which pointer gets it is known only at the end.
    FARPROC init = nullptr, musicLoad = nullptr;
    Required(module, init, "BASS_Init");
    Required(module, Free, "BASS_Free");
    Required(module, Stop, "BASS_Stop");
    Required(module, Start, "BASS_Start");
    Required(module, GetVolume, "BASS_GetVolume");
    Required(module, GetInfo, "BASS_GetInfo");
    Required(module, GetVersion, "BASS_GetVersion");
    Required(module, ChannelStop, "BASS_ChannelStop");
    Required(module, ChannelPlay, "BASS_ChannelPlay");
    Required(module, ChannelPause, "BASS_ChannelPause");
    Required(module, ChannelSetAttributes, "BASS_ChannelSetAttributes");
    Required(module, ChannelGetAttributes, "BASS_ChannelGetAttributes");
    Required(module, ChannelSetPosition, "BASS_ChannelSetPosition");
    Required(module, ChannelGetPosition, "BASS_ChannelGetPosition");
    Required(module, ChannelIsActive, "BASS_ChannelIsActive");
    Required(module, ChannelSetFlags, "BASS_ChannelSetFlags");
    Required(module, ChannelSlideAttributes, "BASS_ChannelSlideAttributes");
    Required(module, ChannelIsSliding, "BASS_ChannelIsSliding");
    Required(module, ChannelGetLevel, "BASS_ChannelGetLevel");
    Required(module, ChannelSetSync, "BASS_ChannelSetSync");
    Required(module, ChannelRemoveSync, "BASS_ChannelRemoveSync");
    Required(module, ChannelGetData, "BASS_ChannelGetData");
    Required(module, FXSetParameters, "BASS_FXSetParameters");
    Required(module, FXGetParameters, "BASS_FXGetParameters");
    Required(module, ChannelSetFX, "BASS_ChannelSetFX");
    Required(module, ChannelRemoveFX, "BASS_ChannelRemoveFX");
    Required(module, musicLoad, "BASS_MusicLoad");
    Required(module, MusicFree, "BASS_MusicFree");
    Required(module, MusicGetAttribute, "BASS_MusicGetAttribute");
    Required(module, MusicSetAttribute, "BASS_MusicSetAttribute");
    Required(module, StreamCreateFile, "BASS_StreamCreateFile");
    Required(module, StreamFree, "BASS_StreamFree");
    Required(module, MusicGetOrders, "BASS_MusicGetOrders");
    Required(module, MusicGetOrderPosition, "BASS_MusicGetOrderPosition");
    Required(module, SampleLoad, "BASS_SampleLoad");
    Required(module, SampleFree, "BASS_SampleFree");
    Required(module, SampleSetInfo, "BASS_SampleSetInfo");
    Required(module, SampleGetInfo, "BASS_SampleGetInfo");
    Required(module, SampleGetChannel, "BASS_SampleGetChannel");
    Required(module, SampleStop, "BASS_SampleStop");
    Required(module, ErrorGetCode, "BASS_ErrorGetCode");

    // Both are looked up; either may stay null, but not both.
    bool globalVolumes = Resolve(module, SetGlobalVolumes, "BASS_SetGlobalVolumes");
    bool volume = Resolve(module, SetVolume, "BASS_SetVolume");
    if (!globalVolumes && !volume)
        FatalMusicLibraryError("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");

    // GetConfig is optional with either API.
    newApi = Resolve(module, SetConfig, "BASS_SetConfig");
    Resolve(module, GetConfig, "BASS_GetConfig");
    // These three are looked up only with the newer API and stay null otherwise.
    if (newApi) {
        Resolve(module, PluginLoad, "BASS_PluginLoad");
        Resolve(module, ChannelGetLength, "BASS_ChannelGetLength");
        Resolve(module, ChannelPreBuf, "BASS_ChannelPreBuf");
        // Only one pointer of each pair is set and the other stays null, so callers must pick by
        // newApi.
        InitNew = reinterpret_cast<decltype(InitNew)>(init);
        MusicLoadNew = reinterpret_cast<decltype(MusicLoadNew)>(musicLoad);
    } else {
        Init = reinterpret_cast<decltype(Init)>(init);
        MusicLoad = reinterpret_cast<decltype(MusicLoad)>(musicLoad);
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    // Unloading makes every resolved pointer unusable.
    if (module)
        FreeLibrary(module);
}

BASS_INSTANCE* AcquireBassInstance()
{
    // Interlocked like the rest of the program's shared library objects; made on the main thread.
    ++gBassInstanceCount;
    if (!gBassInstance)
        gBassInstance = new BASS_INSTANCE();
    return gBassInstance;
}

// Releasing with no instance does nothing and leaves the count unchanged.
void ReleaseBassInstance()
{
    if (gBassInstance && --gBassInstanceCount <= 0) {
        delete gBassInstance;
        gBassInstance = nullptr;
    }
}

} // namespace Pavo
