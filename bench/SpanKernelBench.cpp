// The two hottest pixel loops of a scene frame, each fast path side by side with the straightforward
// form it must match: a full-screen layer drawn through a wavy 5 x 5 grid of flat-coloured textured
// triangles on the opaque 32-bit screen (<Case>/vector, <Case>/per_pixel with the vector spans
// turned off, <Case>/reference), and a whole-screen 32-bit copy (<Case>/fast, <Case>/reference).
// Each case repeats and reports its fastest run ("_min"); compare pairs pinned to one core and
// interleaved:
//
//     taskset -c 3 build/Bench/bench/pavo_bench --benchmark_filter='FlatLayer|ScreenCopy'
//         --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/raster/PointSpanAvx2.h"
#include "framework/raster/TriangleKernel.h"
#include "framework/raster/TriangleKernelReference.h"
#include "platform/ddraw/BltKernels.h"

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768, kCells = 5, kRepetitions = 9;

double Fastest(const std::vector<double>& v)
{
    return *std::min_element(v.begin(), v.end());
}

// A scene layer: opaque colour noise with a clear cut-out whose edge fades over a few texels, as
// painted layers are; `noise` alone for the screen under it.
std::vector<uint32_t> Picture(int w, int h, bool cutOut)
{
    std::mt19937 rng(7);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - w * 0.7, y - h * 0.4) - h * 0.25; // outside the hole: > 0
            const uint32_t a = !cutOut || d >= 6 ? 255 : d <= 0 ? 0 : uint32_t(d * 255 / 6);
            px[size_t(y) * size_t(w) + size_t(x)] = a << 24 | (rng() & 0xFFFFFF);
        }
    return px;
}

RasterVertex Vertex(double x, double y, uint32_t argb, double u, double v)
{
    auto fx = [](double d) { return int32_t(std::lround(d * 65536.0)); };
    return RasterVertex{fx(x),
                        fx(y),
                        int32_t((argb >> 24 & 0xFF) << 16),
                        int32_t((argb >> 16 & 0xFF) << 16),
                        int32_t((argb >> 8 & 0xFF) << 16),
                        int32_t((argb & 0xFF) << 16),
                        fx(u),
                        fx(v)};
}

// The layer's grid, inner corners pushed a few pixels as a wave does, two triangles per cell.
std::vector<RasterVertex> WavyGrid(uint32_t argb)
{
    std::vector<RasterVertex> corners;
    for (int row = 0; row <= kCells; ++row)
        for (int col = 0; col <= kCells; ++col) {
            const bool inner = row > 0 && row < kCells && col > 0 && col < kCells;
            const double wave = inner ? 3.0 * std::sin(row * 1.3 + col * 0.7) : 0.0;
            corners.push_back(Vertex(-0.5 + col * double(kW) / kCells + wave, -0.5 + row * double(kH) / kCells - wave,
                                     argb, col * double(kW) / kCells, row * double(kH) / kCells));
        }
    std::vector<RasterVertex> triangles;
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < kCells; ++col) {
            const RasterVertex& tl = corners[size_t(row * (kCells + 1) + col)];
            const RasterVertex& tr = corners[size_t(row * (kCells + 1) + col + 1)];
            const RasterVertex& bl = corners[size_t((row + 1) * (kCells + 1) + col)];
            const RasterVertex& br = corners[size_t((row + 1) * (kCells + 1) + col + 1)];
            triangles.insert(triangles.end(), {tl, tr, br, bl, tl, br});
        }
    return triangles;
}

enum class Path
{
    Vector,
    PerPixel,
    Reference
};

void FlatLayer(benchmark::State& state, uint32_t argb, Path path)
{
    static const std::vector<uint32_t> texels = Picture(kW, kH, true);
    const RasterTexture tex{texels.data(), uint32_t(kW), uint32_t(texels.size())};
    const std::vector<RasterVertex> grid = WavyGrid(argb);
    const int index = TriangleKernelIndex(0x888, true, true, true, false, false);
    const TriangleKernel kernel = path == Path::Reference ? ReferenceTriangleKernelAt(index) : TriangleKernelAt(index);
    const std::vector<uint32_t> background = Picture(kW, kH, false);
    std::vector<uint32_t> screen(background.size());
    const RasterColour white{255, 255, 255, 255};
    const RasterBounds bounds{0, 0, kW, kH};
    Raster::AllowVectorSpans(path == Path::Vector);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(background.begin(), background.end(), screen.begin());
        state.ResumeTiming();
        for (size_t i = 0; i < grid.size(); i += 3)
            kernel(grid[i], grid[i + 1], grid[i + 2], screen.data(), kW * 4, tex, white, bounds);
        benchmark::DoNotOptimize(screen.data());
        benchmark::ClobberMemory();
    }
    Raster::AllowVectorSpans(true);
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

void ScreenCopy(benchmark::State& state, bool fast)
{
    std::vector<uint32_t> from = Picture(kW, kH, false), to(from.size());
    DDraw::PixelView src, dst;
    for (auto [view, bits] : {std::pair{&src, from.data()}, std::pair{&dst, to.data()}}) {
        view->bits = reinterpret_cast<uint8_t*>(bits);
        view->pitch = kW * 4;
        view->width = kW;
        view->height = kH;
        view->format = DDraw::FormatX8888();
    }
    DDraw::BltJob job;
    job.dst = dst;
    job.src = src;
    job.width = kW;
    job.height = kH;
    for (auto _ : state) {
        if (fast)
            DDraw::BltPixels(job);
        else
            DDraw::BltReference(job);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
}

} // namespace

#define PAVO_PAIR(fn, name, ...)                                                                                  \
    BENCHMARK_CAPTURE(fn, name, __VA_ARGS__)                                                                      \
        ->Name(#name)                                                                                             \
        ->Unit(benchmark::kMicrosecond)                                                                           \
        ->Repetitions(kRepetitions)                                                                               \
        ->ComputeStatistics("min", Fastest)

PAVO_PAIR(FlatLayer, FlatLayer/vector, 0xFFFFFFFFu, Path::Vector);
PAVO_PAIR(FlatLayer, FlatLayer/per_pixel, 0xFFFFFFFFu, Path::PerPixel);
PAVO_PAIR(FlatLayer, FlatLayer/reference, 0xFFFFFFFFu, Path::Reference);
PAVO_PAIR(FlatLayer, FadedFlatLayer/vector, 0x80FFFFFFu, Path::Vector);
PAVO_PAIR(FlatLayer, FadedFlatLayer/per_pixel, 0x80FFFFFFu, Path::PerPixel);
PAVO_PAIR(FlatLayer, FadedFlatLayer/reference, 0x80FFFFFFu, Path::Reference);
PAVO_PAIR(ScreenCopy, ScreenCopy/fast, true);
PAVO_PAIR(ScreenCopy, ScreenCopy/reference, false);
