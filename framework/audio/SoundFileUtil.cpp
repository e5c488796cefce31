#include "framework/audio/SoundFileUtil.h"

namespace Pavo::SoundFile {

// Measures by seeking to the end and reading the position, then seeks back to where the file was.
// Any failed tell or seek gives -1, and a failed seek back also leaves the position at the end.
long FileSize(PakFile* file)
{
    long here = PakTell(file);
    if (here < 0 || PakSeek(file, 0, SEEK_END) != 0)
        return -1;
    long size = PakTell(file);
    if (PakSeek(file, here, SEEK_SET) != 0)
        return -1;
    return size;
}

bool ReadLE16(PakFile* file, uint16_t& value)
{
    uint8_t b[2];
    if (PakRead(b, 1, 2, file) != 2)
        return false;
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    value = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool ReadLE32(PakFile* file, uint32_t& value)
{
    uint8_t b[4];
    if (PakRead(b, 1, 4, file) != 4)
        return false;
    value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool ReadBE32(PakFile* file, uint32_t& value)
{
    uint8_t b[4];
    if (PakRead(b, 1, 4, file) != 4)
        return false;
    // High byte first: the bytes 00 00 01 00 give 256. b[0] is widened before its 24-bit shift so
    // that a top byte over 127 stays unsigned.
    value = (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
    return true;
}

WAVEFORMATEX PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // For example, 2 channels of 16 bits at 44100 give an alignment of 4 bytes and 176400 bytes a
    // second.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

} // namespace Pavo::SoundFile
