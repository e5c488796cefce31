// One quest frame: the base field "main" with a dozen painted layers, a darkening backdrop, and a
// close-up popup half way through its appear animation (scaled about its centre, greyed and
// faded) with its frame as a 3 x 3 grid and its close button; drawn through QstField::Draw and
// DrawAfterChildren (FieldPopupFrame/pavo) against the same layers, transforms and alphas
// composited with pixman (FieldPopupFrame/pixman). A few pixels are compared first.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/DarkBack.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GuiLayer.h"
#include "src/game/shell/PopInAnimation.h"

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMainLayers = 12, kPopupLayers = 4;
constexpr float kAppear = 0.5f;

// Painted-looking layers: runs of opaque, clear and translucent pixels.
std::vector<uint32_t> Picture(uint32_t seed, int w, int h, bool opaque)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        int left = 0, cls = 0;
        for (int x = 0; x < w; ++x) {
            if (left == 0) {
                const int k = int(rng() % 100);
                cls = k < 45 ? 0 : k < 80 ? 1 : 2;
                left = 4 + int(rng() % 60);
            }
            --left;
            const uint32_t a = opaque || cls == 0 ? 255 : cls == 1 ? 0 : 40 + rng() % 200;
            px[size_t(y) * w + x] = a << 24 | (rng() & 0xFFFFFF);
        }
    }
    return px;
}

struct LayerSpec
{
    int x, y, w, h;
    uint32_t seed;
};

std::vector<LayerSpec> MainSpecs()
{
    std::vector<LayerSpec> out{{0, 0, kW, kH, 1}};
    std::mt19937 rng(5);
    for (int i = 1; i < kMainLayers; ++i)
        out.push_back({int(rng() % 600), int(rng() % 400), 200 + int(rng() % 300), 150 + int(rng() % 250), 10u + i});
    return out;
}

std::vector<LayerSpec> PopupSpecs()
{
    return {{300, 200, 420, 300, 40}, {340, 240, 120, 90, 41}, {480, 260, 160, 140, 42}, {360, 380, 300, 80, 43}};
}

pixman_image_t* PixmanCopy(const std::vector<uint32_t>& px, int w, int h, std::vector<uint32_t>& store)
{
    // pixman wants premultiplied pixels.
    store.resize(px.size());
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t a = px[i] >> 24;
        auto ch = [&](int s) { return (((px[i] >> s) & 0xFF) * a + 127) / 255 << s; };
        store[i] = a << 24 | ch(16) | ch(8) | ch(0);
    }
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, store.data(), w * 4);
}

struct Frame
{
    PavoAppBase app;
    std::unique_ptr<QstScene> scene = std::make_unique<QstScene>("bench");
    QstField* main = nullptr;
    QstField* popup = nullptr;
    DarkBack backdrop;
    MemoryImage screen;
    std::unique_ptr<MemoryImage> frameImage, closeImage, closeIn, dark;
    GuiLayer closeLayer, closeInLayer;
    // pixman side
    std::vector<std::vector<uint32_t>> stores;
    std::vector<pixman_image_t*> mainImages, popupImages;
    pixman_image_t* frameP = nullptr;
    pixman_image_t* closeP = nullptr;
    pixman_image_t* closeInP = nullptr;
    std::vector<uint32_t> out;
    pixman_image_t* dst = nullptr;

    static std::unique_ptr<MemoryImage> Memory(const std::vector<uint32_t>& px, int w, int h)
    {
        auto m = std::make_unique<MemoryImage>();
        m->SetPixels(px.data(), w, h, true);
        return m;
    }

    QstFieldLayer* MakeLayer(const LayerSpec& s, int depth, std::vector<pixman_image_t*>& images)
    {
        const std::vector<uint32_t> px = Picture(s.seed, s.w, s.h, s.seed == 1);
        auto* data = new QstImageLayerData(depth);
        data->mImage = Memory(px, s.w, s.h).release();
        data->mWidth = float(s.w);
        data->mHeight = float(s.h);
        data->mLoaded = true;
        auto* layer = new QstImageLayer(data);
        layer->mX = float(s.x);
        layer->mY = float(s.y);
        layer->mAlpha = 1.0f;
        stores.emplace_back();
        images.push_back(PixmanCopy(px, s.w, s.h, stores.back()));
        return new QstFieldLayer(layer);
    }

    Frame()
    {
        screen.CreateBlank(kW, kH);
        scene->SetBounds(0, 0, kW, kH);
        main = new QstField(scene.get(), &scene->mLayerSet);
        popup = new QstField(scene.get(), &scene->mLayerSet);
        const auto mainSpecs = MainSpecs();
        for (size_t i = 0; i < mainSpecs.size(); ++i)
            main->mLayers.push_back(MakeLayer(mainSpecs[i], int(i), mainImages));
        const auto popupSpecs = PopupSpecs();
        for (size_t i = 0; i < popupSpecs.size(); ++i)
            popup->mLayers.push_back(MakeLayer(popupSpecs[i], int(i), popupImages));
        scene->mFields["main"] = main;
        scene->mFields["popup"] = popup;
        // The frame and the close button as the frame layout gives them.
        // A border with a clear middle, as a frame is painted.
        std::vector<uint32_t> frame = Picture(60, 48, 48, true);
        for (int y = 16; y < 32; ++y)
            for (int x = 16; x < 32; ++x)
                frame[size_t(y) * 48 + x] = 0;
        frameImage = Memory(frame, 48, 48);
        const std::vector<uint32_t> close = Picture(61, 60, 20, true);
        const std::vector<uint32_t> in = Picture(62, 60, 20, false);
        closeImage = Memory(close, 60, 20);
        closeIn = Memory(in, 60, 20);
        closeLayer.mImage = closeImage.get();
        closeInLayer.mImage = closeIn.get();
        popup->mFrameImage = frameImage.get();
        popup->mTopMargin = 10;
        popup->mBottomMargin = 12;
        delete popup->mButtons[0];
        popup->mButtons[0] = new FieldButton(popup, QstField::kCloseButtonId, &closeLayer, &closeInLayer, nullptr,
                                             nullptr, L"");
        popup->mButtons[0]->mReadyFraction = 0; // no tooltip text: the pixman side has no font
        main->OnShow();
        popup->OnShow();
        main->mOpenProgress = 1.0f;
        popup->mOpenProgress = kAppear;
        // The backdrop's picture: plain black, drawn at half strength.
        dark = Memory(std::vector<uint32_t>(size_t(kW) * kH, 0xFF000000u), kW, kH);
        IMAGE_DARK_BACK = dark.get();
        backdrop.SetBounds(0, 0, kW, kH);
        backdrop.mShownFraction = 1.0f;
        stores.emplace_back();
        frameP = PixmanCopy(frame, 48, 48, stores.back());
        stores.emplace_back();
        closeP = PixmanCopy(close, 60, 20, stores.back());
        stores.emplace_back();
        closeInP = PixmanCopy(in, 60, 20, stores.back());
        out.resize(size_t(kW) * kH);
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    }

    ~Frame()
    {
        for (auto* i : mainImages)
            pixman_image_unref(i);
        for (auto* i : popupImages)
            pixman_image_unref(i);
        for (auto* i : {frameP, closeP, closeInP, dst})
            pixman_image_unref(i);
        IMAGE_DARK_BACK = nullptr;
        scene->mFields.clear();
        delete main;
        delete popup;
    }

    void Ours()
    {
        Graphics g(&screen);
        g.mTransX = float(main->mX);
        g.mTransY = float(main->mY);
        main->Draw(g);
        Graphics b(&screen);
        backdrop.Draw(b);
        Graphics p(&screen);
        p.mTransX = float(popup->mX);
        p.mTransY = float(popup->mY);
        popup->Draw(p);
        Graphics q(&screen);
        q.mTransX = float(popup->mX);
        q.mTransY = float(popup->mY);
        popup->DrawAfterChildren(q);
    }

    // A picture placed at (x, y) of the popup, scaled with it about its centre, through a solid
    // mask of the appear colour.
    void PutScaled(pixman_image_t* src, int srcW, int srcH, float x, float y, pixman_image_t* mask, float s, float cx,
                   float cy)
    {
        // device = c + s * (field point - c); field point = popup corner + (x, y) + source point.
        const float ox = cx + s * (popup->mX + x - cx);
        const float oy = cy + s * (popup->mY + y - cy);
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / s), pixman_double_to_fixed(1.0 / s));
        pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-ox / s), pixman_double_to_fixed(-oy / s));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        const int dx = int(std::floor(ox)), dy = int(std::floor(oy));
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, dx, dy, 0, 0, dx, dy, int(srcW * s) + 2,
                                 int(srcH * s) + 2);
        pixman_image_set_transform(src, nullptr);
    }

    void Pixman()
    {
        const auto mainSpecs = MainSpecs();
        for (size_t i = 0; i < mainImages.size(); ++i) {
            const LayerSpec& s = mainSpecs[i];
            pixman_image_composite32(PIXMAN_OP_OVER, mainImages[i], nullptr, dst, 0, 0, 0, 0, s.x, s.y, s.w, s.h);
        }
        // The backdrop's black at half strength.
        pixman_color_t shade = {0, 0, 0, uint16_t(127 * 257)};
        pixman_image_t* shadeImage = pixman_image_create_solid_fill(&shade);
        pixman_image_composite32(PIXMAN_OP_OVER, shadeImage, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_unref(shadeImage);

        const Color c = PopInColor(kAppear);
        auto premul = [&](int v) { return uint16_t(v * c.mAlpha / 255 * 257); };
        pixman_color_t tint = {premul(c.mRed), premul(c.mGreen), premul(c.mBlue), uint16_t(c.mAlpha * 257)};
        pixman_image_t* mask = pixman_image_create_solid_fill(&tint);
        pixman_image_set_component_alpha(mask, 1);
        const float s = PopInScale(kAppear);
        const float cx = popup->mX + popup->mWidth * 0.5f, cy = popup->mY + popup->mHeight * 0.5f;
        const auto popupSpecs = PopupSpecs();
        for (size_t i = 0; i < popupImages.size(); ++i) {
            const LayerSpec& l = popupSpecs[i];
            PutScaled(popupImages[i], l.w, l.h, float(l.x - popup->mX), float(l.y - popup->mY), mask, s, cx, cy);
        }
        // The frame as nine pieces: corners once, edges and middle tiled.
        const int cw = 16, mw = 16;
        const int fx = 0, fy = popup->mTopMargin, fw = popup->mWidth,
                  fh = popup->mHeight - popup->mBottomMargin - popup->mTopMargin;
        auto piece = [&](int sx, int sy, int w, int h, int x, int y) {
            pixman_image_t* part = pixman_image_create_bits(
                PIXMAN_a8r8g8b8, w, h, stores[stores.size() - 3].data() + sy * 48 + sx, 48 * 4);
            PutScaled(part, w, h, float(x), float(y), mask, s, cx, cy);
            pixman_image_unref(part);
        };
        piece(0, 0, cw, cw, fx, fy);
        piece(32, 0, cw, cw, fx + fw - cw, fy);
        piece(0, 32, cw, cw, fx, fy + fh - cw);
        piece(32, 32, cw, cw, fx + fw - cw, fy + fh - cw);
        for (int i = 0; i * mw < fw - 2 * cw; ++i) {
            piece(16, 0, mw, cw, fx + cw + i * mw, fy);
            piece(16, 32, mw, cw, fx + cw + i * mw, fy + fh - cw);
        }
        for (int j = 0; j * mw < fh - 2 * cw; ++j) {
            piece(0, 16, cw, mw, fx, fy + cw + j * mw);
            piece(32, 16, cw, mw, fx + fw - cw, fy + cw + j * mw);
            for (int i = 0; i * mw < fw - 2 * cw; ++i)
                piece(16, 16, mw, mw, fx + cw + i * mw, fy + cw + j * mw);
        }
        const FieldButton* b = popup->mButtons[0];
        PutScaled(closeP, 60, 20, float(b->mX), float(b->mY), mask, s, cx, cy);
        PutScaled(closeInP, 60, 20, float(b->mX), float(b->mY), mask, s, cx, cy);
        pixman_image_unref(mask);
    }
};

bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int sh = 0; sh < 24; sh += 8)
        if (std::abs(int((a >> sh) & 0xFF) - int((b >> sh) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Where nothing is scaled the two sides agree closely; inside the popup within the filters' spread.
bool PixelsAgree(Frame& f)
{
    f.Ours();
    f.Pixman();
    const uint32_t* ours = f.screen.GetPixels();
    struct Probe
    {
        int x, y, tolerance;
    };
    const Probe probes[] = {{5, 5, 3}, {1000, 700, 3}, {100, 600, 3}, {512, 384, 40}, {480, 330, 40}};
    for (const Probe& p : probes)
        if (!Near(ours[p.y * kW + p.x], f.out[size_t(p.y) * kW + p.x], p.tolerance)) {
            std::fprintf(stderr, "FieldPopupFrame: pixel (%d, %d) ours %08X pixman %08X\n", p.x, p.y,
                         ours[p.y * kW + p.x], f.out[size_t(p.y) * kW + p.x]);
            return false;
        }
    return true;
}

Frame& TheFrame()
{
    static Frame* frame = new Frame();
    return *frame;
}

// Either side's frame, timed once the pixels agree.
void RunFrames(benchmark::State& state, void (Frame::*draw)())
{
    Frame& f = TheFrame();
    if (!PixelsAgree(f)) {
        state.SkipWithError("pixels differ from pixman's");
        return;
    }
    for (auto _ : state) {
        (f.*draw)();
        benchmark::ClobberMemory();
    }
}

void BM_FieldPopupFramePavo(benchmark::State& state)
{
    RunFrames(state, &Frame::Ours);
}

void BM_FieldPopupFramePixman(benchmark::State& state)
{
    RunFrames(state, &Frame::Pixman);
}

} // namespace

BENCHMARK(BM_FieldPopupFramePavo)->Name("FieldPopupFrame/pavo")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldPopupFramePixman)->Name("FieldPopupFrame/pixman")->Unit(benchmark::kMicrosecond);
