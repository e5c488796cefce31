// The surface kernels against pixman as an independent oracle: the same pictures composited by
// pixman onto x8r8g8b8 and r5g6b5 surfaces agree within a few levels per channel. This catches
// swapped channels, wrong masks and wrong weights without restating our formulas.
#include <gtest/gtest.h>

#include <cmath>

#include "SurfaceTestUtil.h"

using namespace Pavo;
using namespace SurfaceTest;
using BlitTest::AlphaKind;
using Surface::Rgba;

namespace {

const Rgba kPixmanWhite(255, 255, 255, 255);
constexpr int kW = 67, kH = 29;

pixman_format_code_t PixmanFormat(const LayoutCase& l)
{
    return l.bpp == 32 ? PIXMAN_x8r8g8b8 : PIXMAN_r5g6b5;
}

// The largest difference of one channel between two surfaces, in 8-bit levels (16-bit fields
// widened by shifting, so one 5-bit step is 8 levels).
int MaxDiff(const Surf& a, const Surf& b, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1,
            const std::function<bool(int, int)>& use = nullptr)
{
    if (x1 < 0)
        x1 = a.width;
    if (y1 < 0)
        y1 = a.height;
    int m = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (use && !use(x, y))
                continue;
            const uint32_t p = a.Get(x, y), q = b.Get(x, y);
            if (a.bpp == 32) {
                m = std::max(m, BlitTest::MaxChannelDiff(p & 0xFFFFFF, q & 0xFFFFFF));
            } else {
                const int d[3] = {std::abs(int(p >> 11) - int(q >> 11)) * 8,
                                  std::abs(int((p >> 5) & 63) - int((q >> 5) & 63)) * 4,
                                  std::abs(int(p & 31) - int(q & 31)) * 8};
                m = std::max({m, d[0], d[1], d[2]});
            }
        }
    return m;
}

pixman_image_t* WrapSurface(Surf& s, const LayoutCase& l)
{
    return pixman_image_create_bits(PixmanFormat(l), s.width, s.height, reinterpret_cast<uint32_t*>(s.First()),
                                    s.pitch);
}

// One pixman composite of a premultiplied a8r8g8b8 picture onto a copy of `dst`.
Surf PixmanComposite(const Surf& dst, const LayoutCase& l, pixman_op_t op, std::vector<uint32_t> pre,
                     pixman_image_t* mask = nullptr)
{
    Surf out = dst;
    pixman_image_t* s = BlitTest::Wrap(PIXMAN_a8r8g8b8, pre, kW, kH);
    pixman_image_t* d = WrapSurface(out, l);
    pixman_image_composite32(op, s, mask, d, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_unref(s);
    pixman_image_unref(d);
    return out;
}

} // namespace

TEST(SurfacePixman, OverAndAddAgree)
{
    std::mt19937 rng(5);
    for (const char* name : {"x8r8g8b8", "r5g6b5"}) {
        const LayoutCase& l = Layout(name);
        const Display d(l);
        BlitTest::Canvas pic(kW, kH);
        BlitTest::FillRandom(pic, rng, AlphaKind::Noise);
        const Picture ours(d, pic.px, kW, kH);
        const std::vector<uint32_t> pre = BlitTest::Premultiplied(pic);
        Surf base(kW, kH, l.bpp);
        base.FillRandom(rng);

        Surf over = base;
        Surface::BlitRuns(over.T(), d.format, 0, 0, ours.Alpha(), kW, kH, kPixmanWhite, false);
        // The packed 16-bit forms weigh in 5 bits and truncate twice: up to three steps of a
        // 5-bit field (24 levels) from pixman's 8-bit arithmetic.
        EXPECT_LE(MaxDiff(over, PixmanComposite(base, l, PIXMAN_OP_OVER, pre)), l.bpp == 32 ? 2 : 24) << name;

        Surf add = base;
        Surface::BlitAdditive(add.T(), d.format, 0, 0, ours.Additive(), kW, kH, kPixmanWhite, false);
        EXPECT_LE(MaxDiff(add, PixmanComposite(base, l, PIXMAN_OP_ADD, pre)), l.bpp == 32 ? 1 : 8) << name;
    }
}

TEST(SurfacePixman, GreyAndTintAgreeWithMaskedOver)
{
    // A colourised blit is the source multiplied by the colour's terms (k_c = A * c / 255, alpha A)
    // and then laid OVER the surface: pixman does the first step as SRC through a component-alpha
    // solid mask into a scratch picture, the second as OVER. The full-screen backdrop (white at
    // alpha <= 127) is the grey form of the same.
    std::mt19937 rng(6);
    for (const char* name : {"x8r8g8b8", "r5g6b5"}) {
        const LayoutCase& l = Layout(name);
        const Display d(l);
        BlitTest::Canvas pic(kW, kH);
        BlitTest::FillRandom(pic, rng, AlphaKind::Runs);
        const Picture ours(d, pic.px, kW, kH);
        std::vector<uint32_t> pre = BlitTest::Premultiplied(pic);
        Surf base(kW, kH, l.bpp);
        base.FillRandom(rng);
        for (const Rgba& c : {Rgba(255, 255, 255, 127), Rgba(255, 255, 255, 40), Rgba(200, 90, 30, 255),
                              Rgba(60, 200, 250, 180)}) {
            Surf mine = base;
            Surface::BlitRuns(mine.T(), d.format, 0, 0, ours.Alpha(), kW, kH, c, false);
            const pixman_color_t mc{uint16_t(c.a * c.r / 255 * 257), uint16_t(c.a * c.g / 255 * 257),
                                    uint16_t(c.a * c.b / 255 * 257), uint16_t(c.a * 257)};
            pixman_image_t* mask = pixman_image_create_solid_fill(&mc);
            pixman_image_set_component_alpha(mask, true);
            std::vector<uint32_t> tinted(pre.size());
            pixman_image_t* s = BlitTest::Wrap(PIXMAN_a8r8g8b8, pre, kW, kH);
            pixman_image_t* t = BlitTest::Wrap(PIXMAN_a8r8g8b8, tinted, kW, kH);
            pixman_image_composite32(PIXMAN_OP_SRC, s, mask, t, 0, 0, 0, 0, 0, 0, kW, kH);
            pixman_image_unref(s);
            pixman_image_unref(t);
            pixman_image_unref(mask);
            const Surf theirs = PixmanComposite(base, l, PIXMAN_OP_OVER, tinted);
            EXPECT_LE(MaxDiff(mine, theirs), l.bpp == 32 ? 3 : 24) << name << " colour " << c.r << "," << c.a;
        }
    }
}

TEST(SurfacePixman, FillsAgree)
{
    std::mt19937 rng(8);
    for (const char* name : {"x8r8g8b8", "r5g6b5"}) {
        const LayoutCase& l = Layout(name);
        const Display d(l);
        for (const Rgba& c : {Rgba(255, 255, 255, 255), Rgba(10, 200, 99, 255), Rgba(0, 0, 0, 128),
                              Rgba(250, 20, 120, 77)}) {
            Surf base(kW, kH, l.bpp);
            base.FillRandom(rng);
            Surf mine = base, theirs = base;
            Surface::FillRect(mine.T(), d.format, Rect(0, 0, kW, kH), c);
            const pixman_color_t pc{uint16_t(c.r * c.a / 255 * 257), uint16_t(c.g * c.a / 255 * 257),
                                    uint16_t(c.b * c.a / 255 * 257), uint16_t(c.a * 257)};
            pixman_image_t* solid = pixman_image_create_solid_fill(&pc);
            pixman_image_t* dst = WrapSurface(theirs, l);
            pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
            pixman_image_unref(solid);
            pixman_image_unref(dst);
            EXPECT_LE(MaxDiff(mine, theirs), l.bpp == 32 ? 2 : 8) << name << " alpha " << c.a;
        }
    }
}

TEST(SurfacePixman, BilinearRotationAgreesAwayFromTheBorder)
{
    std::mt19937 rng(9);
    const int W = 40, H = 30;
    BlitTest::Canvas src(W, H);
    BlitTest::FillRandom(src, rng, AlphaKind::Noise);
    std::vector<uint32_t> pre = BlitTest::Premultiplied(src);
    for (const char* name : {"x8r8g8b8", "r5g6b5"}) {
        const LayoutCase& l = Layout(name);
        const Display d(l);
        for (double angle : {0.2618, -0.9, 2.5}) {
            const float x = 20.25f, y = 14.5f, cx = 20.f, cy = 15.f;
            Surf base(80, 60, l.bpp);
            base.FillRandom(rng);
            Surf mine = base, theirs = base;
            Surface::BlitRotated(mine.T(), d.format, src.S(), Rect(0, 0, W, H), x, y, Rect(0, 0, 80, 60), kPixmanWhite, 0,
                                 angle, cx, cy);
            // Destination pixel X maps to texel position cos (X - cx - x) - sin (Y - cy - y) + cx
            // (and likewise v); pixman samples pixel centres, half a pixel further on.
            const double c = std::cos(float(angle)), s = std::sin(float(angle));
            const double tx = -0.5 * c + 0.5 * s - c * (cx + x) + s * (cy + y) + cx + 0.5;
            const double ty = -0.5 * s - 0.5 * c - s * (cx + x) - c * (cy + y) + cy + 0.5;
            pixman_transform_t t;
            pixman_transform_init_identity(&t);
            t.matrix[0][0] = pixman_double_to_fixed(c);
            t.matrix[0][1] = pixman_double_to_fixed(-s);
            t.matrix[0][2] = pixman_double_to_fixed(tx);
            t.matrix[1][0] = pixman_double_to_fixed(s);
            t.matrix[1][1] = pixman_double_to_fixed(c);
            t.matrix[1][2] = pixman_double_to_fixed(ty);
            pixman_image_t* si = BlitTest::Wrap(PIXMAN_a8r8g8b8, pre, W, H);
            pixman_image_set_transform(si, &t);
            pixman_image_set_filter(si, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            pixman_image_t* di = WrapSurface(theirs, l);
            pixman_image_composite32(PIXMAN_OP_OVER, si, nullptr, di, 0, 0, 0, 0, 0, 0, 80, 60);
            pixman_image_unref(si);
            pixman_image_unref(di);
            // Only pixels whose whole 2 x 2 neighbourhood lies a pixel inside the source.
            auto inside = [&](int X, int Y) {
                const double u = c * (X - cx - x) - s * (Y - cy - y) + cx, v = s * (X - cx - x) + c * (Y - cy - y) + cy;
                return u >= 1 && u <= W - 3 && v >= 1 && v <= H - 3;
            };
            EXPECT_LE(MaxDiff(mine, theirs, 0, 0, -1, -1, inside), l.bpp == 32 ? 4 : 24) << name << " " << angle;
        }
    }
}
