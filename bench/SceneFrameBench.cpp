// One software frame of the game, drawn through Graphics into the display's screen image and
// presented (headless), against the same scene composed with pixman and ending with the same
// present (one copy of the frame into a window-sized buffer of the same format): a background
// Blt, three screens of alpha layers, 300 particle-sized quads, a paragraph of tinted glyphs, a
// translucent full-screen backdrop and the software cursor. Pairs SceneFrame32 and SceneFrame565,
// and SceneFrame3D32 and SceneFrame3D565: the same frame drawn through the 3-D renderer. The 16-bit
// full-screen modes present with one blit (page flipping off, as the game's option allows): a flip
// would wait for the emulated vertical blank and time that instead of the drawing; that present
// draws no software cursor, a 32 x 32 blit the pixman side still does.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "platform/win32/WinWindow.h"

#include "BenchWindow.h"

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kParticles = 300, kGlyphRows = 20, kGlyphCols = 60;

std::vector<uint32_t> Layer(uint32_t seed, bool opaque)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        int left = 0, cls = 0;
        for (int x = 0; x < kW; ++x) {
            uint32_t a = 255;
            if (!opaque) {
                if (left == 0) {
                    const int k = int(rng() % 100);
                    cls = k < 16 ? 0 : k < 29 ? 1 : 2;
                    left = cls == 2 ? 2 + int(rng() % 8) : 20 + int(rng() % 200);
                }
                --left;
                a = cls == 0 ? 255 : cls == 1 ? 0 : 1 + rng() % 254;
            }
            px[size_t(y) * kW + x] = a << 24 | (rng() & 0xFFFFFF);
        }
    }
    return px;
}

// A soft round dot (particles) and a sheet of 64 glyph-like shapes, 12 x 16 each.
std::vector<uint32_t> Dot(int n)
{
    std::vector<uint32_t> px(size_t(n) * n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double d = std::hypot(x - n / 2.0 + 0.5, y - n / 2.0 + 0.5) / (n / 2.0);
            const uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d));
            px[size_t(y) * n + x] = a << 24 | 0xFFC060;
        }
    return px;
}

std::vector<uint32_t> Glyphs()
{
    std::mt19937 rng(7);
    std::vector<uint32_t> px(size_t(64 * 12) * 16);
    for (int g = 0; g < 64; ++g)
        for (int y = 2; y < 14; ++y)
            for (int x = 1; x < 10; ++x) {
                const uint32_t r = rng() % 100;
                const uint32_t a = r < 45 ? 0 : r < 80 ? 255 : rng() & 0xFF;
                px[size_t(y) * 64 * 12 + g * 12 + x] = a << 24 | 0xFFFFFF;
            }
    return px;
}

std::vector<uint32_t> Arrow()
{
    std::vector<uint32_t> px(32 * 32, 0);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x <= y / 2; ++x)
            px[size_t(y) * 32 + x] = x == y / 2 ? 0xFF000000u : 0xFFFFFFFFu;
    return px;
}

struct Placement
{
    float x, y, angle;
};

std::vector<Placement> Particles()
{
    std::mt19937 rng(11);
    std::vector<Placement> out;
    for (int i = 0; i < kParticles; ++i)
        out.push_back({float(rng() % (kW - 32) + 16), float(rng() % (kH - 32) + 16), float(rng() % 628) / 100.f});
    return out;
}

// Memory images premultiply for the display's layout.
class DisplayHost : public DefaultImageHost
{
public:
    const NativeDisplay* mDisplay = nullptr;
    const NativeDisplay* GetNativeDisplay() const override { return mDisplay; }
};

HWND BenchWindow()
{
    static HWND hwnd = PavoBench::MakeBenchWindow(L"SceneFrameBench", kW, kH);
    return hwnd;
}

struct Scene
{
    DisplayOwnerDefaults owner;
    DisplayHost host;
    std::unique_ptr<DDInterface> dd;
    std::unique_ptr<DDImage> background;
    std::unique_ptr<MemoryImage> layers[3], backdrop, dot, glyphs, arrow;
    std::vector<Placement> particles = Particles();
    bool ok = false;

    explicit Scene(int bpp, bool is3D = false)
    {
        owner.mFullscreenBits = bpp;
        owner.mPageFlip = false;
        SetImageHost(&host);
        dd = std::make_unique<DDInterface>(&owner);
        dd->mIs3D = is3D;
        host.mDisplay = dd.get();
        // 32 bits: a window on the 32-bit desktop (the present is one blit into the window); 16 bits
        // need a full-screen mode of that depth (blit to the back buffer, then the flip).
        ok = dd->InitDisplay(BenchWindow(), bpp == 32) == DDInterface::RESULT_OK;
        background = std::make_unique<DDImage>(dd.get());
        const std::vector<uint32_t> bg = Layer(1, true);
        background->SetPixels(bg.data(), kW, kH, true);
        background->CreateSurfaceFromPixels();
        for (int i = 0; i < 3; ++i)
            layers[i] = Memory(Layer(2 + uint32_t(i), false), kW, kH);
        backdrop = Memory(Layer(9, true), kW, kH);
        dot = Memory(Dot(16), 16, 16);
        glyphs = Memory(Glyphs(), 64 * 12, 16);
        arrow = Memory(Arrow(), 32, 32);
        dd->ChangeCursorImage(arrow.get());
        dd->SetCursorPos(500, 400);
    }
    ~Scene()
    {
        background.reset();
        dd.reset();
        SetImageHost(nullptr);
    }
    static std::unique_ptr<MemoryImage> Memory(const std::vector<uint32_t>& px, int w, int h)
    {
        auto m = std::make_unique<MemoryImage>();
        m->SetPixels(px.data(), w, h, true);
        return m;
    }

    void Frame()
    {
        Graphics g(dd->mScreenImage);
        g.DrawImageAt(background.get(), 0, 0);
        for (auto& layer : layers)
            g.DrawImageAt(layer.get(), 0, 0);
        for (const Placement& p : particles) {
            DrawTransform t;
            t.Rotate(p.angle);
            g.DrawImageTransformed(dot.get(), t, p.x, p.y);
        }
        g.mColorizeImages = true;
        g.mColor = Color(60, 40, 20, 255);
        for (int row = 0; row < kGlyphRows; ++row)
            for (int col = 0; col < kGlyphCols; ++col) {
                const int glyph = (row * 7 + col * 13) % 64;
                g.DrawImagePart(glyphs.get(), 100 + col * 13, 120 + row * 20, Rect(glyph * 12, 0, 12, 16));
            }
        g.mColor = Color(255, 255, 255, 110);
        g.DrawImageAt(backdrop.get(), 0, 0);
        dd->Redraw(nullptr);
    }
};

void SceneFrame_pavo(benchmark::State& state, int bpp, bool is3D)
{
    Scene scene(bpp, is3D);
    if (!scene.ok || scene.dd->mScreenImage->DrawsIn3D() != is3D) {
        state.SkipWithError("display initialisation failed");
        return;
    }
    scene.Frame(); // derived buffers are built once, as in the game
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
}

// The same scene in pixman.
void SceneFrame_pixman(benchmark::State& state, int bpp)
{
    const pixman_format_code_t fmt = bpp == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
    const int stride = kW * bpp / 8;
    std::vector<uint32_t> frame(size_t(kW) * kH * bpp / 32), window(frame.size()), bgPx(frame.size());
    std::vector<uint32_t> saved(128 * 128);
    auto premul = [](std::vector<uint32_t> px) {
        for (uint32_t& v : px) {
            const uint32_t a = v >> 24;
            v = a << 24 | (((v >> 16 & 0xFF) * (a + 1)) >> 8) << 16 | (((v >> 8 & 0xFF) * (a + 1)) >> 8) << 8 |
                ((v & 0xFF) * (a + 1)) >> 8;
        }
        return px;
    };
    std::vector<uint32_t> layerPx[3] = {premul(Layer(2, false)), premul(Layer(3, false)), premul(Layer(4, false))};
    std::vector<uint32_t> backdropPx = Layer(9, true), dotPx = premul(Dot(16)), glyphPx = premul(Glyphs()),
                          arrowPx = premul(Arrow()), bgArgb = Layer(1, true);
    auto bits = [](pixman_format_code_t f, int w, int h, std::vector<uint32_t>& px, int s) {
        return pixman_image_create_bits(f, w, h, px.data(), s);
    };
    pixman_image_t* dst = bits(fmt, kW, kH, frame, stride);
    pixman_image_t* win = bits(fmt, kW, kH, window, stride);
    pixman_image_t* bg = bits(fmt, kW, kH, bgPx, stride);
    {
        pixman_image_t* argb = bits(PIXMAN_a8r8g8b8, kW, kH, bgArgb, kW * 4);
        pixman_image_composite32(PIXMAN_OP_SRC, argb, nullptr, bg, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_unref(argb);
    }
    pixman_image_t* layers[3];
    for (int i = 0; i < 3; ++i)
        layers[i] = bits(PIXMAN_a8r8g8b8, kW, kH, layerPx[i], kW * 4);
    pixman_image_t* backdrop = bits(PIXMAN_x8r8g8b8, kW, kH, backdropPx, kW * 4);
    pixman_image_t* dot = bits(PIXMAN_a8r8g8b8, 16, 16, dotPx, 16 * 4);
    pixman_image_t* glyphs = bits(PIXMAN_a8r8g8b8, 64 * 12, 16, glyphPx, 64 * 12 * 4);
    pixman_image_t* arrow = bits(PIXMAN_a8r8g8b8, 32, 32, arrowPx, 32 * 4);
    pixman_image_t* under = bits(fmt, 128, 128, saved, 128 * 4);
    const pixman_color_t tint{uint16_t(60 * 257), uint16_t(40 * 257), uint16_t(20 * 257), 0xFFFF};
    pixman_image_t* tintMask = pixman_image_create_solid_fill(&tint);
    pixman_image_set_component_alpha(tintMask, 1);
    const pixman_color_t fade{0, 0, 0, uint16_t(110 * 257)};
    pixman_image_t* fadeMask = pixman_image_create_solid_fill(&fade);
    const std::vector<Placement> particles = Particles();

    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, bg, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        for (auto* layer : layers)
            pixman_image_composite32(PIXMAN_OP_OVER, layer, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        for (const Placement& p : particles) {
            const double c = std::cos(p.angle), s = std::sin(p.angle);
            // Destination pixel (X, Y) of a 32 x 32 box around (x, y) samples the dot rotated about its centre.
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            const double bx = p.x - 16, by = p.y - 16;
            t.matrix[0][0] = pixman_double_to_fixed(c);
            t.matrix[0][1] = pixman_double_to_fixed(s);
            t.matrix[0][2] = pixman_double_to_fixed(8 - c * (p.x - bx) - s * (p.y - by));
            t.matrix[1][0] = pixman_double_to_fixed(-s);
            t.matrix[1][1] = pixman_double_to_fixed(c);
            t.matrix[1][2] = pixman_double_to_fixed(8 + s * (p.x - bx) - c * (p.y - by));
            pixman_image_set_transform(dot, &t);
            pixman_image_composite32(PIXMAN_OP_OVER, dot, nullptr, dst, 0, 0, 0, 0, int(bx), int(by), 32, 32);
        }
        for (int row = 0; row < kGlyphRows; ++row)
            for (int col = 0; col < kGlyphCols; ++col) {
                const int glyph = (row * 7 + col * 13) % 64;
                pixman_image_composite32(PIXMAN_OP_OVER, glyphs, tintMask, dst, glyph * 12, 0, 0, 0, 100 + col * 13,
                                         120 + row * 20, 12, 16);
            }
        pixman_image_composite32(PIXMAN_OP_OVER, backdrop, fadeMask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        // The cursor: save the area under it, draw it, present, put the area back.
        pixman_image_composite32(PIXMAN_OP_SRC, dst, nullptr, under, 436, 336, 0, 0, 0, 0, 128, 128);
        pixman_image_composite32(PIXMAN_OP_OVER, arrow, nullptr, dst, 0, 0, 0, 0, 484, 384, 32, 32);
        pixman_image_composite32(PIXMAN_OP_SRC, dst, nullptr, win, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_composite32(PIXMAN_OP_SRC, under, nullptr, dst, 0, 0, 0, 0, 436, 336, 128, 128);
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* i : {dst, win, bg, layers[0], layers[1], layers[2], backdrop, dot, glyphs, arrow, under,
                              tintMask, fadeMask})
        pixman_image_unref(i);
}

} // namespace

BENCHMARK_CAPTURE(SceneFrame_pavo, d32, 32, false)->Name("SceneFrame32/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame_pixman, d32, 32)->Name("SceneFrame32/pixman")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame_pavo, d16, 16, false)->Name("SceneFrame565/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame_pixman, d16, 16)->Name("SceneFrame565/pixman")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame_pavo, d3d32, 32, true)->Name("SceneFrame3D32/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame_pixman, d3d32, 32)->Name("SceneFrame3D32/pixman")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame_pavo, d3d16, 16, true)->Name("SceneFrame3D565/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SceneFrame_pixman, d3d16, 16)->Name("SceneFrame3D565/pixman")->Unit(benchmark::kMillisecond);
