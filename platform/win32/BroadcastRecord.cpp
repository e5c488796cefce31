/*
 * Turns a registered message's name and two numbers into the byte record the header describes, and
 * turns such a record back into them. The writer cuts the name to kBroadcastNameMax bytes. The
 * parser accepts only a record of exact length, so anything the writer makes from a non-empty name
 * parses back.
 */
#include "platform/win32/BroadcastRecord.h"

#include <cstring>

namespace Pavo::Platform {

namespace {

constexpr char kMagic[8] = {'P', 'A', 'V', 'O', 'M', 'S', 'G', '1'};

// Appends the low `bytes` bytes of v, least significant first: PutLe(out, 0x0102, 2) adds 0x02 and
// then 0x01.
void PutLe(std::string& out, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint64_t GetLe(const uint8_t* p, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

} // namespace

std::string WriteBroadcastRecord(const std::string& name, uint64_t wParam, uint64_t lParam)
{
    std::string out(kMagic, sizeof kMagic);
    // The cut counts bytes, so a 300-byte name travels as its first 255 bytes and its 16-bit
    // length never goes above 255.
    const std::string cut = name.substr(0, kBroadcastNameMax);
    PutLe(out, cut.size(), 2);
    out += cut;
    PutLe(out, wParam, 8);
    PutLe(out, lParam, 8);
    return out;
}

bool ParseBroadcastRecord(const uint8_t* data, size_t size, std::string* name, uint64_t* wParam,
                          uint64_t* lParam)
{
    if (!data || size < sizeof kMagic + 2 || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        return false;
    const size_t nameSize = static_cast<size_t>(GetLe(data + sizeof kMagic, 2));
    if (nameSize == 0 || nameSize > kBroadcastNameMax)
        return false;
    const size_t nameAt = sizeof kMagic + 2;
    // The size must match exactly: a 5-byte name needs 8 + 2 + 5 + 16 = 31 bytes, and a record
    // with bytes missing or left over fails.
    if (size != nameAt + nameSize + 16)
        return false;
    // Any output pointer may be null to skip that field. Nothing is written unless the whole
    // record has passed the checks.
    if (name)
        name->assign(reinterpret_cast<const char*>(data + nameAt), nameSize);
    if (wParam)
        *wParam = GetLe(data + nameAt + nameSize, 8);
    if (lParam)
        *lParam = GetLe(data + nameAt + nameSize + 8, 8);
    return true;
}

} // namespace Pavo::Platform
