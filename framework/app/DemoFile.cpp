/*
 * Reads and writes demo files and the bit-packed commands inside them. A file is a little-endian
 * header (magic, format version, seed, a length-prefixed version text and, above version 1, a
 * block of named markers), then the total update count and the raw command bytes. Each command is
 * a header of a 4-bit update delta, a short/long flag and a 1- or 5-bit id, followed by a payload
 * that depends on the id; the write and read functions mirror each other field for field. Readers
 * fail rather than read past the end. The rest turns command names, jump texts and markers into
 * text and update counts.
 */
#include "framework/app/DemoFile.h"

#include "platform/win32/WinInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Pavo {

namespace {

constexpr const char* kInvalid = "Invalid demo file.";
// The version text's length field is read as at most this.
constexpr size_t kMaxVersionText = 255;

// Lookups match form and id together, so a short and a long command may share a number.
struct NamedCommand
{
    const char* name;
    bool shortForm;
    int32_t id;
};

// An id without an entry is named "short-N" or "long-N" by DemoCommandName.
constexpr NamedCommand kNames[] = {
    {"mouse-move", true, DEMO_SHORT_MOUSE_MOVE}, {"mouse-button", true, DEMO_SHORT_MOUSE_BUTTON},
    {"mouse-to", false, DEMO_MOUSE_TO},          {"activate", false, DEMO_ACTIVATE},
    {"minimize", false, DEMO_MINIMIZE},          {"key-down", false, DEMO_KEY_DOWN},
    {"key-up", false, DEMO_KEY_UP},              {"char", false, DEMO_CHAR},
    {"close", false, DEMO_CLOSE},                {"mouse-enter", false, DEMO_MOUSE_ENTER},
    {"mouse-leave", false, DEMO_MOUSE_LEAVE},    {"loading-done", false, DEMO_LOADING_DONE},
    {"registry-read", false, DEMO_REGISTRY_READ}, {"registry-write", false, DEMO_REGISTRY_WRITE},
    {"data", false, DEMO_DATA_BLOCK},            {"wheel", false, DEMO_WHEEL},
    {"display", false, DEMO_DISPLAY},            {"filler", false, DEMO_FILLER},
};

int32_t BitsLeft(const Buffer& buffer)
{
    return buffer.SizeInBits() - buffer.ReadPosition();
}

// A little-endian reader over the file's bytes that refuses to read past the end.
class ByteReader
{
public:
    explicit ByteReader(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    int64_t Remaining() const { return static_cast<int64_t>(mBytes.size()) - static_cast<int64_t>(mPos); }
    size_t Position() const { return mPos; }
    bool U16(uint32_t& value) { return Little(2, value); }
    bool U32(uint32_t& value) { return Little(4, value); }
    // Fails without moving when fewer than count bytes are left.
    bool Take(size_t count, std::string& text)
    {
        if (Remaining() < static_cast<int64_t>(count))
            return false;
        text.assign(reinterpret_cast<const char*>(mBytes.data() + mPos), count);
        mPos += count;
        return true;
    }

private:
    bool Little(int count, uint32_t& value)
    {
        if (Remaining() < count)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i)
            value |= static_cast<uint32_t>(mBytes[mPos + static_cast<size_t>(i)]) << (8 * i);
        mPos += static_cast<size_t>(count);
        return true;
    }

    const std::vector<uint8_t>& mBytes;
    size_t mPos = 0;
};

// Markers out of a marker block image; false when the block holds fewer than its count.
bool ParseMarkerBlock(const std::string& block, std::vector<DemoMarker>& markers)
{
    // The block is a 32-bit count, then for each marker a 16-bit name length, the name bytes and a
    // 32-bit update count. Markers are appended and the count is compared with the vector's whole
    // size, so the vector must start empty; a huge count runs out of bytes instead of allocating.
    std::vector<uint8_t> bytes(block.begin(), block.end());
    ByteReader reader(bytes);
    uint32_t count = 0;
    if (!reader.U32(count))
        return false;
    while (markers.size() < count) {
        uint32_t length = 0;
        if (!reader.U16(length))
            break;
        // Read back as a signed 16-bit length, as the bit buffer does: negative means empty.
        int32_t signedLength = static_cast<int16_t>(length);
        DemoMarker marker;
        if (signedLength > 0 && !reader.Take(static_cast<size_t>(signedLength), marker.mName))
            break;
        uint32_t update = 0;
        if (!reader.U32(update))
            break;
        marker.mUpdateCount = static_cast<int32_t>(update);
        markers.push_back(std::move(marker));
    }
    return markers.size() == count;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

std::string DemoCommandName(bool shortForm, int32_t id)
{
    for (const NamedCommand& named : kNames) {
        if (named.shortForm == shortForm && named.id == id)
            return named.name;
    }
    // A long id 20 with no entry, for example, is named "long-20".
    return (shortForm ? "short-" : "long-") + std::to_string(id);
}

bool DemoCommandFromName(const std::string& name, bool& shortForm, int32_t& id)
{
    for (const NamedCommand& named : kNames) {
        if (name == named.name) {
            shortForm = named.shortForm;
            id = named.id;
            return true;
        }
    }
    // Only long ids can be given by number: "long-" and one or two digits up to 31, the range of a
    // 5-bit id, so "long-31" is accepted and "long-32" and "long-100" are not.
    if (name.rfind("long-", 0) == 0 && name.size() > 5 && name.size() <= 7) {
        char* end = nullptr;
        long value = std::strtol(name.c_str() + 5, &end, 10);
        if (*end == '\0' && value >= 0 && value <= 31) {
            shortForm = false;
            id = static_cast<int32_t>(value);
            return true;
        }
    }
    return false;
}

// True for any long id not listed, including ids with no table entry; such a command is its header
// alone.
bool DemoLongIdHasNoPayload(int32_t id)
{
    switch (id) {
    case DEMO_MOUSE_TO:
    case DEMO_ACTIVATE:
    case DEMO_MINIMIZE:
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP:
    case DEMO_CHAR:
    case DEMO_REGISTRY_READ:
    case DEMO_REGISTRY_WRITE:
    case DEMO_DATA_BLOCK:
    case DEMO_WHEEL:
    case DEMO_DISPLAY:
        return false;
    default:
        return true;
    }
}

int32_t WriteDemoCommandHeader(Buffer& buffer, int32_t last, int32_t now, bool shortForm, int32_t id)
{
    // A negative delta is written as zero. Each full kDemoMaxDelta above that limit goes into a
    // filler command with no payload: a delta of 2*kDemoMaxDelta+3 writes two fillers, then the
    // command with delta 3. Returns how many headers were written, fillers included.
    int64_t delta = std::max<int64_t>(int64_t(now) - last, 0);
    int32_t headers = 1;
    while (delta > kDemoMaxDelta) {
        buffer.WriteBits(kDemoMaxDelta, 4);
        buffer.WriteBits(0, 1);
        buffer.WriteBits(DEMO_FILLER, 5);
        delta -= kDemoMaxDelta;
        ++headers;
    }
    buffer.WriteBits(static_cast<uint32_t>(delta), 4);
    buffer.WriteBits(shortForm ? 1 : 0, 1);
    buffer.WriteBits(static_cast<uint32_t>(id), shortForm ? 1 : 5);
    return headers;
}

void WriteDemoCommandPayload(Buffer& buffer, const DemoCommand& c)
{
    // Values are clamped to their field's range, so out-of-range values saturate instead of
    // wrapping: a short mouse move of 40 is stored as 31.
    auto bits = [&](int32_t value, int count) { buffer.WriteBits(static_cast<uint32_t>(value), count); };
    if (c.mShort) {
        if (c.mId == DEMO_SHORT_MOUSE_MOVE) {
            bits(std::clamp(c.mA, -32, 31), 6);
            bits(std::clamp(c.mB, -32, 31), 6);
        } else {
            bits(c.mA != 0, 1);
            bits(std::clamp(c.mB, -4, 3), 3);
        }
        return;
    }
    switch (c.mId) {
    case DEMO_MOUSE_TO:
        // Signed client coordinates: a drag captured outside the window goes negative.
        bits(std::clamp(c.mA, -2048, 2047), 12);
        bits(std::clamp(c.mB, -2048, 2047), 12);
        break;
    case DEMO_ACTIVATE:
    case DEMO_REGISTRY_WRITE:
        bits(c.mA != 0, 1);
        break;
    case DEMO_MINIMIZE:
        buffer.WriteBool(c.mA != 0);
        break;
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP:
        bits(c.mA, 8);
        break;
    case DEMO_CHAR:
        bits(c.mA != 0, 1);
        // The flag picks a 16-bit or an 8-bit character code.
        bits(c.mB, c.mA != 0 ? 16 : 8);
        break;
    case DEMO_REGISTRY_READ:
        // A flag, then, only when it is set, the value type, the byte count and the bytes.
        bits(c.mA != 0, 1);
        if (c.mA != 0) {
            buffer.WriteU32(c.mType);
            buffer.WriteU32(static_cast<uint32_t>(c.mBytes.size()));
            for (uint8_t byte : c.mBytes)
                buffer.WriteU8(byte);
        }
        break;
    case DEMO_DATA_BLOCK:
        buffer.WriteU32(static_cast<uint32_t>(c.mBytes.size()));
        for (uint8_t byte : c.mBytes)
            buffer.WriteU8(byte);
        break;
    case DEMO_WHEEL:
        bits(std::clamp(c.mA, -128, 127), 8);
        break;
    case DEMO_DISPLAY:
        buffer.WriteBool(c.mA != 0);
        buffer.WriteU8(static_cast<uint8_t>(c.mB));
        break;
    default:
        break;
    }
}

bool ReadDemoCommandHeader(Buffer& buffer, int32_t& delta, bool& shortForm, int32_t& id)
{
    // A short header takes 6 bits (4+1+1) and a long one 10 (4+1+5). On failure the read position
    // may already have moved, so callers stop reading.
    int32_t left = BitsLeft(buffer);
    if (left < 6)
        return false;
    delta = static_cast<int32_t>(buffer.ReadBits(4));
    shortForm = buffer.ReadBits(1) != 0;
    if (!shortForm && left < 10)
        return false;
    id = static_cast<int32_t>(buffer.ReadBits(shortForm ? 1 : 5));
    return true;
}

// Walks a copy, so the caller's read position is untouched. Sums the deltas into an update count
// and collects the update of each F11 key-down and each close, then that of the last command read,
// skipping repeats of the update just collected: an F11 at update 40 with the stream ending at 40
// gives [40].
std::vector<int32_t> DemoUpdatesTakingFrames(const Buffer& commands)
{
    Buffer stream = commands;
    std::vector<int32_t> updates;
    auto take = [&](int32_t update) {
        if (updates.empty() || updates.back() != update)
            updates.push_back(update);
    };
    int32_t update = 0;
    int32_t delta = 0;
    bool any = false;
    // Fewer than 8 bits left after a whole command are the last byte's padding.
    while (BitsLeft(stream) >= 8) {
        DemoCommand c;
        if (!ReadDemoCommandHeader(stream, delta, c.mShort, c.mId))
            break;
        update += delta;
        any = true;
        // Short commands always carry a payload; long ones only when DemoLongIdHasNoPayload is
        // false. A truncated payload ends the walk.
        if ((c.mShort || !DemoLongIdHasNoPayload(c.mId)) && !ReadDemoCommandPayload(stream, c))
            break;
        if (!c.mShort && ((c.mId == DEMO_KEY_DOWN && c.mA == VK_F11) || c.mId == DEMO_CLOSE))
            take(update);
    }
    if (any)
        take(update);
    return updates;
}

bool ReadDemoCommandPayload(Buffer& buffer, DemoCommand& c)
{
    bool ok = true;
    // Once a read comes up short, ok stays false and every later read returns 0 without touching
    // the buffer, so a truncated command returns false.
    auto bits = [&](int count, bool sign) -> int32_t {
        if (!ok || BitsLeft(buffer) < count) {
            ok = false;
            return 0;
        }
        return static_cast<int32_t>(buffer.ReadBits(count, sign));
    };
    auto block = [&](uint32_t length) {
        // Bounded by what is left before anything is allocated.
        if (!ok || static_cast<int64_t>(length) * 8 > BitsLeft(buffer)) {
            ok = false;
            return;
        }
        c.mBytes.resize(length);
        for (uint32_t i = 0; i < length; ++i)
            c.mBytes[i] = buffer.ReadU8();
    };
    if (c.mShort) {
        if (c.mId == DEMO_SHORT_MOUSE_MOVE) {
            c.mA = bits(6, true);
            c.mB = bits(6, true);
        } else {
            c.mA = bits(1, false);
            c.mB = bits(3, true);
        }
        return ok;
    }
    switch (c.mId) {
    case DEMO_MOUSE_TO:
        c.mA = bits(12, true);
        c.mB = bits(12, true);
        break;
    case DEMO_ACTIVATE:
    case DEMO_REGISTRY_WRITE:
        c.mA = bits(1, false);
        break;
    case DEMO_MINIMIZE:
        c.mA = bits(8, false) != 0;
        break;
    case DEMO_KEY_DOWN:
    case DEMO_KEY_UP:
        c.mA = bits(8, false);
        break;
    case DEMO_CHAR:
        c.mA = bits(1, false);
        c.mB = bits(c.mA != 0 ? 16 : 8, false);
        break;
    case DEMO_REGISTRY_READ:
        c.mA = bits(1, false);
        if (ok && c.mA != 0) {
            c.mType = static_cast<uint32_t>(bits(32, false));
            block(static_cast<uint32_t>(bits(32, false)));
        }
        break;
    case DEMO_DATA_BLOCK:
        block(static_cast<uint32_t>(bits(32, false)));
        break;
    case DEMO_WHEEL:
        c.mA = bits(8, true);
        break;
    case DEMO_DISPLAY:
        c.mA = bits(8, false) != 0;
        c.mB = bits(8, false);
        break;
    default:
        break;
    }
    return ok;
}

// seedRead becomes true once the seed is read and stays true if a later field fails. A null
// productVersion skips the version match.
bool ParseDemoFile(const std::vector<uint8_t>& bytes, const std::string* productVersion, DemoFileContents& out,
                   std::string& error, bool& seedRead)
{
    seedRead = false;
    ByteReader reader(bytes);
    uint32_t magic = 0;
    if (!reader.U32(magic) || magic != kDemoMagic) {
        error = kInvalid;
        return false;
    }
    if (!reader.U32(out.mVersion) || !reader.U32(out.mSeed)) {
        error = kInvalid;
        return false;
    }
    seedRead = true;
    uint32_t length = 0;
    if (!reader.U16(length)) {
        error = kInvalid;
        return false;
    }
    // The same 255-byte cap that BuildDemoFile applies when writing.
    length = std::min<uint32_t>(length, kMaxVersionText);
    if (!reader.Take(length, out.mVersionText)) {
        error = kInvalid;
        return false;
    }
    if (productVersion && out.mVersionText != *productVersion) {
        error = "This demo file appears to be for '" + out.mVersionText + "'";
        return false;
    }
    int64_t remaining = reader.Remaining();
    out.mMarkers.clear();
    if (out.mVersion > 1) {
        uint32_t blockLength = 0;
        // Signed: a block length near 2^32 must not wrap past the check.
        if (!reader.U32(blockLength) || static_cast<int64_t>(blockLength) >= remaining - 4) {
            error = kInvalid;
            return false;
        }
        std::string block;
        reader.Take(blockLength, block);
        if (!ParseMarkerBlock(block, out.mMarkers)) {
            error = kInvalid;
            return false;
        }
        remaining -= 4 + static_cast<int64_t>(blockLength);
    }
    uint32_t total = 0;
    // The 4-byte total must be followed by at least one command byte, so an empty command stream
    // is rejected: 4 bytes left fails, 5 passes.
    if (remaining < 5 || !reader.U32(total)) {
        error = kInvalid;
        return false;
    }
    out.mTotalUpdates = static_cast<int32_t>(total);
    out.mCommands.assign(bytes.begin() + static_cast<std::ptrdiff_t>(reader.Position()), bytes.end());
    return true;
}

// Writes the layout ParseDemoFile reads: the version text is cut to 255 bytes with its length in
// two little-endian bytes, and the marker block, preceded by its byte length, appears only above
// version 1.
std::vector<uint8_t> BuildDemoFile(const DemoFileContents& contents)
{
    std::vector<uint8_t> out;
    PutU32(out, kDemoMagic);
    PutU32(out, contents.mVersion);
    PutU32(out, contents.mSeed);
    std::string text = contents.mVersionText.substr(0, kMaxVersionText);
    out.push_back(static_cast<uint8_t>(text.size()));
    out.push_back(static_cast<uint8_t>(text.size() >> 8));
    out.insert(out.end(), text.begin(), text.end());
    if (contents.mVersion > 1) {
        Buffer block;
        block.WriteU32(static_cast<uint32_t>(contents.mMarkers.size()));
        for (const DemoMarker& marker : contents.mMarkers) {
            block.WriteString16(marker.mName);
            block.WriteU32(static_cast<uint32_t>(marker.mUpdateCount));
        }
        PutU32(out, static_cast<uint32_t>(block.ByteSize()));
        if (block.Bytes())
            out.insert(out.end(), block.Bytes(), block.Bytes() + block.ByteSize());
    }
    PutU32(out, static_cast<uint32_t>(contents.mTotalUpdates));
    out.insert(out.end(), contents.mCommands.begin(), contents.mCommands.end());
    return out;
}

// Colon-separated fields in base 60, each read with atoi so a non-number counts as 0: "1:02:03"
// gives 3723 seconds, "90" gives 90 and empty text gives 0. The running total is clamped to the
// 32-bit range at each step.
int32_t ParseJumpSeconds(const std::string& text)
{
    int64_t seconds = 0;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        std::string field = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        seconds = std::clamp<int64_t>(seconds * 60 + std::atoi(field.c_str()), INT32_MIN, INT32_MAX);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return static_cast<int32_t>(seconds);
}

// Counts back from the end by the seconds plus one, at one update per frameTime milliseconds with
// zero taken as 1: "0:30" with a frame time of 10 gives 31000 / 10 = 3100 updates before
// totalUpdates.
int32_t JumpTargetUpdate(const std::string& text, int32_t totalUpdates, int32_t frameTime)
{
    int64_t seconds = ParseJumpSeconds(text);
    int64_t back = (seconds + 1) * 1000 / std::max(frameTime, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(totalUpdates) - back, INT32_MIN, INT32_MAX));
}

// The time shown is the span from the marker to the demo's end, the same count-from-end that Jump
// To Time takes: 60000 updates of 10 ms give " (00:10:00)". Hours are not wrapped.
std::string DemoMarkerText(const DemoMarker& marker, int32_t totalUpdates, int32_t frameTime)
{
    int64_t ms = int64_t(frameTime) * (int64_t(totalUpdates) - marker.mUpdateCount);
    char time[64];
    std::snprintf(time, sizeof time, " (%02d:%02d:%02d)", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
    return marker.mName + time;
}

std::vector<std::pair<std::string, int32_t>> DemoMarkerEntries(const std::vector<DemoMarker>& markers,
                                                               int32_t currentUpdate, int32_t totalUpdates,
                                                               int32_t frameTime)
{
    std::vector<std::pair<std::string, int32_t>> entries;
    // Markers keep their stored order; only those after currentUpdate are listed, each paired with
    // its update count.
    for (const DemoMarker& marker : markers) {
        if (marker.mUpdateCount > currentUpdate)
            entries.emplace_back(DemoMarkerText(marker, totalUpdates, frameTime), marker.mUpdateCount);
    }
    return entries;
}

} // namespace Pavo
