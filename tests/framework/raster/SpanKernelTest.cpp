// Per-pixel results of the point-sampled, untextured and bilinear kernels.
#include "RasterTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace Pavo;
using namespace RasterTest;

namespace {

Options Textured(bool textureAlpha, bool vertexColour = false, bool globalColour = false, bool smooth = false)
{
    Options o;
    o.textured = true;
    o.textureAlpha = textureAlpha;
    o.vertexColour = vertexColour;
    o.globalColour = globalColour;
    o.smooth = smooth;
    return o;
}

Options Untextured(bool globalColour = false)
{
    Options o;
    o.vertexColour = true;
    o.globalColour = globalColour;
    return o;
}

constexpr int32_t kCentre = 0x8000; // texel (0, 0) centre in 16.16

} // namespace

TEST(SpanKernel, PointSampledWorkedExample)
{
    // Vertex alpha 128, white vertex colour, texel 0xFF804020.
    const uint32_t texel = 0xFF804020;
    const RasterTexture tex{&texel, 1, 1};
    const Options o = Textured(true, true);
    EXPECT_EQ(DrawOnePixel(0x8888, o, 0x00000000, 0x80FFFFFF, kCentre, kCentre, tex), 0x7E7E3E1Eu);
    EXPECT_EQ(DrawOnePixel(0x8888, o, 0xFF102030, 0x80FFFFFF, kCentre, kCentre, tex), 0xFF462E26u);
}

TEST(SpanKernel, TextureAlphaThresholds)
{
    // 0x8888 without colour factors: alpha 8 or less is skipped, 240 and up is written opaque.
    struct Case
    {
        uint32_t texel;
        uint32_t dest;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x08FFFFFF, 0xFF000000, 0xFF000000}, // alpha 8: left as it was
        {0x09FFFFFF, 0xFF000000, 0xFF080808}, // alpha 9 blends: (255 * 9) >> 8 = 8
        {0xF0804020, 0x00000000, 0xFF804020}, // 240: opaque, destination not read
        {0xEF804020, 0xFF000000, 0xFF773B1D}, // 239 blends over opaque black, T = 256
        {0x80FFFFFF, 0xFF000000, 0xFF7F7F7F}, // opaque destination keeps alpha 255
        {0x80FFFFFF, 0x00000000, 0x7FFEFEFE}, // transparent destination: alpha a - 1, colour ~ source
    };
    const Options o = Textured(true);
    for (const Case& c : cases) {
        const RasterTexture tex{&c.texel, 1, 1};
        EXPECT_EQ(DrawOnePixel(0x8888, o, c.dest, 0, kCentre, kCentre, tex), c.expected)
            << std::hex << "texel " << c.texel << " over " << c.dest;
    }
}

TEST(SpanKernel, OpaqueAndBlendPackingPerFormat)
{
    struct Case
    {
        int format;
        uint32_t dest;
        uint32_t opaque;    // texel 0xFF804020 written opaque
        uint32_t halfWhite; // untextured white at vertex alpha 128 over dest
    };
    const Case cases[] = {
        {0x8888, 0x00000000, 0xFF804020, 0x7FFEFEFE},
        {0x888, 0x00000000, 0xFF804020, 0xFF7F7F7F}, // alpha byte always 0xFF
        {0x565, 0x0000, 0x8204, 0x7BEF},
        {0x555, 0x0000, 0x4104, 0x3DEF},
    };
    const uint32_t texel = 0xFF804020;
    const RasterTexture tex{&texel, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(DrawOnePixel(c.format, Textured(false), c.dest, 0, kCentre, kCentre, tex), c.opaque);
        EXPECT_EQ(DrawOnePixel(c.format, Untextured(), c.dest, 0x80FFFFFF, 0, 0), c.halfWhite);
    }
    // Half-transparent black over white: each 16-bit field scaled by 15/32, bit 15 of 0x555 dropped.
    EXPECT_EQ(DrawOnePixel(0x565, Untextured(), 0xFFFF, 0x80000000, 0, 0), 0x73AEu);
    EXPECT_EQ(DrawOnePixel(0x555, Untextured(), 0xFFFF, 0x80000000, 0, 0), 0x39CEu);
}

TEST(SpanKernel, UntexturedAlphaThresholds)
{
    // 8.0 or less is left, up to 240.0 blends, above 240.0 is opaque.
    struct Case
    {
        uint32_t colour;
        uint32_t expected;
    };
    const Case cases[] = {{0x08FFFFFF, 0x00000000},
                          {0x09FFFFFF, 0xFF080808},
                          {0xF0FFFFFF, 0xFFEFEFEF},
                          {0xF1FFFFFF, 0xFFFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(DrawOnePixel(0x888, Untextured(), 0x00000000, c.colour, 0, 0), c.expected)
            << std::hex << c.colour;

    // Just above 8.0 in 16.16 already draws (a = 8).
    Target t(0x888, 2, 2, 0);
    RasterVertex a = V(-0.5, -0.5, 0x00FFFFFF), b = V(1.5, -0.5, 0x00FFFFFF), c = V(-0.5, 1.5, 0x00FFFFFF);
    a.a = b.a = c.a = 0x80001;
    Draw(t, Untextured(), a, b, c);
    EXPECT_EQ(t.At(0, 0), 0xFF070707u);
}

TEST(SpanKernel, GlobalColourFoldsIntoVertexColour)
{
    const RasterColour colour{255, 128, 255, 255};
    EXPECT_EQ(DrawOnePixel(0x888, Untextured(true), 0, 0xFF808080, 0, 0, {nullptr, 0, 0}, colour),
              0xFF407F7Fu);
}

namespace {

// Every kernel that takes its factors from the vertex colours.
std::vector<Options> VertexColourKernels()
{
    std::vector<Options> all;
    for (bool global : {false, true}) {
        all.push_back(Untextured(global));
        all.push_back(Textured(true, true, global));
        all.push_back(Textured(false, true, global));
        all.push_back(Textured(true, true, global, true));
    }
    return all;
}

} // namespace

TEST(SpanKernel, VertexColourBelowZeroCountsAsZero)
{
    // Pixel (1, 6) lies on the edge between the two transparent vertices, where the colour is 0;
    // the rounded gradients walk it to just below 0. It must get what a transparent vertex colour
    // gives (left alone, or blended at alpha 0), not a wrapped factor of 0xFFFF.
    const uint32_t texel = 0xFFFFFFFF;
    const RasterTexture tex{&texel, 1, 1};
    const RasterColour colour{255, 200, 255, 100};
    const uint32_t dests[] = {0xFF204060, 0x1234};
    for (int format : {0x8888, 0x888, 0x565, 0x555})
        for (const Options& o : VertexColourKernels()) {
            SCOPED_TRACE(testing::Message()
                         << std::hex << format << " textured " << o.textured << " alpha " << o.textureAlpha
                         << " global " << o.globalColour << " smooth " << o.smooth);
            const uint32_t dest = dests[format == 0x565 || format == 0x555];
            Target t(format, 16, 16, dest);
            Draw(t, o, V(7.375, 10, 0xFFFFFFFF, kCentre, kCentre), V(1, 6.375, 0, kCentre, kCentre),
                 V(1, 2.25, 0, kCentre, kCentre), tex, colour);
            EXPECT_EQ(t.At(1, 6), DrawOnePixel(format, o, dest, 0, kCentre, kCentre, tex, colour));
        }
}

TEST(SpanKernel, VertexColourPast255CountsAs255)
{
    // Slivers can walk a channel past 255.FFFF; it must not wrap to 0 (untextured) nor overflow
    // into the neighbouring channel (textured). Without the call's colour the walked value is the
    // vertices' own, so constant out-of-range fields stand for such an overshoot.
    const uint32_t texel = 0xFFC08040;
    const RasterTexture tex{&texel, 1, 1};
    for (int format : {0x8888, 0x888, 0x565, 0x555})
        for (const Options& o : VertexColourKernels())
            if (!o.globalColour)
                for (int32_t alpha : {0x800000, 0x1000000, 0x1230000})
                    for (int32_t over : {0x1000000, 0x1230000, 0x7FFF0000}) {
                        auto draw = [&](int32_t a, int32_t c) {
                            Target t(format, 2, 2, 0xFF306090);
                            RasterVertex v[3] = {V(-0.5, -0.5, 0, kCentre, kCentre),
                                                 V(1.5, -0.5, 0, kCentre, kCentre),
                                                 V(-0.5, 1.5, 0, kCentre, kCentre)};
                            for (RasterVertex& r : v) {
                                r.a = a;
                                r.r = r.g = r.b = c;
                            }
                            Draw(t, o, v[0], v[1], v[2], tex, {255, 255, 128, 64});
                            return t.At(0, 0);
                        };
                        EXPECT_EQ(draw(alpha, over), draw(std::min(alpha, 0xFF0000), 0xFF0000))
                            << std::hex << format << " alpha " << alpha << " colour " << over << " textured "
                            << o.textured << " smooth " << o.smooth << " global " << o.globalColour;
                    }
}

TEST(SpanKernel, TexelsOutsideTheTexture)
{
    // Row 1 of a 1 x 1 texture lies past texelCount and reads as 0.
    const uint32_t texel = 0xFFFFFFFF;
    const RasterTexture tex{&texel, 1, 1};
    const int32_t row1 = 0x18000;
    EXPECT_EQ(DrawOnePixel(0x8888, Textured(false), 0xFF123456, 0, kCentre, row1, tex), 0xFF000000u);
    EXPECT_EQ(DrawOnePixel(0x8888, Textured(true), 0xFF123456, 0, kCentre, row1, tex), 0xFF123456u);
    // Without texture alpha but with a factor alpha of 128: black blended at a = 127.
    const RasterColour half{128, 255, 255, 255};
    EXPECT_EQ(DrawOnePixel(0x888, Textured(false, false, true), 0xFFFFFFFF, 0, kCentre, row1, tex, half),
              0xFF7F7F7Fu);
    // A u past the last column reads the next row; a negative u wraps to a huge index.
    const uint32_t two[] = {0xFF111111, 0xFF222222};
    const RasterTexture column{two, 1, 2};
    EXPECT_EQ(DrawOnePixel(0x888, Textured(false), 0, 0, 0x18000, kCentre, column), 0xFF222222u);
    EXPECT_EQ(DrawOnePixel(0x888, Textured(false), 0, 0, -0x8000, kCentre, column), 0xFF000000u);
}

TEST(SpanKernel, ZeroCoverageLeavesThePixel)
{
    // A colour alpha of 0, or of 1 with an opaque texel ((1 * 255) >> 8 = 0), covers nothing: every
    // kernel that takes the call's colour leaves every kind of pixel as it was (over 0xFF000040 the
    // blend would make 0xFE00003F; 0x888 and the 16-bit screens would lose a step per channel).
    const uint32_t texel = 0xFFFFFFFF;
    const RasterTexture tex{&texel, 1, 1};
    struct Screen
    {
        int format;
        uint32_t dest;
    };
    const Screen screens[] = {{0x8888, 0xFF000040}, {0x8888, 0x00123456}, {0x8888, 0x80ABCDEF},
                              {0x888, 0xFF000040},  {0x888, 0xFFFFFFFF},  {0x565, 0xFFFF},
                              {0x555, 0x7FFF}};
    for (int32_t alpha : {0, 1})
        for (const Options& o : {Textured(true, false, true), Textured(false, false, true),
                                 Textured(true, false, true, true), Textured(true, true, true)})
            for (const Screen& screen : screens)
                EXPECT_EQ(DrawOnePixel(screen.format, o, screen.dest, 0xFFFFFFFF, kCentre, kCentre, tex,
                                       RasterColour{alpha, 255, 255, 255}),
                          screen.dest)
                    << std::hex << screen.format << " over " << screen.dest << std::dec << " alpha " << alpha
                    << " texture alpha " << o.textureAlpha << " smooth " << o.smooth;
    // The least coverage that is not 0 still blends.
    EXPECT_EQ(DrawOnePixel(0x8888, Textured(true, false, true), 0xFF123456, 0, kCentre, kCentre, tex,
                           RasterColour{2, 255, 255, 255}),
              0xFF103254u);
}

TEST(SpanKernel, BilinearWorkedExample)
{
    const uint32_t texels[] = {0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0x80FF0000};
    const RasterTexture tex{texels, 2, 4};
    const Options o = Textured(true, false, false, true);
    EXPECT_EQ(DrawOnePixel(0x8888, o, 0xFF000000, 0, 0x10000, 0x18000, tex), 0xFF3F007Eu);
    EXPECT_EQ(DrawOnePixel(0x8888, o, 0x00000000, 0, 0x10000, 0x18000, tex), 0xBE5400A8u);
}

TEST(SpanKernel, BilinearTexelCentreAndThresholds)
{
    const Options o = Textured(true, false, false, true);
    struct Case
    {
        uint32_t texel;
        uint32_t dest;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0x00000000, 0xFFFDFDFD}, // S = 254: opaque, channels 253
        {0x09FFFFFF, 0xFF000000, 0xFF000000}, // S = 8: skipped
        {0x0AFFFFFF, 0xFF000000, 0xFF080808}, // S = 9: blends
        {0xF1FFFFFF, 0xFF000000, 0xFFEFEFEF}, // S = 240: opaque
        {0xF0FFFFFF, 0xFF000000, 0xFFEEEEEE}, // S = 239: blends
        {0x80FFFFFF, 0x00000000, 0x7EFDFDFD}, // over transparent: T = a, alpha a - 1
    };
    for (const Case& c : cases) {
        const RasterTexture tex{&c.texel, 1, 1};
        EXPECT_EQ(DrawOnePixel(0x8888, o, c.dest, 0, kCentre, kCentre, tex), c.expected)
            << std::hex << c.texel;
    }
}

TEST(SpanKernel, BilinearWrapsHorizontallyIntoTheNextRow)
{
    // Sampling between column 1 of row 0 and "column 2", which is the first texel of row 1.
    const uint32_t texels[] = {0x00000000, 0xFFFF0000, 0xFF0000FF, 0x00000000};
    const RasterTexture tex{texels, 2, 4};
    EXPECT_EQ(DrawOnePixel(0x888, Textured(true, false, false, true), 0, 0, 0x20000, kCentre, tex),
              0xFF7E007Eu);
}

TEST(KernelTable, IndexAndDistinctKernels)
{
    EXPECT_EQ(TriangleKernelIndex(0x555, true, false, true, false, true), 3 << 5 | 16 | 4 | 1);
    EXPECT_EQ(TriangleKernelIndex(0x1234, true, true, false, true, false), 16 | 8 | 2);
    std::set<TriangleKernel> distinct;
    for (int i = 0; i < 128; ++i) {
        const bool textured = i & 16, textureAlpha = i & 8, vertexColour = i & 4, smooth = i & 1;
        if (textured && smooth && !textureAlpha)
            continue; // never looked up
        ASSERT_NE(TriangleKernelAt(i), nullptr);
        distinct.insert(TriangleKernelAt(i));
        if (!textured && !vertexColour) {
            EXPECT_EQ(TriangleKernelAt(i), &NullTriangleKernel) << i;
        }
    }
    EXPECT_EQ(distinct.size(), 56u);
    // The plain copy is shared by the two 32-bit formats.
    EXPECT_EQ(TriangleKernelAt(TriangleKernelIndex(0x888, true, false, false, false, false)),
              TriangleKernelAt(TriangleKernelIndex(0x8888, true, false, false, false, false)));
}

TEST(KernelTable, UnknownFormatDrawsAs8888)
{
    const uint32_t texel = 0x80FFFFFF;
    const RasterTexture tex{&texel, 1, 1};
    EXPECT_EQ(DrawOnePixel(0x1234, Textured(true), 0x00000000, 0, kCentre, kCentre, tex), 0x7FFEFEFEu);
    EXPECT_EQ(DrawOnePixel(0, Textured(true), 0x00000000, 0, kCentre, kCentre, tex), 0x7FFEFEFEu);
}

TEST(SpanKernel, FixedFloorRoundsDown)
{
    const int32_t cases[][2] = {{0, 0},
                                {0x18000, 0x10000},
                                {-0x8000, -0x10000},
                                {-0x10000, -0x10000},
                                {0x7FFFFFFF, 0x7FFF0000},
                                {INT32_MIN, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(FixedFloor(c[0]), c[1]) << c[0];
}
