/*
 * Reads a Sun .au file from the file layer into a sound slot's DirectSound buffer. It checks the
 * ".snd" magic and five big-endian header words, accepts only mu-law and 8-bit linear data, and
 * converts mu-law to 16-bit samples through SunMuLawSample. Any failure after the slot buffer
 * exists drops that buffer, and success records the decoded byte size with SetSlotDataSize.
 */
#include <cstring>
#include <vector>

#include "framework/audio/DSoundManager.h"
#include "framework/audio/SoundFileUtil.h"
#include "framework/audio/SoundLoaders.h"

namespace Pavo {

using namespace SoundFile;

namespace {

constexpr uint32_t kAuUnknownSize = 0xFFFFFFFFu; // "to the end of the file"
constexpr uint32_t kAuMuLaw = 1;
constexpr uint32_t kAuLinear8 = 2;

} // namespace

// The top bit gives the sign, with a set bit meaning positive. The byte with that bit forced on
// picks a range, whose linear piece gives the magnitude, and the result is scaled by 4. Traced:
// 255 gives 0, 240 gives 120 and 0 gives -1020.
int16_t SunMuLawSample(uint8_t b)
{
    int sign = b >= 128 ? 1 : -1;
    int l = b | 0x80;
    int m = 0;
    if (l >= 240)
        m = 2 * (255 - l);
    else if (l >= 224)
        m = (247 - l) * 4;
    else if (l >= 208)
        m = (235 - l) * 8;
    else if (l >= 192)
        m = (221 - l) * 16;
    else if (l >= 176)
        m = (206 - l) * 32;
    else if (l >= 160)
        m = 12192 - 64 * l;
    else if (l >= 144)
        m = 22368 - 128 * l;
    else if (l >= 129)
        m = 40672 - 256 * l;
    else
        m = 255;
    return static_cast<int16_t>(sign * m * 4);
}

bool LoadAuSound(const char* fileName, DSoundManager* manager, int id)
{
    FileGuard file(PakOpen(fileName));
    if (!file.Get())
        return false;
    char magic[4];
    if (PakRead(magic, 1, 4, file.Get()) != 4 || std::memcmp(magic, ".snd", 4) != 0)
        return false;
    uint32_t offset = 0, count = 0, encoding = 0, rate = 0, channels = 0;
    if (!ReadBE32(file.Get(), offset) || !ReadBE32(file.Get(), count) || !ReadBE32(file.Get(), encoding) ||
        !ReadBE32(file.Get(), rate) || !ReadBE32(file.Get(), channels))
        return false;
    if (encoding != kAuMuLaw && encoding != kAuLinear8)
        return false;
    const long fileSize = FileSize(file.Get());
    if (fileSize < 0 || offset > static_cast<uint64_t>(fileSize))
        return false;
    uint64_t available = static_cast<uint64_t>(fileSize) - offset;
    // An unknown size means the rest of the file. With 1000 bytes and a data offset of 24, count
    // becomes 976.
    if (count == kAuUnknownSize)
        count = static_cast<uint32_t>(available);
    else if (count > available)
        return false; // more samples than the file holds
    if (PakSeek(file.Get(), static_cast<long>(offset), SEEK_SET) != 0)
        return false;
    const uint16_t bits = encoding == kAuMuLaw ? 16 : 8;
    // count is in input bytes, one per sample, so mu-law doubles it: 976 bytes become 1952 bytes
    // of 16-bit output.
    uint64_t size = static_cast<uint64_t>(bits) * count / 8;
    if (size > kMaxDecodedSoundBytes || channels > 0xFFFF)
        return false;
    IDirectSoundBuffer* buffer =
        manager->MakeSlotBuffer(id, PcmFormat(static_cast<uint16_t>(channels), rate, bits), static_cast<DWORD>(size));
    if (!buffer)
        return false;
    void* data = nullptr;
    DWORD locked = 0;
    if (FAILED(buffer->Lock(0, 0, &data, &locked, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        manager->DropSlotBuffer(id);
        return false;
    }
    std::vector<uint8_t> raw(count);
    size_t read = PakRead(raw.data(), 1, count, file.Get());
    // The file is closed before decoding. A short read is judged only after Unlock, so the buffer
    // is always unlocked before it is dropped.
    file.Close();
    if (encoding == kAuLinear8) {
        auto* out = static_cast<uint8_t*>(data);
        for (uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<uint8_t>(raw[i] + 128); // signed to unsigned
    } else {
        auto* out = static_cast<uint8_t*>(data);
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t s = static_cast<uint16_t>(SunMuLawSample(raw[i]));
            out[2 * i] = static_cast<uint8_t>(s);
            out[2 * i + 1] = static_cast<uint8_t>(s >> 8);
        }
    }
    if (FAILED(buffer->Unlock(data, locked, nullptr, 0)) || read != count) {
        manager->DropSlotBuffer(id);
        return false;
    }
    manager->SetSlotDataSize(id, static_cast<int32_t>(size));
    return true;
}

} // namespace Pavo
