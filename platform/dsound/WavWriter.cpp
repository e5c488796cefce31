/*
 * Writes a 16-bit PCM WAV file in three steps. Open writes a 44-byte header with both sizes set to
 * zero. Each Append adds sample bytes at the end of the file, then rewrites the RIFF size at
 * offset 4 and the data size at offset 40. Close patches the sizes once more and closes the file.
 */
#include "platform/dsound/WavWriter.h"

#include <vector>

namespace Pavo::Audio {

namespace {

// The largest data size for which the RIFF size (36 plus the data bytes) still fits its 32-bit
// field.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;

// Emits the low bytes of value, least significant first; PutLE(out, 0x1234, 2) adds 0x34 and then
// 0x12.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

WavWriter::~WavWriter()
{
    Close();
}

bool WavWriter::Open(const std::string& path, uint32_t rate, uint16_t channels)
{
    Close();
    mFile = std::fopen(path.c_str(), "wb");
    if (!mFile)
        return false;
    mChannels = channels;
    mDataBytes = 0;
    std::vector<uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    PutLE(header, 36, 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(header, 16, 4);
    PutLE(header, 1, 2); // PCM
    PutLE(header, channels, 2);
    PutLE(header, rate, 4);
    // Byte rate and block align assume two bytes per sample; 44100 Hz stereo gives 176400 and 4.
    PutLE(header, rate * channels * 2, 4);
    PutLE(header, channels * 2u, 2);
    PutLE(header, 16, 2);
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    PutLE(header, 0, 4);
    if (std::fwrite(header.data(), 1, header.size(), mFile) != header.size() || std::fflush(mFile) != 0) {
        Close();
        return false;
    }
    return true;
}

bool WavWriter::Append(const int16_t* samples, size_t count)
{
    if (!mFile)
        return false;
    uint64_t bytes = static_cast<uint64_t>(count) * 2;
    // The whole batch is refused rather than written in part when it would pass the limit, so the
    // file stays consistent.
    if (mDataBytes + bytes > kMaxDataBytes)
        return false;
    std::vector<uint8_t> le(bytes);
    for (size_t i = 0; i < count; ++i) {
        uint16_t v = static_cast<uint16_t>(samples[i]);
        le[2 * i] = static_cast<uint8_t>(v);
        le[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    // UpdateSizes leaves the file position inside the header, so each write must first seek back
    // to the end.
    if (std::fseek(mFile, 0, SEEK_END) != 0 || std::fwrite(le.data(), 1, le.size(), mFile) != le.size())
        return false;
    mDataBytes += bytes;
    return UpdateSizes();
}

bool WavWriter::UpdateSizes()
{
    std::vector<uint8_t> riff, data;
    PutLE(riff, static_cast<uint32_t>(36 + mDataBytes), 4);
    PutLE(data, static_cast<uint32_t>(mDataBytes), 4);
    bool ok = std::fseek(mFile, 4, SEEK_SET) == 0 && std::fwrite(riff.data(), 1, 4, mFile) == 4 &&
              std::fseek(mFile, 40, SEEK_SET) == 0 && std::fwrite(data.data(), 1, 4, mFile) == 4 &&
              std::fflush(mFile) == 0;
    return ok;
}

void WavWriter::Close()
{
    if (mFile) {
        UpdateSizes();
        std::fclose(mFile);
        mFile = nullptr;
    }
}

} // namespace Pavo::Audio
