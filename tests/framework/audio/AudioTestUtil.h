// A sound manager over the DirectSound stand-in, under the manual clock, with sounds made by sox
// and oggenc in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include "framework/audio/DSoundInstance.h"
#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundLoaders.h"
#include "platform/win32/Win32.h"
#include "tests/platform/dsound/SoundTestUtil.h"

class AudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        PavoDSoundClearFaults();
        Pavo::RegisterDSoundModule();
        // The application loads the module by name before it makes the manager.
        module = LoadLibraryA("dsound.dll");
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override
    {
        PavoDSoundClearFaults();
        FreeLibrary(module);
    }

    static HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010)); }

    // The slot's buffer bytes and format.
    static std::vector<uint8_t> BufferBytes(IDirectSoundBuffer* b)
    {
        std::vector<uint8_t> out;
        void* p = nullptr;
        DWORD n = 0;
        if (b && SUCCEEDED(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            out.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
            b->Unlock(p, 0, nullptr, 0);
        }
        return out;
    }
    static WAVEFORMATEX BufferFormat(IDirectSoundBuffer* b)
    {
        WAVEFORMATEX f{};
        if (b)
            b->GetFormat(&f, sizeof f, nullptr);
        return f;
    }

    HMODULE module = nullptr;
    SoundTest::ScratchDir dir;
};
