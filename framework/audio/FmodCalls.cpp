/*
 * Loads "fmod.dll" once for any number of callers and fills one shared table of eleven entry
 * points, each found by its decorated name. A count of users, guarded by one mutex, keeps the
 * module loaded until the last ReleaseFmodCalls.
 */
#include "framework/audio/FmodCalls.h"

#include <mutex>

#include "platform/win32/WinModule.h"

namespace Pavo {

namespace {

std::mutex g_mutex;
int g_users = 0;
HMODULE g_module = nullptr;
FmodCalls g_calls{};

template <typename F> bool Resolve(F& slot, const char* name)
{
    slot = reinterpret_cast<F>(GetProcAddress(g_module, name));
    return slot != nullptr;
}

} // namespace

const FmodCalls* AcquireFmodCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_users > 0) {
        ++g_users;
        return &g_calls;
    }
    g_module = LoadLibraryA("fmod.dll");
    if (!g_module)
        return nullptr;
    // The && chain stops at the first missing name, and the table keeps whatever the earlier
    // lookups stored. The module is then freed with g_users still 0, so the next acquisition tries
    // the whole load again.
    bool ok = Resolve(g_calls.SetHWND, "_FSOUND_SetHWND@4") &&
              Resolve(g_calls.SetBufferSize, "_FSOUND_SetBufferSize@4") &&
              Resolve(g_calls.Init, "_FSOUND_Init@12") && Resolve(g_calls.Close, "_FSOUND_Close@0") &&
              Resolve(g_calls.Sample_Load, "_FSOUND_Sample_Load@16") &&
              Resolve(g_calls.Sample_GetMode, "_FSOUND_Sample_GetMode@4") &&
              Resolve(g_calls.Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20") &&
              Resolve(g_calls.Sample_GetLength, "_FSOUND_Sample_GetLength@4") &&
              Resolve(g_calls.Sample_Lock, "_FSOUND_Sample_Lock@28") &&
              Resolve(g_calls.Sample_Unlock, "_FSOUND_Sample_Unlock@20") &&
              Resolve(g_calls.Sample_Free, "_FSOUND_Sample_Free@4");
    if (!ok) {
        FreeLibrary(g_module);
        g_module = nullptr;
        return nullptr;
    }
    g_users = 1;
    return &g_calls;
}

void ReleaseFmodCalls()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // A release while there are no users does nothing, and only the release that brings the count
    // to 0 unloads the module.
    if (g_users > 0 && --g_users == 0) {
        FreeLibrary(g_module);
        g_module = nullptr;
    }
}

} // namespace Pavo
