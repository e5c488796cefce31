// The table's kernels against the straightforward reference kernels, bit for bit.
#include "framework/raster/SpanKernels.h"
#include "framework/raster/TriangleKernelReference.h"

#include "RasterTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Pavo;

TEST(KernelReference, BlendDivisionByMultiplyIsExact)
{
    // Every numerator the 0x8888 blend can form in range, against every divisor.
    for (uint32_t t = 1; t <= 256; ++t)
        for (uint32_t n = 0; n < (1u << 17); ++n)
            if (Raster::BlendDivide<false>(n, t) != n / t)
                FAIL() << n << " / " << t;
    // Out of range it falls back to dividing.
    EXPECT_EQ(Raster::BlendDivide<false>(0xFFFFFFFFu, 3), 0xFFFFFFFFu / 3);
    EXPECT_EQ(Raster::BlendDivide<false>(1000, 300), 3u);
}

TEST(KernelReference, EveryKernelMatchesItsReference)
{
    // Random triangles, textures with every kind of alpha, colours inside and outside 0..255 (varying
    // or flat) and destinations with every alpha: each table kernel writes what its reference writes.
    std::mt19937 rng(77);
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_real_distribution<double> coord(-6, 38), texel(-1, 9);
    std::vector<uint32_t> texels(8 * 8);
    int compared = 0;
    for (int round = 0; round < 60; ++round) {
        for (uint32_t& t : texels) {
            const uint32_t alphas[] = {0, 8, 9, 128, 239, 240, 255, any(rng) >> 24};
            t = alphas[any(rng) % 8] << 24 | (any(rng) & 0xFFFFFF);
        }
        const RasterTexture tex{texels.data(), 8, 64};
        const RasterColour colour{int32_t(any(rng) % 256), int32_t(any(rng) % 256), int32_t(any(rng) % 256),
                                  int32_t(any(rng) % 256)};
        for (int index = 0; index < 128; ++index) {
            RasterVertex v[3];
            for (RasterVertex& r : v) {
                r = RasterTest::V(coord(rng), coord(rng), any(rng), RasterTest::Fx(texel(rng)),
                                  RasterTest::Fx(texel(rng)));
                if (any(rng) % 8 == 0)
                    r.a = int32_t(any(rng)); // out-of-range colour fields
            }
            // Every other round the triangles are flat-coloured, as most drawn meshes are.
            if (round % 2) {
                for (RasterVertex* r : {&v[1], &v[2]}) {
                    r->a = v[0].a;
                    r->r = v[0].r;
                    r->g = v[0].g;
                    r->b = v[0].b;
                }
            }
            const int format = (index >> 5) == 0   ? 0x8888
                               : (index >> 5) == 1 ? 0x888
                               : (index >> 5) == 2 ? 0x565
                                                   : 0x555;
            RasterTest::Target fast(format, 32, 32, 0), reference(format, 32, 32, 0);
            for (int i = 0; i < 32 * 32; ++i) {
                const uint32_t d = any(rng);
                if (fast.Is16())
                    fast.pixels16[i] = reference.pixels16[i] = uint16_t(d);
                else
                    fast.pixels32[i] = reference.pixels32[i] = d;
            }
            TriangleKernelAt(index)(v[0], v[1], v[2], fast.Bits(), fast.Pitch(), tex, colour, fast.Bounds());
            ReferenceTriangleKernelAt(index)(v[0], v[1], v[2], reference.Bits(), reference.Pitch(), tex,
                                             colour, reference.Bounds());
            ASSERT_EQ(fast.pixels32, reference.pixels32) << "kernel " << index;
            ASSERT_EQ(fast.pixels16, reference.pixels16) << "kernel " << index;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 60 * 128);
}

TEST(KernelReference, SpriteSpansMatchOverEveryKindOfDestination)
{
    // The sprite kernels (0x8888, texture alpha, no vertex colour; plain, or with the call's colour)
    // draw long spans eight pixels at a time where they can: large triangles over opaque, clear and
    // mixed destinations, turned and scaled so that texture positions run off the texture too.
    struct Case
    {
        bool globalColour;
        RasterColour colour; // a, r, g, b
    };
    const Case cases[] = {
        {false, {255, 255, 255, 255}}, {true, {255, 255, 255, 255}},
        {true, {127, 177, 177, 177}}, // a popup half way in
        {true, {0, 255, 255, 255}},   // faded out: alpha 0 over clear pixels must leave them
        {true, {3, 40, 200, 90}},     // coverage rounding to 0 while the texel still draws
        {true, {250, 0, 128, 255}},    {true, {-1, 300, 255, 255}}, // past a byte: the per-pixel path
    };
    std::mt19937 rng(91);
    std::uniform_int_distribution<uint32_t> any;
    std::uniform_real_distribution<double> coord(-20, 84), texel(-4, 36);
    std::vector<uint32_t> texels(32 * 32);
    for (const Case& c : cases) {
        const int index = TriangleKernelIndex(0x8888, true, true, false, c.globalColour, false);
        for (int round = 0; round < 90; ++round) {
            for (uint32_t& t : texels) {
                const uint32_t alphas[] = {0, 8, 9, 128, 239, 240, 255, any(rng) >> 24};
                t = alphas[any(rng) % 8] << 24 | (any(rng) & 0xFFFFFF);
            }
            const RasterTexture tex{texels.data(), 32, uint32_t(texels.size())};
            RasterVertex v[3];
            for (RasterVertex& r : v)
                r = RasterTest::V(coord(rng), coord(rng), any(rng), RasterTest::Fx(texel(rng)),
                                  RasterTest::Fx(texel(rng)));
            RasterTest::Target fast(0x8888, 64, 64, 0), reference(0x8888, 64, 64, 0);
            for (int i = 0; i < 64 * 64; ++i) {
                const uint32_t d = any(rng);
                const uint32_t alpha = round % 3 == 0 ? 0xFF000000u : round % 3 == 1 ? 0u : d & 0xFF000000u;
                fast.pixels32[i] = reference.pixels32[i] = alpha | (d & 0xFFFFFF);
            }
            RasterTest::Target scalar = fast;
            TriangleKernelAt(index)(v[0], v[1], v[2], fast.Bits(), fast.Pitch(), tex, c.colour,
                                    fast.Bounds());
            // And the per-pixel path the vector span stands in for.
            Raster::AllowVectorSpans(false);
            TriangleKernelAt(index)(v[0], v[1], v[2], scalar.Bits(), scalar.Pitch(), tex, c.colour,
                                    scalar.Bounds());
            Raster::AllowVectorSpans(true);
            ReferenceTriangleKernelAt(index)(v[0], v[1], v[2], reference.Bits(), reference.Pitch(), tex,
                                             c.colour, reference.Bounds());
            ASSERT_EQ(fast.pixels32, reference.pixels32) << "colour " << c.colour.a << " round " << round;
            ASSERT_EQ(scalar.pixels32, reference.pixels32) << "colour " << c.colour.a << " round " << round;
        }
    }
}

TEST(KernelReference, MovedSpritesMatchOnEveryScreen)
{
    // Sprites only moved (two triangles of an upright quad, one texel per pixel) read their texels side
    // by side in whole groups: corners on whole pixels, where the walked positions fall a hair short
    // of each texel edge, on half pixels and anywhere between; widths off powers of two, source parts
    // inside a larger texture and quads running off it; the opaque and the translucent screen, plain,
    // faded and tinted, with and without texture alpha.
    struct Case
    {
        int format;
        bool textureAlpha;
        bool globalColour;
        RasterColour colour;
    };
    const Case cases[] = {
        {0x888, true, false, {255, 255, 255, 255}},   {0x888, true, true, {90, 255, 255, 255}},
        {0x888, true, true, {16, 255, 255, 255}},     {0x888, true, true, {200, 30, 160, 250}},
        {0x888, true, true, {255, 255, 255, 255}},    {0x888, true, true, {-1, 300, 255, 255}},
        {0x888, false, false, {255, 255, 255, 255}},  {0x888, false, true, {16, 255, 255, 255}},
        {0x888, false, true, {241, 90, 200, 255}},    {0x888, false, true, {1, 255, 255, 255}},
        {0x8888, true, false, {255, 255, 255, 255}},  {0x8888, true, true, {90, 255, 255, 255}},
        {0x8888, false, false, {255, 255, 255, 255}}, {0x8888, false, true, {16, 255, 255, 255}},
        {0x8888, false, true, {0, 255, 255, 255}},
    };
    std::mt19937 rng(123);
    std::uniform_int_distribution<uint32_t> any;
    const int tw = 100, th = 40;
    std::vector<uint32_t> texels(size_t(tw) * th);
    for (const Case& c : cases) {
        const int index = TriangleKernelIndex(c.format, true, c.textureAlpha, false, c.globalColour, false);
        for (int round = 0; round < 60; ++round) {
            for (uint32_t& t : texels) {
                const uint32_t alphas[] = {0, 8, 9, 128, 239, 240, 255, any(rng) >> 24};
                t = (c.textureAlpha ? alphas[any(rng) % 8] : 255u) << 24 | (any(rng) & 0xFFFFFF);
            }
            const RasterTexture tex{texels.data(), uint32_t(tw), uint32_t(texels.size())};
            // The source part and where its left top corner lands.
            const int sx = int(any(rng) % 30), sy = int(any(rng) % 10);
            const int w = 9 + int(any(rng) % 91), h = 1 + int(any(rng) % 40);
            const double fractions[] = {0.0, 0.5, -0.5, double(any(rng) % 1000) / 1000.0};
            const double x = double(int(any(rng) % 60) - 20) + fractions[round % 4];
            const double y = double(int(any(rng) % 30) - 10) + fractions[(round / 4) % 4];
            auto corner = [&](int cx, int cy) {
                return RasterTest::V(x + cx * w, y + cy * h, 0, RasterTest::Fx(sx + cx * w),
                                     RasterTest::Fx(sy + cy * h));
            };
            const RasterVertex q0 = corner(0, 0), q1 = corner(1, 0), q2 = corner(0, 1), q3 = corner(1, 1);
            RasterTest::Target fast(c.format, 96, 48, 0), reference(c.format, 96, 48, 0);
            for (size_t i = 0; i < fast.pixels32.size(); ++i) {
                const uint32_t d = any(rng);
                fast.pixels32[i] = reference.pixels32[i] =
                    (round % 2 ? 0xFF000000u : d & 0xFF000000u) | (d & 0xFFFFFF);
            }
            RasterTest::Target scalar = fast;
            auto draw = [&](TriangleKernel kernel, RasterTest::Target& target) {
                kernel(q0, q1, q2, target.Bits(), target.Pitch(), tex, c.colour, target.Bounds());
                kernel(q1, q3, q2, target.Bits(), target.Pitch(), tex, c.colour, target.Bounds());
            };
            draw(TriangleKernelAt(index), fast);
            Raster::AllowVectorSpans(false);
            draw(TriangleKernelAt(index), scalar);
            Raster::AllowVectorSpans(true);
            draw(ReferenceTriangleKernelAt(index), reference);
            ASSERT_EQ(fast.pixels32, reference.pixels32) << "format " << std::hex << c.format << std::dec
                                                         << " colour " << c.colour.a << " round " << round;
            ASSERT_EQ(scalar.pixels32, reference.pixels32) << "format " << std::hex << c.format << std::dec
                                                           << " colour " << c.colour.a << " round " << round;
        }
    }
}

TEST(KernelReference, FlatColouredMeshesMatchOnEveryScreen)
{
    // Textured meshes whose vertices share one colour (a scene layer drawn through a wavy grid, faded
    // or tinted as a whole) take the colour once per span and draw eight pixels at a time where they
    // can: cells only moved (texels side by side), stretched and turned, running off the texture and
    // the clip; both 32-bit screens, with and without texture alpha, the call's colour folded in or not.
    struct Case
    {
        uint32_t argb;      // every vertex's colour
        bool globalColour;  // the call's colour below folded into it
        RasterColour colour;
    };
    const Case cases[] = {
        {0xFFFFFFFF, false, {255, 255, 255, 255}}, // the usual opaque white
        {0x7FFFFFFF, false, {255, 255, 255, 255}}, // half faded
        {0x00FFFFFF, false, {255, 255, 255, 255}}, // faded out: clear pixels must stay
        {0xF1205AFF, false, {255, 255, 255, 255}}, // just opaque enough to skip the blend
        {0xF0C81EA0, false, {255, 255, 255, 255}}, // just short of it, tinted
        {0x03FF8000, false, {255, 255, 255, 255}}, // coverage rounding to 0
        {0xFFFFFFFF, true, {90, 255, 255, 255}},   {0xC0FF40A0, true, {200, 30, 160, 250}},
    };
    std::mt19937 rng(515);
    std::uniform_int_distribution<uint32_t> any;
    const int tw = 64, th = 48;
    std::vector<uint32_t> texels(size_t(tw) * th);
    for (int format : {0x8888, 0x888}) {
        for (bool textureAlpha : {true, false}) {
            for (const Case& c : cases) {
                const int index = TriangleKernelIndex(format, true, textureAlpha, true, c.globalColour, false);
                for (int round = 0; round < 24; ++round) {
                    for (uint32_t& t : texels) {
                        const uint32_t alphas[] = {0, 8, 9, 128, 239, 240, 255, any(rng) >> 24};
                        t = alphas[any(rng) % 8] << 24 | (any(rng) & 0xFFFFFF);
                    }
                    const RasterTexture tex{texels.data(), uint32_t(tw), uint32_t(texels.size())};
                    // A 4 x 4 grid over the texture: cells 1:1 and moved by a fraction, or stretched
                    // with every inner corner pushed about, some reaching past the texture's edge.
                    const int kind = round % 3;
                    const double scale = kind == 0 ? 1.0 : 0.6 + double(any(rng) % 100) / 60.0;
                    const double ox = double(int(any(rng) % 40) - 20) + double(any(rng) % 1000) / 1000.0;
                    const double oy = double(int(any(rng) % 20) - 10) + double(any(rng) % 1000) / 1000.0;
                    const double reach = kind == 2 ? 1.25 : 1.0; // texel positions past the edge
                    const int n = 4;
                    auto corner = [&](int col, int row) {
                        double x = ox + col * (tw / double(n)) * scale, y = oy + row * (th / double(n)) * scale;
                        if (kind != 0 && col > 0 && col < n && row > 0 && row < n) {
                            x += double(int(any(rng) % 7) - 3) * 0.7;
                            y += double(int(any(rng) % 7) - 3) * 0.7;
                        }
                        return RasterTest::V(x, y, c.argb, RasterTest::Fx(col * tw * reach / n),
                                             RasterTest::Fx(row * th * reach / n));
                    };
                    std::vector<RasterVertex> grid;
                    for (int row = 0; row <= n; ++row)
                        for (int col = 0; col <= n; ++col)
                            grid.push_back(corner(col, row));
                    RasterTest::Target fast(format, 120, 80, 0), reference(format, 120, 80, 0);
                    for (size_t i = 0; i < fast.pixels32.size(); ++i) {
                        const uint32_t d = any(rng);
                        const uint32_t alpha = round % 4 == 0 ? 0xFF000000u : round % 4 == 1 ? 0u : d & 0xFF000000u;
                        fast.pixels32[i] = reference.pixels32[i] = alpha | (d & 0xFFFFFF);
                    }
                    RasterTest::Target scalar = fast;
                    // Now and then a clip inside the screen, cutting spans to odd lengths.
                    const RasterBounds clip =
                        round % 2 ? fast.Bounds()
                                  : RasterBounds{int32_t(any(rng) % 9), int32_t(any(rng) % 9),
                                                 120 - int32_t(any(rng) % 9), 80 - int32_t(any(rng) % 9)};
                    auto draw = [&](TriangleKernel kernel, RasterTest::Target& target) {
                        for (int row = 0; row < n; ++row)
                            for (int col = 0; col < n; ++col) {
                                const RasterVertex& tl = grid[size_t(row * (n + 1) + col)];
                                const RasterVertex& tr = grid[size_t(row * (n + 1) + col + 1)];
                                const RasterVertex& bl = grid[size_t((row + 1) * (n + 1) + col)];
                                const RasterVertex& br = grid[size_t((row + 1) * (n + 1) + col + 1)];
                                kernel(tl, tr, br, target.Bits(), target.Pitch(), tex, c.colour, clip);
                                kernel(bl, tl, br, target.Bits(), target.Pitch(), tex, c.colour, clip);
                            }
                    };
                    draw(TriangleKernelAt(index), fast);
                    Raster::AllowVectorSpans(false);
                    draw(TriangleKernelAt(index), scalar);
                    Raster::AllowVectorSpans(true);
                    draw(ReferenceTriangleKernelAt(index), reference);
                    ASSERT_EQ(fast.pixels32, reference.pixels32)
                        << "format " << std::hex << format << " colour " << c.argb << std::dec << " alpha "
                        << textureAlpha << " round " << round;
                    ASSERT_EQ(scalar.pixels32, reference.pixels32)
                        << "format " << std::hex << format << " colour " << c.argb << std::dec << " alpha "
                        << textureAlpha << " round " << round;
                }
            }
        }
    }
}
