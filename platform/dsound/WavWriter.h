// A growing 16-bit PCM WAV file whose header always matches what has been written: the sizes
// are rewritten after each append, so the file is complete even if the process ends abruptly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace Pavo::Audio {

class WavWriter
{
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (truncates) the file and writes the header of an empty stream.
    bool Open(const std::string& path, uint32_t rate, uint16_t channels);
    // Appends interleaved samples and brings the header up to date; false once the file is full
    // (the 4 GiB limit of the format) or a write failed.
    bool Append(const int16_t* samples, size_t count);
    void Close();
    bool IsOpen() const { return mFile != nullptr; }
    uint64_t DataBytes() const { return mDataBytes; }

private:
    bool UpdateSizes();

    FILE* mFile = nullptr;
    uint64_t mDataBytes = 0;
    uint16_t mChannels = 0;
};

} // namespace Pavo::Audio
