// A growable byte array with independent bit-level read and write positions. Values are
// stored least significant byte first and, inside a byte, least significant bit first, with
// no alignment: a value written at an odd bit position straddles two bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class Buffer
{
public:
    // The longest string WriteString16 stores: its length is read back as a signed 16-bit value.
    static constexpr size_t kMaxString16 = 0x7FFF;

    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();

    // Appends the low `count` bits (0..32) of the value; other counts write nothing.
    void WriteBits(uint32_t value, int count);
    void WriteU8(uint8_t value);
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteBool(bool value);
    // The length as 16 bits, then the bytes. A text longer than kMaxString16 is refused
    // (nothing written, false), since it could not be read back.
    bool WriteString16(const std::string& text);
    void WriteBlock(const void* bytes, size_t count);

    // Reads past the end give 0 and leave the read position where it was.
    uint32_t ReadBits(int count, bool signExtend = false);
    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    bool ReadBool();
    // A length of 0 or below gives the empty string.
    std::string ReadString16();
    void ReadBlock(void* destination, size_t count);

    // Null when empty.
    const uint8_t* Bytes() const { return mData.empty() ? nullptr : mData.data(); }
    int ByteSize() const { return (mSizeBits + 7) / 8; }
    bool IsReadDone() const { return mReadBits >= mSizeBits; }

    int SizeInBits() const { return mSizeBits; }
    int ReadPosition() const { return mReadBits; }
    int WritePosition() const { return mWriteBits; }

private:
    std::vector<uint8_t> mData;
    int mSizeBits = 0;
    int mReadBits = 0;
    int mWriteBits = 0;
};

} // namespace Pavo
