// Sub-pixel blits onto a 1024 x 768 32-bit (x8r8g8b8) screen as the quest scenes' image layers draw
// them: at whole-pixel positions in white, a full-screen opaque background, a full-screen painted
// layer (runs of opaque, clear and translucent pixels) and forty 120 x 120 painted sprites; and the
// painted layer faded (white at alpha 128) and at a fractional position (all four taps). Each case
// draws its translated rows in one pass (<Case>/one_pass) or as their sums and then the pixels from
// them (<Case>/two_pass); both must draw the reference's pixels before either is timed. Each case
// repeats and reports its fastest run ("_min"); compare pairs pinned to one core and interleaved:
//
//     taskset -c 3 build/Bench/bench/pavo_bench --benchmark_filter='^SubPixel'
//         --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "PaintedPicture.h"

#include "framework/graphics/NativeDisplay.h"
#include "framework/images/SurfaceKernels.h"
#include "framework/images/SurfaceKernelsDetail.h"

using namespace Pavo;
using PavoBench::PaintedPicture;

namespace {

constexpr int kW = 1024, kH = 768, kSprite = 120, kSprites = 40, kRepetitions = 9;

double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

enum class Scene
{
    Background, // one opaque full-screen picture
    Layer,      // one painted full-screen picture
    Sprites,    // painted 120 x 120 pictures over the screen
};

struct Case
{
    const char* name;
    Scene scene;
    Blit::Rgba colour;
    float dx, dy; // the fraction added to every whole-pixel position
};

// One picture per scene and where each blit of it goes.
struct Drawing
{
    std::vector<uint32_t> picture;
    int w, h;
    std::vector<std::pair<int, int>> at;

    explicit Drawing(Scene scene)
        : picture(scene == Scene::Sprites ? PaintedPicture(7, kSprite, kSprite, false)
                                          : PaintedPicture(scene == Scene::Background ? 1 : 2, kW, kH,
                                                           scene == Scene::Background)),
          w(scene == Scene::Sprites ? kSprite : kW), h(scene == Scene::Sprites ? kSprite : kH)
    {
        if (scene != Scene::Sprites) {
            at.emplace_back(0, 0);
            return;
        }
        for (int i = 0; i < kSprites; ++i)
            at.emplace_back((i * 211) % (kW - kSprite), (i * 97) % (kH - kSprite));
    }
};

struct Screen
{
    NativeDisplay display;
    Surface::Format format;
    std::vector<uint32_t> px = PaintedPicture(3, kW, kH, true);

    Screen()
    {
        display.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
        format = Surface::Format::Of(display);
    }
    Surface::Target T() { return Surface::Target{reinterpret_cast<uint8_t*>(px.data()), kW * 4, kW, kH}; }

    void Draw(const Drawing& d, const Case& c, bool reference)
    {
        const Blit::Source src{d.picture.data(), d.w};
        const Rect all(0, 0, kW, kH), size(0, 0, d.w, d.h);
        for (const auto& [x, y] : d.at) {
            const float fx = float(x) + c.dx, fy = float(y) + c.dy;
            if (reference)
                Surface::BlitRotatedRef(T(), format, src, size, fx, fy, all, c.colour, 0, 0.0, 0, 0);
            else
                Surface::BlitRotated(T(), format, src, size, fx, fy, all, c.colour, 0, 0.0, 0, 0);
        }
    }
};

// Whether both paths draw the reference's pixels (worked out once a case).
bool Agree(const std::string& name, const Drawing& d, const Case& c)
{
    static std::map<std::string, bool> known;
    const auto it = known.find(name);
    if (it != known.end())
        return it->second;
    Screen want;
    want.Draw(d, c, true);
    bool same = true;
    for (bool onePass : {true, false}) {
        Screen got;
        Surface::Detail::AllowOnePassShift(onePass);
        got.Draw(d, c, false);
        same = same && got.px == want.px;
    }
    Surface::Detail::AllowOnePassShift(true);
    return known[name] = same;
}

void SubPixel(benchmark::State& state, Case c, bool onePass)
{
    const Drawing d(c.scene);
    if (!Agree(c.name, d, c)) {
        state.SkipWithError("the one- and two-pass rows differ from the reference");
        return;
    }
    Screen screen;
    Surface::Detail::AllowOnePassShift(onePass);
    for (auto _ : state) {
        screen.Draw(d, c, false);
        benchmark::DoNotOptimize(screen.px.data());
        benchmark::ClobberMemory();
    }
    Surface::Detail::AllowOnePassShift(true);
    state.SetItemsProcessed(state.iterations() * int64_t(d.at.size()) * d.w * d.h);
}

const Blit::Rgba kWhite(255, 255, 255, 255), kFaded(255, 255, 255, 128);

} // namespace

#define PAVO_PAIR(name, ...)                                                                                 \
    BENCHMARK_CAPTURE(SubPixel, name##_one, Case{#name, __VA_ARGS__}, true)                                  \
        ->Name(#name "/one_pass")                                                                            \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->Repetitions(kRepetitions)                                                                          \
        ->ComputeStatistics("min", Fastest);                                                                 \
    BENCHMARK_CAPTURE(SubPixel, name##_two, Case{#name, __VA_ARGS__}, false)                                 \
        ->Name(#name "/two_pass")                                                                            \
        ->Unit(benchmark::kMicrosecond)                                                                      \
        ->Repetitions(kRepetitions)                                                                          \
        ->ComputeStatistics("min", Fastest)

PAVO_PAIR(SubPixelBackground, Scene::Background, kWhite, 0, 0);
PAVO_PAIR(SubPixelLayer, Scene::Layer, kWhite, 0, 0);
PAVO_PAIR(SubPixelSprites, Scene::Sprites, kWhite, 0, 0);
PAVO_PAIR(SubPixelLayerFaded, Scene::Layer, kFaded, 0, 0);
PAVO_PAIR(SubPixelLayerBetween, Scene::Layer, kWhite, 0.5f, 0.25f);
