/*
 * Parses a RIFF/WAVE image by walking its chunks from offset 12, taking the format from "fmt " and
 * the samples from the first "data" chunk after it. Any other chunk is skipped by its declared
 * size plus the pad byte.
 */
#include "platform/dsound/RiffWave.h"

#include <cstring>

namespace Pavo::Audio {

namespace {

uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

bool ParsePcmWave(const uint8_t* image, size_t size, PcmData& out)
{
    // The RIFF size field at offset 4 is not read; the walk is bounded by size instead.
    if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    size_t pos = 12;
    while (size - pos >= 8) {
        const uint8_t* chunk = image + pos;
        uint32_t chunkSize = Le32(chunk + 4);
        size_t left = size - pos - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Only the first 16 bytes of "fmt " are read; any extension is skipped through
            // chunkSize.
            if (chunkSize < 16 || left < 16)
                return false;
            const uint8_t* f = chunk + 8;
            uint16_t tag = Le16(f), channels = Le16(f + 2), blockAlign = Le16(f + 12), bits = Le16(f + 14);
            uint32_t rate = Le32(f + 4);
            if (tag != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate < 100 ||
                rate > 100000 || blockAlign != channels * bits / 8)
                return false;
            out.format.channels = channels;
            out.format.bitsPerSample = bits;
            out.format.rate = rate;
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                return false;
            // Example: "data" declares 1000 bytes but only 601 remain, in 16-bit stereo: take is
            // 601, trimmed to 600 (150 frames).
            size_t take = chunkSize < left ? chunkSize : left;
            take -= take % out.format.BlockAlign();
            out.bytes.assign(chunk + 8, chunk + 8 + take);
            return true;
        }
        // Summed in 64 bits so that a huge chunkSize cannot wrap. An odd size is padded: a 5-byte
        // chunk at 12 moves pos to 26.
        uint64_t next = static_cast<uint64_t>(pos) + 8 + chunkSize + (chunkSize & 1);
        if (next > size)
            break;
        pos = static_cast<size_t>(next);
    }
    return false;
}

} // namespace Pavo::Audio
