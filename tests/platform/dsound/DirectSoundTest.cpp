// The DirectSound objects: creation, levels, the primary format, buffer descriptions and formats,
// locks, positions, duplicates, reference counts and injected faults.
#include "tests/platform/dsound/DSoundTestUtil.h"

#include "platform/win32/WinModule.h"

using SoundTest::ScratchDir;

// Once the module is registered, LoadLibraryA finds DSOUND.DLL. Its exported DirectSoundCreate
// makes a second, separate object whose only reference drops to zero on release.
TEST_F(DSoundTest, ModuleExportsDirectSoundCreate)
{
    Pavo::RegisterDSoundModule();
    HMODULE module = LoadLibraryA("DSOUND.DLL");
    ASSERT_NE(module, nullptr);
    auto create = reinterpret_cast<PFN_DirectSoundCreate>(GetProcAddress(module, "DirectSoundCreate"));
    ASSERT_NE(create, nullptr);
    IDirectSound* other = nullptr;
    EXPECT_EQ(create(nullptr, &other, nullptr), DS_OK);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Release(), 0u);
    FreeLibrary(module);
}

TEST_F(DSoundTest, CreateRefusesAggregationOtherDevicesAndNullOutput)
{
    IDirectSound* other = nullptr;
    int outer = 0;
    // Any non-null outer pointer asks for aggregation.
    EXPECT_EQ(DirectSoundCreate(nullptr, &other, &outer), DSERR_NOAGGREGATION);
    // A non-null device GUID such as this one gives DSERR_NODRIVER and leaves the output null.
    GUID device{1, 2, 3, {4}};
    EXPECT_EQ(DirectSoundCreate(&device, &other, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(DirectSoundCreate(nullptr, nullptr, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, CooperativeLevelNeedsAWindowAndAKnownLevel)
{
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    // Zero and 5 are not known levels. DSSCL_NORMAL then succeeds after the fixture's priority
    // level, so the level can also be lowered.
    EXPECT_EQ(ds->SetCooperativeLevel(Window(), 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(Window(), 5), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(Window(), DSSCL_NORMAL), DS_OK);
}

TEST_F(DSoundTest, PrimaryBufferTakesItsFormatOnlyAtPriorityLevel)
{
    // A primary description carries neither a size nor a format; the format is set on the buffer
    // afterwards.
    DSBUFFERDESC1 desc{sizeof(DSBUFFERDESC1), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), &primary, nullptr), DS_OK);
    WAVEFORMATEX f = Format(2, 44100, 16);
    // 44100 frames a second times a 4-byte block.
    EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(primary->SetFormat(&f), DS_OK);
    WAVEFORMATEX got{};
    DWORD written = 0;
    EXPECT_EQ(primary->GetFormat(&got, sizeof got, &written), DS_OK);
    // GetFormat reports how many bytes it wrote: exactly a plain WAVEFORMATEX.
    EXPECT_EQ(written, sizeof(WAVEFORMATEX));
    EXPECT_EQ(got.nSamplesPerSec, 44100u);
    EXPECT_EQ(got.nChannels, 2);
    EXPECT_EQ(got.wBitsPerSample, 16);
    EXPECT_EQ(got.nBlockAlign, 4);

    // One primary per object: asking again hands out the same one.
    IDirectSoundBuffer* again = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), &again, nullptr), DS_OK);
    // The second request returns the same pointer with one more reference, so releasing it leaves
    // one.
    EXPECT_EQ(again, primary);
    EXPECT_EQ(again->Release(), 1u);

    WAVEFORMATEX bad = Format(2, 44100, 16);
    bad.nAvgBytesPerSec = 1000;
    // The format must agree with itself: 1000 bytes a second does not match rate times block
    // alignment.
    EXPECT_EQ(primary->SetFormat(&bad), DSERR_BADFORMAT);
    ASSERT_EQ(ds->SetCooperativeLevel(Window(), DSSCL_NORMAL), DS_OK);
    // After the level is lowered to normal, the same valid format is refused.
    EXPECT_EQ(primary->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    // The primary only carries a format.
    EXPECT_EQ(primary->SetCurrentPosition(0), DSERR_INVALIDCALL);
    EXPECT_EQ(primary->SetVolume(0), DSERR_CONTROLUNAVAIL);
    // Play on the primary still reports success, unlike the position and volume calls.
    EXPECT_EQ(primary->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Zero references are left, so the sized request below is judged on its own.
    EXPECT_EQ(primary->Release(), 0u);

    // A primary may not be given a byte size.
    DSBUFFERDESC1 sized{sizeof(DSBUFFERDESC1), DSBCAPS_PRIMARYBUFFER, 1024, 0, nullptr};
    EXPECT_EQ(ds->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&sized), &primary, nullptr),
              DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, BufferDescriptionsAndFormats)
{
    IDirectSoundBuffer* b = nullptr;
    WAVEFORMATEX f = Format(2, 22050, 16);
    // Either of the two descriptions, and nothing else.
    DSBUFFERDESC full{};
    full.dwSize = sizeof(DSBUFFERDESC);
    full.dwFlags = DSBCAPS_STATIC;
    full.dwBufferBytes = 400;
    full.lpwfxFormat = &f;
    ASSERT_EQ(ds->CreateSoundBuffer(&full, &b, nullptr), DS_OK);
    b->Release();
    // dwSize must equal one of the two description sizes of this build, and 20 is neither.
    full.dwSize = 20; // a 32-bit program's size is not ours
    EXPECT_EQ(ds->CreateSoundBuffer(&full, &b, nullptr), DSERR_INVALIDPARAM);

    // The rows trace the limits: 1 or 2 channels, 8 or 16 bits, and 100 to 100000 Hz, where 99 and
    // 100001 fail. A 4-byte buffer passes, while 3 bytes and 0x10000000 bytes fail. A bad format
    // gives DSERR_BADFORMAT and a bad size gives DSERR_INVALIDPARAM.
    struct Case
    {
        WORD channels;
        DWORD rate;
        WORD bits;
        DWORD bytes;
        HRESULT expected;
    } cases[] = {
        {1, 8000, 8, 100, DS_OK},       {2, 48000, 16, 4000, DS_OK},    {1, 100, 16, 4, DS_OK},
        {2, 100000, 8, 10, DS_OK},      {3, 44100, 16, 600, DSERR_BADFORMAT}, {0, 44100, 16, 600, DSERR_BADFORMAT},
        {2, 44100, 24, 600, DSERR_BADFORMAT}, {1, 99, 16, 600, DSERR_BADFORMAT}, {1, 100001, 16, 600, DSERR_BADFORMAT},
        {1, 44100, 16, 3, DSERR_INVALIDPARAM}, {1, 44100, 16, 0x10000000, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        IDirectSoundBuffer* buffer = nullptr;
        WAVEFORMATEX fmt = Format(c.channels, c.rate, c.bits);
        // The channel count, rate and bit depth are streamed so that a failing row names itself.
        EXPECT_EQ(Create(fmt, c.bytes, &buffer), c.expected) << c.channels << "ch " << c.rate << "Hz " << c.bits;
        // Failing rows are expected to leave buffer null, so only a created buffer is released.
        if (buffer)
            buffer->Release();
    }
    // A block alignment or byte rate that disagrees with the rest, a format that is not PCM.
    WAVEFORMATEX odd = Format(2, 44100, 16);
    // This is half the 4 bytes that a frame of two 16-bit channels takes.
    odd.nBlockAlign = 2;
    EXPECT_EQ(Create(odd, 400, &b), DSERR_BADFORMAT);
    odd = Format(2, 44100, 16);
    // This equals the frame rate, a quarter of the 176400 the format implies.
    odd.nAvgBytesPerSec = 44100;
    EXPECT_EQ(Create(odd, 400, &b), DSERR_BADFORMAT);
    odd = Format(2, 44100, 16);
    odd.wFormatTag = 3;
    EXPECT_EQ(Create(odd, 400, &b), DSERR_BADFORMAT);
    // A secondary buffer must have a format pointer.
    DSBUFFERDESC1 noFormat{sizeof(DSBUFFERDESC1), 0x80EA, 400, 0, nullptr};
    EXPECT_EQ(ds->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&noFormat), &b, nullptr), DSERR_INVALIDPARAM);

    // Controls exist only when asked for.
    ASSERT_EQ(Create(f, 400, &b, DSBCAPS_STATIC), DS_OK);
    EXPECT_EQ(b->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
    // SetFormat belongs to the primary; on a secondary it gives DSERR_INVALIDCALL.
    EXPECT_EQ(b->SetFormat(&f), DSERR_INVALIDCALL);
    b->Release();
}

TEST_F(DSoundTest, LockWrapsAroundAndUnlockWritesBack)
{
    IDirectSoundBuffer* b = nullptr;
    // 8-bit mono has one byte per frame, so byte offsets here are also frame offsets.
    ASSERT_EQ(Create(Format(1, 8000, 8), 100, &b), DS_OK);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // 40 bytes from offset 80: 20 at the end, 20 at the start.
    ASSERT_EQ(b->Lock(80, 40, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 20u);
    ASSERT_NE(p2, nullptr);
    std::memset(p1, 1, n1);
    std::memset(p2, 2, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    std::vector<uint8_t> all = ReadBack(b, 100);
    ASSERT_EQ(all.size(), 100u);
    // Bytes 0 to 19 come from the wrapped second part and 80 to 99 from the first part; the rest
    // were never written.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(all[i], i < 20 ? 2 : i >= 80 ? 1 : 0x80) << i; // 8-bit buffers start silent

    // A lock that does not wrap leaves the second part empty.
    ASSERT_EQ(b->Lock(10, 10, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 10u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
    // Only what Unlock says was written is written.
    ASSERT_EQ(b->Lock(50, 10, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    std::memset(p1, 7, 10);
    // Ten bytes were changed through the pointer but only four were reported, so byte 53 is the
    // last one kept and byte 54 still reads as silence.
    ASSERT_EQ(b->Unlock(p1, 4, nullptr, 0), DS_OK);
    all = ReadBack(b, 100);
    EXPECT_EQ(all[53], 7);
    EXPECT_EQ(all[54], 0x80);

    // These are refused: a length longer than the buffer, a start at its end, a wrap with nowhere
    // to put the second part, and zero bytes without DSBLOCK_ENTIREBUFFER.
    EXPECT_EQ(b->Lock(0, 101, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(100, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(90, 20, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM); // wraps, no second part
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    uint8_t stranger[4];
    // Unlock checks the pointer against what Lock handed out, so a foreign address fails.
    EXPECT_EQ(b->Unlock(stranger, 4, nullptr, 0), DSERR_INVALIDPARAM);
    b->Release();
}

TEST_F(DSoundTest, PositionsFollowTheClockAndStopKeepsThem)
{
    IDirectSoundBuffer* b = nullptr;
    // 44100 frames of 4 bytes each.
    ASSERT_EQ(Create(Format(2, 44100, 16), 44100 * 4, &b), DS_OK); // one second
    DWORD play = 1, write = 1, status = 9;
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // 10 ms at 44100 Hz is 441 frames, or 1764 bytes, and the write cursor sits at the play
    // cursor.
    PavoClockAdvance(10);
    EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 441u * 4);
    EXPECT_EQ(write, play);
    ASSERT_EQ(b->Stop(), DS_OK);
    // A stopped buffer does not move with the clock, and its status drops to 0.
    PavoClockAdvance(100);
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 441u * 4);
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    // Play goes on from where it stopped.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    PavoClockAdvance(20);
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    // The 441 frames before the stop plus 882 frames for 20 ms give 1323.
    EXPECT_EQ(play, 1323u * 4);
    // Positions are rounded down to whole frames.
    ASSERT_EQ(b->SetCurrentPosition(4 * 1000 + 3), DS_OK);
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    EXPECT_EQ(play, 4000u);
    // A position equal to the buffer size is one past the end.
    EXPECT_EQ(b->SetCurrentPosition(44100 * 4), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    // Setting the position does not stop a playing buffer.
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    b->Release();
}

TEST_F(DSoundTest, OneShotEndsByTheClockAndLoopKeepsPlaying)
{
    IDirectSoundBuffer* once = nullptr;
    IDirectSoundBuffer* loop = nullptr;
    // 2205 frames of 2 bytes each last 100 ms at 22050 Hz.
    ASSERT_EQ(Create(Format(1, 22050, 16), 2205 * 2, &once), DS_OK); // 100 ms
    ASSERT_EQ(Create(Format(1, 22050, 16), 2205 * 2, &loop), DS_OK);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    DWORD status = 0;
    PavoClockAdvance(99);
    once->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    // At exactly 100 ms the last frame has played.
    PavoClockAdvance(1);
    once->GetStatus(&status);
    EXPECT_EQ(status, 0u) << "a one-shot stops when its last frame has played";
    loop->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    PavoClockAdvance(150);
    DWORD play = 0;
    loop->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 1102u * 2); // 250 ms into a 100 ms loop: 50 ms in, at 22050 Hz
    once->GetCurrentPosition(&play, nullptr);
    // A one-shot that has ended reads position 0.
    EXPECT_EQ(play, 0u);
    once->Release();
    loop->Release();
}

TEST_F(DSoundTest, VolumePanAndFrequencyRangesAndReadBack)
{
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(Create(Format(1, 22050, 16), 1000, &b), DS_OK);
    LONG v = 1;
    DWORD hz = 0;
    EXPECT_EQ(b->GetFrequency(&hz), DS_OK);
    // A new buffer's frequency is its format's rate.
    EXPECT_EQ(hz, 22050u);
    struct
    {
        LONG volume, pan;
        DWORD frequency;
        HRESULT expected;
    } cases[] = {
        {0, 0, 100, DS_OK},     {-10000, -10000, 100000, DS_OK},     {1, 0, 22050, DSERR_INVALIDPARAM},
        {-10001, 0, 22050, DSERR_INVALIDPARAM}, {0, 10001, 22050, DSERR_INVALIDPARAM}, {0, 0, 99, DSERR_INVALIDPARAM},
        {0, 0, 100001, DSERR_INVALIDPARAM},
    };
    // Each row sets volume, pan and frequency in turn and stops at the first failure. The rows
    // show volume from -10000 to 0, pan from -10000 to 10000, and frequency from 100 to 100000.
    for (const auto& c : cases) {
        HRESULT got = b->SetVolume(c.volume);
        if (SUCCEEDED(got))
            got = b->SetPan(c.pan);
        if (SUCCEEDED(got))
            got = b->SetFrequency(c.frequency);
        EXPECT_EQ(got, c.expected) << c.volume << " " << c.pan << " " << c.frequency;
    }
    EXPECT_EQ(b->SetVolume(-605), DS_OK);
    EXPECT_EQ(b->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -605);
    EXPECT_EQ(b->SetPan(-300), DS_OK);
    EXPECT_EQ(b->GetPan(&v), DS_OK);
    EXPECT_EQ(v, -300);
    EXPECT_EQ(b->SetFrequency(44100), DS_OK);
    EXPECT_EQ(b->GetFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 44100u);
    // DSBFREQUENCY_ORIGINAL returns to the format's 22050.
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(b->GetFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 22050u);
    b->Release();
}

TEST_F(DSoundTest, DuplicatesShareDataButNotState)
{
    IDirectSoundBuffer* original = nullptr;
    ASSERT_EQ(Create(Format(1, 44100, 16), 44100 * 2, &original), DS_OK);
    ASSERT_EQ(original->SetVolume(-1000), DS_OK);
    ASSERT_EQ(original->SetFrequency(30000), DS_OK);
    IDirectSoundBuffer* dup = nullptr;
    // The duplicate starts with the original's volume and frequency.
    ASSERT_EQ(ds->DuplicateSoundBuffer(original, &dup), DS_OK);
    LONG v = 0;
    DWORD hz = 0, play = 0, status = 0;
    dup->GetVolume(&v);
    dup->GetFrequency(&hz);
    EXPECT_EQ(v, -1000);
    EXPECT_EQ(hz, 30000u);
    // Own state: the duplicate plays while the original stays put.
    ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
    PavoClockAdvance(10);
    dup->GetCurrentPosition(&play, nullptr);
    EXPECT_GT(play, 0u);
    original->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(dup->SetVolume(0), DS_OK);
    original->GetVolume(&v);
    EXPECT_EQ(v, -1000);
    // Shared data, kept alive by the duplicate after the original is gone.
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(original->Lock(0, 8, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    std::memset(p1, 0x5A, 8);
    ASSERT_EQ(original->Unlock(p1, 8, nullptr, 0), DS_OK);
    // The original drops to zero references, yet the data written through it can still be read
    // from the duplicate, which keeps playing.
    EXPECT_EQ(original->Release(), 0u);
    std::vector<uint8_t> seen = ReadBack(dup, 8);
    EXPECT_EQ(seen, std::vector<uint8_t>(8, 0x5A));
    dup->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);

    DSBUFFERDESC1 desc{sizeof(DSBUFFERDESC1), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), &primary, nullptr), DS_OK);
    IDirectSoundBuffer* none = nullptr;
    // A primary cannot be duplicated.
    EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &none), DSERR_INVALIDCALL);
    primary->Release();
    dup->Release();
}

TEST_F(DSoundTest, ReferenceCountsAndTheObjectOutlivedByItsBuffers)
{
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(Create(Format(1, 44100, 16), 44100 * 2, &b), DS_OK);
    EXPECT_EQ(b->AddRef(), 2u);
    EXPECT_EQ(b->Release(), 1u);
    void* same = nullptr;
    // Asking for the buffer's own interface returns the same pointer with one more reference,
    // which the next Release drops.
    EXPECT_EQ(b->QueryInterface(IID_IDirectSoundBuffer, &same), DS_OK);
    EXPECT_EQ(same, b);
    EXPECT_EQ(b->Release(), 1u);
    EXPECT_EQ(b->QueryInterface(IID_IDirectSound, &same), E_NOINTERFACE);
    EXPECT_EQ(ds->AddRef(), 2u);
    EXPECT_EQ(ds->Release(), 1u);

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The object's last reference goes while a buffer is still looping. ds is cleared so that
    // TearDown does not release it a second time.
    EXPECT_EQ(ds->Release(), 0u);
    ds = nullptr;
    // The buffer fell silent with its object and is still safe to ask and release.
    DWORD status = 1;
    EXPECT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    // The orphaned buffer still answers queries and can be released, but playing needs the object
    // it lost.
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_UNINITIALIZED);
    EXPECT_EQ(b->Release(), 0u);
}

TEST_F(DSoundTest, InjectedFaultsAnswerTheChosenError)
{
    // DirectSound names map to their results, and any other name, including a DirectDraw one,
    // gives S_OK.
    EXPECT_EQ(PavoDSoundResultByName("DSERR_OUTOFMEMORY"), DSERR_OUTOFMEMORY);
    EXPECT_EQ(PavoDSoundResultByName("DSERR_ALLOCATED"), DSERR_ALLOCATED);
    EXPECT_EQ(PavoDSoundResultByName("DSERR_INVALIDCALL"), DSERR_INVALIDCALL);
    EXPECT_EQ(PavoDSoundResultByName("DDERR_GENERIC"), S_OK); // not a DirectSound name
    EXPECT_EQ(PavoDSoundResultByName("nonsense"), S_OK);

    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(Create(Format(1, 44100, 16), 400, &b), DS_OK);
    // Faults are keyed by call name and stay set until cleared. Buffer b was created before they
    // were set, so its Lock is the only call on it that the faults reach.
    PavoDSoundSetFault("DirectSoundCreate", DSERR_NODRIVER);
    PavoDSoundSetFault("SetCooperativeLevel", DSERR_ALLOCATED);
    PavoDSoundSetFault("CreateSoundBuffer", DSERR_OUTOFMEMORY);
    PavoDSoundSetFault("Lock", DSERR_INVALIDCALL);
    PavoDSoundSetFault("DuplicateSoundBuffer", DSERR_UNINITIALIZED);
    IDirectSound* other = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &other, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(ds->SetCooperativeLevel(Window(), DSSCL_PRIORITY), DSERR_ALLOCATED);
    EXPECT_EQ(ds->SetCooperativeLevel(Window(), DSSCL_NORMAL), DS_OK) << "only the priority level fails";
    IDirectSoundBuffer* c = nullptr;
    EXPECT_EQ(Create(Format(1, 44100, 16), 400, &c), DSERR_OUTOFMEMORY);
    void* p1 = nullptr;
    DWORD n1 = 0;
    EXPECT_EQ(b->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    IDirectSoundBuffer* dup = nullptr;
    EXPECT_EQ(ds->DuplicateSoundBuffer(b, &dup), DSERR_UNINITIALIZED);
    // Clearing the faults lets the same Lock succeed again.
    PavoDSoundClearFaults();
    EXPECT_EQ(b->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    b->Unlock(p1, n1, nullptr, 0);
    b->Release();
}
