// Memory-image drawing kernels side by side with pixman on the same seeded 1024 x 768 inputs.
// Each case is a pair <Case>/pavo and <Case>/pixman; items_per_second counts destination pixels.
// pixman gets the premultiplied copy of every source (its native format).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/images/BlitKernels.h"

using namespace Pavo;
using namespace Pavo::Blit;

namespace {

constexpr int kW = 1024, kH = 768;

struct Picture
{
    std::vector<uint32_t> px, pre;
    std::vector<uint8_t> runs;
};

enum class Kind
{
    Opaque,
    Runs,  // half opaque, 40 % transparent, 10 % soft edges
    Noise, // per-pixel alpha
};

// Builds a kW x kH picture from a fixed seed, so every run and both sides of a pair see the same
// pixels. It fills straight ARGB into px, derives its premultiplied copy in pre, and records in
// runs how far each pixel's alpha class continues to the right.
Picture Make(Kind kind, uint32_t seed)
{
    std::mt19937 rng(seed);
    Picture p;
    // px holds one element beyond the kW x kH picture and sets it to a fixed value; the pre and
    // runs loops below stop at kW * kH and never cover it.
    p.px.resize(size_t(kW) * kH + 1);
    p.px.back() = 0x4BEEFADE;
    for (int y = 0; y < kH; ++y) {
        // left and cls are reset for each row, so a run never carries over into the next row and
        // is cut short at the row's end.
        int left = 0, cls = 0;
        for (int x = 0; x < kW; ++x) {
            uint32_t rgb = rng() & 0xFFFFFF, a = 255;
            if (kind == Kind::Noise) {
                a = rng() & 0xFF;
            } else if (kind == Kind::Runs) {
                if (left == 0) {
                    // Runs are chosen so that pixels come out about half opaque, 40 % transparent
                    // and 10 % soft: opaque and transparent runs average 120 pixels, soft ones 5.5.
                    int k = int(rng() % 100);
                    // Of the runs chosen, 16 % are opaque (k 0..15), 13 % transparent (k 16..28)
                    // and 71 % soft. Weighted by run length, that is 0.16 * 119.5, 0.13 * 119.5
                    // and 0.71 * 5.5 pixels, about 50 %, 40 % and 10 % of the picture.
                    cls = k < 16 ? 0 : k < 29 ? 1 : 2;
                    left = cls == 2 ? 2 + int(rng() % 8) : 20 + int(rng() % 200);
                }
                --left;
                // Soft alpha is drawn from 1..254, so a soft pixel can never fall into the opaque
                // or transparent class that runs counts.
                a = cls == 0 ? 255 : cls == 1 ? 0 : 1 + rng() % 254;
            }
            p.px[size_t(y) * kW + x] = a << 24 | rgb;
        }
    }
    p.pre.resize(size_t(kW) * kH);
    for (size_t i = 0; i < p.pre.size(); ++i) {
        uint32_t v = p.px[i], a = v >> 24;
        // Premultiplies with (c * (a + 1)) >> 8. At a = 255 a channel is kept (c * 256 >> 8 = c)
        // and at a = 0 it becomes 0. For c = 200 and a = 128 it gives 200 * 129 >> 8 = 100.
        p.pre[i] = a << 24 | (((v >> 16 & 0xFF) * (a + 1)) >> 8) << 16 |
                   (((v >> 8 & 0xFF) * (a + 1)) >> 8) << 8 | ((v & 0xFF) * (a + 1)) >> 8;
    }
    p.runs.resize(size_t(kW) * kH);
    // Alpha classes: 0 is transparent, 1 is opaque, 2 is partial.
    auto klass = [](uint32_t v) { return (v >> 24) == 0 ? 0 : (v >> 24) == 255 ? 1 : 2; };
    for (int y = 0; y < kH; ++y) {
        int n = 0;
        // The row is walked from right to left, so n counts the pixels from x to the end of its
        // same-class run, x included. The last pixel of a row always starts again at 1, and the
        // count is capped at 255 so it fits a byte.
        for (int x = kW - 1; x >= 0; --x) {
            const size_t i = size_t(y) * kW + x;
            n = (x < kW - 1 && klass(p.px[i]) == klass(p.px[i + 1])) ? n + 1 : 1;
            p.runs[i] = uint8_t(std::min(n, 255));
        }
    }
    return p;
}

const Picture& Background()
{
    // A function-local static is built once, on first use, and then shared by every benchmark that
    // asks for it. The fixed seed keeps the pixels the same between runs.
    static const Picture p = Make(Kind::Opaque, 1);
    return p;
}
const Picture& LayerRuns()
{
    static const Picture p = Make(Kind::Runs, 2);
    return p;
}
const Picture& LayerNoise()
{
    static const Picture p = Make(Kind::Noise, 3);
    return p;
}

// A destination for our kernels (straight ARGB) and for pixman (its premultiplied a8r8g8b8;
// the background is opaque, so both start from the same bytes).
struct Dest
{
    // Each Dest starts as its own copy of the opaque background. It is not reset between
    // iterations, so every iteration draws onto the result of the one before.
    std::vector<uint32_t> px = Background().px;
    Target T() { return Target{px.data(), kW, kW, kH}; }
    // pixman draws straight into px without copying it, so px must outlive the image. The caller
    // unrefs the image.
    pixman_image_t* P() { return pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, px.data(), kW * 4); }
};

pixman_image_t* PixmanSource(const Picture& p, int w = kW, int h = kH)
{
    // The stride is always kW * 4, so a smaller w or h reads the top-left part of the full
    // picture. pixman is given pre, the premultiplied copy, and the image is only ever used as a
    // source.
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, const_cast<uint32_t*>(p.pre.data()), kW * 4);
}

// Destination pixels per second ("items_per_second").
void SetPixelCounter(benchmark::State& state, double pixels)
{
    // Total destination pixels is iterations times pixels per iteration; the library divides this
    // by the elapsed time.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
}

// ---- OVER ----

void OverBlit(benchmark::State& state, const Picture& layer)
{
    Dest d;
    for (auto _ : state) {
        // Our OVER kernel also receives the run lengths from Make next to the straight pixels.
        // pixman gets only the premultiplied pixels.
        BlitRuns(d.T(), 0, 0, Source{layer.px.data(), kW}, layer.runs.data(), kW, kW, kH);
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}

void OverBlitPixman(benchmark::State& state, const Picture& layer)
{
    Dest d;
    pixman_image_t* dst = d.P();
    pixman_image_t* src = PixmanSource(layer);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

void OverBlitRuns_pavo(benchmark::State& s)
{
    OverBlit(s, LayerRuns());
}
void OverBlitRuns_pixman(benchmark::State& s)
{
    OverBlitPixman(s, LayerRuns());
}
void OverBlitNoise_pavo(benchmark::State& s)
{
    OverBlit(s, LayerNoise());
}
void OverBlitNoise_pixman(benchmark::State& s)
{
    OverBlitPixman(s, LayerNoise());
}

// Over-blend onto a destination with its own alpha: a memory image being composed, itself made of
// runs (another seed of the layer).
const Picture& Composed()
{
    static const Picture p = Make(Kind::Runs, 4);
    return p;
}

void OverBlitMemory_pavo(benchmark::State& state)
{
    // The destination has alpha of its own here, so each side needs its own form of it. Our kernel
    // blends onto the straight px, while pixman below gets the premultiplied pre of the same
    // picture.
    std::vector<uint32_t> px = Composed().px;
    for (auto _ : state) {
        BlitOver(Target{px.data(), kW, kW, kH}, 0, 0, Source{LayerRuns().px.data(), kW}, kW, kH);
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}
void OverBlitMemory_pixman(benchmark::State& state)
{
    std::vector<uint32_t> px = Composed().pre;
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, px.data(), kW * 4);
    pixman_image_t* src = PixmanSource(LayerRuns());
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

// ---- ADD ----

void AdditiveBlit_pavo(benchmark::State& state)
{
    Dest d;
    const Picture& layer = LayerRuns();
    for (auto _ : state) {
        BlitAdditive(d.T(), 0, 0, Source{layer.px.data(), kW}, kW, kH, Rgba(255, 255, 255, 255), true,
                     StandardSaturationTable());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}
void AdditiveBlit_pixman(benchmark::State& state)
{
    Dest d;
    pixman_image_t* dst = d.P();
    pixman_image_t* src = PixmanSource(LayerRuns());
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_ADD, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

// ---- tint ----

const Rgba kTint(255, 170, 90, 220);

void TintedBlit_pavo(benchmark::State& state)
{
    Dest d;
    const Picture& layer = LayerRuns();
    for (auto _ : state) {
        BlitColorized(d.T(), 0, 0, Source{layer.px.data(), kW}, kW, kH, kTint);
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}
void TintedBlit_pixman(benchmark::State& state)
{
    Dest d;
    pixman_image_t* dst = d.P();
    pixman_image_t* src = PixmanSource(LayerRuns());
    // A component-alpha solid mask multiplies each source channel by the matching mask channel, so
    // this tints r, g and b separately. The factor 257 widens 8 bits to pixman's 16 (255 * 257 =
    // 65535).
    pixman_color_t mc = {uint16_t(kTint.r * 257), uint16_t(kTint.g * 257), uint16_t(kTint.b * 257),
                         uint16_t(kTint.a * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&mc);
    pixman_image_set_component_alpha(mask, 1);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

// ---- fade: a full-screen layer drawn white with alpha (the popup backdrop), the grey form ----

void FadedBlit_pavo(benchmark::State& state)
{
    Dest d;
    const Picture& layer = LayerRuns();
    for (auto _ : state) {
        BlitColorized(d.T(), 0, 0, Source{layer.px.data(), kW}, kW, kH, Rgba(255, 255, 255, 110));
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}
void FadedBlit_pixman(benchmark::State& state)
{
    Dest d;
    pixman_image_t* dst = d.P();
    pixman_image_t* src = PixmanSource(LayerRuns());
    // Only alpha is set and component alpha is off, so pixman scales the whole premultiplied
    // source by 110 / 255. This matches a white colour at alpha 110.
    pixman_color_t mc = {0, 0, 0, uint16_t(110 * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&mc);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

// ---- text: many small tinted glyph blits (per-call cost) ----

struct Glyphs
{
    static constexpr int kGw = 10, kGh = 14, kCount = 16, kDraws = 4000;
    // The atlas is 16 glyphs of 10 x 14 side by side (160 x 14). Every pixel is white, so the
    // premultiplied form is the coverage repeated in all four bytes.
    std::vector<uint32_t> px, pre; // atlas kCount * kGw wide, white with coverage alpha
    std::vector<int> x, y, glyph;

    Glyphs()
    {
        std::mt19937 rng(5);
        const int w = kGw * kCount;
        px.resize(size_t(w) * kGh);
        pre.resize(px.size());
        for (int yy = 0; yy < kGh; ++yy)
            for (int xx = 0; xx < w; ++xx) {
                const int cx = xx % kGw;
                // Strokes with soft edges: coverage from the distance to a few bars.
                const int d =
                    std::min({std::abs(cx - 2), std::abs(cx - 7), std::abs(yy - 3 - int(rng() % 2))});
                const uint32_t a = d == 0 ? 255 : d == 1 ? 140 : d == 2 ? 30 : 0;
                px[size_t(yy) * w + xx] = a << 24 | 0xFFFFFF;
                pre[size_t(yy) * w + xx] = a << 24 | a << 16 | a << 8 | a;
            }
        for (int i = 0; i < kDraws; ++i) {
            // Positions are drawn from [0, kW - kGw) and [0, kH - kGh), so every glyph lies wholly
            // on the screen.
            x.push_back(int(rng() % (kW - kGw)));
            y.push_back(int(rng() % (kH - kGh)));
            glyph.push_back(int(rng() % kCount));
        }
    }
};

const Rgba kTextColour(255, 220, 120, 255);

void TintedGlyphs_pavo(benchmark::State& state)
{
    // Each benchmark keeps its own static Glyphs. Both are seeded with 5, so they hold the same
    // atlas and the same 4000 draws.
    static const Glyphs g;
    Dest d;
    const int w = Glyphs::kGw * Glyphs::kCount;
    for (auto _ : state) {
        for (int i = 0; i < Glyphs::kDraws; ++i)
            BlitColorized(d.T(), g.x[i], g.y[i], Source{g.px.data() + g.glyph[i] * Glyphs::kGw, w},
                          Glyphs::kGw, Glyphs::kGh, kTextColour);
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(Glyphs::kDraws) * Glyphs::kGw * Glyphs::kGh);
}
void TintedGlyphs_pixman(benchmark::State& state)
{
    static const Glyphs g;
    Dest d;
    pixman_image_t* dst = d.P();
    const int w = Glyphs::kGw * Glyphs::kCount;
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, w, Glyphs::kGh, const_cast<uint32_t*>(g.pre.data()), w * 4);
    pixman_color_t mc = {uint16_t(kTextColour.r * 257), uint16_t(kTextColour.g * 257),
                         uint16_t(kTextColour.b * 257), uint16_t(kTextColour.a * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&mc);
    pixman_image_set_component_alpha(mask, 1);
    for (auto _ : state) {
        for (int i = 0; i < Glyphs::kDraws; ++i)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, g.glyph[i] * Glyphs::kGw, 0, 0, 0,
                                     g.x[i], g.y[i], Glyphs::kGw, Glyphs::kGh);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(Glyphs::kDraws) * Glyphs::kGw * Glyphs::kGh);
}

// ---- fill ----

void FillTranslucent_pavo(benchmark::State& state)
{
    Dest d;
    for (auto _ : state) {
        FillRect(d.T(), Rect(0, 0, kW, kH), Rgba(30, 60, 90, 128));
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}
void FillTranslucent_pixman(benchmark::State& state)
{
    Dest d;
    pixman_image_t* dst = d.P();
    // pixman takes a premultiplied solid, so each channel is scaled by 128 / 255 using integer
    // division. For example 30 * 128 / 255 = 15, 60 gives 30 and 90 gives 45, each then widened by
    // 257.
    pixman_color_t c = {uint16_t(30 * 128 / 255 * 257), uint16_t(60 * 128 / 255 * 257),
                        uint16_t(90 * 128 / 255 * 257), uint16_t(128 * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&c);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

// ---- stretches ----

// Before timing, the stretch's fast kernel against its reference on the benchmark's own inputs, bit
// for bit: false (and the case skipped) when a pixel differs.
template <class Fast, class Reference> bool SameAsReference(benchmark::State& state, Fast fast, Reference reference)
{
    // Both destinations start from the same background. The fast kernel draws into a and the
    // reference into b, and then whole buffers are compared.
    Dest a, b;
    fast(a.T());
    reference(b.T());
    if (a.px == b.px)
        return true;
    state.SkipWithError("the fast stretch differs from its reference");
    return false;
}

// A pixman transform maps destination coordinates to source coordinates. A factor of 0.5 therefore
// makes each destination pixel read at half its coordinate, which draws the source twice as large.
pixman_transform_t Scale(double sx, double sy)
{
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(sx);
    t.matrix[1][1] = pixman_double_to_fixed(sy);
    return t;
}

void StretchNearest2x_pavo(benchmark::State& state)
{
    Dest d;
    const Picture& layer = LayerRuns();
    // draw takes a stretch function and returns a drawer that calls it with fixed arguments. The
    // timed kernel and its reference are therefore checked on exactly the same call. The source
    // rectangle is the kW/2 x kH/2 corner, stretched over the full screen.
    auto draw = [&](auto stretch) {
        return [&, stretch](const Target& t) {
            stretch(t, Rect(0, 0, kW, kH), Source{layer.px.data(), kW}, kW, kH, RectD(0, 0, kW / 2, kH / 2),
                    Rgba(255, 255, 255, 255));
        };
    };
    if (!SameAsReference(state, draw(StretchNearest), draw(StretchNearestRef)))
        return;
    for (auto _ : state) {
        draw(StretchNearest)(d.T());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}
void StretchNearest2x_pixman(benchmark::State& state)
{
    Dest d;
    pixman_image_t* dst = d.P();
    pixman_image_t* src = PixmanSource(LayerRuns());
    pixman_transform_t t = Scale(0.5, 0.5);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

void StretchFilteredHalf(benchmark::State& state, const Rgba& colour)
{
    Dest d;
    const Picture& layer = LayerRuns();
    auto draw = [&](auto stretch) {
        return [&, stretch](const Target& t) {
            // Here the full picture is drawn into the kW/2 x kH/2 corner, so it is halved.
            stretch(t, Rect(0, 0, kW / 2, kH / 2), Source{layer.px.data(), kW}, kW, kH, RectD(0, 0, kW, kH),
                    colour);
        };
    };
    if (!SameAsReference(state, draw(StretchFiltered), draw(StretchFilteredRef)))
        return;
    for (auto _ : state) {
        draw(StretchFiltered)(d.T());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW / 2) * (kH / 2));
}
// mask: a solid colour in the source's stead, or none.
void StretchFilteredHalfPixman(benchmark::State& state, const Rgba* mask)
{
    Dest d;
    pixman_image_t* dst = d.P();
    pixman_image_t* src = PixmanSource(LayerRuns());
    // A scale of 2 makes each destination pixel read at twice its coordinate. The separable
    // convolution uses an impulse reconstruction and a box sample at scale 2, so pixman averages
    // the source pixels that each destination pixel covers.
    pixman_transform_t t = Scale(2, 2);
    pixman_image_set_transform(src, &t);
    int n = 0;
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(2), pixman_double_to_fixed(2), PIXMAN_KERNEL_IMPULSE,
        PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    free(params);
    pixman_image_t* solid = nullptr;
    // With a colour, the source is multiplied through a component-alpha solid as in the tinted
    // blit. Without one, it is plain OVER.
    if (mask) {
        pixman_color_t mc = {uint16_t(mask->r * 257), uint16_t(mask->g * 257), uint16_t(mask->b * 257),
                             uint16_t(mask->a * 257)};
        solid = pixman_image_create_solid_fill(&mc);
        pixman_image_set_component_alpha(solid, 1);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, solid, dst, 0, 0, 0, 0, 0, 0, kW / 2, kH / 2);
        benchmark::ClobberMemory();
    }
    if (solid)
        pixman_image_unref(solid);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW / 2) * (kH / 2));
}
void StretchFilteredHalf_pavo(benchmark::State& state)
{
    StretchFilteredHalf(state, Rgba(255, 255, 255, 255));
}
void StretchFilteredHalf_pixman(benchmark::State& state)
{
    StretchFilteredHalfPixman(state, nullptr);
}
// A picture drawn shrunk with a tint and at part opacity (an exit picture as its label fades in).
void StretchFilteredHalfTinted_pavo(benchmark::State& state)
{
    StretchFilteredHalf(state, kTint);
}
void StretchFilteredHalfTinted_pixman(benchmark::State& state)
{
    StretchFilteredHalfPixman(state, &kTint);
}

// ---- rotation: the layer turned 15 degrees about its centre ----

const double kAngle = 15 * M_PI / 180;

void RotateBilinear15_pavo(benchmark::State& state)
{
    Dest d;
    const Picture& layer = LayerRuns();
    for (auto _ : state) {
        BlitRotated(d.T(), Source{layer.px.data(), kW}, Rect(0, 0, kW, kH), 0, 0, Rect(0, 0, kW, kH),
                    Rgba(255, 255, 255, 255), 0, kAngle, kW / 2, kH / 2, StandardSaturationTable());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}
void RotateBilinear15_pixman(benchmark::State& state)
{
    Dest d;
    pixman_image_t* dst = d.P();
    pixman_image_t* src = PixmanSource(LayerRuns());
    // Same sample points as ours (see the rotation test): pixel centres map through the inverse.
    const float ang = float(kAngle);
    const double c = std::cos(ang), s = std::sin(ang), cx = kW / 2, cy = kH / 2;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(c);
    t.matrix[0][1] = pixman_double_to_fixed(-s);
    // The result is source = R * (p - 0.5 - centre) + centre + 0.5. pixman passes pixel centres,
    // so the destination pixel (cx, cy) arrives as p = (cx + 0.5, cy + 0.5) and reads the source
    // at (cx + 0.5, cy + 0.5): the centre of the same pixel, unrotated.
    t.matrix[0][2] = pixman_double_to_fixed(c * (-0.5 - cx) - s * (-0.5 - cy) + cx + 0.5);
    t.matrix[1][0] = pixman_double_to_fixed(s);
    t.matrix[1][1] = pixman_double_to_fixed(c);
    t.matrix[1][2] = pixman_double_to_fixed(s * (-0.5 - cx) + c * (-0.5 - cy) + cy + 0.5);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetPixelCounter(state, double(kW) * kH);
}

// ---- the ceiling: one plain read-modify-write pass (destination |= source) over the same
// buffers, the least any blend that reads both images and writes one can cost on this machine ----

void CeilingRmw(benchmark::State& state)
{
    Dest d;
    const uint32_t* s = LayerRuns().px.data();
    for (auto _ : state) {
        uint32_t* p = d.px.data();
        for (size_t i = 0; i < size_t(kW) * kH; ++i)
            p[i] |= s[i];
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state, double(kW) * kH);
}

} // namespace

// Registers the pair Case/pavo and Case/pixman from the functions Case_pavo and Case_pixman, both
// reported in milliseconds.
#define PAVO_PAIR(Case)                                                                                      \
    BENCHMARK(Case##_pavo)->Name(#Case "/pavo")->Unit(benchmark::kMillisecond);                              \
    BENCHMARK(Case##_pixman)->Name(#Case "/pixman")->Unit(benchmark::kMillisecond)

BENCHMARK(CeilingRmw)->Name("Ceiling/rmw")->Unit(benchmark::kMillisecond);
PAVO_PAIR(OverBlitRuns);
PAVO_PAIR(OverBlitNoise);
PAVO_PAIR(OverBlitMemory);
PAVO_PAIR(AdditiveBlit);
PAVO_PAIR(TintedBlit);
PAVO_PAIR(TintedGlyphs);
PAVO_PAIR(FadedBlit);
PAVO_PAIR(FillTranslucent);
PAVO_PAIR(StretchNearest2x);
PAVO_PAIR(StretchFilteredHalf);
PAVO_PAIR(StretchFilteredHalfTinted);
PAVO_PAIR(RotateBilinear15);
