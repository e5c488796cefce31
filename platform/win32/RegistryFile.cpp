/*
 * Packs a key's values into one byte string and back: an 8-byte magic header, then per value a
 * little-endian name length, type and data length, followed by the name and data bytes. Parsing
 * rejects the whole file, leaving the vector empty, on a wrong header, a truncated record, or a
 * length or count past the limits.
 */
#include "platform/win32/RegistryFile.h"

#include <cstring>

namespace Pavo::Platform {
namespace {

constexpr char kMagic[8] = {'P', 'A', 'V', 'O', 'R', 'E', 'G', '1'};

void PutU32(std::string& out, uint32_t v)
{
    // Writes the lowest byte first, so 0x01020304 becomes bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(const std::string& bytes, size_t pos)
{
    uint32_t v = 0;
    // The caller must ensure four bytes remain at pos; the parser checks for 12 before reading a
    // record header.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    return v;
}

} // namespace

std::string SerializeRegistryValues(const std::vector<RegistryValue>& values)
{
    std::string out(kMagic, sizeof kMagic);
    for (const RegistryValue& v : values) {
        PutU32(out, static_cast<uint32_t>(v.name.size()));
        PutU32(out, v.type);
        PutU32(out, static_cast<uint32_t>(v.data.size()));
        out += v.name;
        out += v.data;
    }
    return out;
}

bool ParseRegistryValues(const std::string& bytes, std::vector<RegistryValue>& values)
{
    values.clear();
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return false;
    size_t pos = sizeof kMagic;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 12 || values.size() >= kRegistryMaxValues) {
            values.clear();
            return false;
        }
        uint32_t nameLen = GetU32(bytes, pos), type = GetU32(bytes, pos + 4),
                 dataLen = GetU32(bytes, pos + 8);
        pos += 12;
        // Each length is bounded first, then the sum is taken in size_t and compared with the
        // bytes remaining, so the check cannot overflow.
        if (nameLen > kRegistryMaxNameBytes || dataLen > kRegistryMaxDataBytes ||
            static_cast<size_t>(nameLen) + dataLen > bytes.size() - pos) {
            values.clear();
            return false;
        }
        RegistryValue v;
        v.name = bytes.substr(pos, nameLen);
        v.type = type;
        v.data = bytes.substr(pos + nameLen, dataLen);
        pos += static_cast<size_t>(nameLen) + dataLen;
        values.push_back(std::move(v));
    }
    return true;
}

} // namespace Pavo::Platform
