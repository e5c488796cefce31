/*
 * These tests cover a bit-level buffer. Bits pack from the lowest bit of each byte, and multi-byte
 * fields are written little-endian at any bit offset. A read position advances separately from the
 * write position. Reads past the end return zero, and a read that cannot be satisfied leaves the
 * position where it was. Strings carry a 16-bit length prefix with an upper limit, and Clear
 * resets both positions.
 */
#include "framework/resources/Buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pavo;

namespace {

std::vector<uint8_t> BytesOf(const Buffer& b)
{
    // An empty buffer reports a null Bytes, so it is mapped to an empty vector instead of building
    // a range from null.
    return b.Bytes() ? std::vector<uint8_t>(b.Bytes(), b.Bytes() + b.ByteSize()) : std::vector<uint8_t>();
}

} // namespace

TEST(Buffer, UnalignedWritesStraddleBytes)
{
    Buffer b;
    // 0b101 fills the low three bits and 0xFF follows shifted left by 3, giving 0xFD in the first
    // byte and 0x07 in the second.
    b.WriteBits(0b101, 3);
    b.WriteU8(0xFF);
    EXPECT_EQ((std::vector<uint8_t>{0xFD, 0x07}), BytesOf(b));
    EXPECT_EQ(11, b.SizeInBits());
    EXPECT_EQ(2, b.ByteSize());
    EXPECT_EQ(5u, b.ReadBits(3));
    EXPECT_EQ(0xFF, b.ReadU8());
    EXPECT_TRUE(b.IsReadDone());
}

TEST(Buffer, LittleEndianFieldsRoundTripAtEveryBitOffset)
{
    // Offsets 0 to 7 put every later field at each possible misalignment within a byte.
    for (int offset = 0; offset < 8; ++offset) {
        Buffer b;
        b.WriteBits(0x55, offset);
        b.WriteU16(0xBEEF);
        b.WriteU32(0x12345678);
        b.WriteBool(true);
        b.WriteBool(false);
        ASSERT_TRUE(b.WriteString16("name"));
        const uint8_t block[3] = {1, 2, 0xFE};
        b.WriteBlock(block, 3);
        b.WriteBits(0x2A, 6);

        // Only the low offset bits of 0x55 were written; for offset 3 that is 0x55 & 7 = 5.
        EXPECT_EQ(0x55u & ((1u << offset) - 1), b.ReadBits(offset)) << offset;
        EXPECT_EQ(0xBEEF, b.ReadU16()) << offset;
        EXPECT_EQ(0x12345678u, b.ReadU32()) << offset;
        EXPECT_TRUE(b.ReadBool());
        EXPECT_FALSE(b.ReadBool());
        EXPECT_EQ("name", b.ReadString16());
        uint8_t back[3] = {};
        b.ReadBlock(back, 3);
        EXPECT_EQ(0xFE, back[2]);
        EXPECT_EQ(0x2Au, b.ReadBits(6));
        EXPECT_TRUE(b.IsReadDone());
    }
    Buffer aligned;
    aligned.WriteU32(0x11223344);
    // At offset zero the lowest byte of the value comes first.
    EXPECT_EQ((std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11}), BytesOf(aligned));
}

TEST(Buffer, ReadsPastTheEndGiveZeroAndDoNotMove)
{
    Buffer empty;
    EXPECT_EQ(nullptr, empty.Bytes());
    EXPECT_EQ(0, empty.ReadU8());
    EXPECT_EQ(0, empty.ReadPosition());
    EXPECT_EQ(0u, empty.ReadU32());
    EXPECT_EQ("", empty.ReadString16());
    EXPECT_TRUE(empty.IsReadDone());

    Buffer one;
    one.WriteU8(0xAB);
    // 0xAB has its lowest bit set, so the one-bit read returns 1.
    EXPECT_EQ(1u, one.ReadBits(1));
    EXPECT_EQ(0, one.ReadU8()); // needs a second byte at bit 1
    EXPECT_EQ(1, one.ReadPosition());
    // Bits still run to the end of the last byte, then stop.
    EXPECT_EQ(0xABu >> 1, one.ReadBits(10));
    EXPECT_EQ(8, one.ReadPosition());
}

TEST(Buffer, SignExtension)
{
    Buffer b;
    b.WriteBits(0b1001, 4);
    b.WriteBits(0b1001, 4);
    b.WriteBits(0b0110, 4);
    // Read as a signed 4-bit field, 0b1001 is -7, which is 0xFFFFFFF9 as a 32-bit unsigned value.
    EXPECT_EQ(0xFFFFFFF9u, b.ReadBits(4, true));
    EXPECT_EQ(9u, b.ReadBits(4, false));
    EXPECT_EQ(6u, b.ReadBits(4, true));

    // A read cut short by the end extends from the requested width; the gap stays 0.
    Buffer shortRead;
    shortRead.WriteU8(0x80);
    EXPECT_EQ(0xFFFFF000u | 0x80u, shortRead.ReadBits(12, true));

    Buffer full;
    full.WriteU32(0x80000001);
    // At full 32-bit width the value comes back unchanged.
    EXPECT_EQ(0x80000001u, full.ReadBits(32, true));
}

TEST(Buffer, StringLengthsAndLimits)
{
    Buffer b;
    std::string s300(300, 'q');
    ASSERT_TRUE(b.WriteString16(s300));
    // The 2-byte length is followed by 300 bytes; 300 is 0x012C, stored low byte first.
    ASSERT_EQ(302, b.ByteSize());
    EXPECT_EQ(0x2C, b.Bytes()[0]);
    EXPECT_EQ(0x01, b.Bytes()[1]);
    EXPECT_EQ(s300, b.ReadString16());

    Buffer refused;
    // A string longer than kMaxString16 is refused and leaves the buffer empty.
    EXPECT_FALSE(refused.WriteString16(std::string(40000, 'x')));
    EXPECT_EQ(0, refused.ByteSize());
    EXPECT_TRUE(refused.WriteString16(std::string(Buffer::kMaxString16, 'y')));
    EXPECT_EQ(std::string(Buffer::kMaxString16, 'y'), refused.ReadString16());

    // A stored negative length reads as the empty string.
    Buffer negative;
    // 0x8001 has the top bit set, so as a signed 16-bit length it is negative.
    negative.WriteU16(0x8001);
    EXPECT_EQ("", negative.ReadString16());

    // A length beyond the data reads the rest as zero bytes.
    Buffer truncated;
    truncated.WriteU16(4);
    truncated.WriteU8('a');
    EXPECT_EQ(std::string("a\0\0\0", 4), truncated.ReadString16());
}

TEST(Buffer, ClearEmptiesForReuse)
{
    Buffer b;
    b.WriteU32(7);
    b.ReadU8();
    b.Clear();
    EXPECT_EQ(0, b.ByteSize());
    EXPECT_EQ(0, b.ReadPosition());
    EXPECT_EQ(0, b.WritePosition());
    b.WriteBits(1, 1);
    EXPECT_EQ((std::vector<uint8_t>{0x01}), BytesOf(b));
    // Widths above 32 are refused without writing, so the size stays at one bit.
    b.WriteBits(0xFFFFFFFF, 33); // refused
    EXPECT_EQ(1, b.SizeInBits());
}
