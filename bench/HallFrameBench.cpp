// The hall scene's frame through its distortion: the sample hall's painted layers as it opens (the
// back, the sea, the window, the furniture, the lamp, the sign and the dust over everything), back to
// front, each drawn by an image layer through the scene's wave into the 1024 x 768 x 32 screen, the
// wave a frame further on every draw. HallFrame/rows draws the meshes row by row, as the game does;
// HallFrame/triangles one triangle after another, the plain walk. Both screens are compared before
// timing. pixman has no mesh warp to set beside it: DistortionFrame/pixman (TransitionBench) times one
// full-screen mesh drawn triangle by triangle.
#include <benchmark/benchmark.h>

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/raster/Rasterizer.h"
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"
#include "src/game/quest/SceneDistortion.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;

struct Placed
{
    const char* name;
    float x, y;
};

// The hall as it opens, back to front, from its layer set's positions.
const Placed kHall[] = {{"room/back", 0, 0},           {"room/sea", 40, 60},      {"room/window", 24, 44},
                        {"room/rug", 300, 430},        {"room/shelf", 360, 150},  {"room/door", 700, 180},
                        {"room/tower_door", 916, 130}, {"room/lectern", 16, 270}, {"room/chest", 120, 470},
                        {"room/key", 470, 480},        {"room/lamp/f1", 600, 80}, {"room/sign", 372, 40},
                        {"room/_dust_fx", 0, 0}};

struct Frame
{
    PavoAppBase app;
    // Each layer owns its description.
    std::vector<QstImageLayerData*> data;
    std::vector<std::unique_ptr<QstImageLayer>> layers;
    MemoryImage screen;
    SceneDistortion distortion{kW, kH};

    Frame()
    {
        for (const Placed& p : kHall) {
            auto* d = new QstImageLayerData(0);
            d->SetNames(std::string(PAVO_GAME_DIR) + "/data/scenes/hall/", p.name);
            d->EnsureLoaded();
            data.push_back(d);
            layers.push_back(std::make_unique<QstImageLayer>(d));
        }
        screen.CreateBlank(kW, kH);
        screen.ForceAlphaFlags(false, false);
    }

    void Draw()
    {
        distortion.mTime += 0.016f;
        Graphics g(&screen);
        g.mColor = Color(255, 255, 255, 255);
        for (size_t i = 0; i < layers.size(); ++i) {
            const Placed& p = kHall[i];
            QstImageLayerData* d = data[i];
            DrawTransform t;
            t.Translate(p.x + d->mWidth / 2, p.y + d->mHeight / 2);
            layers[i]->Draw(&g, t, &distortion);
        }
    }
};

// The frame drawn with triangle lists walked row by row or one triangle after another; both screens
// must match before either is timed.
void HallFrame(benchmark::State& state, bool byRows)
{
    static Frame* frame = nullptr;
    static bool same = false;
    if (!frame) {
        frame = new Frame;
        std::vector<std::vector<uint32_t>> screens;
        for (bool rows : {true, false}) {
            DrawTriangleListsByRows(rows);
            std::fill_n(frame->screen.GetPixels(), size_t(kW) * kH, 0xFF000000u);
            const float time = frame->distortion.mTime;
            frame->Draw();
            frame->distortion.mTime = time;
            screens.emplace_back(frame->screen.GetPixels(), frame->screen.GetPixels() + size_t(kW) * kH);
        }
        same = screens[0] == screens[1];
    }
    for (QstImageLayerData* d : frame->data)
        if (!d->mImage) {
            state.SkipWithError(("no picture " + d->mPsdName + " in the program folder").c_str());
            return;
        }
    if (!same) {
        state.SkipWithError("the two walks drew different pixels");
        return;
    }
    DrawTriangleListsByRows(byRows);
    for (auto _ : state) {
        frame->Draw();
        benchmark::ClobberMemory();
    }
    DrawTriangleListsByRows(true);
}

} // namespace

BENCHMARK_CAPTURE(HallFrame, rows, true)->Name("HallFrame/rows")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HallFrame, triangles, false)->Name("HallFrame/triangles")->Unit(benchmark::kMillisecond);
