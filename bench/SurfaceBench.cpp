// Surface kernels side by side with pixman on the same seeded 1024 x 768 inputs, onto 32-bit
// (x8r8g8b8) and 5-6-5 (r5g6b5) surfaces: pairs <Case>32/pavo, <Case>32/pixman and the same for 565.
// Our kernels read the source through a MemoryImage's derived buffers (premultiplied copy in the
// surface layout and run tables), pixman gets the premultiplied a8r8g8b8 copy.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/NativeDisplay.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/images/SurfaceKernels.h"

using namespace Pavo;
using Surface::Rgba;

namespace {

// Every source image and destination surface is this size. Dest sizes its buffer as kW * kH * bpp
// / 32 words, which is exact for both depths because kW * kH is even: 786432 words at 32 bits and
// 393216 words (786432 halfwords) at 16.
constexpr int kW = 1024, kH = 768;

// Chooses only the alpha pattern of a generated image; the colour bits are random for every kind.
enum class Kind
{
    Opaque,
    Runs,  // about half opaque, 40 % transparent, 10 % soft, in runs
    Noise, // every pixel its own alpha
};

// Returns kW * kH straight (not premultiplied) ARGB words with alpha in the top byte. Alpha and
// colour come from one generator stream, so a fixed seed reproduces the image exactly, but any
// change to how many numbers the alpha branch draws also changes every later colour.
std::vector<uint32_t> MakeArgb(Kind kind, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        // left counts the pixels still to go in the current run and cls is that run's class. Both
        // reset on each row, so a run never carries over into the next row.
        int left = 0, cls = 0;
        for (int x = 0; x < kW; ++x) {
            uint32_t a = 255;
            if (kind == Kind::Noise) {
                a = rng() & 0xFF;
            } else if (kind == Kind::Runs) {
                if (left == 0) {
                    const int k = int(rng() % 100);
                    // Run classes are 16 % opaque, 13 % transparent and 71 % soft. Weighted by the
                    // mean run lengths (119.5, 119.5 and 5.5 pixels), opaque gets 19.12,
                    // transparent 15.54 and soft 3.91 of 38.56. That is about 50 %, 40 % and 10 %
                    // of pixels.
                    cls = k < 16 ? 0 : k < 29 ? 1 : 2;
                    // Soft runs are 2 to 9 pixels long; opaque and transparent runs are 20 to 219.
                    left = cls == 2 ? 2 + int(rng() % 8) : 20 + int(rng() % 200);
                }
                --left;
                // Each soft pixel draws its own alpha in 1..254, so a soft run never holds a fully
                // opaque or fully transparent pixel.
                a = cls == 0 ? 255 : cls == 1 ? 0 : 1 + rng() % 254;
            }
            px[size_t(y) * kW + x] = a << 24 | (rng() & 0xFFFFFF);
        }
    }
    return px;
}

// Scales each colour channel by (a + 1) / 256 with a shift instead of dividing by 255, and keeps
// alpha as is. At a = 255 a channel is unchanged (c * 256 >> 8 = c), and at a = 0 every channel
// becomes 0. For c = 200, a = 128: 200 * 129 = 25800, >> 8 = 100.
std::vector<uint32_t> Premultiply(const std::vector<uint32_t>& px)
{
    std::vector<uint32_t> out(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t v = px[i], a = v >> 24;
        out[i] = a << 24 | (((v >> 16 & 0xFF) * (a + 1)) >> 8) << 16 | (((v >> 8 & 0xFF) * (a + 1)) >> 8) << 8 |
                 ((v & 0xFF) * (a + 1)) >> 8;
    }
    return out;
}

// One layout: the display, a host for the source images and the sources' derived buffers.
struct Setup
{
    int bpp;
    // Declared before format and the images, and configured first in the constructor body, because
    // Format::Of and the images' derived buffers both read this display.
    NativeDisplay display;
    Surface::Format format;
    DefaultImageHost host;
    std::unique_ptr<MemoryImage> background, runs, noise;
    // runsPre and noisePre are the pixman sources. pixman_image_create_bits uses the given memory
    // directly, so these vectors must outlive every pixman image made over them; the static Setup
    // in Layout does.
    std::vector<uint32_t> bgArgb, runsArgb, noiseArgb, runsPre, noisePre;

    explicit Setup(int bits) : bpp(bits)
    {
        // 32-bit uses byte-wide channel masks; 16-bit uses the 5-6-5 masks matching PIXMAN_r5g6b5
        // on the pixman side.
        if (bpp == 32)
            display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
        else
            display.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
        display.mRGBOrdered = true;
        format = Surface::Format::Of(display);
        bgArgb = MakeArgb(Kind::Opaque, 1);
        runsArgb = MakeArgb(Kind::Runs, 2);
        noiseArgb = MakeArgb(Kind::Noise, 3);
        runsPre = Premultiply(runsArgb);
        noisePre = Premultiply(noiseArgb);
        background = Image(bgArgb);
        runs = Image(runsArgb);
        noise = Image(noiseArgb);
    }
    // The three Get calls are made only for their effect: they build the premultiplied native
    // pixels and both run tables now, outside any timed loop. Their results are discarded, and the
    // kernels later read mNativeAlpha, mRLAlpha and mRLAdditive directly.
    std::unique_ptr<MemoryImage> Image(const std::vector<uint32_t>& px)
    {
        auto img = std::make_unique<MemoryImage>(&host);
        img->SetPixels(px.data(), kW, kH, true);
        img->GetPremultipliedPixels(&display);
        img->GetAlphaRunTable();
        img->GetAdditiveRunTable(&display);
        return img;
    }
    // Alpha and Additive differ only in which run table they hand over; both use the same native
    // pixels and a row stride of kW.
    static Surface::NativeSource Alpha(const MemoryImage& m) { return {m.mNativeAlpha, nullptr, m.mRLAlpha, kW}; }
    static Surface::NativeSource Additive(const MemoryImage& m)
    {
        return {m.mNativeAlpha, nullptr, m.mRLAdditive, kW};
    }
};

// Both statics are built on the first call for either depth and live until exit. The first
// benchmark therefore pays for generating all six images, and the premultiplied vectors stay valid
// for every pixman image made over them.
Setup& Layout(int bpp)
{
    static Setup s32(32), s16(16);
    return bpp == 32 ? s32 : s16;
}

// A surface holding the opaque background, in the layout's own format.
struct Dest
{
    int bpp;
    std::vector<uint32_t> words;
    // Each benchmark builds its own Dest, so every case starts from the same background. Neither
    // loop restores it between iterations, so later iterations composite onto the previous output.
    explicit Dest(int bits) : bpp(bits), words(size_t(kW) * kH * bits / 32)
    {
        const Setup& s = Layout(bpp);
        const uint32_t* bg = s.background->mNativeAlpha;
        if (bpp == 32) {
            for (size_t i = 0; i < size_t(kW) * kH; ++i)
                words[i] = bg[i];
        } else {
            // At 16 bits each native background word is truncated to its low 16 bits.
            auto* p = reinterpret_cast<uint16_t*>(words.data());
            for (size_t i = 0; i < size_t(kW) * kH; ++i)
                p[i] = uint16_t(bg[i]);
        }
    }
    // Bytes per row: 4096 at 32 bits, 2048 at 16.
    int Pitch() const { return kW * bpp / 8; }
    Surface::Target T() { return {reinterpret_cast<uint8_t*>(words.data()), Pitch(), kW, kH}; }
    pixman_image_t* P()
    {
        // pixman writes straight into words, the same memory T() hands our kernels. The caller
        // owns the returned image and must unref it.
        return pixman_image_create_bits(bpp == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5, kW, kH, words.data(), Pitch());
    }
};

pixman_image_t* PixmanSource(std::vector<uint32_t>& pre)
{
    // Wraps pre without copying, so the vector must outlive the image. The stride is 4096 bytes
    // for a8r8g8b8.
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, pre.data(), kW * 4);
}

void Count(benchmark::State& state)
{
    // Items are destination pixels, 786432 per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * double(kW) * kH));
}

// One pixman composite per iteration; mask may be null.
void PixmanLoop(benchmark::State& state, int bpp, pixman_op_t op, pixman_image_t* src, pixman_image_t* mask)
{
    // Takes over the caller's references to src and mask and releases them after the loop,
    // together with the destination wrapper.
    Dest d(bpp);
    pixman_image_t* dst = d.P();
    for (auto _ : state) {
        pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        // Forces the composite's writes to count as observable so the loop body is not optimised
        // away.
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    pixman_image_unref(src);
    if (mask)
        pixman_image_unref(mask);
    Count(state);
}

template <class Draw> void PavoLoop(benchmark::State& state, int bpp, Draw draw)
{
    Dest d(bpp);
    for (auto _ : state) {
        draw(d.T());
        benchmark::ClobberMemory();
    }
    Count(state);
}

const Rgba kWhite(255, 255, 255, 255);
const Rgba kTint(255, 170, 90, 220);
const Rgba kBackdrop(255, 255, 255, 110); // the popup backdrop: white at alpha <= 127
const Rgba kFade(0, 0, 0, 100);

pixman_image_t* SolidMask(const Rgba& c, bool componentAlpha)
{
    // Premultiplies each channel by alpha in 8 bits, then widens to 16 bits with * 257 (255 * 257
    // = 65535). For kBackdrop, white at alpha 110, every channel becomes 110 * 257 = 28270.
    // Dividing before the * 257 truncates to the 8-bit value first.
    const pixman_color_t mc{uint16_t(c.a * c.r / 255 * 257), uint16_t(c.a * c.g / 255 * 257),
                            uint16_t(c.a * c.b / 255 * 257), uint16_t(c.a * 257)};
    pixman_image_t* m = pixman_image_create_solid_fill(&mc);
    // With component alpha on (Tinted), pixman scales each source channel by the matching mask
    // channel. With it off (Grey), only the mask's alpha channel is applied.
    pixman_image_set_component_alpha(m, componentAlpha);
    return m;
}

// ---- cases, each for one bit depth ----

void OverRuns_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    PavoLoop(st, bpp, [&](const Surface::Target& t) {
        Surface::BlitRuns(t, s.format, 0, 0, Setup::Alpha(*s.runs), kW, kH, kWhite, false);
    });
}
void OverRuns_pixman(benchmark::State& st, int bpp)
{
    // The pixman counterpart of a white modulation is plain OVER with no mask.
    PixmanLoop(st, bpp, PIXMAN_OP_OVER, PixmanSource(Layout(bpp).runsPre), nullptr);
}
void OverNoise_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    PavoLoop(st, bpp, [&](const Surface::Target& t) {
        // The noise source gives the run table no long opaque or transparent stretches, unlike the
        // runs source.
        Surface::BlitRuns(t, s.format, 0, 0, Setup::Alpha(*s.noise), kW, kH, kWhite, false);
    });
}
void OverNoise_pixman(benchmark::State& st, int bpp)
{
    PixmanLoop(st, bpp, PIXMAN_OP_OVER, PixmanSource(Layout(bpp).noisePre), nullptr);
}
void Additive_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    PavoLoop(st, bpp, [&](const Surface::Target& t) {
        Surface::BlitAdditive(t, s.format, 0, 0, Setup::Additive(*s.runs), kW, kH, kWhite, false);
    });
}
void Additive_pixman(benchmark::State& st, int bpp)
{
    // Additive compares our additive-table kernel against pixman's saturating ADD on the same
    // premultiplied runs.
    PixmanLoop(st, bpp, PIXMAN_OP_ADD, PixmanSource(Layout(bpp).runsPre), nullptr);
}
void Tinted_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    PavoLoop(st, bpp, [&](const Surface::Target& t) {
        Surface::BlitRuns(t, s.format, 0, 0, Setup::Alpha(*s.runs), kW, kH, kTint, false);
    });
}
void Tinted_pixman(benchmark::State& st, int bpp)
{
    PixmanLoop(st, bpp, PIXMAN_OP_OVER, PixmanSource(Layout(bpp).runsPre), SolidMask(kTint, true));
}
void Grey_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    PavoLoop(st, bpp, [&](const Surface::Target& t) {
        Surface::BlitRuns(t, s.format, 0, 0, Setup::Alpha(*s.runs), kW, kH, kBackdrop, false);
    });
}
void Grey_pixman(benchmark::State& st, int bpp)
{
    PixmanLoop(st, bpp, PIXMAN_OP_OVER, PixmanSource(Layout(bpp).runsPre), SolidMask(kBackdrop, false));
}
void FillTranslucent_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    // One translucent black fill over the whole frame. Because the colour channels are zero, the
    // pixman solid needs only alpha, 100 * 257 = 25700.
    PavoLoop(st, bpp, [&](const Surface::Target& t) { Surface::FillRect(t, s.format, Rect(0, 0, kW, kH), kFade); });
}
void FillTranslucent_pixman(benchmark::State& st, int bpp)
{
    const pixman_color_t c{0, 0, 0, uint16_t(kFade.a * 257)};
    PixmanLoop(st, bpp, PIXMAN_OP_OVER, pixman_image_create_solid_fill(&c), nullptr);
}

// 15 degrees in radians.
const double kAngle = 15 * M_PI / 180;

void Rotate_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    PavoLoop(st, bpp, [&](const Surface::Target& t) {
        // Our rotated blit reads the straight runsArgb pixels, while pixman reads runsPre. The
        // rotation centre is (512, 384).
        Surface::BlitRotated(t, s.format, Blit::Source{s.runsArgb.data(), kW}, Rect(0, 0, kW, kH), 0, 0,
                             Rect(0, 0, kW, kH), kWhite, 0, kAngle, kW / 2, kH / 2);
    });
}
void Rotate_pixman(benchmark::State& st, int bpp)
{
    pixman_image_t* src = PixmanSource(Layout(bpp).runsPre);
    // The same sample points as ours: pixel centres mapped through the inverse rotation.
    const float ang = float(kAngle);
    // The angle is rounded to float before cos and sin. cx and cy come from integer division: 512
    // and 384.
    const double c = std::cos(ang), s = std::sin(ang), cx = kW / 2, cy = kH / 2;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-s);
    // pixman samples destination X at X + 0.5, so the translation folds in that half pixel and
    // adds 0.5 back after rotating about (cx, cy). At X = 512, Y = 384 the sample lands on 512.5,
    // the centre of texel 512.
    t.matrix[0][2] = pixman_double_to_fixed(c * (-0.5 - cx) - s * (-0.5 - cy) + cx + 0.5);
    t.matrix[1][0] = pixman_double_to_fixed(s);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(s * (-0.5 - cx) + c * (-0.5 - cy) + cy + 0.5);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    PixmanLoop(st, bpp, PIXMAN_OP_OVER, src, nullptr);
}

// A sub-pixel translation (angle 0): every pixel of a row shares its fractions.
constexpr float kShiftX = 0.375f, kShiftY = 0.625f;

void Shift_pavo(benchmark::State& st, int bpp)
{
    Setup& s = Layout(bpp);
    PavoLoop(st, bpp, [&](const Surface::Target& t) {
        Surface::BlitRotated(t, s.format, Blit::Source{s.runsArgb.data(), kW}, Rect(0, 0, kW, kH), kShiftX,
                             kShiftY, Rect(0, 0, kW, kH), kWhite, 0, 0.0, 0, 0);
    });
}
void Shift_pixman(benchmark::State& st, int bpp)
{
    pixman_image_t* src = PixmanSource(Layout(bpp).runsPre);
    // Our sample of destination pixel X is source X - shift; pixman's of X + 0.5 is the texel
    // centre at (X + 0.5 - shift), the same point.
    pixman_transform_t t;
    // For example, destination X = 10 samples at 10.125, between texel centres 9.5 and 10.5,
    // taking 62.5 % from texel 10.
    pixman_transform_init_translate(&t, pixman_double_to_fixed(-kShiftX), pixman_double_to_fixed(-kShiftY));
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    PixmanLoop(st, bpp, PIXMAN_OP_OVER, src, nullptr);
}

} // namespace

// Registers four benchmarks per case; Name replaces the d32 and d16 labels BENCHMARK_CAPTURE would
// otherwise use.
#define PAVO_SURFACE_PAIR(Case)                                                                              \
    BENCHMARK_CAPTURE(Case##_pavo, d32, 32)->Name("Surface" #Case "32/pavo")->Unit(benchmark::kMillisecond);  \
    BENCHMARK_CAPTURE(Case##_pixman, d32, 32)->Name("Surface" #Case "32/pixman")->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Case##_pavo, d16, 16)->Name("Surface" #Case "565/pavo")->Unit(benchmark::kMillisecond); \
    BENCHMARK_CAPTURE(Case##_pixman, d16, 16)->Name("Surface" #Case "565/pixman")->Unit(benchmark::kMillisecond)

PAVO_SURFACE_PAIR(OverRuns);
PAVO_SURFACE_PAIR(OverNoise);
PAVO_SURFACE_PAIR(Additive);
PAVO_SURFACE_PAIR(Tinted);
PAVO_SURFACE_PAIR(Grey);
PAVO_SURFACE_PAIR(FillTranslucent);
PAVO_SURFACE_PAIR(Rotate);
PAVO_SURFACE_PAIR(Shift);
