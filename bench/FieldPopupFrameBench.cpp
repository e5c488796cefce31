// One quest frame: the base field "main" with a dozen painted layers, a darkening backdrop, and a
// close-up popup half way through its appear animation (scaled about its centre, greyed and
// faded) with its frame as a 3 x 3 grid and its close button; drawn through QstField::Draw and
// DrawAfterChildren (FieldPopupFrame/pavo) against the same layers, transforms, alphas and filters
// composited with pixman (FieldPopupFrame/pixman). A few pixels are compared first.
//
// What our side does, and so the pixman side too: the backdrop is a picture drawn at half alpha;
// the popup's layers are scaled with nearest sampling through the appear colour; the frame grid and
// the close button go through the filtered stretch (bilinear here, pixman's nearest match to an area
// filter at a scale this close to 1), which takes the appear colour too. The appear colour tints
// (its grey scales the channels) and fades (its alpha scales the coverage): on the pixman side each
// picture is tinted into a scratch copy every frame, then composited through a mask of the alpha
// alone (a component-alpha mask of the premultiplied colour would fade the screen under it by the
// grey instead of the alpha).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include "PaintedPicture.h"
#include "PixmanSupport.h"

#include <algorithm>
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
#include "src/game/ground/GuiLayer.h"
#include "src/game/ground/PopInAnimation.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstScene.h"

using namespace Pavo;
using PavoBench::Near;
using PavoBench::PaintedPicture;
using PavoBench::PixmanCopy;
using PavoBench::RunAgreedFrames;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kMainLayers = 12, kPopupLayers = 4;
constexpr float kAppear = 0.5f;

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
    pixman_image_t* darkP = nullptr;
    // Scratch copies the appear colour's tint goes into, each picture's own.
    std::vector<pixman_image_t*> popupTinted;
    pixman_image_t* frameTinted = nullptr;
    pixman_image_t* closeTinted = nullptr;
    pixman_image_t* closeInTinted = nullptr;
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
        const std::vector<uint32_t> px = PaintedPicture(s.seed, s.w, s.h, s.seed == 1);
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
        std::vector<uint32_t> frame = PaintedPicture(60, 48, 48, true);
        for (int y = 16; y < 32; ++y)
            for (int x = 16; x < 32; ++x)
                frame[size_t(y) * 48 + x] = 0;
        frameImage = Memory(frame, 48, 48);
        const std::vector<uint32_t> close = PaintedPicture(61, 60, 20, true);
        const std::vector<uint32_t> in = PaintedPicture(62, 60, 20, false);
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
        const std::vector<uint32_t> black(size_t(kW) * kH, 0xFF000000u);
        dark = Memory(black, kW, kH);
        IMAGE_DARK_BACK = dark.get();
        backdrop.SetBounds(0, 0, kW, kH);
        backdrop.mShownFraction = 1.0f;
        stores.emplace_back();
        frameP = PixmanCopy(frame, 48, 48, stores.back());
        stores.emplace_back();
        closeP = PixmanCopy(close, 60, 20, stores.back());
        stores.emplace_back();
        closeInP = PixmanCopy(in, 60, 20, stores.back());
        stores.emplace_back();
        darkP = PixmanCopy(black, kW, kH, stores.back());
        for (const LayerSpec& l : PopupSpecs())
            popupTinted.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, l.w, l.h, nullptr, 0));
        frameTinted = pixman_image_create_bits(PIXMAN_a8r8g8b8, 48, 48, nullptr, 0);
        closeTinted = pixman_image_create_bits(PIXMAN_a8r8g8b8, 60, 20, nullptr, 0);
        closeInTinted = pixman_image_create_bits(PIXMAN_a8r8g8b8, 60, 20, nullptr, 0);
        out.resize(size_t(kW) * kH);
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, out.data(), kW * 4);
    }

    ~Frame()
    {
        for (auto* i : mainImages)
            pixman_image_unref(i);
        for (auto* i : popupImages)
            pixman_image_unref(i);
        for (auto* i : popupTinted)
            pixman_image_unref(i);
        for (auto* i : {frameP, closeP, closeInP, darkP, dst, frameTinted, closeTinted, closeInTinted})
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

    // A picture placed at (x, y) of the popup, scaled with it about its centre with the filter given,
    // through the mask (a solid of the appear colour) or none.
    void PutScaled(pixman_image_t* src, int srcW, int srcH, float x, float y, pixman_image_t* mask, float s,
                   float cx, float cy, pixman_filter_t filter)
    {
        // device = c + s * (field point - c); field point = popup corner + (x, y) + source point.
        const float ox = cx + s * (popup->mX + x - cx);
        const float oy = cy + s * (popup->mY + y - cy);
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / s), pixman_double_to_fixed(1.0 / s));
        pixman_transform_translate(&t, nullptr, pixman_double_to_fixed(-ox / s), pixman_double_to_fixed(-oy / s));
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, filter, nullptr, 0);
        const int dx = int(std::floor(ox)), dy = int(std::floor(oy));
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, dx, dy, 0, 0, dx, dy, int(srcW * s) + 2,
                                 int(srcH * s) + 2);
        pixman_image_set_transform(src, nullptr);
    }

    struct Box
    {
        int x1, y1, x2, y2;
    };
    bool unscaledPiecesGrow = false;

    // Part (sx, sy, w, h) of src drawn at (x, y) of the popup the way our side draws a picture part
    // while the popup is scaled: its corner snapped to a device pixel about the scale origin, its
    // size scaled and rounded up, which at this scale gives every piece its own size back, so it
    // is drawn unscaled; cut to clip (device pixels).
    void PutPiece(pixman_image_t* src, pixman_image_t* mask, int sx, int sy, int w, int h, int x, int y,
                  const Box& clip)
    {
        const float s = PopInScale(kAppear);
        const float ox = popup->mX + popup->mWidth * 0.5f, oy = popup->mY + popup->mHeight * 0.5f;
        if (std::ceil(float(w) * s) != float(w) || std::ceil(float(h) * s) != float(h))
            unscaledPiecesGrow = true; // the pieces would be stretched: this side no longer matches
        const int dx = int(std::floor((float(popup->mX + x) - ox) * s) + ox);
        const int dy = int(std::floor((float(popup->mY + y) - oy) * s) + oy);
        const int x0 = std::max(dx, clip.x1), y0 = std::max(dy, clip.y1);
        const int x1 = std::min(dx + w, clip.x2), y1 = std::min(dy + h, clip.y2);
        if (x1 > x0 && y1 > y0)
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, sx + x0 - dx, sy + y0 - dy, 0, 0, x0, y0,
                                     x1 - x0, y1 - y0);
    }

    void Pixman()
    {
        const auto mainSpecs = MainSpecs();
        for (size_t i = 0; i < mainImages.size(); ++i) {
            const LayerSpec& s = mainSpecs[i];
            pixman_image_composite32(PIXMAN_OP_OVER, mainImages[i], nullptr, dst, 0, 0, 0, 0, s.x, s.y, s.w, s.h);
        }
        // The backdrop's picture at half strength.
        pixman_color_t half = {0, 0, 0, uint16_t(127 * 257)};
        pixman_image_t* halfMask = pixman_image_create_solid_fill(&half);
        pixman_image_composite32(PIXMAN_OP_OVER, darkP, halfMask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        pixman_image_unref(halfMask);

        const Color c = PopInColor(kAppear);
        pixman_color_t grey = {uint16_t(c.mRed * 257), uint16_t(c.mGreen * 257), uint16_t(c.mBlue * 257), 0xFFFF};
        pixman_image_t* tint = pixman_image_create_solid_fill(&grey);
        pixman_image_set_component_alpha(tint, 1);
        pixman_color_t alpha = {0, 0, 0, uint16_t(c.mAlpha * 257)};
        pixman_image_t* fade = pixman_image_create_solid_fill(&alpha);
        auto tinted = [&](pixman_image_t* from, pixman_image_t* to) {
            pixman_image_composite32(PIXMAN_OP_SRC, from, tint, to, 0, 0, 0, 0, 0, 0, pixman_image_get_width(to),
                                     pixman_image_get_height(to));
            return to;
        };
        const float s = PopInScale(kAppear);
        const float cx = popup->mX + popup->mWidth * 0.5f, cy = popup->mY + popup->mHeight * 0.5f;
        const auto popupSpecs = PopupSpecs();
        for (size_t i = 0; i < popupImages.size(); ++i) {
            const LayerSpec& l = popupSpecs[i];
            PutScaled(tinted(popupImages[i], popupTinted[i]), l.w, l.h, float(l.x - popup->mX),
                      float(l.y - popup->mY), fade, s, cx, cy, PIXMAN_FILTER_NEAREST);
        }
        // The frame as nine pieces: corners once, edges and middle tiled under narrowed clips; then
        // the close button's two faces. All through the appear colour, placed as our side places them.
        pixman_image_t* framePiece = tinted(frameP, frameTinted);
        const int cw = 16, mw = 16;
        const int fx = 0, fy = popup->mTopMargin, fw = popup->mWidth,
                  fh = popup->mHeight - popup->mBottomMargin - popup->mTopMargin;
        const int left = popup->mX + fx, top = popup->mY + fy;
        const Box all{0, 0, kW, kH};
        const Box across{left + cw, 0, left + fw - cw, kH}, down{0, top + cw, kW, top + fh - cw};
        const Box middle{across.x1, down.y1, across.x2, down.y2};
        PutPiece(framePiece, fade, 0, 0, cw, cw, fx, fy, all);
        PutPiece(framePiece, fade, 32, 0, cw, cw, fx + fw - cw, fy, all);
        PutPiece(framePiece, fade, 0, 32, cw, cw, fx, fy + fh - cw, all);
        PutPiece(framePiece, fade, 32, 32, cw, cw, fx + fw - cw, fy + fh - cw, all);
        for (int i = 0; i * mw < fw - 2 * cw; ++i) {
            PutPiece(framePiece, fade, 16, 0, mw, cw, fx + cw + i * mw, fy, across);
            PutPiece(framePiece, fade, 16, 32, mw, cw, fx + cw + i * mw, fy + fh - cw, across);
        }
        for (int j = 0; j * mw < fh - 2 * cw; ++j) {
            PutPiece(framePiece, fade, 0, 16, cw, mw, fx, fy + cw + j * mw, down);
            PutPiece(framePiece, fade, 32, 16, cw, mw, fx + fw - cw, fy + cw + j * mw, down);
        }
        for (int i = 0; i * mw < fw - 2 * cw; ++i)
            for (int j = 0; j * mw < fh - 2 * cw; ++j)
                PutPiece(framePiece, fade, 16, 16, mw, mw, fx + cw + i * mw, fy + cw + j * mw, middle);
        const FieldButton* b = popup->mButtons[0];
        PutPiece(tinted(closeP, closeTinted), fade, 0, 0, 60, 20, b->mX, b->mY, all);
        PutPiece(tinted(closeInP, closeInTinted), fade, 0, 0, 60, 20, b->mX, b->mY, all);
        pixman_image_unref(tint);
        pixman_image_unref(fade);
    }
};


// Where nothing is resampled the two sides agree closely; on the popup's layers within the nearest
// samplers' few units of difference.
bool PixelsAgree(Frame& f)
{
    f.Ours();
    f.Pixman();
    const uint32_t* ours = f.screen.GetPixels();
    struct Probe
    {
        int x, y, tolerance;
    };
    if (f.unscaledPiecesGrow) {
        std::fprintf(stderr, "FieldPopupFrame: the frame's pieces are stretched at this scale\n");
        return false;
    }
    // The base field, the frame's corner and edges and the close button, then the popup's layers.
    const Probe probes[] = {{5, 5, 3},     {1000, 700, 3}, {100, 600, 3}, {282, 176, 3},  {380, 183, 3},
                            {290, 300, 3}, {735, 300, 3},  {505, 530, 3}, {512, 384, 8}, {480, 330, 8}};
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

void RunFrames(benchmark::State& state, void (Frame::*draw)())
{
    RunAgreedFrames(state, TheFrame(), &PixelsAgree, draw);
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
