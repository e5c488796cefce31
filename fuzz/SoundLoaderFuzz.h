// What the sound loader targets share: a manager with DirectSound (headless, no device), and a
// check that a load which answers success left a buffer of the stated size in the slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/audio/DSoundManager.h"
#include "fuzz/ScratchFile.h"
#include "platform/win32/Win32.h"

namespace FuzzSound {

inline Pavo::DSoundManager& Manager()
{
    static Pavo::DSoundManager* manager = [] {
        setenv("PAVO_HEADLESS", "1", 1);
        PavoClockSetManual(true);
        Pavo::RegisterDSoundModule();
        LoadLibraryA("dsound.dll");
        return new Pavo::DSoundManager(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010)), false);
    }();
    return *manager;
}

template <typename Loader> void Run(Loader load, const uint8_t* data, size_t size)
{
    if (!FuzzScratch::Write(data, size))
        return;
    Pavo::DSoundManager& manager = Manager();
    if (load(FuzzScratch::Path().c_str(), &manager, 0)) {
        IDirectSoundBuffer* buffer = manager.GetSoundBuffer(0);
        DSBCAPS caps{sizeof(DSBCAPS), 0, 0, 0, 0};
        if (!buffer || FAILED(buffer->GetCaps(&caps)) ||
            caps.dwBufferBytes != static_cast<DWORD>(manager.GetSoundDataSize(0)))
            std::abort(); // success must mean a filled buffer of the stated size
    }
    manager.FreeSoundSlot(0);
}

} // namespace FuzzSound
