// fuzz-libs: pavo_images
// BlitImage with source rectangles and positions anywhere in the int32 range, in both draw modes,
// white and colourised, from plain and palettised sources onto opaque and translucent
// destinations: the clip must keep every write inside the destination and every read inside the
// source.
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/images/MemoryImage.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Pavo;

namespace {

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    uint8_t U8() { return pos < size ? data[pos++] : 0; }
    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(U8()) << (8 * i);
        return v;
    }
    // Mostly small values near the images, sometimes the extremes of the range.
    int32_t Coordinate()
    {
        switch (U8() & 7) {
        case 0:
            return INT32_MIN + int32_t(U8());
        case 1:
            return INT32_MAX - int32_t(U8());
        case 2:
            return int32_t(U32());
        default:
            return int32_t(int8_t(U8()));
        }
    }
    bool More() const { return pos < size; }
};

std::vector<uint32_t> Pixels(Reader& in, int count, bool opaque)
{
    std::vector<uint32_t> px(static_cast<size_t>(count));
    const uint32_t seed = in.U32();
    for (int i = 0; i < count; ++i) {
        const uint32_t v = (seed + uint32_t(i)) * 2654435761u;
        px[size_t(i)] = opaque ? (v | 0xFF000000u) : v;
    }
    return px;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const int sw = 1 + in.U8() % 24, sh = 1 + in.U8() % 24;
    const int dw = 1 + in.U8() % 24, dh = 1 + in.U8() % 24;
    const uint8_t kinds = in.U8();
    MemoryImage src, dst;
    src.SetPixels(Pixels(in, sw * sh, kinds & 1).data(), sw, sh, true);
    dst.SetPixels(Pixels(in, dw * dh, kinds & 2).data(), dw, dh, true);
    if (kinds & 4)
        src.ConvertToPalette();
    for (int step = 0; step < 16 && in.More(); ++step) {
        const Rect rect(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate());
        const int32_t x = in.Coordinate(), y = in.Coordinate();
        const uint8_t mode = in.U8();
        const Color color =
            (mode & 2) ? Color(in.U8(), in.U8(), in.U8(), in.U8()) : Color(255, 255, 255, 255);
        dst.BlitImage(&src, x, y, rect, color, mode & 1);
        if (dst.mBits[size_t(dw) * dh] != MemoryImage::GUARD_WORD)
            std::abort();
    }
    return 0;
}
