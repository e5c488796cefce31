/*
 * Decodes music held in memory to PCM: DecodeMusicImage picks Ogg or RIFF by the first four bytes.
 * Ogg goes through the Tremor decoder, which reads the image with the read, seek and tell
 * callbacks below; all three share one MemoryReader cursor. ReadMusicFile loads a whole file into
 * a byte vector for that path. Both the file read and the decoded output are held to
 * kMaxMusicBytes.
 */
#include "platform/bass/MusicDecoder.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <tremor/ivorbisfile.h>

#include "platform/dsound/RiffWave.h"
#include "platform/win32/PathResolver.h"

namespace Pavo::Audio {

namespace {

// A read cursor over a block the caller owns; ReadMemory and SeekMemory keep pos within 0..size.
struct MemoryReader
{
    const uint8_t* data;
    size_t size;
    size_t pos;
};

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0)
        return 0;
    // Only whole items are read: with size 4, 10 bytes left and count 5, this gives 2 items (8
    // bytes), and the last 2 bytes stay unread; size 0 returned early so this never divides by
    // zero.
    size_t items = std::min(count, (r->size - r->pos) / size);
    std::memcpy(buffer, r->data + r->pos, items * size);
    r->pos += items * size;
    return items;
}

int SeekMemory(void* source, ogg_int64_t offset, int origin)
{
    auto* r = static_cast<MemoryReader*>(source);
    ogg_int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<ogg_int64_t>(r->pos)
                                                                   : static_cast<ogg_int64_t>(r->size);
    ogg_int64_t to = base + offset;
    // A target before 0 or past the end leaves pos as it was and reports -1.
    if (to < 0 || to > static_cast<ogg_int64_t>(r->size))
        return -1;
    r->pos = static_cast<size_t>(to);
    return 0;
}

long TellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryReader*>(source)->pos);
}

} // namespace

bool DecodeOggImage(const uint8_t* image, size_t size, PcmData& out)
{
    MemoryReader reader{image, size, 0};
    OggVorbis_File vorbis;
    // No close callback: the block belongs to the caller and outlives the decoder.
    ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    if (ov_open_callbacks(&reader, &vorbis, nullptr, 0, callbacks) < 0)
        return false;
    vorbis_info* info = ov_info(&vorbis, -1);
    // Only mono or stereo at 100..100000 Hz is accepted; a refused layout still reaches ov_clear
    // and returns false.
    bool ok = info && (info->channels == 1 || info->channels == 2) && info->rate >= 100 && info->rate <= 100000;
    if (ok) {
        out.format.channels = static_cast<uint16_t>(info->channels);
        out.format.bitsPerSample = 16;
        out.format.rate = static_cast<uint32_t>(info->rate);
        out.bytes.clear();
        // Room for the stated length at once: growing by doubling moves the samples again and again
        // into fresh memory, and faulting that in cost more than decoding. Only room: the stated
        // length is not trusted below.
        const ogg_int64_t stated = ov_pcm_total(&vorbis, -1);
        if (stated > 0) {
            // The stated sample count times the frame size, capped so that a wild header cannot
            // reserve past kMaxMusicBytes.
            const uint64_t bytes = static_cast<uint64_t>(stated) * out.format.BlockAlign();
            out.bytes.reserve(static_cast<size_t>(std::min<uint64_t>(bytes, kMaxMusicBytes)));
        }
        // Read to the end rather than trusting the stated length: a cut file keeps what decodes.
        char chunk[8192];
        int section = 0;
        for (;;) {
            long got = ov_read(&vorbis, chunk, sizeof chunk, &section);
            // A hole is a gap in the data; decoding goes on after it.
            if (got == OV_HOLE)
                continue;
            // 0 is the end of the stream and a negative value is any other error; both keep what
            // has been decoded so far.
            if (got <= 0)
                break;
            // A chained file may change its layout midway; keep only the first layout.
            vorbis_info* now = ov_info(&vorbis, section);
            if (!now || now->channels != info->channels || now->rate != info->rate)
                break;
            // Passing the cap fails the whole decode instead of truncating it.
            if (out.bytes.size() + static_cast<size_t>(got) > kMaxMusicBytes) {
                ok = false;
                break;
            }
            out.bytes.insert(out.bytes.end(), chunk, chunk + got);
        }
        // Drops a trailing partial frame: with a BlockAlign of 4, 1002 bytes become 1000.
        out.bytes.resize(out.bytes.size() - out.bytes.size() % out.format.BlockAlign());
    }
    ov_clear(&vorbis);
    return ok;
}

bool DecodeMusicImage(const uint8_t* image, size_t size, PcmData& out)
{
    // Fewer than 4 bytes, or any other leading bytes, are refused.
    if (size >= 4 && std::memcmp(image, "OggS", 4) == 0)
        return DecodeOggImage(image, size, out);
    if (size >= 4 && std::memcmp(image, "RIFF", 4) == 0)
        return ParsePcmWave(image, size, out);
    return false;
}

bool ReadMusicFile(const char* name, std::vector<uint8_t>& out)
{
    std::string path = Platform::ResolveAnsiPath(name);
    std::error_code ec;
    // Directories and missing paths fail here, before any open.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    // The size comes from seeking to the end; a failed tellg (-1) or a file over the cap is
    // refused before anything is allocated.
    if (size < 0 || static_cast<uint64_t>(size) > kMaxMusicBytes)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(static_cast<size_t>(size));
    // An empty file succeeds with an empty vector; a short read fails, although out has already
    // been resized.
    return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

} // namespace Pavo::Audio
