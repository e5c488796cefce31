// The shared binding to the music library "bass.dll": the module, loaded by name from the program
// folder, and one pointer per function, resolved by name.  Every user acquires it and releases it;
// the last release unloads the library.  A missing library or required function ends the program
// after an "Error" box.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/WinTypes.h"

namespace Pavo {

struct BASS_INSTANCE
{
    using QWORD = uint64_t;

    HMODULE module = nullptr;
    // "BASS_SetConfig" was found: the newer calling forms of BASS_Init and BASS_MusicLoad.
    bool newApi = false;

    BOOL (*Init)(int device, DWORD freq, DWORD flags, HWND window) = nullptr;
    BOOL (*InitNew)(int device, DWORD freq, DWORD flags, HWND window, const void* clsid) = nullptr;
    BOOL (*Free)() = nullptr;
    BOOL (*Stop)() = nullptr;
    BOOL (*Start)() = nullptr;
    void* GetVolume = nullptr;
    void* GetInfo = nullptr;
    DWORD (*GetVersion)() = nullptr;
    BOOL (*ChannelStop)(DWORD handle) = nullptr;
    BOOL (*ChannelPlay)(DWORD handle, BOOL restart) = nullptr;
    BOOL (*ChannelPause)(DWORD handle) = nullptr;
    BOOL (*ChannelSetAttributes)(DWORD handle, int freq, int volume, int pan) = nullptr;
    BOOL (*ChannelGetAttributes)(DWORD handle, DWORD* freq, DWORD* volume, int* pan) = nullptr;
    BOOL (*ChannelSetPosition)(DWORD handle, QWORD position) = nullptr;
    QWORD (*ChannelGetPosition)(DWORD handle) = nullptr;
    DWORD (*ChannelIsActive)(DWORD handle) = nullptr;
    DWORD (*ChannelSetFlags)(DWORD handle, DWORD flags) = nullptr;
    void* ChannelSlideAttributes = nullptr;
    void* ChannelIsSliding = nullptr;
    void* ChannelGetLevel = nullptr;
    void* ChannelSetSync = nullptr;
    void* ChannelRemoveSync = nullptr;
    void* ChannelGetData = nullptr;
    void* FXSetParameters = nullptr;
    void* FXGetParameters = nullptr;
    void* ChannelSetFX = nullptr;
    void* ChannelRemoveFX = nullptr;
    DWORD (*MusicLoad)(BOOL mem, const void* file, DWORD offset, DWORD length, DWORD flags) = nullptr;
    DWORD (*MusicLoadNew)(BOOL mem, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD freq) = nullptr;
    BOOL (*MusicFree)(DWORD handle) = nullptr;
    void* MusicGetAttribute = nullptr;
    BOOL (*MusicSetAttribute)(DWORD handle, DWORD attrib, DWORD value) = nullptr;
    DWORD (*StreamCreateFile)(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) = nullptr;
    BOOL (*StreamFree)(DWORD handle) = nullptr;
    void* MusicGetOrders = nullptr;
    void* MusicGetOrderPosition = nullptr;
    void* SampleLoad = nullptr;
    void* SampleFree = nullptr;
    void* SampleSetInfo = nullptr;
    void* SampleGetInfo = nullptr;
    void* SampleGetChannel = nullptr;
    void* SampleStop = nullptr;
    DWORD (*ErrorGetCode)() = nullptr;
    BOOL (*SetGlobalVolumes)(int musics, int samples, int streams) = nullptr;
    void* SetVolume = nullptr;
    DWORD (*SetConfig)(DWORD option, DWORD value) = nullptr;
    DWORD (*GetConfig)(DWORD option) = nullptr;
    void* PluginLoad = nullptr;
    QWORD (*ChannelGetLength)(DWORD handle) = nullptr;
    void* ChannelPreBuf = nullptr;

    BASS_INSTANCE();
    ~BASS_INSTANCE();
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;
};

extern BASS_INSTANCE* gBassInstance;
extern std::atomic<int32_t> gBassInstanceCount;

// Both end the program (exit code 1) after their box when the library or a name is missing.
BASS_INSTANCE* AcquireBassInstance();
void ReleaseBassInstance();

// The "Error" box of a music library that cannot be used, then the end of the program.
[[noreturn]] void FatalMusicLibraryError(const char* text);

} // namespace Pavo
