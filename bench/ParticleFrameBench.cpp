// One frame of a library particle effect frozen at about 500 live particles, drawn through the
// real path (Particles2::Draw -> atlas -> DrawImagePartTransformed -> rasterizer) into a
// 1024 x 768 x 32 memory image, against the same quads composed with pixman: the particle's
// transform, its frame of the atlas, OVER, sampled nearest as ours is. A few pixels are compared
// before timing.
//
// The tint scales a texel's colour by the tint colour and its alpha by the tint alpha alone. A
// component-alpha mask cannot say that in pixman: its channels scale the source alpha too, so the
// destination would be kept per channel by the tint colour. The effect's frames are white, so
// white x tint is the tint: pixman draws the solid premultiplied tint through the frame's alpha,
// one composite per particle, the same picture.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/Particles2.h"
#include "framework/particles/Particles2_TextureManager.h"
#include "platform/win32/WinRand.h"

using namespace Pavo;

namespace {

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kBackground = 0xFF203040u;

// Alpha starts at 0.9: every quad blends (the slower kernel path), and no texel reaches the
// kernels' opaque shortcut at alpha 240, which exact OVER does not have.
const char* kEffect = R"(PTC1
emitter bench
  length 10
  loop 1
  type sparks
    rate 330
    life 1 2
    speed 40 220
    spread 360
    size 10 28
    angle 0 360
    spin 90
    color FFD080 80C0FF
    alpha 1 1
    source rect 700 400
    texture disc 32 FFFFFF
    texture star 32 FFFFFF
    texture ring 32 FFFFFF
  end
end
)";

// The effect, its files and its atlas, made once for the whole run.
struct FrozenEffect
{
    std::unique_ptr<Particles2> effect;
    int live = 0;

    FrozenEffect()
    {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pavo-bench-particles";
        std::filesystem::create_directories(dir / "res");
        std::ofstream(dir / "res" / "bench.ptc") << kEffect;
        const std::filesystem::path old = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        OpenParticleFiles();
        std::filesystem::current_path(old);
        srand(1);
        effect = std::make_unique<Particles2>("bench", 0);
        effect->StartAt(Vector2F(512, 384));
        for (int i = 0; i < 150; ++i)
            effect->Update(0.01f);
        Magic_LockParticlesType(effect->GetEmitter(), 0);
        while (Magic_GetNextParticle())
            ++live;
        Magic_UnlockParticlesType();
    }
};

FrozenEffect& Effect()
{
    static FrozenEffect frozen;
    return frozen;
}

std::unique_ptr<MemoryImage> Screen()
{
    auto screen = std::make_unique<MemoryImage>();
    std::vector<uint32_t> px(size_t(kW) * kH, kBackground);
    screen->SetPixels(px.data(), kW, kH, true);
    return screen;
}

// One pixman quad per particle, built from what the library hands out exactly as the draw does.
struct PixmanQuad
{
    pixman_transform_t transform;
    pixman_image_t* frame; // one of PixmanScene::frames
    pixman_image_t* tint;
    uint32_t tintAlpha;
    int x, y, w, h;
};

struct PixmanScene
{
    std::vector<uint32_t> atlasPx;
    // Each frame its own image over the atlas pixels, so samples outside it read transparent as
    // ours never leave the quad.
    std::vector<pixman_image_t*> frames;
    std::vector<PixmanQuad> quads;
    // Screen pixels where the two pictures must agree.
    std::vector<std::pair<int, int>> compared;

    PixmanScene()
    {
        FrozenEffect& fx = Effect();
        // The atlas our draw built, premultiplied for pixman.
        MemoryImage probe;
        probe.CreateBlank(1, 1);
        Graphics g(&probe);
        fx.effect->Draw(&g);
        const HM_EMITTER e = fx.effect->GetEmitter();
        Magic_LockParticlesType(e, 0);
        const TextureAtlas* a = GetParticleTextureManager()->GetAtlas(Magic_GetTextureID());
        const int aw = a->mImage->mWidth, ah = a->mImage->mHeight;
        atlasPx.resize(size_t(aw) * ah);
        for (int i = 0; i < aw * ah; ++i) {
            const uint32_t v = a->mImage->GetPixels()[i], al = v >> 24;
            auto ch = [&](int s) { return (((v >> s) & 0xFF) * al + 127) / 255 << s; };
            atlasPx[size_t(i)] = al << 24 | ch(16) | ch(8) | ch(0);
            // Building the atlas blends its frames onto a blank image, which may leave a faint
            // texel a level off white; premultiplied, that is white within one level.
            for (int s = 0; s < 24; s += 8)
                if (std::abs(int((atlasPx[size_t(i)] >> s) & 0xFF) - int(al)) > 1) {
                    std::fprintf(stderr, "atlas texel %08x is not white: the pixman tint does not hold\n", v);
                    std::abort();
                }
        }
        for (int j = 0; j < Magic_GetTextureCount(); ++j) {
            const MAGIC_TEXTURE& t = *Magic_GetTexture(j);
            const float sw = float(t.sheetWidth), sh = float(t.sheetHeight);
            const int sx = int(sw * t.left), sy = int(sh * t.top);
            const int w = int((t.right - t.left) * sw), h = int((t.bottom - t.top) * sh);
            frames.push_back(
                pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, atlasPx.data() + size_t(sy) * aw + sx, aw * 4));
            pixman_image_set_filter(frames.back(), PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
        float ex = 0, ey = 0;
        Magic_GetEmitterPosition(e, &ex, &ey);
        const Vector2F origin(fx.effect->GetPosition().mX + ex, fx.effect->GetPosition().mY + ey);
        while (const MAGIC_PARTICLE* p = Magic_GetNextParticle()) {
            const MAGIC_TEXTURE& t = *Magic_GetTexture(p->texture);
            DrawTransform dt;
            dt.Translate(-t.anchorX, -t.anchorY);
            const float s = p->size / float(t.frameWidth);
            dt.Scale(s, s);
            dt.Rotate(p->angle * 3.1415927f / 180.0f);
            dt.Translate(p->x + origin.mX, p->y + origin.mY);
            dt.MakeGeneral();
            dt.UpdateMatrix();
            const Matrix3x3& m = dt.mMatrix;
            const float sw = float(t.sheetWidth), sh = float(t.sheetHeight);
            const int w = int((t.right - t.left) * sw), h = int((t.bottom - t.top) * sh);
            // Destination pixel centre P maps to the frame's texel w/2 + A^-1 (P - t).
            const double det = double(m.m[0][0]) * m.m[1][1] - double(m.m[0][1]) * m.m[1][0];
            const double i00 = m.m[1][1] / det, i01 = -m.m[0][1] / det, i10 = -m.m[1][0] / det, i11 = m.m[0][0] / det;
            const double tx = m.m[0][2], ty = m.m[1][2];
            PixmanQuad q;
            pixman_transform_init_identity(&q.transform);
            q.transform.matrix[0][0] = pixman_double_to_fixed(i00);
            q.transform.matrix[0][1] = pixman_double_to_fixed(i01);
            q.transform.matrix[0][2] = pixman_double_to_fixed(w / 2.0 - i00 * tx - i01 * ty);
            q.transform.matrix[1][0] = pixman_double_to_fixed(i10);
            q.transform.matrix[1][1] = pixman_double_to_fixed(i11);
            q.transform.matrix[1][2] = pixman_double_to_fixed(h / 2.0 - i10 * tx - i11 * ty);
            // The quad's bounding box on screen, clipped.
            double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
            for (int c = 0; c < 4; ++c) {
                const double cx = (c & 1 ? 0.5 : -0.5) * w, cy = (c & 2 ? 0.5 : -0.5) * h;
                const double px = m.m[0][0] * cx + m.m[0][1] * cy + tx, py = m.m[1][0] * cx + m.m[1][1] * cy + ty;
                lo[0] = std::min(lo[0], px), hi[0] = std::max(hi[0], px);
                lo[1] = std::min(lo[1], py), hi[1] = std::max(hi[1], py);
            }
            q.x = std::max(0, int(std::floor(lo[0])));
            q.y = std::max(0, int(std::floor(lo[1])));
            q.w = std::min(kW, int(std::ceil(hi[0])) + 1) - q.x;
            q.h = std::min(kH, int(std::ceil(hi[1])) + 1) - q.y;
            q.frame = frames[size_t(p->texture)];
            // The tint premultiplied: white x tint colour x tint alpha.
            const uint32_t c = p->color;
            const double al = (c >> 24) / 255.0;
            const pixman_color_t tint{uint16_t(((c >> 16) & 0xFF) / 255.0 * al * 65535),
                                      uint16_t(((c >> 8) & 0xFF) / 255.0 * al * 65535),
                                      uint16_t((c & 0xFF) / 255.0 * al * 65535), uint16_t(al * 65535)};
            q.tint = pixman_image_create_solid_fill(&tint);
            q.tintAlpha = c >> 24;
            if (q.w > 0 && q.h > 0)
                quads.push_back(q);
            else
                pixman_image_unref(q.tint);
        }
        Magic_UnlockParticlesType();
        // The kernels truncate at every step and write a texel of combined alpha 240 or more
        // opaque, so a blended pixel of ours may sit a few levels off exact OVER. They agree
        // within 2 where one opaque particle alone covers the pixel: ours writes the tint less
        // one level, pixman the tint over at most 2/255 of background. So the compared pixels
        // are those under a single quad of tint alpha 255 whose pixman sample falls in a block
        // of texels that ours draws opaque whatever texel of it it picks.
        std::vector<uint8_t> layers(size_t(kW) * kH, 0);
        for (const PixmanQuad& q : quads)
            for (int y = q.y; y < q.y + q.h; ++y)
                for (int x = q.x; x < q.x + q.w; ++x)
                    layers[size_t(y) * kW + x] = uint8_t(std::min(2, layers[size_t(y) * kW + x] + 1));
        for (const PixmanQuad& q : quads) {
            if (q.tintAlpha != 255)
                continue;
            const uint32_t* texels = pixman_image_get_data(q.frame);
            const int stride = pixman_image_get_stride(q.frame) / 4;
            const int fw = pixman_image_get_width(q.frame), fh = pixman_image_get_height(q.frame);
            for (int y = q.y; y < q.y + q.h; ++y)
                for (int x = q.x; x < q.x + q.w; ++x) {
                    if (layers[size_t(y) * kW + x] != 1)
                        continue;
                    pixman_vector_t v{{pixman_int_to_fixed(x) + pixman_fixed_1 / 2,
                                       pixman_int_to_fixed(y) + pixman_fixed_1 / 2, pixman_fixed_1}};
                    pixman_transform_point_3d(&q.transform, &v);
                    const int tx = pixman_fixed_to_int(v.vector[0] - pixman_fixed_e);
                    const int ty = pixman_fixed_to_int(v.vector[1] - pixman_fixed_e);
                    if (tx < 1 || ty < 1 || tx >= fw - 1 || ty >= fh - 1 || texels[ty * stride + tx] >> 24 < 253)
                        continue;
                    bool opaque = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            opaque = opaque && texels[(ty + dy) * stride + tx + dx] >> 24 >= 241;
                    if (opaque)
                        compared.emplace_back(x, y);
                }
        }
    }
    ~PixmanScene()
    {
        for (PixmanQuad& q : quads)
            pixman_image_unref(q.tint);
        for (pixman_image_t* f : frames)
            pixman_image_unref(f);
    }
    void Draw(pixman_image_t* dst)
    {
        for (PixmanQuad& q : quads) {
            pixman_image_set_transform(q.frame, &q.transform);
            pixman_image_composite32(PIXMAN_OP_OVER, q.tint, q.frame, dst, 0, 0, q.x, q.y, q.x, q.y, q.w, q.h);
        }
    }
};

// False when a pixel of the two pictures differs by more than 2 in a channel.
bool PicturesAgree(benchmark::State& state)
{
    auto ours = Screen();
    Graphics g(ours.get());
    Effect().effect->Draw(&g);
    std::vector<uint32_t> px(size_t(kW) * kH, kBackground);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, px.data(), kW * 4);
    PixmanScene scene;
    scene.Draw(dst);
    pixman_image_unref(dst);
    if (scene.compared.size() < 8) {
        state.SkipWithError("too few pixels to compare");
        return false;
    }
    state.counters["compared"] = double(scene.compared.size());
    int differing = 0;
    for (const auto& [x, y] : scene.compared) {
        const uint32_t a = ours->GetPixelAt(x, y), b = px[size_t(y) * kW + x];
        for (int s = 0; s < 32; s += 8)
            if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > 2) {
                std::fprintf(stderr, "at %d,%d: pavo %08x, pixman %08x\n", x, y, a, b);
                ++differing;
                break;
            }
    }
    if (differing > 0) {
        state.SkipWithError("pavo and pixman pictures differ");
        return false;
    }
    return true;
}

void ParticleEffectFrame_pavo(benchmark::State& state)
{
    if (!PicturesAgree(state))
        return;
    auto screen = Screen();
    Graphics g(screen.get());
    for (auto _ : state) {
        Effect().effect->Draw(&g);
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = Effect().live;
}

void ParticleEffectFrame_pixman(benchmark::State& state)
{
    if (!PicturesAgree(state))
        return;
    std::vector<uint32_t> px(size_t(kW) * kH, kBackground);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, px.data(), kW * 4);
    PixmanScene scene;
    for (auto _ : state) {
        scene.Draw(dst);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    state.counters["particles"] = Effect().live;
}

} // namespace

BENCHMARK(ParticleEffectFrame_pavo)->Name("ParticleEffectFrame/pavo")->Unit(benchmark::kMillisecond);
BENCHMARK(ParticleEffectFrame_pixman)->Name("ParticleEffectFrame/pixman")->Unit(benchmark::kMillisecond);
