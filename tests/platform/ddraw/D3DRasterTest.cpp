// The 3-D device's rasterizer: coverage (fill convention, shared edges, clipping), texel mapping,
// stage and blend arithmetic, texture decoding, and the span loops against the per-pixel reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/ddraw/D3DRaster.h"

using namespace Pavo::DDraw;

namespace {

struct Canvas
{
    int width, height;
    PixelFormat format;
    std::vector<uint8_t> bits;

    // Allocates eight bytes beyond the last row; no row can reach them, so a write past the end
    // shows up there (the clip test checks the final byte). The vector starts zeroed.
    Canvas(int w, int h, const PixelFormat& f)
        : width(w), height(h), format(f), bits(size_t(w) * size_t(h) * size_t(f.BytesPerPixel()) + 8)
    {
    }
    // A negative right or bottom means the full width or height. The clip rectangle is half-open:
    // clip 5..17 covers columns 5 to 16. The pitch is packed with no row padding.
    D3DTarget Target(int left = 0, int top = 0, int right = -1, int bottom = -1)
    {
        D3DTarget t;
        t.bits = bits.data();
        t.pitch = width * format.BytesPerPixel();
        t.width = width;
        t.height = height;
        t.format = format;
        t.clipLeft = left;
        t.clipTop = top;
        t.clipRight = right < 0 ? width : right;
        t.clipBottom = bottom < 0 ? height : bottom;
        return t;
    }
    // Reads four bytes when the format is 32-bit and two bytes for every other format, so 565, 555
    // and 4444 canvases all read as 16-bit values.
    uint32_t Raw(int x, int y) const
    {
        size_t i = size_t(y) * size_t(width) + size_t(x);
        if (format.bitsPerPixel == 32) {
            uint32_t v;
            std::memcpy(&v, &bits[i * 4], 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, &bits[i * 2], 2);
        return v;
    }
    uint32_t Argb(int x, int y) const { return ExpandToArgb(Raw(x, y), format); }
};

// X8888 with the top byte declared as alpha, so blended and copied alpha values are stored and
// compared too.
PixelFormat FormatA8888()
{
    PixelFormat f = FormatX8888();
    f.alpha = 0xFF000000;
    return f;
}

// Depth is 0 and the fourth component is 1. The sixth field is left 0.
D3DTLVertex V(float x, float y, uint32_t diffuse = 0xFFFFFFFF, float u = 0, float v = 0)
{
    return D3DTLVertex{x, y, 0, 1, diffuse, 0, u, v};
}

// A w × h image quad placed with its top-left pixel at (x, y), as the renderer offsets it.
void Quad(const D3DTarget& t, const D3DRasterState& s, float x, float y, float w, float h,
          uint32_t diffuse = 0xFFFFFFFF, bool reference = false)
{
    // Corners sit half a pixel up and left, so the edges fall on pixel boundaries and exactly w ×
    // h centres lie inside. For x=3, w=13, the edges run from 2.5 to 15.5 and cover columns 3 to
    // 15. The uv values span 0..1 across the quad.
    D3DTLVertex q[4] = {V(x - 0.5f, y - 0.5f, diffuse, 0, 0), V(x + w - 0.5f, y - 0.5f, diffuse, 1, 0),
                        V(x - 0.5f, y + h - 0.5f, diffuse, 0, 1), V(x + w - 0.5f, y + h - 0.5f, diffuse, 1, 1)};
    auto draw = reference ? RasterizeTriangleReference : RasterizeTriangle;
    // The two triangles share the diagonal q[1]–q[2], so the fill convention alone decides that
    // its pixels are drawn once.
    draw(t, s, &q[0], &q[1], &q[2]);
    draw(t, s, &q[1], &q[3], &q[2]);
}

D3DTexels RandomTexels(std::mt19937& rng, int w, int h)
{
    D3DTexels t;
    t.width = w;
    t.height = h;
    for (int i = 0; i < w * h; ++i) {
        // Alpha is one of four classes with equal odds: clear, opaque, half, or any random value.
        // The colour bits are random.
        uint32_t a = std::array<uint32_t, 4>{0, 255, 128, uint32_t(rng() & 0xFF)}[rng() % 4];
        t.argb.push_back(a << 24 | (rng() & 0xFFFFFF));
    }
    return t;
}

} // namespace

TEST(D3DRaster, OneToOneQuadCopiesEveryTexelOnceWithPointAndLinear)
{
    std::mt19937 rng(7);
    D3DTexels tex = RandomTexels(rng, 13, 9);
    // Opaque texels keep blending and alpha from changing the copied values.
    for (auto& t : tex.argb)
        t |= 0xFF000000;
    for (bool linear : {false, true}) {
        Canvas c(20, 16, FormatA8888());
        std::fill(c.bits.begin(), c.bits.end(), 0);
        D3DRasterState s;
        s.texture = &tex;
        s.linear = linear;
        // The quad is the texture's own size, so each texel centre lands on one pixel centre and
        // linear filtering must give the texel unchanged.
        Quad(c.Target(), s, 3, 4, 13, 9);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                bool in = x >= 3 && x < 16 && y >= 4 && y < 13;
                // Covered pixels are x 3..15 and y 4..12. Pixel (x, y) expects texel (y-4)*13 +
                // (x-3), and everything outside stays zero.
                uint32_t want = in ? tex.argb[size_t((y - 4) * 13 + (x - 3))] : 0;
                ASSERT_EQ(c.Raw(x, y), want) << "linear " << linear << " at " << x << "," << y;
            }
    }
}

TEST(D3DRaster, SharedEdgesAndFansCoverEachPixelExactlyOnce)
{
    // Additive half-grey onto black: a pixel drawn twice would read 0x80 + 0x80.
    D3DRasterState s;
    s.blend = true;
    s.srcBlend = D3DBlendFactor::One;
    s.destBlend = D3DBlendFactor::One;
    // With no texture and no modulation, each covered pixel gets exactly the vertex grey.
    s.texture = nullptr;
    s.colorArg1 = D3DColorSource::Diffuse;
    s.colorModulate = false;
    const uint32_t grey = 0xFF808080;
    Canvas c(40, 40, FormatX8888());
    std::fill(c.bits.begin(), c.bits.end(), 0);
    D3DTarget t = c.Target();
    // A fan around a centre on a pixel centre, with spokes through centres and between them.
    D3DTLVertex centre = V(20, 20, grey);
    // Some rim points are on pixel centres and others are off by a quarter or a half, so spokes
    // run both through centres and between them.
    std::vector<D3DTLVertex> rim = {V(2, 2, grey), V(20, 1, grey), V(38.5f, 2.25f, grey), V(38, 20, grey),
                                    V(37.75f, 38, grey), V(20, 38.5f, grey), V(1.5f, 37, grey), V(1, 20, grey)};
    // The modulo closes the fan: the eighth triangle shares its last spoke with the first.
    for (size_t i = 0; i < rim.size(); ++i)
        RasterizeTriangle(t, s, &centre, &rim[i], &rim[(i + 1) % rim.size()]);
    int covered = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            // The top byte is masked off because X8888 does not hold alpha.
            uint32_t v = c.Raw(x, y) & 0xFFFFFF;
            ASSERT_TRUE(v == 0 || v == 0x808080) << x << "," << y << " " << std::hex << v;
            covered += v != 0;
        }
    // Without this, a rasterizer that drew nothing would pass the single-coverage check.
    EXPECT_GT(covered, 1000);
}

TEST(D3DRaster, ClipRectangleBoundsEveryWrite)
{
    Canvas c(30, 30, Format565());
    std::fill(c.bits.begin(), c.bits.end(), 0);
    D3DRasterState s;
    s.colorArg1 = D3DColorSource::Diffuse;
    // The triangle spans far beyond the 30 × 30 canvas, so only the clip rectangle limits
    // coverage. The default white diffuse packs to 0xFFFF in 565.
    D3DTLVertex a = V(-100, -50), b = V(200, 10), d = V(5, 300);
    RasterizeTriangle(c.Target(5, 6, 17, 21), s, &a, &b, &d);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool in = x >= 5 && x < 17 && y >= 6 && y < 21;
            ASSERT_EQ(c.Raw(x, y), in ? 0xFFFFu : 0u) << x << "," << y;
        }
    EXPECT_EQ(c.bits[c.bits.size() - 1], 0); // nothing past the last row either
}

TEST(D3DRaster, StageAndBlendArithmetic)
{
    struct Case
    {
        const char* name;
        D3DBlendFactor src, dst;
        D3DColorSource arg;
        bool modulate;
        uint32_t texel, diffuse, dest, want;
    };
    using F = D3DBlendFactor;
    using C = D3DColorSource;
    // Worked example for "normal over white": red is 255×128/255 + 255×127/255 = 255, and green is
    // 0 + 255×127/255 = 0x7F. "Additive saturates" gives 0xC0+0x80, which clamps to 0xFF.
    // "Modulate diffuse squares" gives 0x80×0x80/255 ≈ 0x40, because modulation multiplies arg1 by
    // the diffuse colour.
    const Case cases[] = {
        {"normal half", F::SrcAlpha, F::InvSrcAlpha, C::Texture, true, 0x80FF00FF, 0xFFFFFFFF, 0x000000, 0x800080},
        {"normal over white", F::SrcAlpha, F::InvSrcAlpha, C::Texture, true, 0x80FF00FF, 0xFFFFFFFF, 0xFFFFFF, 0xFF7FFF},
        {"additive", F::SrcAlpha, F::One, C::Texture, true, 0xFF808080, 0xFFFFFFFF, 0x000000, 0x808080},
        {"additive saturates", F::SrcAlpha, F::One, C::Texture, true, 0xFFC0C0C0, 0xFFFFFFFF, 0x808080, 0xFFFFFF},
        {"alpha-add", F::One, F::One, C::Texture, true, 0xFF808080, 0xFFFFFFFF, 0x000000, 0x808080},
        {"modulated", F::SrcAlpha, F::InvSrcAlpha, C::Texture, true, 0xFFFFFFFF, 0xFF7F007F, 0x000000, 0x7F007F},
        {"diffuse alpha fades", F::SrcAlpha, F::InvSrcAlpha, C::Texture, true, 0xFFFF0000, 0x80FFFFFF, 0x0000FF, 0x80007F},
        {"select diffuse", F::SrcAlpha, F::InvSrcAlpha, C::Diffuse, false, 0xFF123456, 0xFF7F007F, 0x000000, 0x7F007F},
        {"modulate diffuse squares", F::SrcAlpha, F::InvSrcAlpha, C::Diffuse, true, 0xFFFFFFFF, 0xFF800080, 0x000000, 0x400040},
    };
    for (const Case& k : cases) {
        for (bool reference : {false, true}) {
            // Every pixel starts at the case's destination colour, so the blend reads a known
            // dest.
            Canvas c(4, 4, FormatX8888());
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    std::memcpy(&c.bits[size_t(y * 4 + x) * 4], &k.dest, 4);
            // A single-texel texture makes every sample return k.texel whatever the filter or
            // coordinates.
            D3DTexels tex{1, 1, {k.texel}};
            D3DRasterState s;
            s.blend = true;
            s.srcBlend = k.src;
            s.destBlend = k.dst;
            s.colorArg1 = k.arg;
            s.colorModulate = k.modulate;
            s.texture = &tex;
            Quad(c.Target(), s, 1, 1, 2, 2, k.diffuse, reference);
            // Pixel (1,2) lies inside the 2 × 2 quad at (1,1). Pixel (0,0) lies outside it and
            // must keep the destination.
            EXPECT_EQ(c.Raw(1, 2) & 0xFFFFFF, k.want) << k.name << (reference ? " (reference)" : "");
            EXPECT_EQ(c.Raw(0, 0) & 0xFFFFFF, k.dest) << k.name;
        }
    }
}

TEST(D3DRaster, DecodesEachTextureFormat)
{
    // Masks are red 0x0F00, green 0x00F0, blue 0x000F and alpha 0xF000. Each 4-bit channel is
    // widened by repeating its nibble: 0xF0A5 becomes alpha FF, red 00, green AA, blue 55.
    PixelFormat a4444{16, false, 0x0F00, 0x00F0, 0x000F, 0xF000};
    PixelFormat a8888 = FormatA8888();
    uint16_t w4444[2] = {0xF0A5, 0x8F00};
    D3DTexels out;
    // The arguments are source bytes, pitch in bytes, width, height, format, palette and output.
    DecodeTexels(reinterpret_cast<const uint8_t*>(w4444), 4, 2, 1, a4444, nullptr, &out);
    EXPECT_EQ(out.argb, (std::vector<uint32_t>{0xFF00AA55, 0x88FF0000}));
    // The second texel has alpha 0x88, so the image is not marked opaque.
    EXPECT_FALSE(out.opaque);
    uint16_t w565[2] = {0xF800, 0x07FF};
    DecodeTexels(reinterpret_cast<const uint8_t*>(w565), 4, 2, 1, Format565(), nullptr, &out);
    EXPECT_EQ(out.argb, (std::vector<uint32_t>{0xFFFF0000, 0xFF00FFFF}));
    // A format with no alpha mask decodes every texel at full alpha and is marked opaque.
    EXPECT_TRUE(out.opaque);
    uint32_t w8888[2] = {0x12345678, 0x00FFFFFF};
    DecodeTexels(reinterpret_cast<const uint8_t*>(w8888), 8, 2, 1, a8888, nullptr, &out);
    EXPECT_EQ(out.argb, (std::vector<uint32_t>{0x12345678, 0x00FFFFFF}));
    // P8: two rows with padding in the pitch.
    std::vector<uint32_t> palette(256, 0);
    palette[3] = 0x40102030;
    palette[200] = 0xFFABCDEF;
    uint8_t p8[8] = {3, 200, 9, 9, 200, 3, 9, 9};
    // A pitch of 4 with width 2 leaves two padding bytes (the 9s) per row, which must be skipped.
    // Palette entries come through as stored, alpha included.
    DecodeTexels(p8, 4, 2, 2, FormatPalette8(), palette.data(), &out);
    EXPECT_EQ(out.argb, (std::vector<uint32_t>{0x40102030, 0xFFABCDEF, 0xFFABCDEF, 0x40102030}));
}

namespace {

// Texels in runs of one alpha class (clear, opaque, half, any), so a span meets whole groups of
// clear and opaque texels as well as mixed ones; now and then all opaque.
D3DTexels RunTexels(std::mt19937& rng, int w, int h)
{
    D3DTexels t;
    t.width = w;
    t.height = h;
    int left = 0;
    uint32_t cls = 0;
    for (int i = 0; i < w * h; ++i) {
        // When the countdown reaches zero, a new run starts. It holds the current texel plus 0..11
        // more, so runs are 1 to 12 texels long. Class 3 draws a fresh alpha for each texel.
        if (left-- == 0) {
            left = int(rng() % 12);
            cls = rng() % 4;
        }
        uint32_t a = cls == 0 ? 0 : cls == 1 ? 255 : cls == 2 ? 128 : uint32_t(rng() & 0xFF);
        t.argb.push_back(a << 24 | (rng() & 0xFFFFFF));
    }
    if (rng() % 4 == 0) { // an opaque image, as decoding marks it
        for (uint32_t& p : t.argb)
            p |= 0xFF000000;
        t.opaque = true;
    }
    return t;
}

D3DRasterState RandomState(std::mt19937& rng, const D3DTexels* tex)
{
    const D3DBlendFactor factors[] = {D3DBlendFactor::One, D3DBlendFactor::SrcAlpha,
                                      D3DBlendFactor::InvSrcAlpha};
    D3DRasterState s;
    // Blending is on four times in five. The texture is absent one time in six. Arg1 is the
    // texture three times in four. Colour modulation is on two times in three, and alpha
    // modulation three times in four.
    s.blend = rng() % 5 != 0;
    s.srcBlend = factors[rng() % 3];
    s.destBlend = factors[rng() % 3];
    // Half the time dest is tied to src: SrcAlpha pairs with InvSrcAlpha, and any other source
    // pairs with One.
    if (rng() % 2) // the renderer's two modes most of the time
        s.destBlend =
            s.srcBlend == D3DBlendFactor::SrcAlpha ? D3DBlendFactor::InvSrcAlpha : D3DBlendFactor::One;
    s.texture = rng() % 6 ? tex : nullptr;
    s.linear = rng() % 2;
    s.colorArg1 = rng() % 4 ? D3DColorSource::Texture : D3DColorSource::Diffuse;
    s.colorModulate = rng() % 3;
    s.alphaModulate = rng() % 4;
    return s;
}

// Two canvases of one layout with the same random pixels, unused bits clear as the device leaves them.
std::pair<Canvas, Canvas> Twins(std::mt19937& rng, int w, int h, const PixelFormat& f)
{
    Canvas fast(w, h, f);
    for (int i = 0; i < w * h; ++i) {
        uint32_t raw = PackFromArgb(uint32_t(rng()), f);
        std::memcpy(&fast.bits[size_t(i) * size_t(f.BytesPerPixel())], &raw, size_t(f.BytesPerPixel()));
    }
    // The copy gives the reference canvas identical pixels and padding, so any later difference
    // comes from the rasterizers.
    Canvas ref = fast;
    return {std::move(fast), std::move(ref)};
}

void ExpectSame(const Canvas& fast, const Canvas& ref, int round)
{
    // Whole raw values are compared, alpha byte and spare bits included. An ASSERT failure returns
    // from this helper only, so the calling round loop carries on.
    for (int y = 0; y < fast.height; ++y)
        for (int x = 0; x < fast.width; ++x)
            ASSERT_EQ(fast.Raw(x, y), ref.Raw(x, y)) << "round " << round << " at " << x << "," << y;
}

// Runs a check with the SSE2 span loops, then with the AVX2 ones where the processor has them.
template <typename Check> void OnEachInstructionSet(Check check)
{
    for (bool avx2 : {false, true}) {
        if (avx2 && !SpanAvx2Available())
            continue;
        SCOPED_TRACE(avx2 ? "AVX2" : "SSE2");
        // False limits the span loops to SSE2 for this pass.
        AllowSpanAvx2(avx2);
        check();
        // The permission is restored after each pass, so later tests run with AVX2 allowed again.
        AllowSpanAvx2(true);
    }
}

} // namespace

TEST(D3DRaster, SpanLoopsMatchThePerPixelReferenceBitForBit)
{
    OnEachInstructionSet([] {
        // The generator is reseeded inside the check, so the SSE2 and AVX2 passes draw the same
        // 600 triangles.
        std::mt19937 rng(20);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        const PixelFormat formats[] = {FormatX8888(), FormatA8888(), Format565(), Format555()};
        for (int round = 0; round < 600; ++round) {
            // Now and then a row longer than the loops' chunk.
            const int w = round % 10 == 0 ? 300 : 61, h = round % 10 == 0 ? 9 : 29;
            auto [fast, ref] = Twins(rng, w, h, formats[round % 4]);
            D3DTexels tex = RunTexels(rng, 1 + int(rng() % 40), 1 + int(rng() % 11));
            D3DRasterState s = RandomState(rng, &tex);
            // Each clip edge is inset by 0 to 4 pixels. The reference target copies this clip and
            // differs only in its pixel pointer.
            D3DTarget ft =
                fast.Target(int(rng() % 5), int(rng() % 5), w - int(rng() % 5), h - int(rng() % 5));
            D3DTarget rt = ft;
            rt.bits = ref.bits.data();
            D3DTLVertex v[3];
            for (auto& p : v) {
                // Vertices may fall up to 10 pixels outside the canvas. The uv values range from
                // -0.5 to 1.5, so sampling also reaches past the texture's edges.
                p = V(uni(-10, float(w) + 10), uni(-10, float(h) + 10), uint32_t(rng()), uni(-0.5f, 1.5f),
                      uni(-0.5f, 1.5f));
                if (rng() % 3 == 0) // through pixel centres
                    p.x = float(int(p.x)), p.y = float(int(p.y));
            }
            // Half the time all three diffuse colours match, giving flat shading.
            if (rng() % 2)
                v[1].diffuse = v[2].diffuse = v[0].diffuse;
            RasterizeTriangle(ft, s, &v[0], &v[1], &v[2]);
            RasterizeTriangleReference(rt, s, &v[0], &v[1], &v[2]);
            ExpectSame(fast, ref, round);
        }
    });
}

// Image quads as the renderer sends them (a strip, or a fan around a corner): whole-pixel and
// fractional placements, 1:1, scaled and turned, clipped, some with a fourth corner's colour off the
// plane of the other three, against the pair drawn pixel by pixel.
TEST(D3DRaster, QuadsMatchTheirPerPixelReferenceBitForBit)
{
    OnEachInstructionSet([] {
        std::mt19937 rng(21);
        auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
        const PixelFormat formats[] = {FormatX8888(), FormatA8888(), Format565(), Format555()};
        for (int round = 0; round < 800; ++round) {
            // Every tenth round uses a 300-wide canvas; the others are 70 wide. The height is
            // always 33, and texture width stays at least 10 below the canvas width.
            const int w = round % 10 == 0 ? 300 : 70, h = 33;
            auto [fast, ref] = Twins(rng, w, h, formats[round % 4]);
            D3DTexels tex = RunTexels(rng, 1 + int(rng() % (w - 10)), 1 + int(rng() % 20));
            D3DRasterState s = RandomState(rng, &tex);
            D3DTarget ft =
                fast.Target(int(rng() % 5), int(rng() % 5), w - int(rng() % 5), h - int(rng() % 5));
            D3DTarget rt = ft;
            rt.bits = ref.bits.data();
            // The top-left lies from -8 to w+1 and from -8 to 31, so some quads hang off the clip
            // edges.
            float x = float(int(rng() % (w + 10)) - 8), y = float(int(rng() % 40) - 8);
            float qw = float(tex.width), qh = float(tex.height), off = -0.5f, turn = 0;
            switch (rng() % 5) {
            case 0:
                break; // 1:1
            case 1:
                x += uni(0, 1), y += uni(0, 1);
                break; // between pixels
            case 2:
                qw = float(1 + rng() % 50), qh = float(1 + rng() % 30);
                break; // scaled
            case 3:
                off = 0;
                break; // edges through centres
            case 4:
                turn = uni(-3.2f, 3.2f);
                break; // turned
            }
            float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
            if (rng() % 3 == 0) // a part of the texture
                u0 = float(rng() % 4) / float(tex.width),
                v1 = float(1 + rng() % tex.height) / float(tex.height);
            uint32_t diffuse = rng() % 2 ? 0xFFFFFFFF : uint32_t(rng());
            // Corners turned about the quad's centre, as a transformed draw computes them.
            const float c = std::cos(turn), sn = std::sin(turn), cx = x + off + qw / 2, cy = y + off + qh / 2;
            auto corner = [&](float px, float py, float u, float v) {
                float dx = px - qw / 2, dy = py - qh / 2;
                // Rotates the corner's offset from the centre by turn radians, then adds it back
                // to the centre.
                return V(cx + c * dx - sn * dy, cy + sn * dx + c * dy, diffuse, u, v);
            };
            D3DTLVertex tl = corner(0, 0, u0, v0), bl = corner(0, qh, u0, v1), tr = corner(qw, 0, u1, v0),
                        br = corner(qw, qh, u1, v1);
            switch (rng() % 6) {
            case 0:
                tr.diffuse = br.diffuse = uint32_t(rng());
                break; // a gradient along one side
            case 1:
                br.diffuse = uint32_t(rng());
                break; // one corner off the others' plane
            default:
                break;
            }
            // The strip's halves share the bl–tr diagonal. The fan's halves share tl–br.
            const D3DTLVertex* strip[2][3] = {{&tl, &bl, &tr}, {&bl, &tr, &br}};
            const D3DTLVertex* fan[2][3] = {{&tl, &tr, &br}, {&tl, &br, &bl}};
            auto& tris = rng() % 2 ? strip : fan;
            // The fast path draws both halves in one call and is checked against the reference
            // pair on the same target layout.
            RasterizeTrianglePair(ft, s, tris[0], tris[1]);
            RasterizeTrianglePairReference(rt, s, tris[0], tris[1]);
            ExpectSame(fast, ref, round);
        }
    });
}

// The halves of a quad share one shading only when their planes agree: a corner whose colour is off
// the plane of the other three keeps its own triangle's colours.
TEST(D3DRaster, QuadHalvesShareShadingOnlyWhenTheirPlanesAgree)
{
    D3DRasterState s;
    s.colorArg1 = D3DColorSource::Diffuse;
    s.colorModulate = false;
    for (uint32_t last : {0xFF000000u, 0xFFFFFFFFu}) {
        Canvas pair(8, 8, FormatX8888()), twice(8, 8, FormatX8888());
        // Three corners are black. A black fourth corner keeps all four colours on one plane,
        // while a white one puts it off the plane.
        D3DTLVertex tl = V(-0.5f, -0.5f, 0xFF000000), tr = V(7.5f, -0.5f, 0xFF000000),
                    bl = V(-0.5f, 7.5f, 0xFF000000), br = V(7.5f, 7.5f, last);
        const D3DTLVertex* first[3] = {&tl, &bl, &tr};
        const D3DTLVertex* second[3] = {&bl, &tr, &br};
        RasterizeTrianglePair(pair.Target(), s, first, second);
        RasterizeTriangle(twice.Target(), s, first[0], first[1], first[2]);
        RasterizeTriangle(twice.Target(), s, second[0], second[1], second[2]);
        // The pair must match the two triangles drawn on their own, whether or not the halves'
        // planes agree.
        EXPECT_EQ(pair.bits, twice.bits) << std::hex << last;
        // Across the lower half the colour climbs to 7/8 of white at the last centre.
        EXPECT_EQ(pair.Raw(7, 7) & 0xFFFFFF, last == 0xFF000000u ? 0u : 0xDFDFDFu) << std::hex << last;
    }
}

TEST(D3DRaster, LinesStopBeforeTheirLastPixel)
{
    Canvas c(10, 10, FormatX8888());
    std::fill(c.bits.begin(), c.bits.end(), 0);
    D3DRasterState s;
    s.colorArg1 = D3DColorSource::Diffuse;
    s.colorModulate = false;
    // A line from (1,2) to (6,2) colours x 1..5; the end pixel at x=6 is not drawn.
    RasterizeLine(c.Target(), s, V(1, 2, 0xFFFF0000), V(6, 2, 0xFFFF0000));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(c.Raw(x, 2) & 0xFFFFFF, x >= 1 && x < 6 ? 0xFF0000u : 0u) << x;
    // The end lies beyond the canvas, so the last row inside, y=9, is still drawn.
    RasterizeLine(c.Target(), s, V(8, 0), V(8, 20)); // clipped at the bottom
    EXPECT_EQ(c.Raw(8, 9) & 0xFFFFFF, 0xFFFFFFu);
}
