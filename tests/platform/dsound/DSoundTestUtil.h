// A DirectSound object at the priority level under the manual clock, and buffers filled from PCM.
#pragma once

#include <cstring>

#include <gtest/gtest.h>

#include "platform/dsound/DSound.h"
#include "platform/win32/WinTime.h"
#include "tests/platform/dsound/SoundTestUtil.h"

// Each test gets a fresh DirectSound object already at DSSCL_PRIORITY, with the manual clock on,
// so play positions move only when the test advances the clock.
class DSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        // Without this, a fault injected by an earlier test could make the create below fail.
        PavoDSoundClearFaults();
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(Window(), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // A test that releases the object itself sets ds to null so that it is not released twice.
        if (ds)
            ds->Release();
        PavoDSoundClearFaults();
    }

    // Any window handle will do: the stand-in only checks that one is given.
    static HWND Window() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010)); }

    static WAVEFORMATEX Format(WORD channels, DWORD rate, WORD bits)
    {
        WAVEFORMATEX f{};
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = channels;
        f.nSamplesPerSec = rate;
        f.wBitsPerSample = bits;
        // Block alignment is bytes per frame: 2 channels of 16 bits give 4, so at 44100 Hz the
        // byte rate is 176400.
        f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        f.nAvgBytesPerSec = rate * f.nBlockAlign;
        return f;
    }

    HRESULT Create(const WAVEFORMATEX& format, DWORD bytes, IDirectSoundBuffer** out, DWORD flags = 0x80EA)
    {
        // Copied because the description holds a non-const pointer to the format.
        WAVEFORMATEX f = format;
        DSBUFFERDESC1 desc{sizeof(DSBUFFERDESC1), flags, bytes, 0, &f};
        // The short description is passed through the full description's pointer type; its dwSize
        // field tells the object which layout it was given.
        return ds->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), out, nullptr);
    }

    // A static buffer holding the data, written through a whole-buffer lock.
    IDirectSoundBuffer* MakeBuffer(const Pavo::Audio::PcmData& data, DWORD flags = 0x80EA)
    {
        IDirectSoundBuffer* b = nullptr;
        WAVEFORMATEX f = Format(data.format.channels, data.format.rate, data.format.bitsPerSample);
        EXPECT_EQ(Create(f, static_cast<DWORD>(data.bytes.size()), &b, flags), DS_OK);
        if (!b)
            return nullptr;
        void* p1 = nullptr;
        DWORD n1 = 0;
        // DSBLOCK_ENTIREBUFFER ignores the offset and size and returns the whole buffer in the
        // first part, so n1 must equal the PCM byte count for the copy to fill it exactly.
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        EXPECT_EQ(n1, data.bytes.size());
        std::memcpy(p1, data.bytes.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
        return b;
    }

    std::vector<uint8_t> ReadBack(IDirectSoundBuffer* b, DWORD size)
    {
        void* p1 = nullptr;
        DWORD n1 = 0;
        // A lock from offset 0 cannot wrap, so no second part is requested.
        EXPECT_EQ(b->Lock(0, size, &p1, &n1, nullptr, nullptr, 0), DS_OK);
        std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        // Reports zero bytes written, which leaves the contents as they are, since only the bytes
        // Unlock reports get written back.
        b->Unlock(p1, 0, nullptr, 0);
        return out;
    }

    IDirectSound* ds = nullptr;
    SoundTest::ScratchDir dir;
};
