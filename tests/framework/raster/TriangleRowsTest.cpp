// Triangle lists drawn row by row against the same lists drawn one triangle after another, bit for bit:
// meshes whose cells lie side by side (the distortion's grid, jittered), triangles piled on each other,
// flat, graded, mixed and missing vertex colours, every destination format, point and bilinear
// sampling, clipped and unclipped, with and without the vector spans.
#include "framework/raster/PointSpanAvx2.h"
#include "framework/raster/Rasterizer.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TexturedVertex.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include "RasterTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Pavo;
using RasterTest::Target;

namespace {

constexpr int kW = 96, kH = 72;

// A cols x rows grid over (x0, y0, w, h), two triangles per cell in the distortion's order, every
// inner corner moved by up to `jitter` pixels; the texture spans the grid once.
std::vector<TexturedVertex> Mesh(std::mt19937& rng, float x0, float y0, float w, float h, int cols, int rows,
                                 float jitter, uint32_t colour)
{
    std::uniform_real_distribution<float> shake(-jitter, jitter);
    std::vector<TexturedVertex> corners;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            const bool inner = r > 0 && r < rows && c > 0 && c < cols;
            corners.push_back(TexturedVertex{x0 + w * float(c) / float(cols) + (inner ? shake(rng) : 0.0f),
                                             y0 + h * float(r) / float(rows) + (inner ? shake(rng) : 0.0f),
                                             float(c) / float(cols), float(r) / float(rows), colour});
        }
    auto at = [&](int c, int r) { return corners[size_t(r) * (cols + 1) + c]; };
    std::vector<TexturedVertex> out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (auto [dc, dr] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 1}})
                out.push_back(at(c + dc, r + dr));
    return out;
}

struct Case
{
    const char* name;
    std::vector<TexturedVertex> vertices;
};

std::vector<Case> Cases(std::mt19937& rng)
{
    std::uniform_real_distribution<float> coord(-20, 110), unit(-0.2f, 1.2f);
    std::uniform_int_distribution<uint32_t> any;
    std::vector<Case> cases;
    cases.push_back({"mesh, opaque white", Mesh(rng, 3.4f, 2.7f, 85.3f, 63.1f, 5, 5, 2.0f, 0xFFFFFFFFu)});
    cases.push_back({"mesh, faded tint", Mesh(rng, 10.5f, 6.25f, 51, 37, 5, 5, 3.0f, 0x90E0C0A0u)});
    cases.push_back({"mesh, past the clip", Mesh(rng, -30.2f, -12.6f, 150, 95, 5, 5, 4.0f, 0xC0FFFFFFu)});
    cases.push_back({"mesh, thin cells", Mesh(rng, 1.5f, 0.5f, 93, 70, 17, 3, 0.5f, 0xFFFFFFFFu)});
    // One corner of one cell in a different colour: its triangles grade, the others stay flat.
    Case graded{"mesh, one graded corner", Mesh(rng, 4, 4, 80, 60, 5, 5, 2.0f, 0xFFFFFFFFu)};
    graded.vertices[6 * 7 + 2].color = 0x40FF8000u;
    cases.push_back(graded);
    // Half the cells without vertex colours: the triangles change kernel along the list.
    Case mixed{"mesh, some uncoloured", Mesh(rng, 4, 4, 80, 60, 5, 5, 2.0f, 0xFFFFFFFFu)};
    for (size_t i = 0; i < mixed.vertices.size(); ++i)
        if ((i / 12) % 2)
            mixed.vertices[i].color = 0;
    cases.push_back(mixed);
    // Two meshes in one list, the second over the first.
    Case twice{"two meshes piled", Mesh(rng, 2, 3, 70, 50, 5, 5, 2.0f, 0xFFFFFFFFu)};
    const std::vector<TexturedVertex> second = Mesh(rng, 20.5f, 15.5f, 70, 50, 5, 5, 2.0f, 0xA0FFFFFFu);
    twice.vertices.insert(twice.vertices.end(), second.begin(), second.end());
    cases.push_back(twice);
    // Loose triangles of every shape and colour lying over each other.
    Case loose{"loose triangles", {}};
    for (int i = 0; i < 60; ++i) {
        const uint32_t colours[] = {0, 0xFFFFFFFFu, any(rng), 0x80FFFFFFu};
        const uint32_t flat = colours[any(rng) % 4];
        for (int k = 0; k < 3; ++k)
            loose.vertices.push_back(
                TexturedVertex{coord(rng), coord(rng), unit(rng), unit(rng), i % 5 == 0 ? any(rng) : flat});
    }
    cases.push_back(loose);
    return cases;
}

} // namespace

TEST(TriangleRows, ListsDrawnRowByRowMatchOneTriangleAfterAnother)
{
    DefaultImageHost host;
    std::mt19937 rng(2024);
    std::uniform_int_distribution<uint32_t> any;
    // A texture with every kind of alpha, and an opaque one.
    std::vector<uint32_t> texels(41 * 29);
    for (uint32_t& t : texels) {
        const uint32_t alphas[] = {0, 8, 9, 128, 239, 240, 255, 255, any(rng) >> 24};
        t = alphas[any(rng) % 9] << 24 | (any(rng) & 0xFFFFFF);
    }
    MemoryImage translucent(&host), opaque(&host);
    ASSERT_TRUE(translucent.SetPixels(texels.data(), 41, 29, true));
    for (uint32_t& t : texels)
        t |= 0xFF000000u;
    ASSERT_TRUE(opaque.SetPixels(texels.data(), 41, 29, true));

    const std::vector<Case> cases = Cases(rng);
    int compared = 0;
    for (const Case& c : cases)
        for (int format : {0x8888, 0x888, 0x565, 0x555})
            for (MemoryImage* texture : {&translucent, &opaque})
                for (bool smooth : {false, true})
                    for (const Color& colour : {Color(255, 255, 255, 255), Color(200, 230, 250, 170)})
                        for (const Rect& clip : {Rect(0, 0, kW, kH), Rect(7, 5, 61, 43)})
                            for (bool vector : {true, false}) {
                                Raster::AllowVectorSpans(vector);
                                Target rows(format, kW, kH, 0), each(format, kW, kH, 0);
                                for (int i = 0; i < kW * kH; ++i) {
                                    const uint32_t d = any(rng);
                                    if (rows.Is16())
                                        rows.pixels16[i] = each.pixels16[i] = uint16_t(d);
                                    else
                                        rows.pixels32[i] = each.pixels32[i] = d;
                                }
                                const int count = int(c.vertices.size() / 3);
                                DrawTriangleListsByRows(true);
                                RasterizeTriangleList(texture, c.vertices.data(), count, clip, colour,
                                                      rows.Bits(), rows.Pitch(), format, 0.25f, -0.5f,
                                                      smooth);
                                DrawTriangleListsByRows(false);
                                RasterizeTriangleList(texture, c.vertices.data(), count, clip, colour,
                                                      each.Bits(), each.Pitch(), format, 0.25f, -0.5f,
                                                      smooth);
                                DrawTriangleListsByRows(true);
                                ASSERT_EQ(rows.pixels32, each.pixels32)
                                    << c.name << ", format " << std::hex << format << std::dec << ", smooth "
                                    << smooth << ", vector " << vector;
                                ASSERT_EQ(rows.pixels16, each.pixels16)
                                    << c.name << ", format " << std::hex << format;
                                ++compared;
                            }
    Raster::AllowVectorSpans(true);
    EXPECT_EQ(compared, int(cases.size()) * 4 * 2 * 2 * 2 * 2 * 2);
}
