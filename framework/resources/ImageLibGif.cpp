// GIF: the first image of the file, with its transparent index and interlacing, through our
// own LZW decoder. Pixels the data never reach stay transparent black.
#include "framework/resources/ImageLibCodecs.h"

#include <cstring>
#include <memory>

namespace ImageLib {

namespace {

// LZW codes are at most 12 bits wide, so the table never grows past 4096 entries and codeSize
// stops at 12.
constexpr int kMaxCodes = 4096;
// The decoder checks sp against this bound before each push and ends the image at that point
// rather than overrun the stack.
constexpr int kStackSize = kMaxCodes + 1;

// Every short read sets failed, which lets DecodeLzw tell a file that ended from image data that
// merely stopped early.
struct GifReader
{
    ImageSource& source;
    bool failed = false; // the file ended where more bytes were due

    bool Bytes(void* out, size_t n)
    {
        if (source.Read(out, n) != n) {
            failed = true;
            return false;
        }
        return true;
    }

    // Returns 0..255, or -1 after a short read, so callers test for a negative value.
    int Byte()
    {
        uint8_t b;
        return Bytes(&b, 1) ? b : -1;
    }

    // Reads a colour table of 2^(bits+1) entries into palette.
    bool ColourTable(int bits, uint32_t* palette)
    {
        // bits is a 3-bit size field, so count runs from 2 (bits 0) to 256 (bits 7), which fits
        // the 768-byte rgb buffer and a 256-entry palette.
        int count = 2 << bits;
        uint8_t rgb[256 * 3];
        if (!Bytes(rgb, static_cast<size_t>(count) * 3))
            return false;
        for (int i = 0; i < count; ++i)
            palette[i] = 0xFF000000u | (rgb[i * 3] << 16) | (rgb[i * 3 + 1] << 8) | rgb[i * 3 + 2];
        return true;
    }

    // Sub-blocks are a count byte followed by that many bytes, ending at a count of 0; this
    // returns false only when the file ends first.
    bool SkipSubBlocks()
    {
        uint8_t block[255];
        for (;;) {
            int count = Byte();
            if (count < 0)
                return false;
            if (count == 0)
                return true;
            if (!Bytes(block, static_cast<size_t>(count)))
                return false;
        }
    }
};

// Codes from the image's data sub-blocks, least significant bit first.
struct CodeStream
{
    GifReader& in;
    uint8_t block[255];
    int blockLen = 0;
    int blockPos = 0;
    // Holds bitCount unconsumed bits, with each newly read byte placed above the older bits.
    uint32_t bits = 0;
    int bitCount = 0;
    bool ended = false; // a count-0 sub-block (or a read failure) ended the data

    // The next code, or -1 at the end of the data.
    int Next(int size)
    {
        while (bitCount < size) {
            if (blockPos == blockLen) {
                // Once ended, no further bytes are read, so every later call returns -1.
                int count = ended ? -1 : in.Byte();
                // A count of 0 (the terminator) and a short read both end the stream; DecodeLzw
                // tells the two apart through in.failed.
                if (count <= 0 || !in.Bytes(block, static_cast<size_t>(count))) {
                    ended = true;
                    return -1;
                }
                blockLen = count;
                blockPos = 0;
            }
            bits |= static_cast<uint32_t>(block[blockPos++]) << bitCount;
            bitCount += 8;
        }
        // Example: with size 3 and bits 0b10110, the code is 0b110 = 6, and 0b10 stays for the
        // next call.
        int code = static_cast<int>(bits & ((1u << size) - 1));
        bits >>= size;
        bitCount -= size;
        return code;
    }
};

// Places output pixels row by row, in the four passes when interlaced.
struct PixelSink
{
    Image& image;
    const uint32_t* palette;
    // Palette index drawn as 0 (transparent black), or -1 when the file names none.
    int transparent;
    bool interlaced;
    int x = 0, y = 0, pass = 0;
    // Once set, DecodeLzw stops asking for codes, so any data beyond the last pixel is ignored.
    bool full = false;

    void Put(int index)
    {
        // index is always below clear, which is at most 256, so it stays within the 256-entry
        // palette.
        image.mBits[static_cast<size_t>(y) * image.mWidth + x] = index == transparent ? 0 : palette[index];
        if (++x < image.mWidth)
            return;
        x = 0;
        if (!interlaced) {
            full = ++y >= image.mHeight;
            return;
        }
        // Example for height 10: pass 0 writes rows 0 and 8, pass 1 row 4, pass 2 rows 2 and 6,
        // and pass 3 rows 1, 3, 5, 7 and 9, after which full is set.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        y += kStep[pass];
        while (y >= image.mHeight) {
            if (++pass == 4) {
                full = true;
                return;
            }
            y = kStart[pass];
        }
    }
};

// Returns false when the file ended inside the image data.
bool DecodeLzw(GifReader& in, int minCodeSize, PixelSink& sink)
{
    // Each table entry is its prefix code plus one final byte; codes below clear are single-byte
    // roots.
    uint16_t prefix[kMaxCodes];
    uint8_t suffix[kMaxCodes];
    uint8_t stack[kStackSize];
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        suffix[i] = static_cast<uint8_t>(i);
    }
    // Codes start one bit wider than minCodeSize: minCodeSize 2 gives clear 4, end 5, a first new
    // entry of 6 and 3-bit codes.
    int codeSize = minCodeSize + 1;
    int mask = (1 << codeSize) - 1;
    int next = clear + 2;
    int prev = -1;
    uint8_t prevFirst = 0;
    CodeStream codes{in, {}};

    while (!sink.full) {
        int code = codes.Next(codeSize);
        // Data that runs out still counts as success unless the file itself ended.
        if (code < 0)
            return !in.failed;
        if (code == clear) {
            codeSize = minCodeSize + 1;
            mask = (1 << codeSize) - 1;
            next = clear + 2;
            prev = -1;
            continue;
        }
        // An end code, or a code past the next entry, stops decoding and keeps what has been drawn
        // so far.
        if (code == end || code > next)
            return true;
        if (prev < 0) {
            // First code after a reset: must be a single byte.
            if (code >= clear)
                return true;
            sink.Put(code);
            prev = code;
            prevFirst = static_cast<uint8_t>(code);
            continue;
        }
        // A full table takes no more entries, but its codes stay valid until the encoder
        // sends a clear code (which it may defer as long as it likes).
        const bool tableFull = next == kMaxCodes;

        // A chain yields its bytes last to first, so they are pushed here and popped back in
        // order.
        int sp = 0;
        int walk = code;
        // code == next names the entry about to be made: the previous string plus its own first
        // byte, which is the previous string's first byte.
        if (code == next) {
            stack[sp++] = prevFirst;
            walk = prev;
        }
        while (walk > end) {
            if (sp == kStackSize)
                return true;
            stack[sp++] = suffix[walk];
            walk = prefix[walk];
        }
        // A chain that ends on clear or end instead of a root byte stops the image here.
        if (walk >= clear || sp == kStackSize)
            return true;
        stack[sp++] = static_cast<uint8_t>(walk);
        uint8_t first = static_cast<uint8_t>(walk);
        // Once the image is full, the rest of the string is dropped.
        while (sp > 0 && !sink.full)
            sink.Put(stack[--sp]);

        if (!tableFull) {
            // The new entry is the previous string followed by the first byte of this one.
            prefix[next] = static_cast<uint16_t>(prev);
            suffix[next] = first;
            ++next;
            // Widens after the entry that fills the current width: with codeSize 3, adding entry 7
            // makes next 8, and since 8 & 7 is 0 the codes become 4 bits; at 4096 the width stays
            // at 12.
            if ((next & mask) == 0 && next < kMaxCodes) {
                ++codeSize;
                mask = (1 << codeSize) - 1;
            }
        }
        prev = code;
        prevFirst = first;
    }
    return true;
}

} // namespace

Image* DecodeGif(ImageSource& source)
{
    GifReader in{source};
    // Signature and version (6 bytes) followed by the logical screen descriptor (7 bytes), whose
    // byte 10 holds the packed flags.
    uint8_t head[13];
    if (!in.Bytes(head, sizeof(head)))
        return nullptr;
    if (std::memcmp(head, "GIF87", 5) != 0 && std::memcmp(head, "GIF89", 5) != 0)
        return nullptr;
    uint32_t global[256];
    uint32_t local[256];
    // Colours that a table does not define stay opaque black.
    for (uint32_t& c : global)
        c = 0xFF000000u;
    int screenFlags = head[10];
    // Bit 0x80 says a global table follows, and the low 3 bits give its size.
    if ((screenFlags & 0x80) && !in.ColourTable(screenFlags & 7, global))
        return nullptr;

    int transparent = -1;
    for (;;) {
        // Reads the blocks before the first image: extensions are skipped, a trailer means there
        // is no image, and any other byte is passed over one at a time.
        int kind = in.Byte();
        if (kind < 0 || kind == ';')
            return nullptr;
        if (kind == '!') {
            int label = in.Byte();
            if (label < 0)
                return nullptr;
            // Graphic control extension: bit 0 of its first byte says that byte 3 is the
            // transparent index.
            if (label == 0xF9) {
                int count = in.Byte();
                if (count < 0)
                    return nullptr;
                // A count of 0 was already the terminator, so there are no sub-blocks left to
                // skip.
                if (count > 0) {
                    uint8_t data[255];
                    if (!in.Bytes(data, static_cast<size_t>(count)))
                        return nullptr;
                    if (count >= 4 && (data[0] & 1))
                        transparent = data[3];
                    if (!in.SkipSubBlocks())
                        return nullptr;
                }
            } else if (!in.SkipSubBlocks()) {
                return nullptr;
            }
            continue;
        }
        if (kind == ',')
            break;
    }

    // Image descriptor after the ',' separator: left, top, width and height as little-endian
    // 2-byte values, then the flags byte.
    uint8_t desc[9];
    if (!in.Bytes(desc, sizeof(desc)))
        return nullptr;
    int width = desc[4] | (desc[5] << 8);
    int height = desc[6] | (desc[7] << 8);
    int flags = desc[8];
    if (!ImageSizeAllowed(width, height))
        return nullptr;
    const uint32_t* palette = global;
    // A local table replaces the global one for this image; bit 0x40 of the same flags marks
    // interlacing.
    if (flags & 0x80) {
        for (uint32_t& c : local)
            c = 0xFF000000u;
        if (!in.ColourTable(flags & 7, local))
            return nullptr;
        palette = local;
    }
    int minCodeSize = in.Byte();
    // Limiting this to 1..8 keeps clear at 256 or below, so every root code is a palette index.
    if (minCodeSize < 1 || minCodeSize > 8)
        return nullptr;

    std::unique_ptr<Image> image(new Image(width, height));
    if (!image->mBits)
        return nullptr;
    // Zeroing the buffer first is what leaves pixels the data never reaches transparent black.
    std::memset(image->mBits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    PixelSink sink{*image, palette, transparent, (flags & 0x40) != 0};
    // False means the file ended inside the image data; data that merely stops short still returns
    // the image.
    if (!DecodeLzw(in, minCodeSize, sink))
        return nullptr;
    return image.release();
}

} // namespace ImageLib
