// fuzz-libs: pavo_raster
// Random and degenerate triangles, as fixed-point records straight into every kernel and as float
// strips through clipping: nothing may be written outside the clip rectangle or the buffer.
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/raster/RasterStrip.h"
#include "framework/raster/TriangleKernel.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Pavo;

namespace {

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    uint32_t U32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(pos < size ? data[pos++] : 0) << (8 * i);
        return v;
    }
    uint8_t U8() { return pos < size ? data[pos++] : 0; }
    float F32()
    {
        const uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    bool More() const { return pos < size; }
};

constexpr int kFormats[] = {0x8888, 0x888, 0x565, 0x555};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    const int format = kFormats[in.U8() & 3];
    const int bpp = (format == 0x565 || format == 0x555) ? 2 : 4;
    const int width = 1 + in.U8() % 48;
    const int height = 1 + in.U8() % 48;
    const int pitch = width * bpp + (in.U8() & 3) * bpp;
    // Exactly the buffer's bytes, so AddressSanitizer sees any write past it.
    std::vector<uint8_t> buffer(size_t(pitch) * height, 0x5A);

    // The clip is the caller's and lies inside the buffer.
    const int cx = in.U8() % width, cy = in.U8() % height;
    const Rect clip(cx, cy, in.U8() % (width - cx + 1), in.U8() % (height - cy + 1));

    const int tw = 1 + in.U8() % 8, th = 1 + in.U8() % 8;
    std::vector<uint32_t> texels(size_t(tw) * th);
    for (uint32_t& t : texels)
        t = in.U32();
    const RasterTexture texture{texels.data(), uint32_t(tw), uint32_t(tw * th)};
    const RasterSource source{texels.data(), tw, th, (in.U8() & 1) != 0};
    const RasterColour colour{in.U8(), in.U8(), in.U8(), in.U8()};
    const RasterBounds bounds{clip.mX, clip.mY, clip.mX + clip.mWidth, clip.mY + clip.mHeight};

    while (in.More()) {
        const uint8_t op = in.U8();
        if (op & 0x80) {
            // Fixed-point records into one kernel of the table.
            RasterVertex v[3];
            for (RasterVertex& r : v) {
                r.x = int32_t(in.U32());
                r.y = int32_t(in.U32());
                if (op & 0x40) { // near the buffer: slivers and needles rather than the whole range
                    r.x = int32_t(uint32_t(r.x) % (uint32_t(width + 8) << 16)) - (4 << 16);
                    r.y = int32_t(uint32_t(r.y) % (uint32_t(height + 8) << 16)) - (4 << 16);
                }
                r.a = int32_t(in.U32());
                r.r = int32_t(in.U32());
                r.g = int32_t(in.U32());
                r.b = int32_t(in.U32());
                r.u = int32_t(in.U32());
                r.v = int32_t(in.U32());
            }
            const int index = (TriangleKernelIndex(format, false, false, false, false, false) | (op & 31));
            TriangleKernelAt(index)(v[0], v[1], v[2], buffer.data(), pitch, texture, colour, bounds);
        } else {
            // A float strip through clipping.
            TexturedVertex strip[6];
            const int count = 3 + (op % 4);
            for (int i = 0; i < count; ++i)
                strip[i] = TexturedVertex{in.F32(), in.F32(), in.F32(), in.F32(), in.U32()};
            RasterizeStrip(strip, count, (op & 8) ? &source : nullptr,
                           Color(colour.r, colour.g, colour.b, colour.a), clip, buffer.data(), pitch, format,
                           (op & 16) != 0, (op & 32) != 0);
        }
    }

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < pitch; ++x) {
            const bool inClip = y >= clip.mY && y < clip.mY + clip.mHeight && x >= clip.mX * bpp &&
                                x < (clip.mX + clip.mWidth) * bpp;
            if (!inClip && buffer[size_t(y) * pitch + x] != 0x5A)
                std::abort();
        }
    return 0;
}
