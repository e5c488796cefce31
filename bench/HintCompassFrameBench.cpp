// The hint compass at a quarter charge: back and back2, the uncharged sector of back over them
// (DrawImageSector), the flash and hover passes, three circles turned about their centres, dot and
// glass, and the ready glow, drawn by HintWidget::Draw (HintCompassFrame/pavo) against the same
// pieces composited by pixman (HintCompassFrame/pixman): the sector as a fan of triangles masking
// back, the additive passes as ADD through a solid alpha, the circles through a rotation with
// nearest sampling. A few pixels away from the turning rings are compared first.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "PixmanSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "src/game/ground/GuiLayer.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/HintCharge.h"
#include "src/game/ground/HintWidget.h"

using namespace Pavo;
using PavoBench::Near;
using PavoBench::PixmanCopy;
using PavoBench::RunAgreedFrames;

namespace {

constexpr int kW = 320, kH = 240;
constexpr int kSize = 128;
constexpr int kLeft = 96, kTop = 56;
constexpr float kFlash = 0.5f, kHighlight = 0.4f, kReadyGlow = 0.2f, kGlowTime = 0.5f;
constexpr float kOuterPhase = 0.3f, kInnerPhase = 1.1f, kHandPhase = 2.0f;

// A painted-looking disc (or ring between two radii) of noisy colour, clear elsewhere.
std::vector<uint32_t> Disc(uint32_t seed, int size, float inner, float outer)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(size) * size);
    const float c = (size - 1) / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float r = std::hypot(x - c, y - c);
            px[size_t(y) * size + x] = r >= inner && r <= outer ? 0xFF000000u | (rng() & 0xFFFFFF) : 0;
        }
    return px;
}

std::vector<uint32_t> Plain(int w, int h, uint32_t argb)
{
    return std::vector<uint32_t>(size_t(w) * h, argb);
}


struct Piece
{
    const char* name;
    int x, y, w, h;
    std::vector<uint32_t> px;
};

struct Frame
{
    PavoAppBase app;
    std::vector<Piece> pieces;
    std::vector<std::unique_ptr<MemoryImage>> images;
    GuiLayout layout;
    HintCharge charge;
    std::unique_ptr<HintWidget> compass;
    MemoryImage screen;
    std::vector<std::vector<uint32_t>> stores;
    std::vector<pixman_image_t*> pix;
    std::vector<uint32_t> out;
    pixman_image_t* dst = nullptr;

    Frame()
    {
        pieces = {
            {"compass/back", kLeft, kTop, kSize, kSize, Disc(1, kSize, 0, 63)},
            {"compass/back2", kLeft, kTop, kSize, kSize, Disc(2, kSize, 0, 63)},
            {"compass/innercircle", kLeft + 24, kTop + 24, 80, 80, Disc(3, 80, 30, 36)},
            {"compass/outercircle", kLeft + 4, kTop + 4, 120, 120, Disc(4, 120, 50, 57)},
            {"compass/arrow", kLeft + 60, kTop + 52, 8, 24, Plain(8, 24, 0xFFE0C040u)},
            {"compass/dot", kLeft + 61, kTop + 61, 6, 6, Plain(6, 6, 0xFF202020u)},
            {"compass/_glass", kLeft, kTop, kSize, kSize, Plain(kSize, kSize, 0x28FFFFFFu)},
        };
        for (const Piece& p : pieces) {
            images.push_back(std::make_unique<MemoryImage>());
            images.back()->SetPixels(p.px.data(), p.w, p.h, true);
            auto* layer = new GuiLayer();
            layer->mName = p.name;
            layer->mX = p.x;
            layer->mY = p.y;
            layer->mImage = images.back().get();
            layer->mNeedsLoad = false;
            layout.mLayers.push_back(layer);
            stores.emplace_back();
            pix.push_back(PixmanCopy(p.px, p.w, p.h, stores.back()));
        }
        charge.mFullTime = 120.0f;
        charge.mChargeTime = 30.0f;
        charge.mFlash = kFlash;
        charge.mReadyGlow = kReadyGlow;
        charge.mGlowTime = kGlowTime;
        charge.mOuter.mPhase = kOuterPhase;
        charge.mInner.mPhase = kInnerPhase;
        charge.mHand.mPhase = kHandPhase;
        compass = std::make_unique<HintWidget>(&charge, Delegate<bool()>(),
                                               Delegate<void(const std::wstring&, float)>(), &layout, "clock_big");
        compass->mHoverHighlight = kHighlight;
        screen.CreateBlank(kW, kH);
        // As the display's screen image: opaque, its flags set once and never rescanned.
        screen.ForceAlphaFlags(false, false);
        out.resize(size_t(kW) * kH);
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    }

    ~Frame()
    {
        compass.reset();
        for (auto* i : pix)
            pixman_image_unref(i);
        pixman_image_unref(dst);
        // The images are the bench's, not the layout's.
        for (GuiLayer* layer : layout.mLayers)
            layer->mImage = nullptr;
    }

    void Clear()
    {
        std::fill(out.begin(), out.end(), 0xFF000000u);
        uint32_t* bits = screen.GetPixels();
        std::fill(bits, bits + size_t(kW) * kH, 0xFF000000u);
        screen.MarkPixelsChanged();
    }

    void Ours()
    {
        Graphics g(&screen);
        g.mTransX = float(compass->mX);
        g.mTransY = float(compass->mY);
        compass->Draw(g);
    }

    void Over(pixman_image_t* src, int x, int y, int w, int h)
    {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, x, y, w, h);
    }

    void Add(pixman_image_t* src, float strength)
    {
        pixman_color_t a = {0, 0, 0, uint16_t(int(strength * 255.0f) * 257)};
        pixman_image_t* mask = pixman_image_create_solid_fill(&a);
        pixman_image_composite32(PIXMAN_OP_ADD, src, mask, dst, 0, 0, 0, 0, kLeft, kTop, kSize, kSize);
        pixman_image_unref(mask);
    }

    void Turned(pixman_image_t* src, int w, int h, float angle)
    {
        // Centre on the back's centre, turned about the piece's own centre.
        const double cx = kLeft + kSize / 2.0, cy = kTop + kSize / 2.0;
        pixman_transform_t t;
        pixman_transform_init_translate(&t, pixman_double_to_fixed(-cx), pixman_double_to_fixed(-cy));
        pixman_transform_rotate(&t, nullptr, pixman_double_to_fixed(std::cos(angle)),
                                pixman_double_to_fixed(std::sin(angle)));
        pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(w / 2.0), pixman_double_to_fixed(h / 2.0));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, kLeft, kTop, kSize, kSize);
        pixman_image_set_transform(src, nullptr);
    }

    void Pixman()
    {
        Over(pix[0], kLeft, kTop, kSize, kSize);
        Over(pix[1], kLeft, kTop, kSize, kSize);
        // The uncharged three quarters, counter-clockwise from twelve: a fan over the border.
        const double l = kLeft, t = kTop, r = kLeft + kSize, b = kTop + kSize;
        const double cx = (l + r) / 2, cy = (t + b) / 2;
        const double fan[][2] = {{cx, t}, {l, t}, {l, b}, {r, b}, {r, cy}};
        pixman_triangle_t tris[4];
        for (int i = 0; i < 4; ++i)
            tris[i] = {{pixman_double_to_fixed(cx), pixman_double_to_fixed(cy)},
                       {pixman_double_to_fixed(fan[i][0]), pixman_double_to_fixed(fan[i][1])},
                       {pixman_double_to_fixed(fan[i + 1][0]), pixman_double_to_fixed(fan[i + 1][1])}};
        pixman_composite_triangles(PIXMAN_OP_OVER, pix[0], dst, PIXMAN_a8, -kLeft, -kTop, 0, 0, 4, tris);
        Add(pix[1], kFlash);
        Add(pix[1], kHighlight * 0.5f);
        Turned(pix[3], 120, 120, kOuterPhase);
        Turned(pix[2], 80, 80, kInnerPhase);
        Turned(pix[4], 8, 24, kHandPhase);
        Over(pix[5], kLeft + 61, kTop + 61, 6, 6);
        Over(pix[6], kLeft, kTop, kSize, kSize);
        Add(pix[1], (0.5f - 0.5f * std::cos(kGlowTime * 3.1415927f)) * kReadyGlow);
    }
};


// Inside the charged quarter, in the uncharged sector, between the rings, and outside the dial.
bool PixelsAgree(Frame& f)
{
    f.Clear();
    f.Ours();
    f.Pixman();
    const uint32_t* ours = f.screen.GetPixels();
    const int cx = kLeft + kSize / 2, cy = kTop + kSize / 2;
    const int probes[][2] = {{cx + 17, cy - 17}, {cx - 17, cy - 17}, {cx - 17, cy + 17}, {cx + 17, cy + 17},
                             {cx + 30, cy - 20}, {cx - 30, cy + 22}, {kLeft + 2, kTop + 2}, {5, 5}};
    for (const auto& p : probes) {
        const size_t i = size_t(p[1]) * kW + p[0];
        // Each of the three additive passes rounds on its own; the two sides round differently.
        if (!Near(ours[i], f.out[i], 6)) {
            std::fprintf(stderr, "HintCompassFrame: pixel (%d, %d) ours %08X pixman %08X\n", p[0], p[1], ours[i],
                         f.out[i]);
            return false;
        }
    }
    return true;
}

Frame& TheFrame()
{
    static Frame* frame = new Frame();
    return *frame;
}

void RunFrames(benchmark::State& state, void (Frame::*draw)())
{
    RunAgreedFrames(state, TheFrame(), &PixelsAgree, draw);
}

void BM_HintCompassFramePavo(benchmark::State& state)
{
    RunFrames(state, &Frame::Ours);
}

void BM_HintCompassFramePixman(benchmark::State& state)
{
    RunFrames(state, &Frame::Pixman);
}

} // namespace

BENCHMARK(BM_HintCompassFramePavo)->Name("HintCompassFrame/pavo")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HintCompassFramePixman)->Name("HintCompassFrame/pixman")->Unit(benchmark::kMicrosecond);
