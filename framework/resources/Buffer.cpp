/*
 * Packs values into a byte vector bit by bit, least significant bit first, and reads them back
 * from a separate read position. Writes always append at the end of the data, so WriteU8 can OR
 * into the last byte. The wider integers, bools, strings and blocks are all built from WriteU8 and
 * ReadU8, so they work at any bit offset.
 */
#include "framework/resources/Buffer.h"

#include <algorithm>

namespace Pavo {

void Buffer::Clear()
{
    mData.clear();
    mSizeBits = 0;
    mReadBits = 0;
    mWriteBits = 0;
}

void Buffer::WriteBits(uint32_t value, int count)
{
    if (count < 0 || count > 32)
        return;
    for (int i = 0; i < count; ++i) {
        // A zero byte is added each time the position reaches a byte boundary, so mData holds
        // exactly the bytes the bits touch; e.g. WriteBits(5, 3) on an empty buffer gives one byte
        // 0x05 and position 3.
        if (mWriteBits % 8 == 0)
            mData.push_back(0);
        if (value & (1u << i))
            mData[static_cast<size_t>(mWriteBits / 8)] |= static_cast<uint8_t>(1u << (mWriteBits % 8));
        ++mWriteBits;
    }
    mSizeBits = std::max(mSizeBits, mWriteBits);
}

void Buffer::WriteU8(uint8_t value)
{
    // Continuing that example, WriteU8(0xAB) at shift 3 ORs 0x58 (0xAB << 3, cut to 8 bits) into
    // byte 0, making 0x5D, and appends 0xAB >> 5 = 0x05 as the new last byte.
    int shift = mWriteBits % 8;
    if (shift != 0) {
        mData.back() |= static_cast<uint8_t>(value << shift);
        mData.push_back(static_cast<uint8_t>(value >> (8 - shift)));
    } else {
        mData.push_back(value);
    }
    mWriteBits += 8;
    mSizeBits = std::max(mSizeBits, mWriteBits);
}

void Buffer::WriteU16(uint16_t value)
{
    WriteU8(static_cast<uint8_t>(value));
    WriteU8(static_cast<uint8_t>(value >> 8));
}

void Buffer::WriteU32(uint32_t value)
{
    WriteU16(static_cast<uint16_t>(value));
    WriteU16(static_cast<uint16_t>(value >> 16));
}

void Buffer::WriteBool(bool value)
{
    WriteU8(value ? 1 : 0);
}

bool Buffer::WriteString16(const std::string& text)
{
    if (text.size() > kMaxString16)
        return false;
    WriteU16(static_cast<uint16_t>(text.size()));
    WriteBlock(text.data(), text.size());
    return true;
}

void Buffer::WriteBlock(const void* bytes, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        WriteU8(p[i]);
}

uint32_t Buffer::ReadBits(int count, bool signExtend)
{
    count = std::clamp(count, 0, 32);
    uint32_t result = 0;
    bool lastBit = false;
    for (int i = 0; i < count && static_cast<size_t>(mReadBits / 8) < mData.size(); ++i) {
        lastBit = (mData[static_cast<size_t>(mReadBits / 8)] >> (mReadBits % 8)) & 1u;
        if (lastBit)
            result |= 1u << i;
        ++mReadBits;
    }
    // The last bit read is the sign: ReadBits(3, true) over bits 101 gives 5 | (~0u << 3) =
    // 0xFFFFFFFD, that is -3; at 32 bits the shift by 32 is avoided.
    if (signExtend && lastBit && count < 32)
        result |= ~0u << count;
    return result;
}

uint8_t Buffer::ReadU8()
{
    // Rounding up requires the following byte to exist when the position is unaligned, since the
    // value then spans two bytes.
    if (static_cast<size_t>((mReadBits + 7) / 8) >= mData.size())
        return 0;
    size_t index = static_cast<size_t>(mReadBits / 8);
    int shift = mReadBits % 8;
    uint8_t value;
    if (shift == 0)
        value = mData[index];
    else
        value = static_cast<uint8_t>((mData[index] >> shift) | (mData[index + 1] << (8 - shift)));
    mReadBits += 8;
    return value;
}

uint16_t Buffer::ReadU16()
{
    uint16_t low = ReadU8();
    uint16_t high = ReadU8();
    return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Buffer::ReadU32()
{
    uint32_t low = ReadU16();
    uint32_t high = ReadU16();
    return low | (high << 16);
}

bool Buffer::ReadBool()
{
    return ReadU8() != 0;
}

std::string Buffer::ReadString16()
{
    // Read as signed, so a stored length of 0x8000 or more comes back negative and gives the empty
    // string.
    int16_t length = static_cast<int16_t>(ReadU16());
    if (length <= 0)
        return std::string();
    std::string text(static_cast<size_t>(length), '\0');
    ReadBlock(text.data(), text.size());
    return text;
}

void Buffer::ReadBlock(void* destination, size_t count)
{
    uint8_t* p = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i)
        p[i] = ReadU8();
}

} // namespace Pavo
