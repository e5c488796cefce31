// The software rasterizer side by side with pixman on the same inputs: <Case>/pavo and <Case>/pixman.
#include "framework/graphics/Color.h"
#include "framework/graphics/Matrix3x3.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/raster/Rasterizer.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kDestW = 800, kDestH = 600;

// A sprite-like texture: opaque middle, soft edges, a colour ramp.
std::vector<uint32_t> SpriteTexels(int size)
{
    // Row-major size x size texels in straight (not premultiplied) alpha. The red channel ramps
    // with x, green ramps with y, and blue stays at 0x60.
    std::vector<uint32_t> t(size_t(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // dx and dy are texel-centre offsets from the middle in [-0.5, 0.5], so r reaches 1 at
            // the inscribed circle's edge.
            const double dx = (x + 0.5) / size - 0.5, dy = (y + 0.5) / size - 0.5;
            const double r = std::sqrt(dx * dx + dy * dy) * 2;
            // Alpha is 255 inside r < 0.7, falls linearly to 0 at r = 1, and is 0 beyond that. For
            // example, r = 0.85 gives 255 * 0.15 / 0.3 = 127.
            const uint32_t a = r >= 1 ? 0 : r < 0.7 ? 255 : uint32_t(255 * (1 - r) / 0.3);
            t[size_t(y) * size + x] =
                a << 24 | uint32_t(x * 255 / size) << 16 | uint32_t(y * 255 / size) << 8 | 0x60;
        }
    return t;
}

// Premultiplied copy for pixman, whose a8r8g8b8 is premultiplied.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& t)
{
    std::vector<uint32_t> p(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        const uint32_t a = t[i] >> 24;
        // Rounds each channel times alpha over 255 to the nearest value. For example, channel 200
        // with alpha 128 gives (25600 + 127) / 255 = 100.
        auto ch = [&](int s) { return ((((t[i] >> s) & 0xFF) * a + 127) / 255) << s; };
        p[i] = a << 24 | ch(16) | ch(8) | ch(0);
    }
    return p;
}

// One texture, held as a straight-alpha MemoryImage for the rasterizer and as a premultiplied
// pixman image. The pixman image uses `premultiplied` as its storage, so that vector must stay
// alive and unresized while `src` exists.
struct Fixture
{
    DefaultImageHost host;
    // Built from `host`, which is declared above so it is constructed first.
    MemoryImage image{&host};
    std::vector<uint32_t> premultiplied;
    pixman_image_t* src = nullptr;
    int size;

    explicit Fixture(int size_) : size(size_)
    {
        const std::vector<uint32_t> texels = SpriteTexels(size);
        image.SetPixels(texels.data(), size, size, true);
        premultiplied = Premultiplied(texels);
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size, premultiplied.data(), size * 4);
    }
    // The destructor body runs before the members are destroyed, so `src` is released while its
    // pixel buffer still exists.
    ~Fixture() { pixman_image_unref(src); }
};

// An 800 x 600 target that both sides write into directly: either r5g6b5 (format 0x565) or
// a8r8g8b8 (any other value).
struct Dest
{
    int format;
    std::vector<uint32_t> pixels;
    pixman_image_t* image;

    // The vector is always sized for 4 bytes per pixel. In 565 only the first half is addressed
    // through Pitch(), and it holds the 16-bit halves of the fill words.
    explicit Dest(int format_) : format(format_), pixels(size_t(kDestW) * kDestH, 0xFF204060)
    {
        image = pixman_image_create_bits(format == 0x565 ? PIXMAN_r5g6b5 : PIXMAN_a8r8g8b8, kDestW, kDestH,
                                         pixels.data(), Pitch());
    }
    ~Dest() { pixman_image_unref(image); }
    int Pitch() const { return format == 0x565 ? kDestW * 2 : kDestW * 4; }
    // Pixels that differ from the initial fill: shows both sides of a pair draw the same area.
    int64_t Changed() const
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(pixels.data());
        const int bpp = format == 0x565 ? 2 : 4;
        // A fresh Dest of the same format reproduces the initial bytes, so the comparison works in
        // both formats without decoding 565.
        const Dest fresh(format);
        const uint8_t* initial = reinterpret_cast<const uint8_t*>(fresh.pixels.data());
        int64_t n = 0;
        // Compares bpp bytes per pixel, counting each changed pixel once.
        for (size_t i = 0; i < size_t(kDestW) * kDestH; ++i)
            n += std::memcmp(bytes + i * bpp, initial + i * bpp, size_t(bpp)) != 0;
        return n;
    }
};

// A quad of size x size drawn at (cx, cy), turned by angle and scaled.
struct Placement
{
    float cx, cy, angle, scale;

    // Scale then rotation, with no translation: the centre is passed separately to
    // RasterizeMatrixQuad.
    Matrix3x3 Matrix() const
    {
        Matrix3x3 m;
        Matrix3x3::PreScale(m, scale, scale);
        Matrix3x3::PreRotate(m, angle);
        return m;
    }

    // pixman maps destination to source: the inverse of the placement, texel centres aligned with
    // pixel centres as the rasterizer's -0.5 does.
    void Composite(pixman_image_t* src, pixman_image_t* dst, int size, pixman_filter_t filter) const
    {
        // The inverse rotation and 1/scale. The resulting transform sends (cx, cy) to (half,
        // half), the texture's middle.
        const double c = std::cos(angle) / scale, s = std::sin(angle) / scale;
        const double half = size * 0.5;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(c);
        t.matrix[0][1] = pixman_double_to_fixed(s);
        t.matrix[0][2] = pixman_double_to_fixed(-c * cx - s * cy + half);
        t.matrix[1][0] = pixman_double_to_fixed(-s);
        t.matrix[1][1] = pixman_double_to_fixed(c);
        t.matrix[1][2] = pixman_double_to_fixed(s * cx - c * cy + half);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, filter, nullptr, 0);
        // For size 256 and scale 1.5, extent is 288, so the quad at (400, 300) composites the box
        // x 112..689, y 12..589 after clamping to the destination.
        const double extent = size * scale * 0.75; // half the diagonal, rounded up
        const int x0 = std::max(0, int(cx - extent)), y0 = std::max(0, int(cy - extent));
        const int x1 = std::min(kDestW, int(cx + extent) + 1), y1 = std::min(kDestH, int(cy + extent) + 1);
        // Source and destination offsets are equal, so the transform receives absolute destination
        // coordinates.
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x0, y0, 0, 0, x0, y0, x1 - x0, y1 - y0);
    }
};

// The colour passed to every rasterizer call in this file.
const Color kWhite(255, 255, 255, 255);

void QuadPavo(benchmark::State& state, int format, bool smooth)
{
    // Fixture and Dest are built outside the timed loop, so only the drawing is measured.
    Fixture f(256);
    Dest d(format);
    const Placement p{400, 300, 0.5f, 1.5f};
    const Matrix3x3 m = p.Matrix();
    for (auto _ : state) {
        RasterizeMatrixQuad(&f.image, p.cx, p.cy, m, Rect(0, 0, kDestW, kDestH), kWhite, Rect(0, 0, 256, 256),
                            d.pixels.data(), d.Pitch(), format, smooth);
        benchmark::ClobberMemory();
    }
    // Each iteration redraws the same quad over the same area. "drawn" lets the pavo and pixman
    // rows of a pair be checked for covering the same pixels.
    state.counters["drawn"] = double(d.Changed());
    // 384 = 256 * 1.5, the side of the scaled quad before rotation.
    state.SetItemsProcessed(state.iterations() * int64_t(384 * 384));
}

void QuadPixman(benchmark::State& state, int format, pixman_filter_t filter)
{
    Fixture f(256);
    Dest d(format);
    const Placement p{400, 300, 0.5f, 1.5f};
    for (auto _ : state) {
        // Composite resets the transform and filter on every call, so that set-up is inside
        // pixman's timing.
        p.Composite(f.src, d.image, 256, filter);
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = double(d.Changed());
    state.SetItemsProcessed(state.iterations() * int64_t(384 * 384));
}

std::vector<Placement> Particles()
{
    // A fixed seed gives both sides of a particle pair the same 300 placements. Centres stay at
    // least 40 pixels from each edge, and scales are 0.5 to 1.2.
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> x(40, kDestW - 40), y(40, kDestH - 40), a(0, 6.28f), s(0.5f, 1.2f);
    std::vector<Placement> out;
    for (int i = 0; i < 300; ++i)
        out.push_back(Placement{x(rng), y(rng), a(rng), s(rng)});
    return out;
}

void ParticlesPavo(benchmark::State& state, int size)
{
    Fixture f(size);
    Dest d(0x8888);
    const std::vector<Placement> particles = Particles();
    // Matrices are built before the timed loop; only RasterizeMatrixQuad runs per iteration.
    std::vector<Matrix3x3> matrices;
    for (const Placement& p : particles)
        matrices.push_back(p.Matrix());
    for (auto _ : state) {
        for (size_t i = 0; i < particles.size(); ++i)
            RasterizeMatrixQuad(&f.image, particles[i].cx, particles[i].cy, matrices[i],
                                Rect(0, 0, kDestW, kDestH), kWhite, Rect(0, 0, size, size), d.pixels.data(),
                                d.Pitch(), 0x8888, true);
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = double(d.Changed());
    // Items are quads, 300 per iteration.
    state.SetItemsProcessed(state.iterations() * 300);
}

void ParticlesPixman(benchmark::State& state, int size)
{
    Fixture f(size);
    Dest d(0x8888);
    const std::vector<Placement> particles = Particles();
    for (auto _ : state) {
        for (const Placement& p : particles)
            p.Composite(f.src, d.image, size, PIXMAN_FILTER_BILINEAR);
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = double(d.Changed());
    state.SetItemsProcessed(state.iterations() * 300);
}

// A 16 x 12 grid of cells over 512 x 384 pixels, gently bent, each cell two triangles.
std::vector<TexturedVertex> Mesh()
{
    std::vector<TexturedVertex> v;
    const int cols = 16, rows = 12;
    auto corner = [&](int i, int j) {
        const float u = float(i) / cols, t = float(j) / rows;
        return TexturedVertex{144 + u * 512 + 6 * std::sin(t * 6.28f),
                              108 + t * 384 + 6 * std::sin(u * 6.28f), u, t, 0};
    };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            const TexturedVertex a = corner(i, j), b = corner(i + 1, j), c = corner(i, j + 1),
                                 e = corner(i + 1, j + 1);
            // Each cell is split along its b-c diagonal, giving 16 * 12 * 2 = 384 triangles.
            v.insert(v.end(), {a, b, c, b, e, c});
        }
    return v;
}

void TrianglesPavo(benchmark::State& state)
{
    Fixture f(256);
    Dest d(0x8888);
    const std::vector<TexturedVertex> mesh = Mesh();
    for (auto _ : state) {
        // 384 triangles, each taking its texture coordinates from the vertices.
        RasterizeTriangleList(&f.image, mesh.data(), int(mesh.size() / 3), Rect(0, 0, kDestW, kDestH), kWhite,
                              d.pixels.data(), d.Pitch(), 0x8888, 0, 0, false);
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = double(d.Changed());
    state.SetItemsProcessed(state.iterations() * int64_t(mesh.size() / 3));
}

void TrianglesPixman(benchmark::State& state)
{
    Fixture f(256);
    Dest d(0x8888);
    const std::vector<TexturedVertex> mesh = Mesh();
    std::vector<pixman_triangle_t> tris;
    // pixman triangles carry only positions, so texture placement comes from the transform and
    // offsets below.
    for (size_t i = 0; i < mesh.size(); i += 3) {
        pixman_triangle_t t;
        t.p1 = {pixman_double_to_fixed(mesh[i].x), pixman_double_to_fixed(mesh[i].y)};
        t.p2 = {pixman_double_to_fixed(mesh[i + 1].x), pixman_double_to_fixed(mesh[i + 1].y)};
        t.p3 = {pixman_double_to_fixed(mesh[i + 2].x), pixman_double_to_fixed(mesh[i + 2].y)};
        tris.push_back(t);
    }
    // The texture stretched over the mesh's area, composited through the triangles' coverage.
    pixman_transform_t scale;
    // Maps 512 mesh pixels to 256 texels across and 384 rows to 256 down. Because this is a plain
    // scale, the bend changes only the triangles' outlines, not where texels land.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(256.0 / 384.0));
    pixman_image_set_transform(f.src, &scale);
    for (auto _ : state) {
        // The source offset of -144, -108 puts the mesh's top-left at texel 0. PIXMAN_a8 holds the
        // triangles' coverage as the mask.
        pixman_composite_triangles(PIXMAN_OP_OVER, f.src, d.image, PIXMAN_a8, -144, -108, 0, 0,
                                   int(tris.size()), tris.data());
        benchmark::ClobberMemory();
    }
    state.counters["drawn"] = double(d.Changed());
    state.SetItemsProcessed(state.iterations() * int64_t(tris.size()));
}

} // namespace

// Each pair shares a case name, and the /pavo and /pixman suffixes set the two sides side by side
// in the report.
BENCHMARK_CAPTURE(QuadPavo, MatrixQuadNearest, 0x8888, false)->Name("MatrixQuadNearest/pavo");
BENCHMARK_CAPTURE(QuadPixman, MatrixQuadNearest, 0x8888, PIXMAN_FILTER_NEAREST)
    ->Name("MatrixQuadNearest/pixman");
BENCHMARK_CAPTURE(QuadPavo, MatrixQuadBilinear, 0x8888, true)->Name("MatrixQuadBilinear/pavo");
BENCHMARK_CAPTURE(QuadPixman, MatrixQuadBilinear, 0x8888, PIXMAN_FILTER_BILINEAR)
    ->Name("MatrixQuadBilinear/pixman");
// The same bilinear quad into r5g6b5, which adds packing to 16 bits on both sides.
BENCHMARK_CAPTURE(QuadPavo, MatrixQuadBilinear565, 0x565, true)->Name("MatrixQuadBilinear565/pavo");
BENCHMARK_CAPTURE(QuadPixman, MatrixQuadBilinear565, 0x565, PIXMAN_FILTER_BILINEAR)
    ->Name("MatrixQuadBilinear565/pixman");
// 64 x 64 sprites, each drawn at scale 0.5 to 1.2.
BENCHMARK_CAPTURE(ParticlesPavo, ParticleQuads, 64)->Name("ParticleQuads/pavo");
BENCHMARK_CAPTURE(ParticlesPixman, ParticleQuads, 64)->Name("ParticleQuads/pixman");
// 8 x 8 quads: per-quad set-up (clipping, edge reciprocals) rather than pixels.
BENCHMARK_CAPTURE(ParticlesPavo, SmallQuads, 8)->Name("SmallParticleQuads/pavo");
BENCHMARK_CAPTURE(ParticlesPixman, SmallQuads, 8)->Name("SmallParticleQuads/pixman");
// Unparameterized: both sides draw the fixed 256-texel sprite over the 384-triangle mesh.
BENCHMARK(TrianglesPavo)->Name("TexturedTriangles/pavo");
BENCHMARK(TrianglesPixman)->Name("TexturedTriangles/pixman");
