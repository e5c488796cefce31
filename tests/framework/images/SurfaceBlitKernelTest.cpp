// Surface blit kernels: the fast forms bit-identical to the references over random pictures in
// every layout, and worked pixels for what each kernel must do.
#include <gtest/gtest.h>

#include "SurfaceTestUtil.h"
#include "framework/images/SurfaceKernelsDetail.h"

using namespace Pavo;
using namespace SurfaceTest;
using BlitTest::AlphaKind;
using Surface::Rgba;

namespace {

const Rgba kBlitWhite(255, 255, 255, 255);

// Colours that pick every kernel form: white, grey (opaque, translucent, 5-bit-truncating), tint
// (opaque, translucent), and an invisible one.
const std::vector<Rgba>& Colours()
{
    static const std::vector<Rgba> k = {
        kBlitWhite,           Rgba(128, 128, 128, 255), Rgba(255, 255, 255, 100), Rgba(77, 77, 77, 201),
        Rgba(128, 64, 200, 255), Rgba(200, 100, 50, 77), Rgba(10, 250, 128, 254), Rgba(90, 40, 30, 0),
    };
    return k;
}

struct BlitCall
{
    int x, y, sx, sy, w, h;
};

// Random blocks, some reaching past the surface edge (the kernels cut them).
std::vector<BlitCall> Calls(std::mt19937& rng, int sw, int sh, int pw, int ph)
{
    std::vector<BlitCall> calls = {{0, 0, 0, 0, pw, ph}, {3, 2, 1, 1, pw - 1, ph - 1}, {-5, -3, 0, 0, pw, ph},
                                   {sw - 7, sh - 4, 0, 0, pw, ph}};
    for (int i = 0; i < 6; ++i) {
        const int sx = int(rng() % (pw / 2)), sy = int(rng() % (ph / 2));
        calls.push_back({int(rng() % sw) - 4, int(rng() % sh) - 4, sx, sy, 1 + int(rng() % (pw - sx)),
                         1 + int(rng() % (ph - sy))});
    }
    return calls;
}

using BlitFn = void (*)(const Surface::Target&, const Surface::Format&, int, int, const Surface::NativeSource&, int,
                        int, const Rgba&, bool);

void CompareFastAndRef(BlitFn ref, BlitFn fast, bool additive)
{
    std::mt19937 rng(20261212);
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        for (AlphaKind kind : {AlphaKind::Noise, AlphaKind::Runs, AlphaKind::Mixed, AlphaKind::Opaque}) {
            const int pw = 61, ph = 23, sw = 90, sh = 40;
            const Picture pic(d, RandomArgb(rng, pw, ph, kind), pw, ph);
            for (const Rgba& c : Colours()) {
                for (bool mirrored : {false, true}) {
                    for (const BlitCall& k : Calls(rng, sw, sh, pw, ph)) {
                        Surf a(sw, sh, l.bpp), b(sw, sh, l.bpp);
                        a.FillRandom(rng);
                        b.bytes = a.bytes;
                        const auto src = additive ? pic.Additive(k.sx, k.sy) : pic.Alpha(k.sx, k.sy);
                        ref(a.T(), d.format, k.x, k.y, src, k.w, k.h, c, mirrored);
                        fast(b.T(), d.format, k.x, k.y, src, k.w, k.h, c, mirrored);
                        ASSERT_TRUE(a == b) << l.name << " colour " << c.r << "," << c.g << "," << c.b << ","
                                            << c.a << " at " << k.x << "," << k.y << " " << k.w << "x" << k.h
                                            << (mirrored ? " mirrored" : "");
                        ASSERT_TRUE(b.GuardIntact()) << l.name;
                    }
                }
            }
        }
    }
}

// One pixel through a kernel: a 1 x 1 source over a 1 x 1 surface holding dst.
uint32_t One(const LayoutCase& l, uint32_t argb, uint32_t dst, const Rgba& c, bool additive, bool fast)
{
    const Display d(l);
    const Picture pic(d, {argb}, 1, 1);
    Surf s(1, 1, l.bpp);
    s.Set(0, 0, dst);
    if (additive)
        (fast ? Surface::BlitAdditive : Surface::BlitAdditiveRef)(s.T(), d.format, 0, 0, pic.Additive(), 1, 1, c,
                                                                   false);
    else
        (fast ? Surface::BlitRuns : Surface::BlitRunsRef)(s.T(), d.format, 0, 0, pic.Alpha(), 1, 1, c, false);
    return s.Get(0, 0);
}

} // namespace

// The fast forms as the processor runs them, and the SSE2 forms where it would run AVX2.
TEST(SurfaceBlitKernel, RunPathFastMatchesReference)
{
    for (bool avx2 : {true, false}) {
        Surface::Detail::AllowAvx2(avx2);
        CompareFastAndRef(Surface::BlitRunsRef, Surface::BlitRuns, false);
    }
    Surface::Detail::AllowAvx2(true);
}

TEST(SurfaceBlitKernel, AdditiveFastMatchesReference)
{
    for (bool avx2 : {true, false}) {
        Surface::Detail::AllowAvx2(avx2);
        CompareFastAndRef(Surface::BlitAdditiveRef, Surface::BlitAdditive, true);
    }
    Surface::Detail::AllowAvx2(true);
}

// Every source alpha under every colour alpha, for the grey and tint forms (the weights W and
// their 5-bit forms, and the opaque special case).
TEST(SurfaceBlitKernel, EveryAlphaOfGreyAndTint)
{
    std::mt19937 rng(7);
    for (const char* name : {"x8r8g8b8", "r5g6b5", "x1r5g5b5"}) {
        const LayoutCase& l = Layout(name);
        const Display d(l);
        std::vector<uint32_t> argb(256);
        for (uint32_t a = 0; a < 256; ++a)
            argb[a] = a << 24 | (rng() & 0xFFFFFF);
        const Picture pic(d, argb, 256, 1);
        for (uint32_t ca = 0; ca < 256; ++ca) {
            for (const Rgba& c : {Rgba(ca, ca, ca, ca), Rgba(255, 255, 255, ca), Rgba(200, 31, 90, ca)}) {
                for (bool avx2 : {true, false}) {
                    Surface::Detail::AllowAvx2(avx2);
                    Surf a(256, 1, l.bpp), b(256, 1, l.bpp);
                    a.FillRandom(rng);
                    b.bytes = a.bytes;
                    Surface::BlitRunsRef(a.T(), d.format, 0, 0, pic.Alpha(), 256, 1, c, false);
                    Surface::BlitRuns(b.T(), d.format, 0, 0, pic.Alpha(), 256, 1, c, false);
                    ASSERT_TRUE(a == b) << name << " colour alpha " << ca << (avx2 ? " (AVX2)" : " (SSE2)");
                }
            }
        }
        Surface::Detail::AllowAvx2(true);
    }
}

TEST(SurfaceBlitKernel, WorkedPixels)
{
    struct Case
    {
        const char* what;
        const char* layout;
        uint32_t argb, dst;
        Rgba colour;
        bool additive;
        uint32_t want;
    };
    const Case cases[] = {
        // 5-6-5, white over: the destination weight is (256 - a) >> 3 = 31 of 32, so white becomes
        // (30, 61, 30); an 8-bit weight would give (30, 62, 30).
        {"565 five-bit weight", "r5g6b5", 0x01000000, 0xFFFF, kBlitWhite, false, 30u << 11 | 61u << 5 | 30u},
        // Opaque white: the copy of the premultiplied value ((c * 256) >> 8, cut to the field).
        {"565 copy", "r5g6b5", 0xFF804020, 0x1234, kBlitWhite, false, (0x80u >> 3) << 11 | (0x40u >> 2) << 5 | (0x20u >> 3)},
        // 32-bit over keeps the source alpha byte: a = 128, premultiplied red (255 * 129) >> 8 = 128.
        {"32 over", "x8r8g8b8", 0x80FF0000, 0x00204060, kBlitWhite, false,
         0x80000000u | (128u + ((0x20u * 128) >> 8)) << 16 | ((0x40u * 128) >> 8) << 8 | ((0x60u * 128) >> 8)},
        // Grey on 5-6-5 (k = 128, opaque): fold((spread(P) * (128 >> 3)) >> 5); P = (31, 63, 31).
        {"565 grey", "r5g6b5", 0xFFFFFFFF, 0x0000, Rgba(128, 128, 128, 255), false, 15u << 11 | 31u << 5 | 15u},
        // (128, 64, 128) is a tint: ((P & m) * k) >> 8 per field, k = (128, 64, 128).
        {"565 tint", "r5g6b5", 0xFFFFFFFF, 0x0000, Rgba(128, 64, 128, 255), false,
         ((0xF800u * 128) >> 8 & 0xF800) | ((0x07E0u * 64) >> 8 & 0x07E0) | ((0x001Fu * 128) >> 8 & 0x001F)},
        // A colour with alpha 0 leaves every channel as it was (k = 0, W = 256); 32-bit loses the
        // alpha byte, which no surface shows.
        {"A = 0", "x8r8g8b8", 0xFF123456, 0xAB654321, Rgba(9, 9, 200, 0), false, 0x00654321},
        {"A = 0, 565", "r5g6b5", 0x80123456, 0x7BCD, Rgba(9, 9, 200, 0), false, 0x7BCD},
        // Additive white over white saturates every channel.
        {"add 32", "x8r8g8b8", 0xFFFFFFFF, 0x00FFFFFF, kBlitWhite, true, 0x00FFFFFF},
        {"add 565", "r5g6b5", 0xFFFFFFFF, 0xFFFF, kBlitWhite, true, 0xFFFF},
        {"add 555", "x1r5g5b5", 0xFFFFFFFF, 0x7FFF, kBlitWhite, true, 0x7FFF},
        // Tinted add: dst + (k * P) >> 8 per channel, k = (255, 0, 128).
        {"add tint", "x8r8g8b8", 0xFF808080, 0x00100010, Rgba(255, 0, 128, 255), true,
         ((0x10u + ((255 * 0x80u) >> 8)) << 16) | (0x10u + ((128 * 0x80u) >> 8))},
        // Transparent sources change nothing, in every mode.
        {"clear over", "r5g6b5", 0x00FFFFFF, 0x4321, kBlitWhite, false, 0x4321},
        {"clear tint", "x8r8g8b8", 0x00FFFFFF, 0x11223344, Rgba(1, 2, 3, 4), false, 0x11223344},
        {"clear add", "x1r5g5b5", 0x00FFFFFF, 0x4321, kBlitWhite, true, 0x4321},
    };
    for (const Case& c : cases)
        for (bool fast : {false, true})
            EXPECT_EQ(One(Layout(c.layout), c.argb, c.dst, c.colour, c.additive, fast), c.want)
                << c.what << (fast ? " (fast)" : " (reference)");
}

TEST(SurfaceBlitKernel, MirroredOneColumnWritesOnlyColumnX)
{
    const LayoutCase& l = Layout("r5g6b5");
    const Display d(l);
    std::vector<uint32_t> argb(4 * 3, 0xFFFFFFFF);
    const Picture pic(d, argb, 4, 3);
    for (bool additive : {false, true}) {
        Surf s(10, 5, 16);
        s.Fill(0);
        if (additive)
            Surface::BlitAdditive(s.T(), d.format, 6, 1, pic.Additive(2, 0), 1, 3, kBlitWhite, true);
        else
            Surface::BlitRuns(s.T(), d.format, 6, 1, pic.Alpha(2, 0), 1, 3, kBlitWhite, true);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(s.Get(x, y), x == 6 && y >= 1 && y <= 3 ? 0xFFFFu : 0u) << x << "," << y;
    }
}

TEST(SurfaceBlitKernel, MirroredBlitReversesEachRowAndCutsAtTheEdge)
{
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    std::vector<uint32_t> argb(5);
    for (int i = 0; i < 5; ++i)
        argb[size_t(i)] = 0xFF000000u | uint32_t(i + 1);
    const Picture pic(d, argb, 5, 1);
    Surf s(4, 1, 32);
    s.Fill(0);
    // Drawn at x = -1: the destination columns -1 .. 3 get source 4 .. 0; column -1 is cut, so
    // source column 4 is the one lost.
    Surface::BlitRuns(s.T(), d.format, -1, 0, pic.Alpha(), 5, 1, kBlitWhite, true);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(s.Get(x, 0), 0xFF000000u | uint32_t(4 - x)) << x;
    EXPECT_TRUE(s.GuardIntact());
}

TEST(SurfaceBlitKernel, OpaqueCopyKeepsKeyedPixels)
{
    const LayoutCase& l = Layout("r5g6b5");
    const Display d(l);
    const Picture pic(d, {0xFFFF0000, 0x00FFFFFF, 0xFF0000FF}, 3, 1);
    for (bool hasTrans : {false, true}) {
        Surf s(3, 1, 16);
        s.Fill(0x1111);
        Surface::BlitOpaque(s.T(), d.format, 0, 0, pic.Alpha(), 3, 1, hasTrans);
        EXPECT_EQ(s.Get(0, 0), 0xF800u);
        EXPECT_EQ(s.Get(1, 0), hasTrans ? 0x1111u : 0u); // premultiplied by alpha 0
        EXPECT_EQ(s.Get(2, 0), 0x001Fu);
    }
}

TEST(SurfaceBlitKernel, StraightAlphaPerLayout)
{
    // A half-transparent mid grey over white, from straight ARGB (no premultiplied copy).
    const uint32_t argb = 0x80808080;
    struct Case
    {
        const char* layout;
        uint32_t dst, want;
    };
    // 5-6-5 red on top: d + ((s - d) * (a >> 3)) >> 5 in the spread form; s = (16, 32, 16),
    // d = (31, 63, 31), weight 16: each field (d + s) / 2 rounded down.
    // Other layouts: (((d & m) * (256 - a) + v * a * m / 256 + (m >> 1)) >> 8) & m.
    auto generic = [&](const LayoutCase& l, uint32_t dst) {
        uint32_t r = 0;
        const uint32_t masks[3] = {l.r, l.g, l.b};
        for (uint32_t m : masks)
            r |= (((dst & m) * 128 + 0x80u * 128 * m / 256 + (m >> 1)) >> 8) & m;
        return r;
    };
    const Case cases[] = {
        {"r5g6b5", 0xFFFF, 23u << 11 | 47u << 5 | 23u},
        {"x1r5g5b5", 0x7FFF, 23u << 10 | 23u << 5 | 23u},
        {"x8r8g8b8", 0x00FFFFFF, 0x00BFBFBF}, // ((0x80 - 0xFF) * 128 >> 8) + 0xFF per field, wrapped
        {"b5g6r5", 0xFFFF, generic(Layout("b5g6r5"), 0xFFFF)},
        {"x4r4g4b4", 0x0FFF, generic(Layout("x4r4g4b4"), 0x0FFF)},
    };
    for (const Case& c : cases) {
        const LayoutCase& l = Layout(c.layout);
        const Display d(l);
        Surf s(2, 1, l.bpp);
        s.Fill(c.dst);
        const uint32_t px[2] = {argb, 0x00000000};
        Surface::BlitStraight(s.T(), d.format, 0, 0, Blit::Source{px, 2}, 2, 1);
        EXPECT_EQ(s.Get(0, 0), c.want) << c.layout;
        EXPECT_EQ(s.Get(1, 0), c.dst & (l.r | l.g | l.b)) << c.layout << ": alpha 0 keeps the pixel";
    }
}

TEST(SurfaceBlitKernel, StretchTwiceAsWideRepeatsColumns)
{
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    std::vector<uint32_t> argb(4 * 2);
    for (int i = 0; i < 8; ++i)
        argb[size_t(i)] = 0xFF000000u | uint32_t(i * 16);
    const Picture pic(d, argb, 4, 2);
    for (bool mirrored : {false, true}) {
        Surf s(8, 2, 32);
        s.Fill(0);
        Surface::StretchNearest(s.T(), d.format, Rect(0, 0, 8, 2), pic.At(nullptr, 0, 0), 4, 2, RectD(0, 0, 4, 2),
                                kBlitWhite, 0, mirrored);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = mirrored ? (7 - x) / 2 : x / 2;
                EXPECT_EQ(s.Get(x, y), 0xFF000000u | uint32_t((y * 4 + sx) * 16)) << x << "," << y;
            }
    }
}

// The nearest stretch: unscaled (glyphs), enlarged, shrunk and cut at the surface edges, in both
// modes, mirrored or not, every layout and colour form.
TEST(SurfaceBlitKernel, StretchFastMatchesReference)
{
    std::mt19937 rng(20261213);
    struct Place
    {
        Rect d;
        RectD s;
    };
    const int pw = 29, ph = 13, sw = 70, sh = 40;
    const Place places[] = {
        {Rect(3, 4, pw, ph), RectD(0, 0, pw, ph)},         {Rect(-6, -2, 20, 9), RectD(4, 1, 20, 9)},
        {Rect(50, 30, 25, 13), RectD(2, 0, 25, 13)},       {Rect(1, 1, 58, 26), RectD(0, 0, pw, ph)},
        {Rect(5, 2, 13, 7), RectD(0.5, 0.25, pw - 1, ph - 1)}, {Rect(0, 0, 7, 3), RectD(3.3, 2.7, 17.1, 6.4)},
        {Rect(10, 5, 5, 6), RectD(7, 3, 5, 6)},            {Rect(66, 36, 9, 6), RectD(20, 7, 9, 6)},
    };
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        for (AlphaKind kind : {AlphaKind::Noise, AlphaKind::Runs, AlphaKind::Mixed}) {
            const Picture pic(d, RandomArgb(rng, pw, ph, kind), pw, ph);
            for (const Rgba& c : Colours())
                for (int mode : {0, 1})
                    for (bool mirrored : {false, true})
                        for (const Place& p : places) {
                            Surf a(sw, sh, l.bpp), b(sw, sh, l.bpp);
                            a.FillRandom(rng);
                            b.bytes = a.bytes;
                            Surface::StretchNearestRef(a.T(), d.format, p.d, pic.At(nullptr, 0, 0), pw, ph, p.s, c,
                                                       mode, mirrored);
                            Surface::StretchNearest(b.T(), d.format, p.d, pic.At(nullptr, 0, 0), pw, ph, p.s, c,
                                                    mode, mirrored);
                            ASSERT_TRUE(a == b) << l.name << " colour " << c.r << "," << c.g << "," << c.b << ","
                                                << c.a << " mode " << mode << " to " << p.d.mX << "," << p.d.mY
                                                << " " << p.d.mWidth << "x" << p.d.mHeight;
                            ASSERT_TRUE(b.GuardIntact()) << l.name;
                        }
        }
    }
}

TEST(SurfaceBlitKernel, StretchModes)
{
    const LayoutCase& l = Layout("x8r8g8b8");
    const Display d(l);
    const Picture pic(d, {0x00FFFFFF, 0xFF808080, 0x80FF0000, 0x00000000}, 4, 1);
    struct Case
    {
        Rgba colour;
        int mode;
        uint32_t want[4];
    };
    const uint32_t dst = 0x00404040;
    const uint32_t half = (0x40u * 128) >> 8;
    const Case cases[] = {
        // white: alpha-0 pixels left alone, the others over (opaque: the copy).
        {kBlitWhite, 0, {dst, 0xFF808080, 0x80000000u | (128u + half) << 16 | half << 8 | half, dst}},
        // colour (255, 0, 0, 255): a' = a; ((P & m) * k + (dst & m) * (256 - a')) >> 8.
        {Rgba(255, 0, 0, 255), 0,
         {dst, (((0x800000u * 255 + 0x400000u * 1) >> 8) & 0xFF0000u) | ((0x4000u * 1) >> 8 & 0xFF00u) | ((0x40u * 1) >> 8),
          (((0x800000u * 255 + 0x400000u * 128) >> 8) & 0xFF0000u) | 0x2000u | 0x20u, dst}},
        // additive: a whole-zero P is skipped; others add.
        {kBlitWhite, 1, {dst, 0x00C0C0C0, 0x00C04040, dst}},
    };
    for (const Case& c : cases) {
        Surf s(4, 1, 32);
        s.Fill(dst);
        Surface::StretchNearest(s.T(), d.format, Rect(0, 0, 4, 1), pic.At(nullptr, 0, 0), 4, 1, RectD(0, 0, 4, 1),
                                c.colour, c.mode, false);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(s.Get(x, 0), c.want[x]) << "mode " << c.mode << " colour " << c.colour.r << " x " << x;
    }
}

TEST(SurfaceBlitKernel, BlocksPastTheSurfaceAreCut)
{
    std::mt19937 rng(3);
    for (const LayoutCase& l : Layouts()) {
        const Display d(l);
        const Picture pic(d, RandomArgb(rng, 20, 20, AlphaKind::Mixed), 20, 20);
        Surf s(10, 10, l.bpp);
        s.FillRandom(rng);
        for (bool mirrored : {false, true}) {
            Surface::BlitRuns(s.T(), d.format, -5, 4, pic.Alpha(), 20, 20, Rgba(30, 90, 200, 180), mirrored);
            Surface::BlitAdditive(s.T(), d.format, 4, -6, pic.Additive(), 20, 20, kBlitWhite, mirrored);
        }
        Surface::BlitOpaque(s.T(), d.format, 7, 7, pic.Alpha(), 20, 20, true);
        EXPECT_TRUE(s.GuardIntact()) << l.name;
    }
}
