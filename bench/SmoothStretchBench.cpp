// A full-screen logo drawn each frame with the smooth stretch at scale 1 onto the display's
// 32-bit screen image (a title board): through a temporary filled by the filter and then blitted,
// against the blit of the logo's kept unscaled copy. Pair SmoothStretchUnscaled; items_per_second
// counts destination pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/images/BlitKernels.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include "BenchWindow.h"

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;

class DisplayHost : public DefaultImageHost
{
public:
    const NativeDisplay* mDisplay = nullptr;
    const NativeDisplay* GetNativeDisplay() const override { return mDisplay; }
};

// Opaque in the middle, soft and clear towards the edges, as a logo.
std::vector<uint32_t> Logo()
{
    std::mt19937 rng(11);
    std::vector<uint32_t> px(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int edge = std::min(std::min(x, kW - 1 - x), std::min(y, kH - 1 - y));
            const uint32_t a = edge >= 64 ? 255 : uint32_t(edge * 4);
            px[size_t(y) * kW + x] = a << 24 | (rng() & 0xFFFFFF);
        }
    return px;
}

struct Board
{
    DisplayOwnerDefaults owner;
    DisplayHost host;
    std::unique_ptr<DDInterface> dd;
    std::unique_ptr<MemoryImage> logo;
    bool ok = false;

    Board()
    {
        owner.mFullscreenBits = 32;
        SetImageHost(&host);
        dd = std::make_unique<DDInterface>(&owner);
        host.mDisplay = dd.get();
        static HWND hwnd = PavoBench::MakeBenchWindow(L"SmoothStretchBench", kW, kH);
        ok = dd->InitDisplay(hwnd, true) == DDInterface::RESULT_OK && dd->mScreenImage;
        logo = std::make_unique<MemoryImage>();
        const std::vector<uint32_t> px = Logo();
        logo->SetPixels(px.data(), kW, kH, true);
    }
    ~Board()
    {
        logo.reset();
        dd.reset();
        SetImageHost(nullptr);
    }
};

void Run(benchmark::State& state, bool kept)
{
    Board b;
    if (!b.ok) {
        state.SkipWithError("no display");
        return;
    }
    DDImage* screen = b.dd->mScreenImage;
    const Rect all(0, 0, kW, kH);
    for (auto _ : state) {
        if (kept) {
            screen->BlitImageStretched(b.logo.get(), all, all, all, Color::White, DRAWMODE_NORMAL, false);
        } else {
            RectD s;
            Rect d;
            screen->UpdateAlphaFlags();
            if (Blit::ClipStretchRects(all, all, all, s, d))
                screen->BlitFilteredThroughTemporary(*b.logo, s, d, Color::White, DRAWMODE_NORMAL);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

void SmoothStretchUnscaled_temporary(benchmark::State& state)
{
    Run(state, false);
}
void SmoothStretchUnscaled_kept(benchmark::State& state)
{
    Run(state, true);
}

} // namespace

BENCHMARK(SmoothStretchUnscaled_temporary)
    ->Name("SmoothStretchUnscaled/temporary")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SmoothStretchUnscaled_kept)->Name("SmoothStretchUnscaled/kept")->Unit(benchmark::kMillisecond);
