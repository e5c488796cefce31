// The display stand-in's Blt side by side with pixman at 1024 x 768: copies at 16 and 32 bits,
// 5-6-5 widened to 32 bits (what presenting a 16-bit frame costs), and a nearest stretch from
// 800 x 600.  Both sides work on the same surface memory; items_per_second counts destination
// pixels.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <tuple>

#include "platform/ddraw/DDraw.h"

namespace {

constexpr int kW = 1024, kH = 768;

// Only a non-zero alpha mask sets DDPF_ALPHAPIXELS, so kX8888 and kA8888 differ in nothing but
// that flag and the top-byte mask.
DDPIXELFORMAT Rgb(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a = 0)
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(f);
    f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = bits;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    f.dwRGBAlphaBitMask = a;
    return f;
}

// One DirectDraw surface and a pixman image over the same pixel bytes, so the pavo and pixman runs
// read and write one buffer.
struct Surface
{
    IDirectDrawSurface7* s = nullptr;
    pixman_image_t* image = nullptr;
};

class Bench
{
public:
    // One DirectDraw object at the normal cooperative level with no window, shared by every
    // surface the benchmarks make.
    Bench()
    {
        void* raw = nullptr;
        DirectDrawCreateEx(nullptr, &raw, IID_IDirectDraw7, nullptr);
        dd_ = static_cast<IDirectDraw7*>(raw);
        dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    }

    Surface Make(int w, int h, const DDPIXELFORMAT& format, pixman_format_code_t code, uint32_t seed)
    {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = static_cast<DWORD>(w);
        desc.dwHeight = static_cast<DWORD>(h);
        desc.ddpfPixelFormat = format;
        // System-memory surfaces keep the pixels in ordinary memory, which the pixman image below
        // points into.
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        Surface out;
        dd_->CreateSurface(&desc, &out.s, nullptr);
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof(d);
        // While locked, each row gets w * bits / 8 random bytes from the seed; for 5-6-5 at 1024
        // wide that is 2048 bytes, and any pitch padding past them is left as it was.
        out.s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
        std::mt19937 rng(seed);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(d.lpSurface) + static_cast<ptrdiff_t>(y) * d.lPitch;
            for (size_t i = 0; i < static_cast<size_t>(w) * format.dwRGBBitCount / 8; ++i)
                row[i] = static_cast<uint8_t>(rng());
        }
        out.s->Unlock(nullptr);
        // The pointer and pitch read under the lock are reused after Unlock, so pixman composites
        // straight into the surface's own rows.
        out.image = pixman_image_create_bits(code, w, h, static_cast<uint32_t*>(d.lpSurface), d.lPitch);
        return out;
    }

private:
    IDirectDraw7* dd_ = nullptr;
};

// Counts destination pixels only: 1024 * 768 = 786432 per iteration, the stretch case included,
// although its source has 800 * 600.
void Finish(benchmark::State& state)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
}

// The surfaces of one case, made once and shared by its pavo and pixman runs, so both read and
// write the very same memory.
struct Pair
{
    Surface src, dst;
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

Pair& Surfaces(const DDPIXELFORMAT& fromFormat, pixman_format_code_t fromCode, const DDPIXELFORMAT& toFormat,
               pixman_format_code_t toCode, int srcW, int srcH)
{
    // The key holds the pixman codes and the source size, not the DirectDraw formats, so the pavo
    // and pixman runs of one case find the same Pair; the seeds 1 and 2 make source and
    // destination differ.
    static std::map<std::tuple<int, int, int, int>, Pair> made;
    auto key = std::make_tuple(static_cast<int>(fromCode), static_cast<int>(toCode), srcW, srcH);
    auto found = made.find(key);
    if (found == made.end()) {
        Pair p{TheBench().Make(srcW, srcH, fromFormat, fromCode, 1), TheBench().Make(kW, kH, toFormat, toCode, 2)};
        found = made.emplace(key, p).first;
    }
    return found->second;
}

template <bool Pixman>
void Copy(benchmark::State& state, const DDPIXELFORMAT& fromFormat, pixman_format_code_t fromCode,
          const DDPIXELFORMAT& toFormat, pixman_format_code_t toCode, int srcW, int srcH)
{
    Pair& p = Surfaces(fromFormat, fromCode, toFormat, toCode, srcW, srcH);
    pixman_transform_t t;
    // Maps destination to source in 16.16 fixed point: for 800 wide, 800 * 65536 / 1024 = 51200,
    // that is 0.78125, so destination x 1023 samples source x 799.
    pixman_transform_init_scale(&t, pixman_int_to_fixed(srcW) / kW, pixman_int_to_fixed(srcH) / kH);
    const bool scaled = srcW != kW || srcH != kH;
    // Only the pixman side of a stretch gets the transform; it stays on the shared source image,
    // which the pavo side never reads.
    if (Pixman && scaled) {
        pixman_image_set_transform(p.src.image, &t);
        pixman_image_set_filter(p.src.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    for (auto _ : state) {
        // With null rectangles Blt takes the whole source into the whole destination and stretches
        // when their sizes differ, as pixman does through the scale above.
        if (Pixman)
            pixman_image_composite32(PIXMAN_OP_SRC, p.src.image, nullptr, p.dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        else
            p.dst.s->Blt(nullptr, p.src.s, nullptr, DDBLT_WAIT, nullptr);
        // Treats all memory as read and written, so the copy of each iteration is kept.
        benchmark::ClobberMemory();
    }
    Finish(state);
}

const DDPIXELFORMAT k565 = Rgb(16, 0xF800, 0x07E0, 0x001F);
const DDPIXELFORMAT kX8888 = Rgb(32, 0xFF0000, 0xFF00, 0xFF);
// Destination of the present case: 5-6-5 widened into 32 bits with an alpha byte, matched by
// pixman's a8r8g8b8.
const DDPIXELFORMAT kA8888 = Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);

void BltCopy565_pavo(benchmark::State& s)
{
    Copy<false>(s, k565, PIXMAN_r5g6b5, k565, PIXMAN_r5g6b5, kW, kH);
}
void BltCopy565_pixman(benchmark::State& s)
{
    Copy<true>(s, k565, PIXMAN_r5g6b5, k565, PIXMAN_r5g6b5, kW, kH);
}
void BltCopy8888_pavo(benchmark::State& s)
{
    Copy<false>(s, kX8888, PIXMAN_x8r8g8b8, kX8888, PIXMAN_x8r8g8b8, kW, kH);
}
void BltCopy8888_pixman(benchmark::State& s)
{
    Copy<true>(s, kX8888, PIXMAN_x8r8g8b8, kX8888, PIXMAN_x8r8g8b8, kW, kH);
}
void Present565To8888_pavo(benchmark::State& s)
{
    Copy<false>(s, k565, PIXMAN_r5g6b5, kA8888, PIXMAN_a8r8g8b8, kW, kH);
}
void Present565To8888_pixman(benchmark::State& s)
{
    Copy<true>(s, k565, PIXMAN_r5g6b5, kA8888, PIXMAN_a8r8g8b8, kW, kH);
}
// The only case whose source is smaller than the destination, so the only one that goes through
// the nearest transform.
void BltStretchNearest_pavo(benchmark::State& s)
{
    Copy<false>(s, kX8888, PIXMAN_x8r8g8b8, kX8888, PIXMAN_x8r8g8b8, 800, 600);
}
void BltStretchNearest_pixman(benchmark::State& s)
{
    Copy<true>(s, kX8888, PIXMAN_x8r8g8b8, kX8888, PIXMAN_x8r8g8b8, 800, 600);
}

} // namespace

// No unit is set, so the library's default time unit is used, unlike the frame benchmarks.
BENCHMARK(BltCopy565_pavo)->Name("BltCopy565/pavo");
BENCHMARK(BltCopy565_pixman)->Name("BltCopy565/pixman");
BENCHMARK(BltCopy8888_pavo)->Name("BltCopy8888/pavo");
BENCHMARK(BltCopy8888_pixman)->Name("BltCopy8888/pixman");
BENCHMARK(Present565To8888_pavo)->Name("Present565To8888/pavo");
BENCHMARK(Present565To8888_pixman)->Name("Present565To8888/pixman");
BENCHMARK(BltStretchNearest_pavo)->Name("BltStretchNearest/pavo");
BENCHMARK(BltStretchNearest_pixman)->Name("BltStretchNearest/pixman");
