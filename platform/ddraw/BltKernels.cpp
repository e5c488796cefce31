/*
 * Per-pixel reference for Blt. ReadPixel and WritePixel move 1-, 2- or 4-byte values, and
 * ConvertPixel maps a value between layouts through ARGB or the palette. BltReference walks every
 * destination pixel of a BltJob, applying the 16.16 stepping, the colour key and linear filtering
 * in y.
 */
#include "platform/ddraw/BltKernels.h"

#include <algorithm>
#include <cstring>

namespace Pavo::DDraw {

uint32_t ReadPixel(const uint8_t* p, int bytesPerPixel)
{
    // Any width other than 1 or 2 is handled as 4 bytes.
    switch (bytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        uint16_t v;
        // memcpy keeps the read legal at unaligned addresses.
        std::memcpy(&v, p, 2);
        return v;
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void WritePixel(uint8_t* p, int bytesPerPixel, uint32_t value)
{
    switch (bytesPerPixel) {
    case 1:
        *p = static_cast<uint8_t>(value);
        break;
    case 2: {
        uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
        break;
    }
    default:
        std::memcpy(p, &value, 4);
        break;
    }
}

uint32_t ConvertPixel(uint32_t value, const PixelFormat& from, const uint32_t* palette, const PixelFormat& to)
{
    if (from == to)
        return value;
    // A palettized source indexes by the low byte; without a palette, every pixel becomes opaque
    // black.
    uint32_t argb = from.palettized ? (palette ? palette[value & 0xFF] : 0xFF000000u) : ExpandToArgb(value, from);
    return PackFromArgb(argb, to);
}

namespace {

// Channel-wise mix of two destination-layout values with weight f/256 for b.
uint32_t MixChannels(uint32_t a, uint32_t b, uint32_t f, const PixelFormat& format)
{
    // Palette indices cannot be blended, so the nearer value is chosen.
    if (format.palettized)
        return f < 128 ? a : b;
    uint32_t out = 0;
    for (uint32_t mask : {format.red, format.green, format.blue, format.alpha}) {
        if (!mask)
            continue;
        // Each channel is mixed in place under its mask: for mask 0xFF00, a 0x1000, b 0x2000 and f
        // 64, (0xC0000 + 0x80000) >> 8 = 0x1400; the mask then clears bits that spill below the
        // channel.
        uint64_t mixed = (static_cast<uint64_t>(a & mask) * (256 - f) + static_cast<uint64_t>(b & mask) * f) >> 8;
        out |= static_cast<uint32_t>(mixed) & mask;
    }
    return out;
}

} // namespace

void BltReference(const BltJob& job)
{
    const int sb = job.src.format.BytesPerPixel(), db = job.dst.format.BytesPerPixel();
    // Keys compare only the format's value bits, so unused high bits cannot block a match.
    const uint32_t valueMask = job.src.format.ValueMask();
    auto keyed = [&](uint32_t v) {
        v &= valueMask;
        return job.colorKey && v >= job.keyLow && v <= job.keyHigh;
    };
    for (int j = 0; j < job.height; ++j) {
        int64_t v = job.v0 + j * job.dv;
        if (job.linearY)
            v = std::max(v, static_cast<int64_t>(job.firstRow) << 16);
        int y0 = static_cast<int>(v >> 16);
        uint32_t f = 0;
        int y1 = y0;
        if (job.linearY) {
            // f is bits 8..15 of v: v = 0x18000 reads row 1 with f = 128, an even mix with row 2.
            f = static_cast<uint32_t>(v >> 8) & 0xFF;
            // At lastRow, y1 equals y0, so the pixel is not mixed.
            y1 = std::min(y0 + 1, job.lastRow);
        }
        uint8_t* drow = job.dst.Row(job.dstY + j);
        for (int i = 0; i < job.width; ++i) {
            int x = static_cast<int>((job.u0 + i * job.du) >> 16);
            uint32_t s0 = ReadPixel(job.src.Row(y0) + x * sb, sb);
            uint32_t out;
            if (!job.linearY || f == 0 || y1 == y0) {
                // A keyed pixel is skipped, which leaves the destination byte as it was.
                if (keyed(s0))
                    continue;
                out = ConvertPixel(s0, job.src.format, job.src.palette, job.dst.format);
            } else {
                uint32_t s1 = ReadPixel(job.src.Row(y1) + x * sb, sb);
                // The nearer row decides whether the pixel is keyed; a keyed far row is not mixed in.
                uint32_t nearer = f < 128 ? s0 : s1, farther = f < 128 ? s1 : s0;
                if (keyed(nearer))
                    continue;
                uint32_t c0 = ConvertPixel(s0, job.src.format, job.src.palette, job.dst.format);
                uint32_t c1 = ConvertPixel(s1, job.src.format, job.src.palette, job.dst.format);
                // When the far row is keyed, the nearer converted value is written alone.
                if (keyed(farther))
                    out = f < 128 ? c0 : c1;
                else
                    out = MixChannels(c0, c1, f, job.dst.format);
            }
            WritePixel(drow + (job.dstX + i) * db, db, out);
        }
    }
}

void Expand565RowReference(const uint16_t* src, uint32_t* dst, int count)
{
    // Reference form of Expand565Row, one pixel at a time through ExpandToArgb.
    const PixelFormat f565 = Format565();
    for (int i = 0; i < count; ++i)
        dst[i] = ExpandToArgb(src[i], f565);
}

} // namespace Pavo::DDraw
