// Writes a minimal valid SWF file: the header with a frame rectangle, frame rate and frame count,
// an optional SetBackgroundColor tag, one ShowFrame and the End tag; "CWS" files are deflated
// with zlib after the first 8 bytes.  Test movies and fuzz seeds are made with it.
//
//   pavo_swfwrite OUT [--compressed] [--version N] [--size W H] [--rate FPS] [--frames N]
//                 [--background RRGGBB]
// FPS may have a fraction (8.8 fixed point in the file).
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Packs fields most significant bit first, starting a new zero byte whenever the bit count reaches
// a multiple of 8, so unused low bits of the last byte stay zero; Write(5, 3) alone gives 0xA0.
class BitWriter
{
public:
    // Only the low count bits of value are written, highest first; bits above count are ignored.
    void Write(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (mBit % 8 == 0)
                mBytes.push_back(0);
            if ((value >> i) & 1)
                mBytes.back() |= static_cast<uint8_t>(0x80 >> (mBit % 8));
            ++mBit;
        }
    }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
    // Total bits written so far; mBit % 8 is the position inside the last byte.
    size_t mBit = 0;
};

// Little-endian: low byte first, and only the low 16 bits of v are kept.
void PutLE16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutTag(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& data)
{
    // Short tag header: code in the upper ten bits and length in the low six. The background tag
    // (code 9, 3 bytes) gives 9 << 6 | 3 = 0x0243, written 43 02; ShowFrame gives 40 00 and End 00
    // 00.
    PutLE16(out, static_cast<uint32_t>(code << 6 | static_cast<int>(data.size())));
    out.insert(out.end(), data.begin(), data.end());
}

// Counts magnitude bits plus one sign bit for a non-negative value: 0 needs 1 bit, and 11000 (550
// px in twips) needs 14 + 1 = 15.
int BitsFor(int32_t value)
{
    int bits = 1; // the sign
    while (value > 0) {
        ++bits;
        value >>= 1;
    }
    return bits;
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: pavo_swfwrite OUT [--compressed] [--version N] [--size W H] [--rate FPS] "
                         "[--frames N] [--background RRGGBB]\n");
    // Usage errors exit with 2; failed compression or writing returns 1 from main.
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        Usage();
    const char* out = argv[1];
    bool compressed = false;
    int version = 10, width = 550, height = 400, frames = 1;
    double rate = 24;
    bool hasBackground = false;
    uint32_t background = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each call consumes the next argument by advancing i, so --size takes two; a flag with no
        // value after it goes to Usage.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                Usage();
            return argv[++i];
        };
        if (arg == "--compressed")
            compressed = true;
        else if (arg == "--version")
            version = std::atoi(value());
        else if (arg == "--size") {
            width = std::atoi(value());
            height = std::atoi(value());
        } else if (arg == "--rate")
            rate = std::atof(value());
        else if (arg == "--frames")
            frames = std::atoi(value());
        else if (arg == "--background") {
            hasBackground = true;
            background = static_cast<uint32_t>(std::strtoul(value(), nullptr, 16));
        } else
            Usage();
    }
    // These bounds keep each field within its width: version in one byte, frames in 16 bits, rate
    // below 256 for its 8.8 field, and 100000 px (2,000,000 twips) inside int32.
    if (version < 0 || version > 255 || width < 0 || height < 0 || width > 100000 || height > 100000 ||
        frames < 0 || frames > 65535 || rate < 0 || rate >= 256)
        Usage();

    // The body after the 8 header bytes: frame rectangle in twips, rate, count, tags.
    std::vector<uint8_t> body;
    // 20 twips per pixel.
    const int32_t twipsW = width * 20, twipsH = height * 20;
    // One bit width serves all four fields; the default 11000 and 8000 twips give 15 bits, so the
    // rectangle takes 5 + 4 x 15 = 65 bits, padded to 9 bytes.
    const int nbits = std::max(BitsFor(twipsW), BitsFor(twipsH));
    BitWriter rect;
    rect.Write(static_cast<uint32_t>(nbits), 5);
    rect.Write(0, nbits);
    rect.Write(static_cast<uint32_t>(twipsW), nbits);
    rect.Write(0, nbits);
    rect.Write(static_cast<uint32_t>(twipsH), nbits);
    body = rect.Bytes();
    // 8.8 fixed point: 24 fps becomes 6144 (bytes 00 18), and 29.97 becomes lround(7672.32) =
    // 7672.
    PutLE16(body, static_cast<uint32_t>(std::lround(rate * 256)));
    PutLE16(body, static_cast<uint32_t>(frames));
    if (hasBackground)
        PutTag(body, 9, {static_cast<uint8_t>(background >> 16), static_cast<uint8_t>(background >> 8),
                         static_cast<uint8_t>(background)});
    PutTag(body, 1, {}); // ShowFrame
    PutTag(body, 0, {}); // End

    // The header length is the uncompressed size, taken before compression, so for a CWS file it
    // differs from the size on disk.
    const uint32_t length = static_cast<uint32_t>(8 + body.size());
    std::vector<uint8_t> file = {static_cast<uint8_t>(compressed ? 'C' : 'F'), 'W', 'S',
                                 static_cast<uint8_t>(version), static_cast<uint8_t>(length),
                                 static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
                                 static_cast<uint8_t>(length >> 24)};
    if (compressed) {
        // compressBound gives the worst-case size; compress2 at level 9 replaces packedSize with
        // the actual length, and only that many bytes follow the 8 header bytes, which stay
        // uncompressed.
        uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
        std::vector<uint8_t> packed(packedSize);
        if (compress2(packed.data(), &packedSize, body.data(), static_cast<uLong>(body.size()), 9) != Z_OK) {
            std::fprintf(stderr, "pavo_swfwrite: compression failed\n");
            return 1;
        }
        file.insert(file.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
    } else {
        file.insert(file.end(), body.begin(), body.end());
    }
    FILE* f = std::fopen(out, "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "pavo_swfwrite: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
