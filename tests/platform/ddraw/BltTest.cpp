// Blt and BltFast: copies, stretches and conversions against pixman; colour keys, linear stretching
// in y and overlapping blits against hand-worked pixels; fast paths against the reference.
#include <pixman.h>

#include "DDrawTestUtil.h"
#include "platform/ddraw/BltKernels.h"

using namespace ddtest;

namespace {

struct Format
{
    const char* name;
    DDPIXELFORMAT dd;
    pixman_format_code_t pixman;
    uint32_t compareMask; // bits pixman and we both define
};

const Format k565 = {"565", Format565(), PIXMAN_r5g6b5, 0xFFFF};
const Format k555 = {"555", Format555(), PIXMAN_x1r5g5b5, 0x7FFF};
const Format kX8888 = {"x8888", FormatX8888(), PIXMAN_x8r8g8b8, 0xFFFFFF};
const Format kA8888 = {"a8888", FormatA8888(), PIXMAN_a8r8g8b8, 0xFFFFFFFF};

// A pixman image over a locked surface's pixels (the lock is released at once: the memory stays).
pixman_image_t* Wrap(IDirectDrawSurface7* s, pixman_format_code_t format)
{
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    return pixman_image_create_bits(format, static_cast<int>(d.dwWidth), static_cast<int>(d.dwHeight),
                                    static_cast<uint32_t*>(d.lpSurface), d.lPitch);
}

void ExpectSame(const Pixels& a, const Pixels& b, uint32_t mask, const std::string& what)
{
    ASSERT_EQ(a.values.size(), b.values.size());
    int shown = 0;
    for (size_t i = 0; i < a.values.size(); ++i) {
        if ((a.values[i] & mask) != (b.values[i] & mask) && shown++ < 5)
            ADD_FAILURE() << what << " differs at (" << i % a.width << ", " << i / a.width << "): " << std::hex
                          << (a.values[i] & mask) << " vs " << (b.values[i] & mask);
    }
}

// pixman's nearest filter samples at pixel centres; this transform makes it read the source pixel
// that 16.16 steps from the rectangle's corner read: destination pixel i reads u0 + i * du.
pixman_transform_t NearestTransform(const RECT& s, const RECT& d)
{
    pixman_fixed_t du = static_cast<pixman_fixed_t>((int64_t(s.right - s.left) << 16) / (d.right - d.left));
    pixman_fixed_t dv = static_cast<pixman_fixed_t>((int64_t(s.bottom - s.top) << 16) / (d.bottom - d.top));
    // The centre (i + 0.5) maps to i * du + round(du / 2) + t; pixman then subtracts one unit.
    pixman_fixed_t tx = (s.left << 16) - ((du + 1) >> 1) + 1 - d.left * du;
    pixman_fixed_t ty = (s.top << 16) - ((dv + 1) >> 1) + 1 - d.top * dv;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = du;
    t.matrix[1][1] = dv;
    t.matrix[0][2] = tx;
    t.matrix[1][2] = ty;
    return t;
}

class BltFixture : public ::testing::Test
{
protected:
    void SetUp() override { dd_.out()[0] = MakeDirectDraw(); }
    Ref<IDirectDraw7> dd_;
};

} // namespace

// Copies and conversions between every pair of layouts, with sub-rectangles and odd sizes, against
// pixman's SRC composite of the same rectangles.
TEST_F(BltFixture, CopyAndConversionMatchPixman)
{
    const Format formats[] = {k565, k555, kX8888, kA8888};
    const struct
    {
        RECT src;
        RECT dst;
    } rects[] = {
        {{0, 0, 37, 29}, {0, 0, 37, 29}},
        {{3, 5, 20, 17}, {11, 2, 28, 14}},
        {{36, 28, 37, 29}, {0, 28, 1, 29}},
    };
    for (const Format& from : formats) {
        for (const Format& to : formats) {
            for (const auto& r : rects) {
                SCOPED_TRACE(std::string(from.name) + " -> " + to.name);
                Ref<IDirectDrawSurface7> src(MakeSurface(dd_.get(), 37, 29, from.dd));
                Ref<IDirectDrawSurface7> ours(MakeSurface(dd_.get(), 37, 29, to.dd));
                Ref<IDirectDrawSurface7> theirs(MakeSurface(dd_.get(), 37, 29, to.dd));
                Fill(src.get(), [](int x, int y) { return Noise(x, y); });
                Fill(ours.get(), [](int x, int y) { return Noise(x, y, 7); });
                Fill(theirs.get(), [](int x, int y) { return Noise(x, y, 7); });
                RECT s = r.src, d = r.dst;
                ASSERT_EQ(ours->Blt(&d, src.get(), &s, DDBLT_WAIT, nullptr), DD_OK);

                pixman_image_t* ps = Wrap(src.get(), from.pixman);
                pixman_image_t* pd = Wrap(theirs.get(), to.pixman);
                pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, s.left, s.top, 0, 0, d.left, d.top,
                                         d.right - d.left, d.bottom - d.top);
                pixman_image_unref(ps);
                pixman_image_unref(pd);
                // Outside the rectangle both keep their noise; inside pixman defines the bits we compare.
                ExpectSame(Read(ours.get()), Read(theirs.get()), to.compareMask, "copy");
            }
        }
    }
}

// Nearest stretches, growing and shrinking, whole and clipped, against pixman's nearest filter.
TEST_F(BltFixture, NearestStretchMatchesPixman)
{
    const Format formats[] = {k565, kX8888};
    const struct
    {
        RECT src;
        RECT dst;
    } rects[] = {
        {{0, 0, 16, 12}, {0, 0, 64, 48}},    // four times as large
        {{0, 0, 64, 48}, {0, 0, 17, 13}},    // shrunk by an odd factor
        {{5, 3, 45, 33}, {7, 9, 61, 47}},    // from and to sub-rectangles
        {{0, 0, 3, 64}, {10, 0, 60, 7}},     // wider and flatter
    };
    for (const Format& f : formats) {
        for (const auto& r : rects) {
            SCOPED_TRACE(f.name);
            Ref<IDirectDrawSurface7> src(MakeSurface(dd_.get(), 64, 64, f.dd));
            Ref<IDirectDrawSurface7> ours(MakeSurface(dd_.get(), 64, 48, f.dd));
            Ref<IDirectDrawSurface7> theirs(MakeSurface(dd_.get(), 64, 48, f.dd));
            Fill(src.get(), [](int x, int y) { return Noise(x, y, 3); });
            RECT s = r.src, d = r.dst;
            ASSERT_EQ(ours->Blt(&d, src.get(), &s, DDBLT_WAIT, nullptr), DD_OK);

            pixman_image_t* ps = Wrap(src.get(), f.pixman);
            pixman_image_t* pd = Wrap(theirs.get(), f.pixman);
            pixman_transform_t t = NearestTransform(s, d);
            pixman_image_set_transform(ps, &t);
            pixman_image_set_filter(ps, PIXMAN_FILTER_NEAREST, nullptr, 0);
            pixman_image_composite32(PIXMAN_OP_SRC, ps, nullptr, pd, d.left, d.top, 0, 0, d.left, d.top,
                                     d.right - d.left, d.bottom - d.top);
            pixman_image_unref(ps);
            pixman_image_unref(pd);
            ExpectSame(Read(ours.get()), Read(theirs.get()), f.compareMask, "stretch");
        }
    }
}

// A stretch twice as wide repeats every source column twice.
TEST_F(BltFixture, DoubleWidthRepeatsColumns)
{
    Ref<IDirectDrawSurface7> src(MakeSurface(dd_.get(), 4, 1, kX8888.dd));
    Ref<IDirectDrawSurface7> dst(MakeSurface(dd_.get(), 8, 1, kX8888.dd));
    Fill(src.get(), [](int x, int) { return 0x10u * (x + 1); });
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Read(dst.get()).values, (std::vector<uint32_t>{0x10, 0x10, 0x20, 0x20, 0x30, 0x30, 0x40, 0x40}));
}

// Source colour keys, worked by hand: single values and ranges, in copies and stretches, with
// Blt and BltFast; a key set through the creation description works the same.
TEST_F(BltFixture, SourceColorKeyLeavesKeyedPixels)
{
    Ref<IDirectDrawSurface7> src(MakeSurface(dd_.get(), 4, 1, k565.dd));
    Ref<IDirectDrawSurface7> dst(MakeSurface(dd_.get(), 4, 1, k565.dd));
    const uint32_t row[4] = {0xF800, 0x001F, 0x07E0, 0x001E};
    Fill(src.get(), [&](int x, int) { return row[x]; });
    Fill(dst.get(), [](int, int) { return 0x1234u; });

    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);
    DDCOLORKEY key = {0x001F, 0x001F};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Read(dst.get()).values, (std::vector<uint32_t>{0xF800, 0x1234, 0x07E0, 0x001E}));

    // A range: 0x001E..0x001F are both keyed.
    Fill(dst.get(), [](int, int) { return 0x1234u; });
    key = {0x001E, 0x001F};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT | DDCKEY_COLORSPACE, &key), DD_OK);
    RECT s = {0, 0, 4, 1};
    ASSERT_EQ(dst->BltFast(0, 0, src.get(), &s, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Read(dst.get()).values, (std::vector<uint32_t>{0xF800, 0x1234, 0x07E0, 0x1234}));

    // Stretched: each destination pixel tests the source pixel it reads.
    Ref<IDirectDrawSurface7> wide(MakeSurface(dd_.get(), 8, 1, k565.dd));
    Fill(wide.get(), [](int, int) { return 0x1234u; });
    ASSERT_EQ(wide->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Read(wide.get()).values,
              (std::vector<uint32_t>{0xF800, 0xF800, 0x1234, 0x1234, 0x07E0, 0x07E0, 0x1234, 0x1234}));

    // Key removed: everything is copied.
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, nullptr), DD_OK);
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_KEYSRC, nullptr), DDERR_NOCOLORKEY);

    // Through the description at creation; GetSurfaceDesc reports it.
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_CKSRCBLT;
    desc.dwWidth = 4;
    desc.dwHeight = 1;
    desc.ddpfPixelFormat = k565.dd;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    desc.ddckCKSrcBlt = {0xF800, 0xF800};
    Ref<IDirectDrawSurface7> keyed;
    ASSERT_EQ(dd_->CreateSurface(&desc, keyed.out(), nullptr), DD_OK);
    Fill(keyed.get(), [&](int x, int) { return row[x]; });
    Fill(dst.get(), [](int, int) { return 0x1234u; });
    ASSERT_EQ(dst->Blt(nullptr, keyed.get(), nullptr, DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(Read(dst.get()).values, (std::vector<uint32_t>{0x1234, 0x001F, 0x07E0, 0x001E}));
    DDSURFACEDESC2 got{};
    got.dwSize = sizeof(got);
    ASSERT_EQ(keyed->GetSurfaceDesc(&got), DD_OK);
    EXPECT_TRUE(got.dwFlags & DDSD_CKSRCBLT);
    EXPECT_EQ(got.ddckCKSrcBlt.dwColorSpaceLowValue, 0xF800u);
}

// DDBLTFX_ARITHSTRETCHY filters rows linearly at pixel centres; columns stay nearest.
TEST_F(BltFixture, ArithStretchYFiltersRowsLinearly)
{
    Ref<IDirectDrawSurface7> src(MakeSurface(dd_.get(), 1, 2, kX8888.dd));
    Ref<IDirectDrawSurface7> dst(MakeSurface(dd_.get(), 2, 4, kX8888.dd));
    Fill(src.get(), [](int, int y) { return y ? 0x00FF40FFu : 0x00000000u; });
    DDBLTFX fx{};
    fx.dwSize = sizeof(fx);
    fx.dwDDFX = DDBLTFX_ARITHSTRETCHY;
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT | DDBLT_DDFX, &fx), DD_OK);
    // Row positions -0.25 (held to 0), 0.25, 0.75, 1.25 (the last row held): weights 0, 64, 192, 64-of-row-1.
    // Channel 0xFF: 255 * 64 >> 8 = 63, 255 * 192 >> 8 = 191; channel 0x40: 16, 48.
    EXPECT_EQ(Read(dst.get()).values,
              (std::vector<uint32_t>{0x000000, 0x000000, 0x3F103F, 0x3F103F, 0xBF30BF, 0xBF30BF, 0xFF40FF, 0xFF40FF}));

    // Without the effect flag the same fx is ignored: nearest rows.
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_WAIT, &fx), DD_OK);
    EXPECT_EQ(Read(dst.get()).at(0, 1), 0u);
    EXPECT_EQ(Read(dst.get()).at(0, 2), 0xFF40FFu);

    // 5-6-5: channels mix in their own fields.  0xF800 and 0x001F half way: red 31 * 128 >> 8 = 15.
    Ref<IDirectDrawSurface7> s16(MakeSurface(dd_.get(), 1, 2, k565.dd));
    Ref<IDirectDrawSurface7> d16(MakeSurface(dd_.get(), 1, 3, k565.dd));
    Fill(s16.get(), [](int, int y) { return y ? 0x001Fu : 0xF800u; });
    ASSERT_EQ(d16->Blt(nullptr, s16.get(), nullptr, DDBLT_DDFX, &fx), DD_OK);
    // dv = 2/3 of a row: positions -1/6 (held), 0.5, 1.1666 (held to row 1).
    EXPECT_EQ(Read(d16.get()).values, (std::vector<uint32_t>{0xF800, (15u << 11) | 15u, 0x001F}));

    fx.dwSize = 12;
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, DDBLT_DDFX, &fx), DDERR_INVALIDPARAMS);
}

// A blit within one surface whose rectangles overlap reads the source as it was before the blit.
TEST_F(BltFixture, OverlappingBlitOnOneSurface)
{
    for (bool stretch : {false, true}) {
        Ref<IDirectDrawSurface7> s(MakeSurface(dd_.get(), 16, 16, kX8888.dd));
        Fill(s.get(), [](int x, int y) { return Noise(x, y) & 0xFFFFFF; });
        Pixels before = Read(s.get());
        RECT from = {0, 0, 12, 12};
        RECT to = stretch ? RECT{2, 3, 16, 16} : RECT{3, 2, 15, 14};
        ASSERT_EQ(s->Blt(&to, s.get(), &from, DDBLT_WAIT, nullptr), DD_OK);
        Pixels after = Read(s.get());
        const int64_t du = (12ll << 16) / (to.right - to.left), dv = (12ll << 16) / (to.bottom - to.top);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                uint32_t want = before.at(x, y);
                if (x >= to.left && x < to.right && y >= to.top && y < to.bottom)
                    want = before.at(static_cast<int>(((x - to.left) * du) >> 16),
                                     static_cast<int>(((y - to.top) * dv) >> 16));
                ASSERT_EQ(after.at(x, y), want) << "at " << x << ", " << y << (stretch ? " stretched" : "");
            }
        }
    }
}

// Rectangles: without a clipper, a destination outside the surface is refused; with one, the
// blit is clipped and the stretch keeps reading where the whole rectangle would have.
TEST_F(BltFixture, RectanglesAreCheckedOrClipped)
{
    Ref<IDirectDrawSurface7> src(MakeSurface(dd_.get(), 8, 8, kX8888.dd));
    Ref<IDirectDrawSurface7> dst(MakeSurface(dd_.get(), 8, 8, kX8888.dd));
    Fill(src.get(), [](int x, int y) { return static_cast<uint32_t>(y * 16 + x); });
    const struct
    {
        RECT dst;
        RECT src;
        HRESULT want;
    } cases[] = {
        {{4, 4, 12, 12}, {0, 0, 8, 8}, DDERR_INVALIDRECT},
        {{-1, 0, 7, 8}, {0, 0, 8, 8}, DDERR_INVALIDRECT},
        {{0, 0, 8, 8}, {0, 0, 9, 8}, DDERR_INVALIDRECT},
        {{0, 0, 8, 8}, {4, 0, 4, 8}, DDERR_INVALIDRECT},
        {{5, 0, 5, 8}, {0, 0, 8, 8}, DDERR_INVALIDRECT},
        {{0, 0, 8, 8}, {0, 0, 8, 8}, DD_OK},
    };
    for (const auto& c : cases) {
        RECT d = c.dst, s = c.src;
        EXPECT_EQ(dst->Blt(&d, src.get(), &s, DDBLT_WAIT, nullptr), c.want)
            << d.left << "," << d.top << "," << d.right << "," << d.bottom;
    }
    EXPECT_EQ(dst->BltFast(4, 4, src.get(), nullptr, 0), DDERR_INVALIDRECT);

    Ref<IDirectDrawClipper> clipper;
    ASSERT_EQ(dd_->CreateClipper(0, clipper.out(), nullptr), DD_OK);
    ASSERT_EQ(dst->SetClipper(clipper.get()), DD_OK);
    Fill(dst.get(), [](int, int) { return 0xABCDEFu; });
    RECT d = {-4, -4, 12, 12}, s = {0, 0, 8, 8}; // twice as large, centred: a quarter of each side cut
    ASSERT_EQ(dst->Blt(&d, src.get(), &s, DDBLT_WAIT, nullptr), DD_OK);
    Pixels got = Read(dst.get());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(got.at(x, y), static_cast<uint32_t>(((y + 4) / 2) * 16 + (x + 4) / 2)) << x << "," << y;
    EXPECT_EQ(dst->BltFast(0, 0, src.get(), nullptr, 0), DDERR_BLTFASTCANTCLIP);
    ASSERT_EQ(dst->SetClipper(nullptr), DD_OK);
    EXPECT_EQ(dst->BltFast(0, 0, src.get(), nullptr, 0), DD_OK);
}

// Palette-indexed sources go through their palette (alpha from the entries with DDPCAPS_ALPHA);
// 8-bit destinations take only 8-bit sources.
TEST_F(BltFixture, PalettizedSourcesUseTheirPalette)
{
    DDPIXELFORMAT p8{};
    p8.dwSize = sizeof(p8);
    p8.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
    p8.dwRGBBitCount = 8;
    Ref<IDirectDrawSurface7> src(MakeSurface(dd_.get(), 3, 1, p8, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
    Ref<IDirectDrawSurface7> dst(MakeSurface(dd_.get(), 3, 1, kA8888.dd));
    Fill(src.get(), [](int x, int) { return static_cast<uint32_t>(x * 100); });
    EXPECT_EQ(dst->Blt(nullptr, src.get(), nullptr, 0, nullptr), DDERR_NOPALETTEATTACHED);

    PALETTEENTRY entries[256] = {};
    entries[0] = {1, 2, 3, 0};
    entries[100] = {0x10, 0x20, 0x30, 0x80};
    entries[200] = {0xFF, 0xEE, 0xDD, 0xFF};
    Ref<IDirectDrawPalette> palette;
    ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALPHA | DDPCAPS_ALLOW256, entries, palette.out(), nullptr),
              DD_OK);
    EXPECT_EQ(dst->SetPalette(palette.get()), DDERR_NOTPALETTIZED);
    ASSERT_EQ(src->SetPalette(palette.get()), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, 0, nullptr), DD_OK);
    EXPECT_EQ(Read(dst.get()).values, (std::vector<uint32_t>{0x00010203, 0x80102030, 0xFFFFEEDD}));

    // Without DDPCAPS_ALPHA the entries' flags are not alpha: opaque.
    Ref<IDirectDrawPalette> opaque;
    ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT, entries, opaque.out(), nullptr), DD_OK);
    ASSERT_EQ(src->SetPalette(opaque.get()), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, 0, nullptr), DD_OK);
    EXPECT_EQ(Read(dst.get()).at(0, 0), 0xFF010203u);
    // Entries changed later show in the next blit.
    PALETTEENTRY green = {0, 0xFF, 0, 0};
    ASSERT_EQ(opaque->SetEntries(0, 0, 1, &green), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, 0, nullptr), DD_OK);
    EXPECT_EQ(Read(dst.get()).at(0, 0), 0xFF00FF00u);

    Ref<IDirectDrawSurface7> idx(MakeSurface(dd_.get(), 3, 1, p8, DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY));
    EXPECT_EQ(idx->Blt(nullptr, dst.get(), nullptr, 0, nullptr), DDERR_INVALIDPIXELFORMAT);
    ASSERT_EQ(idx->Blt(nullptr, src.get(), nullptr, 0, nullptr), DD_OK);
    EXPECT_EQ(Read(idx.get()).values, (std::vector<uint32_t>{0, 100, 200}));
}

// Every fast path gives the reference's bytes: random jobs over all layouts, keys, stretches and
// the row filter.
TEST(BltKernels, FastPathsMatchTheReference)
{
    using namespace Pavo::DDraw;
    const PixelFormat formats[] = {Pavo::DDraw::Format565(), Pavo::DDraw::Format555(), Pavo::DDraw::FormatX8888(),
                                   {32, false, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
                                   {32, false, 0xFF, 0xFF00, 0xFF0000, 0},
                                   {16, false, 0x0F00, 0x00F0, 0x000F, 0xF000}};
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<uint8_t> srcBytes(64 * 4 * 48), a(64 * 4 * 48), b(64 * 4 * 48);
    for (int round = 0; round < 600; ++round) {
        const PixelFormat& sf = formats[next() % 6];
        const PixelFormat& df = (next() % 3 == 0) ? sf : formats[next() % 6];
        for (auto& v : srcBytes)
            v = static_cast<uint8_t>(next());
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = b[i] = static_cast<uint8_t>(next());
        BltJob job;
        job.src = {srcBytes.data(), 64 * sf.BytesPerPixel(), 64, 48, sf, nullptr};
        job.dst = {a.data(), 64 * df.BytesPerPixel(), 64, 48, df, nullptr};
        int sw = 1 + next() % 40, sh = 1 + next() % 30, sx = next() % (64 - sw), sy = next() % (48 - sh);
        bool stretch = next() % 2;
        job.width = stretch ? 1 + next() % 63 : sw;
        job.height = stretch ? 1 + next() % 47 : sh;
        job.dstX = next() % (64 - job.width);
        job.dstY = next() % (48 - job.height);
        job.du = (int64_t(sw) << 16) / job.width;
        job.dv = (int64_t(sh) << 16) / job.height;
        job.u0 = int64_t(sx) << 16;
        job.v0 = int64_t(sy) << 16;
        if (next() % 4 == 0) {
            job.colorKey = true;
            job.keyLow = next() & sf.ValueMask();
            job.keyHigh = job.keyLow + (next() % 3 == 0 ? next() % 0x800 : 0);
        }
        if (stretch && next() % 3 == 0) {
            job.linearY = true;
            job.v0 += (job.dv - 0x10000) / 2;
            job.firstRow = sy;
            job.lastRow = sy + sh - 1;
        }
        BltPixels(job);
        job.dst.bits = b.data();
        BltReference(job);
        ASSERT_EQ(a, b) << "round " << round;
    }
}

// 5-6-5 rows widen exactly as pixman widens them (bit replication), in the fast and the plain form.
TEST(BltKernels, Expand565MatchesPixman)
{
    std::vector<uint16_t> all(65536);
    for (int i = 0; i < 65536; ++i)
        all[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    std::vector<uint32_t> fast(65536), plain(65536), theirs(65536);
    Pavo::DDraw::Expand565Row(all.data() + 1, fast.data() + 1, 65535); // odd start and length
    Pavo::DDraw::Expand565RowReference(all.data() + 1, plain.data() + 1, 65535);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_r5g6b5, 256, 256, reinterpret_cast<uint32_t*>(all.data()), 512);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, 256, 256, theirs.data(), 1024);
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 256, 256);
    pixman_image_unref(s);
    pixman_image_unref(d);
    for (int i = 1; i < 65536; ++i) {
        ASSERT_EQ(fast[static_cast<size_t>(i)], plain[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(plain[static_cast<size_t>(i)], theirs[static_cast<size_t>(i)]) << i;
    }
}
