/*
 * Loads an MP3 through the fmod binding the manager holds and copies the decoded sample into the
 * slot's DirectSound buffer. Without that binding the load simply fails.
 */
#include <cstring>

#include "framework/audio/DSoundManager.h"
#include "framework/audio/FmodInstance.h"
#include "framework/audio/SoundFileUtil.h"
#include "framework/audio/SoundLoaders.h"

namespace Pavo {

bool LoadMp3Sound(const char* fileName, DSoundManager* manager, int id)
{
    FMOD_INSTANCE* fmod = manager->GetFmod();
    if (!fmod)
        return false;
    FSOUND_SAMPLE* sample = fmod->Sample_Load(-1, fileName, 0, 0, 0);
    if (!sample)
        return false;
    unsigned int mode = fmod->Sample_GetMode(sample);
    int rate = 0;
    fmod->Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    // The format has one channel when the mode has the mono flag and two otherwise, and 8 bits
    // with the 8-bit flag and 16 otherwise. The rate is the sample's default frequency.
    WAVEFORMATEX format = SoundFile::PcmFormat((mode & FSOUND_MONO) ? 1 : 2, static_cast<uint32_t>(rate),
                                               (mode & FSOUND_8BITS) ? 8 : 16);
    // The length is in frames, so the byte size is frames times block alignment: 1000 stereo
    // 16-bit frames make 4000 bytes.
    uint64_t size = static_cast<uint64_t>(fmod->Sample_GetLength(sample)) * format.nBlockAlign;
    bool ok = false;
    IDirectSoundBuffer* buffer =
        size <= kMaxDecodedSoundBytes ? manager->MakeSlotBuffer(id, format, static_cast<DWORD>(size)) : nullptr;
    if (buffer) {
        void* data = nullptr;
        DWORD locked = 0;
        if (SUCCEEDED(buffer->Lock(0, 0, &data, &locked, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
            void *part1 = nullptr, *part2 = nullptr;
            unsigned int length1 = 0, length2 = 0;
            // Unlike the buffer's, the sample's lock may fail; the load then fails too.
            if (fmod->Sample_Lock(sample, 0, static_cast<int>(size), &part1, &part2, &length1, &length2) && part1) {
                // Copies no more than the size the buffer lock returned.
                std::memcpy(data, part1, length1 < locked ? length1 : locked);
                ok = true;
                fmod->Sample_Unlock(sample, part1, part2, length1, length2);
            }
            ok = SUCCEEDED(buffer->Unlock(data, locked, nullptr, 0)) && ok;
        }
        if (ok)
            manager->SetSlotDataSize(id, static_cast<int32_t>(size));
        else
            manager->DropSlotBuffer(id);
    }
    // Once loaded, the fmod sample is freed on every path, success or not; its data lives on only
    // in the slot buffer.
    fmod->Sample_Free(sample);
    return ok;
}

} // namespace Pavo
