/*
 * Decodes an Ogg Vorbis file with the Tremor decoder into a 16-bit PCM slot buffer of one or two
 * channels, reading through the file layer by four callbacks. Once ov_open_callbacks succeeds,
 * every exit goes through ov_clear.
 */
#include <tremor/ivorbisfile.h>

#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundFileUtil.h"
#include "framework/audio/SoundLoaders.h"

namespace Pavo {

using namespace SoundFile;

namespace {

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source)
{
    return PakRead(buffer, size, count, static_cast<PakFile*>(source));
}

int SeekCallback(void* source, ogg_int64_t offset, int origin)
{
    if (!source)
        return -1;
    // The file layer takes 32-bit offsets: the low half of the decoder's.
    return PakSeek(static_cast<PakFile*>(source), static_cast<long>(static_cast<int32_t>(offset)), origin);
}

int CloseCallback(void* source)
{
    return PakClose(static_cast<PakFile*>(source));
}

long TellCallback(void* source)
{
    return PakTell(static_cast<PakFile*>(source));
}

} // namespace

bool LoadOggSound(const char* fileName, DSoundManager* manager, int id)
{
    PakFile* file = PakOpen(fileName);
    if (!file)
        return false;
    OggVorbis_File vorbis;
    ov_callbacks callbacks{ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(file, &vorbis, nullptr, 0, callbacks) < 0) {
        PakClose(file); // the decoder did not take the file
        return false;
    }
    // From here the decoder owns the file: ov_clear closes it.
    vorbis_info* info = ov_info(&vorbis, -1);
    ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    // The byte total is checked in 64 bits before it is narrowed to a DWORD. It is frames times
    // channels times 2 bytes, so 1000 stereo frames need 4000 bytes.
    if (!info || info->channels <= 0 || info->channels > 2 || frames < 0 ||
        static_cast<uint64_t>(frames) * info->channels * 2 > kMaxDecodedSoundBytes) {
        ov_clear(&vorbis);
        return false;
    }
    WAVEFORMATEX format = PcmFormat(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
    DWORD size = static_cast<DWORD>(frames) * format.nBlockAlign;
    IDirectSoundBuffer* buffer = manager->MakeSlotBuffer(id, format, size);
    void* data = nullptr;
    DWORD locked = 0;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, &locked, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        manager->DropSlotBuffer(id);
        ov_clear(&vorbis);
        return false;
    }
    char* out = static_cast<char*>(data);
    DWORD missing = size;
    int section = 0;
    // ov_read may return fewer bytes than asked, so each piece is written after the last until the
    // buffer is full. An end of stream or an error (0 or less) stops the loop early and leaves
    // missing above 0.
    while (missing > 0) {
        long got = ov_read(&vorbis, out + (size - missing), static_cast<int>(missing), &section);
        if (got <= 0)
            break;
        missing -= static_cast<DWORD>(got);
    }
    bool unlocked = SUCCEEDED(buffer->Unlock(data, locked, nullptr, 0));
    ov_clear(&vorbis);
    // A stream shorter than ov_pcm_total promised, or a failed Unlock, drops the slot buffer.
    // Either way the decoder has already been cleared.
    if (missing > 0 || !unlocked) {
        manager->DropSlotBuffer(id);
        return false;
    }
    manager->SetSlotDataSize(id, static_cast<int32_t>(size));
    return true;
}

} // namespace Pavo
