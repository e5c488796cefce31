// One page-turn frame and one full-screen distortion frame at 1024 x 768 x 32, drawn by our
// graphics and rasterizer and by pixman on the same seeded inputs: <Case>/pavo and <Case>/pixman.
// Before timing, the pixman side checks on triangle centres that both sides sample the same texels.
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/PageMesh.h"

#include "BlockNoise.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;

std::vector<uint32_t> Noise(uint32_t seed)
{
    return PavoBench::BlockNoise(seed, kW, kH);
}

struct Frame
{
    DefaultImageHost host;
    MemoryImage board{&host}, texture{&host}, dest{&host};
    std::vector<uint32_t> boardPixels = Noise(11), texturePixels = Noise(29);
    std::vector<uint32_t> destPixels = std::vector<uint32_t>(size_t(kW) * kH, 0xFF000000u);
    pixman_image_t* pxBoard;
    pixman_image_t* pxTexture;
    pixman_image_t* pxDest;
    std::vector<TexturedVertex> triangles;

    explicit Frame(std::vector<TexturedVertex> tris) : triangles(std::move(tris))
    {
        board.SetPixels(boardPixels.data(), kW, kH, true);
        texture.SetPixels(texturePixels.data(), kW, kH, true);
        dest.CreateBlank(kW, kH);
        // Opaque pixels are the same premultiplied or not.
        pxBoard = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, boardPixels.data(), kW * 4);
        pxTexture = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, texturePixels.data(), kW * 4);
        pxDest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, destPixels.data(), kW * 4);
        pixman_image_set_filter(pxTexture, PIXMAN_FILTER_NEAREST, nullptr, 0);
        // The rasterizer clamps texel positions at the texture's edges.
        pixman_image_set_repeat(pxTexture, PIXMAN_REPEAT_PAD);
    }
    ~Frame()
    {
        pixman_image_unref(pxBoard);
        pixman_image_unref(pxTexture);
        pixman_image_unref(pxDest);
    }

    void DrawPavo()
    {
        Graphics g(&dest);
        g.DrawImageAt(&board, 0, 0);
        g.DrawTexturedTriangles(&texture, triangles.data(), int32_t(triangles.size() / 3));
    }

    void DrawPixman()
    {
        pixman_image_composite32(PIXMAN_OP_OVER, pxBoard, nullptr, pxDest, 0, 0, 0, 0, 0, 0, kW, kH);
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            Triangle(&triangles[i]);
    }

    // One triangle composited OVER from the texture, mapped by the triangle's own affine transform
    // (destination to texture pixels). The rasterizer samples pixel x at x, pixman at x + 0.5: the
    // triangle moves by half a pixel and the transform takes it back.
    void Triangle(const TexturedVertex* v)
    {
        const double sx = 0.5;
        const double x0 = v[0].x + sx, y0 = v[0].y + sx, x1 = v[1].x + sx, y1 = v[1].y + sx, x2 = v[2].x + sx,
                     y2 = v[2].y + sx;
        const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
        if (std::fabs(det) < 1e-9)
            return;
        auto row = [&](double s0, double s1, double s2, double out[3]) {
            out[0] = ((s1 - s0) * (y2 - y0) - (s2 - s0) * (y1 - y0)) / det;
            out[1] = ((s2 - s0) * (x1 - x0) - (s1 - s0) * (x2 - x0)) / det;
            out[2] = s0 - out[0] * x0 - out[1] * y0;
        };
        double su[3], sv[3];
        row(v[0].u * kW, v[1].u * kW, v[2].u * kW, su);
        row(v[0].v * kH, v[1].v * kH, v[2].v * kH, sv);
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        for (int k = 0; k < 3; ++k) {
            t.matrix[0][k] = pixman_double_to_fixed(su[k]);
            t.matrix[1][k] = pixman_double_to_fixed(sv[k]);
        }
        pixman_image_set_transform(pxTexture, &t);
        pixman_triangle_t tri;
        tri.p1 = {pixman_double_to_fixed(x0), pixman_double_to_fixed(y0)};
        tri.p2 = {pixman_double_to_fixed(x1), pixman_double_to_fixed(y1)};
        tri.p3 = {pixman_double_to_fixed(x2), pixman_double_to_fixed(y2)};
        pixman_composite_triangles(PIXMAN_OP_OVER, pxTexture, pxDest, PIXMAN_a8, 0, 0, 0, 0, 1, &tri);
    }

    // Signed distance of (x, y) inside the triangle's edges (the smallest of the three; negative
    // outside).
    static double Inside(const TexturedVertex* t, double x, double y)
    {
        const double area = (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        double least = 1e30;
        for (int k = 0; k < 3; ++k) {
            const TexturedVertex &a = t[k], &b = t[(k + 1) % 3];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len == 0)
                return -1;
            double d = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / len;
            least = std::min(least, area > 0 ? d : -d);
        }
        return least;
    }

    // Centres of triangles that lie well inside them, away from the screen's edges (where the clip
    // decides) and under no later triangle (the folded page
    // overlaps itself): both sides' pixels there must come from the same texel, within the
    // rounding of a modulate by white. Returns the number of centres checked and of mismatches.
    std::pair<int, int> SampleCheck()
    {
        DrawPavo();
        DrawPixman();
        int checked = 0, bad = 0;
        const uint32_t* ours = dest.GetPixels();
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const int x = int((triangles[i].x + triangles[i + 1].x + triangles[i + 2].x) / 3);
            const int y = int((triangles[i].y + triangles[i + 1].y + triangles[i + 2].y) / 3);
            if (x < 2 || y < 2 || x >= kW - 2 || y >= kH - 2 || Inside(&triangles[i], x, y) < 2.0)
                continue;
            bool covered = false;
            for (size_t j = i + 3; j + 2 < triangles.size() && !covered; j += 3)
                covered = Inside(&triangles[j], x, y) > -2.0;
            if (covered)
                continue;
            ++checked;
            const uint32_t a = ours[size_t(y) * kW + x], b = destPixels[size_t(y) * kW + x];
            for (int s : {16, 8, 0})
                if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 2) {
                    ++bad;
                    break;
                }
        }
        return {checked, bad};
    }
};

std::vector<TexturedVertex> PageTriangles()
{
    PageMesh mesh;
    mesh.Build();
    mesh.Update(0.4f, Rect(0, 0, kW, kH));
    return std::vector<TexturedVertex>(mesh.mVertices.begin(), mesh.mVertices.end());
}

// A 5 x 5 grid over the screen, inner points moved by up to 12 pixels, two triangles per cell.
std::vector<TexturedVertex> DistortionTriangles()
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> shift(-12.0f, 12.0f);
    TexturedVertex grid[6][6];
    for (int j = 0; j <= 5; ++j)
        for (int i = 0; i <= 5; ++i) {
            const float u = i / 5.0f, v = j / 5.0f;
            const bool inner = i > 0 && i < 5 && j > 0 && j < 5;
            grid[j][i] = {u * kW + (inner ? shift(rng) : 0.0f), v * kH + (inner ? shift(rng) : 0.0f), u, v,
                          0xFFFFFFFFu};
        }
    std::vector<TexturedVertex> tris;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            tris.insert(tris.end(), {grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], grid[j][i],
                                     grid[j + 1][i + 1], grid[j + 1][i]});
    return tris;
}

template <std::vector<TexturedVertex> (*Triangles)()> void FramePavo(benchmark::State& state)
{
    Frame f(Triangles());
    for (auto _ : state) {
        f.DrawPavo();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.triangles.size() / 3));
}

template <std::vector<TexturedVertex> (*Triangles)()> void FramePixman(benchmark::State& state)
{
    Frame f(Triangles());
    const auto [checked, bad] = f.SampleCheck();
    if (bad || checked < int(f.triangles.size() / 3) / 2) {
        state.SkipWithError(("triangle centres sampled differently: " + std::to_string(bad) + " of " +
                             std::to_string(checked))
                                .c_str());
        return;
    }
    state.counters["centres_checked"] = checked;
    for (auto _ : state) {
        f.DrawPixman();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(f.triangles.size() / 3));
}

} // namespace

BENCHMARK(FramePavo<PageTriangles>)->Name("PageTurnFrame/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK(FramePixman<PageTriangles>)->Name("PageTurnFrame/pixman")->Unit(benchmark::kMillisecond);
BENCHMARK(FramePavo<DistortionTriangles>)->Name("DistortionFrame/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK(FramePixman<DistortionTriangles>)->Name("DistortionFrame/pixman")->Unit(benchmark::kMillisecond);
