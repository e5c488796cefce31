// The header of an SWF file and its tags up to the first shown frame, and the dispatch of a movie
// file by its first bytes.
#include "platform/flash/MovieFile.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace Pavo::Flash {

namespace {

// The body, compressed or not, starts after these bytes; the declared file length counts them too,
// so the body length is that length minus 8.
constexpr size_t kHeaderBytes = 8; // signature, version, file length
// Tag codes as they appear in the upper ten bits of each tag header; reaching End or ShowFrame
// stops the tag walk.
constexpr int kTagEnd = 0;
constexpr int kTagShowFrame = 1;
constexpr int kTagSetBackgroundColor = 9;

// Assembles four bytes least significant first, so bytes 0x10 0x27 0x00 0x00 give 0x2710 (10000).
uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Inflates the body after the 8 header bytes: keeps the first kMaxSwfTagBytes and counts the rest,
// stopping once the declared length is reached.  False when the stream is damaged.
bool InflateBody(const uint8_t* data, size_t size, size_t wanted, std::vector<uint8_t>& prefix, size_t& total,
                 std::string& reason)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        reason = "zlib unavailable";
        return false;
    }
    // The guard calls inflateEnd on every return path once inflateInit has succeeded.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, inflateEnd);
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size);
    std::vector<uint8_t> chunk(64 * 1024);
    total = 0;
    prefix.clear();
    while (total < wanted) {
        zs.next_out = chunk.data();
        // Output is capped at what is still wanted, so inflate never produces past the declared
        // body length even when more compressed data follows.
        zs.avail_out = static_cast<uInt>(std::min(chunk.size(), wanted - total));
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = static_cast<size_t>(zs.next_out - chunk.data());
        // Every chunk counts toward total, but only the first kMaxSwfTagBytes are kept for the
        // header and tag parse.
        if (prefix.size() < kMaxSwfTagBytes)
            prefix.insert(prefix.end(), chunk.data(),
                          chunk.data() + std::min(produced, kMaxSwfTagBytes - prefix.size()));
        total += produced;
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR while input remains falls through to the damaged-data case below.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0)
            break; // the input ran out: the caller sees the short total
        if (rc != Z_OK) {
            reason = "damaged compressed data";
            return false;
        }
    }
    return true;
}

// Reads bits most significant first.
class BitReader
{
public:
    // Read shifts count bits into value and fails as soon as the cursor passes the end; bits
    // already taken stay consumed.
    BitReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool Read(int count, uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (mBit / 8 >= mSize)
                return false;
            value = value << 1 | ((mData[mBit / 8] >> (7 - mBit % 8)) & 1u);
            ++mBit;
        }
        return true;
    }
    // Rounds a partly used byte up: 5 + 4 × 13 = 57 bits of rectangle occupy 8 bytes, so the frame
    // rate starts at byte 8.
    size_t BytesUsed() const { return (mBit + 7) / 8; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mBit = 0;
};

// Treats the low bits as two's complement: with 5 bits, 0x1F becomes -1 and 0x0F stays 15; zero
// bits give 0.
int32_t SignExtend(uint32_t value, int bits)
{
    if (bits == 0)
        return 0;
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>((value ^ sign) - sign);
}

} // namespace

// The frame rate is 8.8 fixed point, so 0x1800 is 24 frames per second; 48 frames at that rate
// give 48 × 256 × 1000000 / 6144 = 2000000 microseconds.
int64_t SwfInfo::DurationMicros() const
{
    if (frameRate == 0)
        return 0;
    // frames / (rate / 256) seconds
    return static_cast<int64_t>(frameCount) * 256 * 1000000 / frameRate;
}

bool ReadSwf(const uint8_t* data, size_t size, SwfInfo& info, std::string& reason)
{
    // Resetting first means a failed read leaves no fields from an earlier call.
    info = SwfInfo();
    if (size < 3 || (std::memcmp(data, "FWS", 3) != 0 && std::memcmp(data, "CWS", 3) != 0)) {
        reason = size >= 3 && std::memcmp(data, "ZWS", 3) == 0 ? "LZMA-compressed SWF (ZWS) is not supported"
                                                                 : "unknown signature";
        return false;
    }
    if (size < kHeaderBytes) {
        reason = "truncated file";
        return false;
    }
    info.compressed = data[0] == 'C';
    info.version = data[3];
    info.fileLength = ReadLE32(data + 4);
    // The declared length is bounded above and below before use, so bodyLength cannot wrap.
    if (info.fileLength > kMaxMovieFileBytes) {
        reason = "declared length " + std::to_string(info.fileLength) + " out of bounds";
        return false;
    }
    if (info.fileLength < kHeaderBytes) {
        reason = "bad header: declared length " + std::to_string(info.fileLength);
        return false;
    }
    const size_t bodyLength = info.fileLength - kHeaderBytes;
    std::vector<uint8_t> inflated;
    const uint8_t* body = data + kHeaderBytes;
    size_t bodySize = size - kHeaderBytes;
    // A compressed body must inflate to at least the declared length; afterwards body points at
    // the kept prefix, at most kMaxSwfTagBytes long.
    if (info.compressed) {
        size_t total = 0;
        if (!InflateBody(body, bodySize, bodyLength, inflated, total, reason))
            return false;
        if (total < bodyLength) {
            reason = "truncated file";
            return false;
        }
        body = inflated.data();
        bodySize = inflated.size();
    } else {
        if (bodySize < bodyLength) {
            reason = "truncated file";
            return false;
        }
        // An uncompressed body is parsed in place, limited to the declared length and to the same
        // prefix size as the compressed case.
        bodySize = std::min(bodyLength, kMaxSwfTagBytes);
    }

    // The frame rectangle: 5 bits of field width, then Xmin, Xmax, Ymin, Ymax in twips.
    BitReader bits(body, bodySize);
    uint32_t nbits = 0, fields[4] = {};
    bool ok = bits.Read(5, nbits);
    for (int i = 0; ok && i < 4; ++i)
        ok = bits.Read(static_cast<int>(nbits), fields[i]);
    const size_t rectBytes = bits.BytesUsed();
    // A rectangle that ends within the buffer still needs four more bytes for the frame rate and
    // frame count.
    if (!ok || bodySize - rectBytes < 4) {
        reason = "truncated file";
        return false;
    }
    const int64_t xMin = SignExtend(fields[0], int(nbits)), xMax = SignExtend(fields[1], int(nbits));
    const int64_t yMin = SignExtend(fields[2], int(nbits)), yMax = SignExtend(fields[3], int(nbits));
    // Twips are twentieths of a pixel: Xmin 0 and Xmax 11000 give a width of 550; a zero or
    // negative span is rejected.
    const int64_t width = (xMax - xMin) / 20, height = (yMax - yMin) / 20;
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        reason = "bad header: frame size " + std::to_string(width) + " x " + std::to_string(height);
        return false;
    }
    info.frameWidth = static_cast<int32_t>(width);
    info.frameHeight = static_cast<int32_t>(height);
    info.frameRate = ReadLE16(body + rectBytes);
    info.frameCount = ReadLE16(body + rectBytes + 2);
    if (info.frameRate == 0) {
        reason = "frame rate 0";
        return false;
    }
    if (info.frameCount == 0) {
        reason = "frame count 0";
        return false;
    }
    // Rate and count are both nonzero by here, so the division in DurationMicros is defined.
    if (info.DurationMicros() > kMaxWaitSeconds * 1000000) {
        reason = "duration longer than " + std::to_string(kMaxWaitSeconds) + " seconds";
        return false;
    }

    // Tags up to the first shown frame.
    size_t pos = rectBytes + 4;
    while (pos < bodySize) {
        if (bodySize - pos < 2) {
            reason = "truncated tag";
            return false;
        }
        // The upper ten bits are the code and the low six the length: 0x0243 is code 9 with 3
        // bytes; a length of 0x3F means a 32-bit length follows.
        const uint16_t codeAndLength = ReadLE16(body + pos);
        pos += 2;
        const int code = codeAndLength >> 6;
        size_t length = codeAndLength & 0x3F;
        if (length == 0x3F) {
            if (bodySize - pos < 4) {
                reason = "truncated tag";
                return false;
            }
            length = ReadLE32(body + pos);
            pos += 4;
        }
        // pos never exceeds bodySize at this point, so the subtraction cannot wrap.
        if (length > bodySize - pos) {
            // Only the searched prefix may cut a tag short; the file itself was checked whole.
            if (bodySize == kMaxSwfTagBytes)
                break;
            reason = "tag longer than the file";
            return false;
        }
        // Only the first SetBackgroundColor tag with at least three bytes counts; its red, green
        // and blue bytes form 0xRRGGBB.
        if (code == kTagSetBackgroundColor && length >= 3 && !info.hasBackground) {
            info.hasBackground = true;
            info.background = uint32_t(body[pos]) << 16 | uint32_t(body[pos + 1]) << 8 | body[pos + 2];
        }
        pos += length;
        // The walk stops after the first frame's tags, so later tags are never looked at.
        if (code == kTagShowFrame || code == kTagEnd)
            break;
    }
    return true;
}

bool ReadMovie(const uint8_t* data, size_t size, Movie& movie, std::string& reason)
{
    // FWS, CWS and ZWS all go to ReadSwf, which rejects ZWS with its own reason.
    movie = Movie();
    if (size >= 3 && (std::memcmp(data, "FWS", 3) == 0 || std::memcmp(data, "CWS", 3) == 0 ||
                      std::memcmp(data, "ZWS", 3) == 0)) {
        SwfInfo info;
        if (!ReadSwf(data, size, info, reason))
            return false;
        movie.isSwf = true;
        movie.swf = info;
        movie.width = info.frameWidth;
        movie.height = info.frameHeight;
        // The SWF becomes a fixed four-step timeline: a fill in its background colour, or 0 when
        // none is set, a wait for the whole duration, an fscommand named end, and a default step
        // like the one ReadTimeline appends to close a timeline.
        MovieStep paint;
        paint.op = MovieStep::PAINT;
        paint.color = info.hasBackground ? info.background : 0;
        MovieStep wait;
        wait.op = MovieStep::WAIT;
        wait.micros = info.DurationMicros();
        MovieStep end;
        end.op = MovieStep::FSCOMMAND;
        end.name = "end";
        movie.steps = {paint, wait, end, MovieStep()};
        return true;
    }
    const char signature[] = "lanternmoor-movie 1";
    // A UTF-8 byte order mark is skipped only for this prefix check; ReadTimeline receives the
    // full data, skips the mark itself and checks the whole first line.
    const size_t skip = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    if (size - skip < sizeof(signature) - 1 || std::memcmp(data + skip, signature, sizeof(signature) - 1) != 0) {
        reason = "unknown signature";
        return false;
    }
    return ReadTimeline(data, size, movie, reason);
}

bool LoadMovieFile(const std::string& hostPath, Movie& movie, std::string& reason)
{
    movie = Movie();
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(hostPath.c_str(), "rb"), std::fclose);
    if (!file) {
        reason = "cannot open the file";
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t buffer[64 * 1024];
    size_t got;
    // Each chunk is checked against kMaxMovieFileBytes before it is appended, so an oversized file
    // fails without being held whole.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (bytes.size() + got > kMaxMovieFileBytes) {
            reason = "file larger than " + std::to_string(kMaxMovieFileBytes) + " bytes";
            return false;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    // fread returns zero both at end of file and on error, so ferror tells the two apart.
    if (std::ferror(file.get())) {
        reason = "cannot read the file";
        return false;
    }
    return ReadMovie(bytes.data(), bytes.size(), movie, reason);
}

} // namespace Pavo::Flash
