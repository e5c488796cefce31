// fuzz-libs: pavo_resources
// Loads arbitrary bytes into a bit buffer and reads them back through every read operation,
// steered by the first bytes of the input.
#include "framework/resources/Buffer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t steer = size < 16 ? size : 16;
    Pavo::Buffer buffer;
    buffer.WriteBits(size > 0 ? data[0] : 0, static_cast<int>(size % 8));
    buffer.WriteBlock(data + steer, size - steer);
    buffer.WriteBits(0, static_cast<int>(size % 8)); // skip the leading bits again on read
    buffer.ReadBits(static_cast<int>(size % 8));

    uint8_t block[64];
    for (size_t round = 0; round < 4096 && !buffer.IsReadDone(); ++round) {
        uint8_t op = steer ? data[round % steer] : 0;
        switch (op % 9) {
        case 0:
            buffer.ReadBits(op / 9 % 40 - 4, (op & 0x80) != 0);
            break;
        case 1:
            buffer.ReadU8();
            break;
        case 2:
            buffer.ReadU16();
            break;
        case 3:
            buffer.ReadU32();
            break;
        case 4:
            buffer.ReadBool();
            break;
        case 5:
            buffer.ReadString16();
            break;
        case 6:
            buffer.ReadBlock(block, op % sizeof block);
            break;
        case 7:
            buffer.WriteString16(std::string(op, 'x'));
            break;
        default:
            buffer.WriteBits(op, op % 33);
            break;
        }
        if (buffer.ReadPosition() > buffer.ByteSize() * 8 + 8)
            __builtin_trap();
    }
    return 0;
}
