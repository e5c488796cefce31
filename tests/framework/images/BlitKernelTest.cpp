// Blit kernels: worked values, fast paths bit-identical to the references, pixman as oracle.
#include <gtest/gtest.h>

#include "BlitTestUtil.h"
#include "framework/images/BlitKernelsDetail.h"

using namespace Pavo;
using namespace Pavo::Blit;
using namespace BlitTest;

namespace {

const AlphaKind kKinds[] = {AlphaKind::Opaque, AlphaKind::Noise, AlphaKind::Runs, AlphaKind::Mixed};

Rgba RandomColour(std::mt19937& rng)
{
    switch (rng() % 4) {
    case 0: {
        uint32_t k = rng() & 0xFF;
        return Rgba(k, k, k, rng() & 0xFF); // grey
    }
    case 1:
        return Rgba(255, 255, 255, rng() & 0xFF); // fade
    default:
        return Rgba(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, rng() & 0xFF);
    }
}

// The vector forms of the fast blits this processor runs: AVX2 (true) where it has it, and always
// SSE2 (false).
std::vector<bool> VectorForms()
{
    if (Detail::Avx2Available())
        return {true, false};
    return {false};
}

const char* FormName(bool avx2)
{
    return avx2 ? " avx2" : " sse2";
}

// The additive blit has an AVX-512 form besides: every path this processor runs, whichever the
// dispatch would pick.
using Path = Detail::AdditiveLoop;

std::vector<Path> AdditivePaths()
{
    std::vector<Path> paths;
    if (Detail::Avx2Available() && Detail::Avx512Available())
        paths.push_back(Path::Avx512);
    if (Detail::Avx2Available())
        paths.push_back(Path::Avx2);
    paths.push_back(Path::Sse2);
    return paths;
}

const char* PathName(Path p)
{
    switch (p) {
    case Path::Avx512:
        return " avx512";
    case Path::Avx2:
        return " avx2";
    case Path::Sse2:
        return " sse2";
    default:
        return " reference";
    }
}

// The fast additive blit kept to one path (sat the standard table). Every row also checks it ran
// its own path's loop: where a wider loop ran instead, the row compared that one a second time and
// left its own unchecked. One report a test is enough.
void BlitAdditiveIn(Path path, const Target& dst, int x, int y, const Source& src, int width, int height,
                    const Rgba& c, bool srcHasAlpha, const uint8_t* sat)
{
    Detail::AllowAvx2(path != Path::Sse2);
    Detail::AllowAvx512(path == Path::Avx512);
    BlitAdditive(dst, x, y, src, width, height, c, srcHasAlpha, sat);
    Detail::AllowAvx2(true);
    Detail::AllowAvx512(true);
    const Path ran = Detail::LastAdditiveLoop();
    if (ran != path && !testing::Test::HasNonfatalFailure())
        ADD_FAILURE() << "the" << PathName(path) << " row ran the" << PathName(ran) << " loop";
}

} // namespace

TEST(BlitKernel, RunsBlendCopyAndSkip)
{
    Canvas src(4, 1), dst(4, 1, 0, 0xFF102030);
    src.At(0, 0) = 0xFFAABBCC; // copied as is
    src.At(1, 0) = 0x00FFFFFF; // skipped
    src.At(2, 0) = 0x80FF0000; // blended
    src.At(3, 0) = 0x80FF0000;
    auto runs = AlphaRuns(src.px.data(), 4, 4, 1);
    BlitRunsRef(dst.T(), 0, 0, src.S(), runs.data(), 4, 4, 1);
    EXPECT_EQ(dst.At(0, 0), 0xFFAABBCCu);
    EXPECT_EQ(dst.At(1, 0), 0xFF102030u);
    const uint32_t r = (0x10 * 128 + 255 * 128) >> 8, g = (0x20 * 128) >> 8, b = (0x30 * 128) >> 8;
    EXPECT_EQ(dst.At(2, 0), 0xFF000000u | r << 16 | g << 8 | b);
}

TEST(BlitKernel, GreyColourHalvesWhite)
{
    Canvas src(2, 1, 0, 0xFFFFFFFF), dst(2, 1, 0, 0xFF000000);
    BlitColorizedRef(dst.T(), 0, 0, src.S(), 2, 1, Rgba(128, 128, 128, 255));
    EXPECT_EQ(dst.At(0, 0), 0xFF7E7F7Eu); // green rounds apart from red and blue
    Canvas dst2(2, 1, 0, 0xFF000000);
    BlitColorized(dst2.T(), 0, 0, src.S(), 2, 1, Rgba(128, 128, 128, 255));
    EXPECT_EQ(dst2.px, dst.px);
}

TEST(BlitKernel, OverOntoTransparentKeepsColourAndTakesAlpha)
{
    Canvas src(1, 1, 0, 0x80C86432), dst(1, 1, 0, 0x00000000);
    BlitOverRef(dst.T(), 0, 0, src.S(), 1, 1);
    // h = 128, l = 255: channels (c * 255) >> 8.
    EXPECT_EQ(dst.At(0, 0), 0x80C76331u);
}

TEST(BlitKernel, AdditiveCases)
{
    const uint8_t* sat = StandardSaturationTable();
    Canvas src(2, 1), dst(2, 1, 0, 0x40010101);
    src.At(0, 0) = 0x00102030; // transparent, but its colour bits count without partial alpha
    src.At(1, 0) = 0x80F0F0F0;
    Canvas a = dst;
    BlitAdditiveRef(a.T(), 0, 0, src.S(), 2, 1, Rgba(255, 255, 255, 255), false, sat);
    EXPECT_EQ(a.At(0, 0), 0x40112131u);
    EXPECT_EQ(a.At(1, 0), 0x40F1F1F1u);
    Canvas b = dst;
    BlitAdditiveRef(b.T(), 0, 0, src.S(), 2, 1, Rgba(255, 255, 255, 255), true, sat);
    EXPECT_EQ(b.At(0, 0), 0x40010101u);
    EXPECT_EQ(b.At(1, 0), 0x40797979u); // 1 + (240 * 128) >> 8
    Canvas w(1, 1, 0, 0xFFFFFFFF), ws(1, 1, 0, 0xFFFFFFFF);
    BlitAdditiveRef(w.T(), 0, 0, ws.S(), 1, 1, Rgba(10, 200, 30, 90), true, sat);
    EXPECT_EQ(w.At(0, 0), 0xFFFFFFFFu);
}

TEST(BlitKernel, AdditiveDispatchRunsTheLoopItIsKeptTo)
{
    // Each setting of the switches against the loop it must reach on this processor: the widest it
    // runs by default, AVX2 with AVX-512 disallowed (where AVX-512 runs too, a dispatch ignoring that
    // switch checks the AVX-512 loop twice and the AVX2 one never), SSE2 with AVX2 disallowed
    // whatever the AVX-512 switch says. Every form (white or tinted, with or without source alpha)
    // meets each setting, and the pixels must still be the reference's.
    const bool has2 = Detail::Avx2Available(), has512 = has2 && Detail::Avx512Available();
    const Path best2 = has2 ? Path::Avx2 : Path::Sse2, best = has512 ? Path::Avx512 : best2;
    SCOPED_TRACE(has512 ? "processor with AVX-512" : has2 ? "processor with AVX2, no AVX-512" : "SSE2 only");
    struct Case
    {
        bool allow2, allow512;
        Path want;
    };
    const Case cases[] = {
        {true, true, best},
        {true, false, best2},
        {false, true, Path::Sse2},
        {false, false, Path::Sse2},
    };
    const uint8_t* sat = StandardSaturationTable();
    std::mt19937 rng(31);
    Canvas src(37, 3, 1), dst(37, 3, 1);
    FillRandom(src, rng, AlphaKind::Noise);
    FillRandom(dst, rng, AlphaKind::Noise);
    for (const Case& k : cases)
        for (const Rgba& c : {Rgba(255, 255, 255, 255), Rgba(200, 100, 50, 180)})
            for (bool hasAlpha : {false, true}) {
                SCOPED_TRACE(testing::Message() << "allow avx2 " << k.allow2 << " avx512 " << k.allow512
                                                << " tinted " << !c.IsWhite() << " alpha " << hasAlpha);
                Canvas want = dst, got = dst;
                BlitAdditiveRef(want.T(), 0, 0, src.S(), 37, 3, c, hasAlpha, sat);
                Detail::AllowAvx2(k.allow2);
                Detail::AllowAvx512(k.allow512);
                BlitAdditive(got.T(), 0, 0, src.S(), 37, 3, c, hasAlpha, sat);
                const Path ran = Detail::LastAdditiveLoop();
                Detail::AllowAvx2(true);
                Detail::AllowAvx512(true);
                EXPECT_EQ(ran, k.want) << "ran" << PathName(ran) << ", wanted" << PathName(k.want);
                EXPECT_EQ(want.px, got.px);
            }

    // Another saturation table goes to the reference whatever the processor runs.
    uint8_t wrap[512];
    for (int i = 0; i < 512; ++i)
        wrap[i] = uint8_t(i & 0xFF);
    Canvas got = dst;
    BlitAdditive(got.T(), 0, 0, src.S(), 37, 3, Rgba(255, 255, 255, 255), true, wrap);
    EXPECT_EQ(Detail::LastAdditiveLoop(), Path::Reference);
}

TEST(BlitKernel, ColourisedAndTintedAdditiveWorkedByHand)
{
    // One source pixel (alpha 128; R 255, G 128, B 64) under several colours, with the rounding of
    // each formula followed by hand.
    const uint8_t* sat = StandardSaturationTable();
    const Rgba tint(200, 100, 50, 255), faint(200, 100, 50, 100), grey(128, 128, 128, 255);
    struct Case
    {
        const char* what;
        Rgba colour;
        int kind; // 0 colourised, 1 additive with source alpha, 2 additive without
        uint32_t dest, want;
    };
    const Case cases[] = {
        // s = 128, h = 255, l = 128: R (255*128*200 + 256*32*128) >> 16 = 115,
        // G ((128*128*100 >> 8) + 64*128) >> 8 = 57, B ((64*128*50) >> 16) + (96*128 >> 8) = 6 + 48.
        {"tint", tint, 0, 0xFF204060, 0xFF733936},
        // Grey K = 128: R ((127 * 128) + 32 * 128) >> 8 = 79, G 64, B (32 * 128 >> 8) + 48 = 64.
        {"grey", grey, 0, 0xFF204060, 0xFF4F4040},
        // Destination alpha 64: h = 64 + 191 * 128 / 255 = 159, l = 32640 / 159 = 205.
        {"tint over alpha 64", tint, 0, 0x40204060, 0x9FA5341D},
        // kA = 100: s = 12800 / 255 = 50 = l over opaque.
        {"faint tint", faint, 0, 0xFF204060, 0xFF403D4F},
        // k' = 78, 39, 19: R (255*78*128) >> 16 = 38, G (128*39*128) >> 16 = 9, B ((19*64 >> 8) * 128) >> 8
        // = 2.
        {"additive tint, alpha", faint, 1, 0x40204060, 0x40464962},
        // Without source alpha: (c * k') >> 8 = 77, 19, 4.
        {"additive tint, no alpha", faint, 2, 0x40204060, 0x406D5364},
    };
    for (const Case& k : cases)
        for (bool fast : {false, true}) {
            Canvas src(1, 1, 0, 0x80FF8040), dst(1, 1, 0, k.dest);
            if (k.kind == 0) {
                (fast ? BlitColorized : BlitColorizedRef)(dst.T(), 0, 0, src.S(), 1, 1, k.colour);
            } else if (!fast) {
                BlitAdditiveRef(dst.T(), 0, 0, src.S(), 1, 1, k.colour, k.kind == 1, sat);
            } else {
                for (Path path : AdditivePaths()) {
                    Canvas d = dst;
                    BlitAdditiveIn(path, d.T(), 0, 0, src.S(), 1, 1, k.colour, k.kind == 1, sat);
                    EXPECT_EQ(d.At(0, 0), k.want) << k.what << " fast" << PathName(path);
                }
                continue;
            }
            EXPECT_EQ(dst.At(0, 0), k.want) << k.what << (fast ? " fast" : " reference");
        }
}

TEST(BlitKernel, FastPathsMatchReferencesOnRandomInputs)
{
    std::mt19937 rng(1234);
    const uint8_t* sat = StandardSaturationTable();
    for (AlphaKind sk : kKinds)
        for (AlphaKind dk : kKinds)
            for (int trial = 0; trial < 6; ++trial) {
                const int w = 1 + int(rng() % 41), h = 1 + int(rng() % 5);
                Canvas src(w + 3, h + 2, 1), dst(w + 5, h + 3, 2);
                FillRandom(src, rng, sk);
                FillRandom(dst, rng, dk);
                const int sx = int(rng() % 3), sy = int(rng() % 2), dx = int(rng() % 5), dy = int(rng() % 3);
                const Rgba col = RandomColour(rng);
                const bool hasAlpha = rng() & 1;
                auto runs = AlphaRuns(src.px.data(), src.pitch, src.pitch, src.height + 2 * src.pad);
                const uint8_t* runAt = runs.data() + (sy + src.pad) * src.pitch + sx + src.pad;
                SCOPED_TRACE(testing::Message()
                             << "kinds " << int(sk) << "/" << int(dk) << " trial " << trial);

                Canvas a = dst, b = dst;
                for (bool avx2 : VectorForms()) {
                    Detail::AllowAvx2(avx2);
                    a = dst, b = dst;
                    BlitRunsRef(a.T(), dx, dy, src.S(sx, sy), runAt, src.pitch, w, h);
                    BlitRuns(b.T(), dx, dy, src.S(sx, sy), runAt, src.pitch, w, h);
                    ASSERT_EQ(a.px, b.px) << "runs" << FormName(avx2);

                    a = dst, b = dst;
                    BlitOverRef(a.T(), dx, dy, src.S(sx, sy), w, h);
                    BlitOver(b.T(), dx, dy, src.S(sx, sy), w, h);
                    ASSERT_EQ(a.px, b.px) << "over" << FormName(avx2);

                    a = dst, b = dst;
                    BlitColorizedRef(a.T(), dx, dy, src.S(sx, sy), w, h, col);
                    BlitColorized(b.T(), dx, dy, src.S(sx, sy), w, h, col);
                    ASSERT_EQ(a.px, b.px) << "colourised" << FormName(avx2);
                    Detail::AllowAvx2(true);
                }

                for (Rgba c : {Rgba(255, 255, 255, 255), col})
                    for (Path path : AdditivePaths()) {
                        a = dst, b = dst;
                        BlitAdditiveRef(a.T(), dx, dy, src.S(sx, sy), w, h, c, hasAlpha, sat);
                        BlitAdditiveIn(path, b.T(), dx, dy, src.S(sx, sy), w, h, c, hasAlpha, sat);
                        ASSERT_EQ(a.px, b.px) << "additive" << PathName(path);
                        ASSERT_TRUE(b.GuardIntact());
                    }
            }
}

TEST(BlitKernel, ColorizedFastMatchesReferenceOnGlyphSizedBlocks)
{
    // Glyph-sized blocks (narrow rows, odd and even heights) with opaque ink, which the fast form
    // weighs by the source alpha alone, and with grey and translucent colours.
    std::mt19937 rng(77);
    for (AlphaKind sk : {AlphaKind::Runs, AlphaKind::Noise, AlphaKind::Mixed})
        for (AlphaKind dk : kKinds)
            for (int trial = 0; trial < 24; ++trial) {
                const int w = 1 + int(rng() % 31), h = 1 + int(rng() % 24);
                Canvas src(w + 6, h + 2, 1), dst(w + 9, h + 4, 2);
                FillRandom(src, rng, sk);
                FillRandom(dst, rng, dk);
                const int sx = int(rng() % 6), sy = int(rng() % 2), dx = int(rng() % 9), dy = int(rng() % 4);
                const uint32_t k = rng() & 0xFF;
                const Rgba colours[] = {Rgba(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF, 255), Rgba(k, k, k, 255),
                                        RandomColour(rng)};
                for (const Rgba& col : colours)
                    for (bool avx2 : VectorForms()) {
                        SCOPED_TRACE(testing::Message() << "kinds " << int(sk) << "/" << int(dk) << " trial "
                                                        << trial << " " << w << "x" << h << FormName(avx2));
                        Canvas a = dst, b = dst;
                        BlitColorizedRef(a.T(), dx, dy, src.S(sx, sy), w, h, col);
                        Detail::AllowAvx2(avx2);
                        BlitColorized(b.T(), dx, dy, src.S(sx, sy), w, h, col);
                        Detail::AllowAvx2(true);
                        ASSERT_EQ(a.px, b.px);
                        ASSERT_TRUE(b.GuardIntact());
                    }
            }
}

TEST(BlitKernel, AdditiveFastMatchesReferenceOnWideRowsWithTransparentBlocks)
{
    // Rows long enough for the fast kernel's unrolled blocks, with its masked groups before the first
    // aligned pixel and after the last whole group, through clear stretches whose pixels add nothing
    // (colour bits set, so a term that forgets the alpha shows).
    std::mt19937 rng(99);
    const uint8_t* sat = StandardSaturationTable();
    for (AlphaKind sk : {AlphaKind::Runs, AlphaKind::Noise})
        for (int trial = 0; trial < 12; ++trial) {
            const int w = 64 + int(rng() % 200), h = 1 + int(rng() % 4);
            Canvas src(w + 5, h, 1), dst(w + 7, h + 1, 1);
            FillRandom(src, rng, sk);
            FillRandom(dst, rng, AlphaKind::Noise);
            if (trial % 3 == 0) // a whole transparent row, colour bits set
                for (int x = 0; x < src.width; ++x)
                    src.At(x, 0) &= 0x00FFFFFF;
            const int sx = int(rng() % 5), dx = int(rng() % 7), dy = int(rng() % 2);
            for (Rgba c : {Rgba(255, 255, 255, 255), RandomColour(rng)})
                for (bool hasAlpha : {true, false})
                    for (Path path : AdditivePaths()) {
                        Canvas a = dst, b = dst;
                        BlitAdditiveRef(a.T(), dx, dy, src.S(sx, 0), w, h, c, hasAlpha, sat);
                        BlitAdditiveIn(path, b.T(), dx, dy, src.S(sx, 0), w, h, c, hasAlpha, sat);
                        ASSERT_EQ(a.px, b.px)
                            << "trial " << trial << " width " << w << " alpha " << hasAlpha << PathName(path);
                        ASSERT_TRUE(b.GuardIntact());
                    }
        }
}

TEST(BlitKernel, AdditiveFastMatchesReferenceAtEveryWidthAndAlignment)
{
    // Every row width up to past two of the widest form's 64-pixel blocks, each at every destination
    // alignment within a cache line and with the source shifted against it: rows shorter than the
    // masked group up to the first aligned pixel, tails shorter than a vector, and whole blocks of
    // clear source pixels (runs of them up to 300 long). The four forms (white or tinted, with or
    // without source alpha) take turns, so each meets every width and every alignment; the guard
    // frame catches a store past the row.
    constexpr int kMaxWidth = 140;
    std::mt19937 rng(4242);
    const uint8_t* sat = StandardSaturationTable();
    Canvas src(kMaxWidth + 24, 2, 1), dst(kMaxWidth + 16, 3, 1);
    FillRandom(src, rng, AlphaKind::Runs);
    FillRandom(dst, rng, AlphaKind::Noise);
    const Rgba tints[] = {Rgba(200, 100, 50, 255), Rgba(90, 90, 90, 255), Rgba(255, 255, 255, 110),
                          Rgba(10, 240, 130, 77)};
    for (int w = 1; w <= kMaxWidth; ++w)
        for (int dx = 0; dx < 16; ++dx) {
            const int sx = (w * 7 + dx) % 9, form = (w + dx) % 4;
            const Rgba c = form & 1 ? tints[(w / 4 + dx) % 4] : Rgba(255, 255, 255, 255);
            const bool hasAlpha = form & 2;
            Canvas want = dst;
            BlitAdditiveRef(want.T(), dx, 1, src.S(sx, 0), w, 2, c, hasAlpha, sat);
            for (Path path : AdditivePaths()) {
                Canvas got = dst;
                BlitAdditiveIn(path, got.T(), dx, 1, src.S(sx, 0), w, 2, c, hasAlpha, sat);
                ASSERT_EQ(want.px, got.px)
                    << "width " << w << " at " << dx << " from " << sx << " colour " << c.r << "," << c.g
                    << "," << c.b << "," << c.a << " alpha " << hasAlpha << PathName(path);
                ASSERT_TRUE(got.GuardIntact());
            }
        }
}

TEST(BlitKernel, AdditiveFastDrawsALonePixelInAClearRow)
{
    // A clear row (colour bits set) with one drawn pixel, at every position: a fast form that takes a
    // block for clear while one of its pixels draws loses that pixel.
    constexpr int kWidth = 160;
    const uint8_t* sat = StandardSaturationTable();
    std::mt19937 rng(8);
    Canvas dst(kWidth + 11, 1, 1);
    FillRandom(dst, rng, AlphaKind::Noise);
    for (int x = 0; x < dst.width; ++x)
        dst.At(x, 0) &= 0xFF7F7F7F; // room for the sum, so a lost term shows
    for (int dx : {0, 5, 11})
        for (int p = 0; p < kWidth; ++p) {
            Canvas src(kWidth, 1, 1, 0x00FFFFFF);
            src.At(p, 0) = 0xC0F0E0D0;
            for (const Rgba& c : {Rgba(255, 255, 255, 255), Rgba(200, 160, 255, 200)}) {
                Canvas want = dst;
                BlitAdditiveRef(want.T(), dx, 0, src.S(), kWidth, 1, c, true, sat);
                ASSERT_NE(want.px, dst.px);
                for (Path path : AdditivePaths()) {
                    Canvas got = dst;
                    BlitAdditiveIn(path, got.T(), dx, 0, src.S(), kWidth, 1, c, true, sat);
                    ASSERT_EQ(want.px, got.px) << "pixel " << p << " at " << dx << PathName(path);
                }
            }
        }
}

TEST(BlitKernel, FastOverBlendMatchesForEveryAlphaPair)
{
    // Every (destination alpha, source alpha) pair, for the weights the fast paths compute without
    // division tables.
    Canvas src(256, 256), dst(256, 256);
    for (uint32_t da = 0; da < 256; ++da)
        for (uint32_t sa = 0; sa < 256; ++sa) {
            src.At(int(sa), int(da)) = sa << 24 | 0xC08040;
            dst.At(int(sa), int(da)) = da << 24 | 0x3070F0;
        }
    for (bool avx2 : VectorForms()) {
        SCOPED_TRACE(FormName(avx2));
        Detail::AllowAvx2(avx2);
        Canvas a = dst, b = dst;
        BlitOverRef(a.T(), 0, 0, src.S(), 256, 256);
        BlitOver(b.T(), 0, 0, src.S(), 256, 256);
        EXPECT_EQ(a.px, b.px);
        for (const Rgba c : {Rgba(200, 100, 50, 255), Rgba(128, 128, 128, 77), Rgba(255, 255, 255, 254),
                             Rgba(255, 255, 255, 110), Rgba(90, 90, 90, 255)}) {
            a = dst, b = dst;
            BlitColorizedRef(a.T(), 0, 0, src.S(), 256, 256, c);
            BlitColorized(b.T(), 0, 0, src.S(), 256, 256, c);
            EXPECT_EQ(a.px, b.px);
        }
        Detail::AllowAvx2(true);
    }
}

TEST(BlitKernel, AdditiveWithAnotherTableUsesThatTable)
{
    uint8_t wrap[512];
    for (int i = 0; i < 512; ++i)
        wrap[i] = uint8_t(i & 0xFF);
    Canvas src(5, 1, 0, 0xFF808080), dst(5, 1, 0, 0xFF909090);
    BlitAdditive(dst.T(), 0, 0, src.S(), 5, 1, Rgba(255, 255, 255, 255), false, wrap);
    EXPECT_EQ(dst.At(4, 0), 0xFF101010u);
}

// pixman composites premultiplied pixels; on an opaque destination its OVER and our straight-alpha
// blit must agree closely, which catches swapped channels and wrong masks.
TEST(BlitKernel, OverOnOpaqueAgreesWithPixman)
{
    std::mt19937 rng(99);
    const int w = 67, h = 13;
    for (AlphaKind kind : {AlphaKind::Noise, AlphaKind::Runs}) {
        Canvas src(w, h), ours(w, h);
        FillRandom(src, rng, kind);
        FillRandom(ours, rng, AlphaKind::Opaque);
        std::vector<uint32_t> theirs = ours.px, pre = Premultiplied(src);
        Canvas viaOver = ours;
        auto runs = AlphaRuns(src.px.data(), w, w, h);
        BlitRuns(ours.T(), 0, 0, src.S(), runs.data(), w, w, h);
        BlitOver(viaOver.T(), 0, 0, src.S(), w, h);

        pixman_image_t* s = Wrap(PIXMAN_a8r8g8b8, pre, w, h);
        pixman_image_t* d = Wrap(PIXMAN_x8r8g8b8, theirs, w, h);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_unref(s);
        pixman_image_unref(d);
        for (size_t i = 0; i < theirs.size(); ++i) {
            ASSERT_LE(MaxChannelDiff(ours.px[i] & 0xFFFFFF, theirs[i] & 0xFFFFFF), 3) << i;
            ASSERT_LE(MaxChannelDiff(viaOver.px[i] & 0xFFFFFF, theirs[i] & 0xFFFFFF), 3) << i;
            ASSERT_EQ(ours.px[i] >> 24, 255u);
        }
    }
}

// On a translucent destination compare premultiplied results.
TEST(BlitKernel, OverOnTranslucentAgreesWithPixmanPremultiplied)
{
    std::mt19937 rng(5);
    const int w = 50, h = 10;
    Canvas src(w, h), ours(w, h);
    FillRandom(src, rng, AlphaKind::Noise);
    FillRandom(ours, rng, AlphaKind::Noise);
    std::vector<uint32_t> theirs = Premultiplied(ours), pre = Premultiplied(src);
    BlitOver(ours.T(), 0, 0, src.S(), w, h);
    std::vector<uint32_t> oursPre = Premultiplied(ours);
    pixman_image_t* s = Wrap(PIXMAN_a8r8g8b8, pre, w, h);
    pixman_image_t* d = Wrap(PIXMAN_a8r8g8b8, theirs, w, h);
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(s);
    pixman_image_unref(d);
    for (size_t i = 0; i < theirs.size(); ++i)
        ASSERT_LE(MaxChannelDiff(oursPre[i], theirs[i]), 4) << i;
}

TEST(BlitKernel, AdditiveAgreesExactlyWithPixmanAdd)
{
    std::mt19937 rng(17);
    const int w = 40, h = 9;
    Canvas src(w, h), ours(w, h);
    FillRandom(src, rng, AlphaKind::Noise);
    FillRandom(ours, rng, AlphaKind::Opaque);
    // Premultiplied the way the additive blit weights: (c * a) >> 8.
    std::vector<uint32_t> pre(src.px.size()), theirs = ours.px;
    for (size_t i = 0; i < pre.size(); ++i) {
        uint32_t p = src.px[i], a = p >> 24;
        pre[i] = a << 24 | (((p >> 16 & 0xFF) * a) >> 8) << 16 | (((p >> 8 & 0xFF) * a) >> 8) << 8 |
                 ((p & 0xFF) * a) >> 8;
    }
    BlitAdditive(ours.T(), 0, 0, src.S(), w, h, Rgba(255, 255, 255, 255), true, StandardSaturationTable());
    pixman_image_t* s = Wrap(PIXMAN_a8r8g8b8, pre, w, h);
    pixman_image_t* d = Wrap(PIXMAN_x8r8g8b8, theirs, w, h);
    pixman_image_composite32(PIXMAN_OP_ADD, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(s);
    pixman_image_unref(d);
    for (size_t i = 0; i < theirs.size(); ++i)
        ASSERT_EQ(ours.px[i] & 0xFFFFFF, theirs[i] & 0xFFFFFF) << i;
}

// A tint scales each source channel by the colour and the alpha by the colour's alpha: pixman OVER
// of a source tinted that way beforehand.
TEST(BlitKernel, TintAgreesWithPixmanOverOfTintedSource)
{
    std::mt19937 rng(23);
    const int w = 33, h = 7;
    Canvas src(w, h), ours(w, h);
    FillRandom(src, rng, AlphaKind::Noise);
    FillRandom(ours, rng, AlphaKind::Opaque);
    for (const Rgba col : {Rgba(255, 160, 40, 255), Rgba(90, 200, 250, 180), Rgba(128, 128, 128, 100)}) {
        std::vector<uint32_t> theirs = ours.px, pre(src.px.size());
        for (size_t i = 0; i < pre.size(); ++i) {
            const uint32_t p = src.px[i], a = (p >> 24) * col.a / 255;
            const uint32_t r = ((p >> 16 & 0xFF) * col.r / 255) * a / 255,
                           g = ((p >> 8 & 0xFF) * col.g / 255) * a / 255,
                           b = ((p & 0xFF) * col.b / 255) * a / 255;
            pre[i] = a << 24 | r << 16 | g << 8 | b;
        }
        Canvas mine = ours;
        BlitColorized(mine.T(), 0, 0, src.S(), w, h, col);
        pixman_image_t* s = Wrap(PIXMAN_a8r8g8b8, pre, w, h);
        pixman_image_t* d = Wrap(PIXMAN_x8r8g8b8, theirs, w, h);
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        pixman_image_unref(s);
        pixman_image_unref(d);
        for (size_t i = 0; i < theirs.size(); ++i)
            ASSERT_LE(MaxChannelDiff(mine.px[i] & 0xFFFFFF, theirs[i] & 0xFFFFFF), 3) << i << " " << col.r;
    }
}
