// One quest-scene frame at 1024 x 768 x 32: a painted background and eight translucent item layers
// drawn by the scene's image layers at sub-pixel positions, against pixman compositing the same
// pictures OVER with a bilinear filter at the same offsets. Before timing, both sides are compared
// on every item's centre and edge pixels.
#include "src/game/quest/Layer/QstImageLayer.h"
#include "src/game/quest/Layer/QstImageLayerData.h"

#include "BlockNoise.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr int kItemW = 180, kItemH = 140;
constexpr int kItems = 8;

struct Placement
{
    float x, y; // top-left corner, sub-pixel
};

std::vector<Placement> Placements()
{
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> px(10.0f, kW - kItemW - 10.0f), py(10.0f, kH - kItemH - 10.0f);
    std::vector<Placement> out;
    for (int i = 0; i < kItems; ++i)
        out.push_back({px(rng), py(rng)});
    return out;
}

// The painted background.
std::vector<uint32_t> Background()
{
    return PavoBench::BlockNoise(7, kW, kH);
}

// An item: a soft-edged ellipse of colour noise, straight (not premultiplied) alpha, as painted
// layers are stored.
std::vector<uint32_t> Item(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint32_t> p(size_t(kItemW) * kItemH);
    for (int y = 0; y < kItemH; ++y)
        for (int x = 0; x < kItemW; ++x) {
            const float dx = (x + 0.5f - kItemW / 2.0f) / (kItemW / 2.0f);
            const float dy = (y + 0.5f - kItemH / 2.0f) / (kItemH / 2.0f);
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = d >= 1 ? 0 : d < 0.8f ? 1 : (1 - d) / 0.2f;
            p[size_t(y) * kItemW + x] = (uint32_t(a * 255 + 0.5f) << 24) | (rng() & 0xFFFFFFu);
        }
    return p;
}

std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& straight)
{
    std::vector<uint32_t> out(straight.size());
    for (size_t i = 0; i < straight.size(); ++i) {
        const uint32_t c = straight[i], a = c >> 24;
        auto ch = [&](int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255 << shift; };
        out[i] = (a << 24) | ch(16) | ch(8) | ch(0);
    }
    return out;
}

struct SceneFrame
{
    DefaultImageHost host;
    MemoryImage dest{&host};
    std::vector<std::unique_ptr<MemoryImage>> images;
    std::vector<QstImageLayerData*> descriptions; // owned by their layers
    std::vector<std::unique_ptr<QstImageLayer>> layers;
    std::vector<DrawTransform> transforms;

    std::vector<std::vector<uint32_t>> premultiplied;
    std::vector<uint32_t> pxDestPixels = std::vector<uint32_t>(size_t(kW) * kH, 0xFF000000u);
    pixman_image_t* pxDest = nullptr;
    std::vector<pixman_image_t*> pxSources;
    std::vector<int> pxX, pxY;

    SceneFrame()
    {
        dest.CreateBlank(kW, kH);
        pxDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, pxDestPixels.data(), kW * 4);
        Add(Background(), kW, kH, 0, 0);
        uint32_t seed = 100;
        for (const Placement& p : Placements())
            Add(Item(seed++), kItemW, kItemH, p.x, p.y);
    }
    ~SceneFrame()
    {
        for (QstImageLayerData* d : descriptions)
            d->mImage = nullptr; // the frame owns the images
        for (pixman_image_t* s : pxSources)
            pixman_image_unref(s);
        pixman_image_unref(pxDest);
    }

    void Add(std::vector<uint32_t> pixels, int w, int h, float x, float y)
    {
        auto image = std::make_unique<MemoryImage>(&host);
        image->SetPixels(pixels.data(), w, h, true);
        auto* data = new QstImageLayerData(int32_t(descriptions.size()) * 100);
        data->mImage = image.get();
        data->mWidth = float(w);
        data->mHeight = float(h);
        DrawTransform t;
        t.Translate(x + w / 2.0f, y + h / 2.0f); // layers are placed by their centre
        layers.push_back(std::make_unique<QstImageLayer>(data));
        transforms.push_back(t);
        images.push_back(std::move(image));
        descriptions.push_back(data);

        // pixman: the whole-pixel part moves the destination origin, the fraction goes into the
        // source transform; bilinear sampling then reads the same four texels as ours.
        premultiplied.push_back(Premultiplied(pixels));
        pixman_image_t* src =
            pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, premultiplied.back().data(), w * 4);
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        pixman_transform_t tr;
        pixman_transform_init_translate(&tr, pixman_double_to_fixed(-(x - ix)), pixman_double_to_fixed(-(y - iy)));
        pixman_image_set_transform(src, &tr);
        pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pxSources.push_back(src);
        pxX.push_back(ix);
        pxY.push_back(iy);
    }

    void DrawPavo()
    {
        Graphics g(&dest);
        g.mColor = Color::White; // the scene's colour, as its field hands it down
        for (size_t i = 0; i < layers.size(); ++i)
            layers[i]->Draw(&g, transforms[i], nullptr);
    }

    void DrawPixman()
    {
        for (size_t i = 0; i < pxSources.size(); ++i) {
            const int w = i == 0 ? kW : kItemW + 1, h = i == 0 ? kH : kItemH + 1;
            pixman_image_composite32(PIXMAN_OP_OVER, pxSources[i], nullptr, pxDest, 0, 0, 0, 0, pxX[i], pxY[i], w,
                                     h);
        }
    }
};

// Both sides' pixels along each item's centre row, across its soft edges. A texel missed shows
// as a difference near the noise's range (~100); what remains is rounding: pixman weighs its
// bilinear samples with 7 bits, ours with 16 (up to 2 per axis on neighbours 255 apart), and it
// blends premultiplied, which costs the faintest edge pixels a little more. Within 8 per channel.
bool SameFrame()
{
    SceneFrame f;
    f.DrawPavo();
    f.DrawPixman();
    const uint32_t* ours = f.dest.GetPixels();
    int worstInside = 0, worstEdge = 0; // opaque interior, soft edge
    for (const Placement& p : Placements()) {
        const int y = int(p.y) + kItemH / 2;
        for (int x = int(p.x) - 2; x < int(p.x) + kItemW + 2; ++x) {
            const uint32_t a = ours[size_t(y) * kW + x], b = f.pxDestPixels[size_t(y) * kW + x];
            const float d = std::fabs((x + 0.5f - p.x - kItemW / 2.0f) / (kItemW / 2.0f));
            int& worst = d < 0.75f ? worstInside : worstEdge;
            for (int s = 0; s < 24; s += 8)
                worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
        }
    }
    const bool same = worstInside <= 8 && worstEdge <= 8;
    if (!same)
        std::fprintf(stderr, "SceneLayersFrame: the two sides differ by %d inside, %d on the edges\n", worstInside,
                     worstEdge);
    return same;
}

void SceneLayersFrame_pavo(benchmark::State& state)
{
    SceneFrame f;
    for (auto _ : state) {
        f.DrawPavo();
        benchmark::ClobberMemory();
    }
}

void SceneLayersFrame_pixman(benchmark::State& state)
{
    static const bool same = SameFrame();
    if (!same) {
        state.SkipWithError("pixman and our frame differ");
        return;
    }
    SceneFrame f;
    for (auto _ : state) {
        f.DrawPixman();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(SceneLayersFrame_pavo)->Name("SceneLayersFrame/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK(SceneLayersFrame_pixman)->Name("SceneLayersFrame/pixman")->Unit(benchmark::kMillisecond);
