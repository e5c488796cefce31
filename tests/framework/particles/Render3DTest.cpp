// Both engines drawn onto the screen of a display that draws in 3-D (the renderer over the device
// stand-in) and of the same display in software: normal particles look alike within a tolerance.
// Additive particles are where the paths part on purpose: software draws transformed images in
// normal alpha whatever the mode, the device adds.
#include "GlobalLayerFixture.h"
#include "tests/framework/graphics/D3DTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/particles/Particles.h"
#include "framework/particles/Particles2.h"
#include "framework/particles/ParticlesCommon.h"

#include <memory>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kScreenW = 1024;
// Share of the drawn pixels allowed past the tolerance: where young particles pile up at the
// emitter, sub-pixel edges of many small quads fall differently in the two samplers, and a quad
// too small to cover a pixel centre draws nothing in software.
constexpr double kEdgeShare = 0.1;
const Color kGrey(128, 128, 128);

struct Placed
{
    const char* name;
    Rect region; // the effect is started at its centre
    bool additive;
};

// Particles that fly apart: a pile of particles at one spot would multiply the small rounding
// differences of the two blends by the height of the pile.
const char* kSpreading = R"(PTC1
emitter drift
  type d
    rate 100
    life 0.5 0.5
    speed 80 160
    spread 360
    size 6 14
    angle 0 360
    spin 90
    color FFD080 80C0FF
    alpha 1 0.4
    texture disc 16 FFFFFF
    texture star 16 FFFFFF
  end
end
emitter burn
  type b
    rate 100
    life 0.5 0.5
    speed 80 160
    spread 360
    size 6 14
    color FFD080 80C0FF
    alpha 1 0.4
    intensive 1
    texture disc 16 FFFFFF
  end
end
)";

const Placed kEffects[] = {
    {"puff", Rect(20, 20, 160, 160), false},   // built-in, normal
    {"drift", Rect(200, 20, 160, 160), false}, // library, normal
    {"spark", Rect(20, 200, 160, 160), true},  // built-in, additive
    {"burn", Rect(200, 200, 160, 160), true},  // library, intensive
};

// Screens after 10, 20 and 30 updates of 10 ms, each drawn over a fresh grey screen.
std::vector<std::vector<uint32_t>> Render(int32_t bits, bool is3D)
{
    D3DTest::Display3D display(bits, is3D);
    EXPECT_EQ(display.result, DDInterface::RESULT_OK) << display.dd->mErrorString;
    if (display.result != DDInterface::RESULT_OK)
        return {};
    DDImage* screen = display.dd->mScreenImage;
    EXPECT_EQ(screen->DrawsIn3D(), is3D);
    // The strip and the atlases belong to this display: made and freed while it lives.
    PartsImage parts(4, 1, 8);
    OpenParticleFiles();
    srand(33);
    std::vector<std::unique_ptr<ParticlesCommon>> effects;
    for (const Placed& p : kEffects) {
        effects.emplace_back(CreateParticleEffect(p.name));
        effects.back()->StartAt(Vector2F(static_cast<float>(p.region.mX + p.region.mWidth / 2),
                                         static_cast<float>(p.region.mY + p.region.mHeight / 2)));
    }
    std::vector<std::vector<uint32_t>> frames;
    for (int update = 1; update <= 30; ++update) {
        for (auto& e : effects)
            e->Update(0.01f);
        if (update % 10 != 0)
            continue;
        screen->FillRectangle(Rect(0, 0, 400, 400), kGrey, DRAWMODE_NORMAL);
        Graphics g(screen);
        for (auto& e : effects)
            e->Draw(&g);
        frames.push_back(display.Pixels());
    }
    effects.clear();
    ShutdownParticleFiles();
    return frames;
}

struct RegionDifference
{
    int worst = 0;
    double shareOver = 0; // of the pixels either picture drew, those further apart than the tolerance
};

RegionDifference Compare(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& r,
                         int tolerance)
{
    RegionDifference out;
    int over = 0, drawn = 0;
    // The corner is never reached by a particle; each path fills the grey its own way.
    const uint32_t greyA = a[0], greyB = b[0];
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
            drawn += a[size_t(y) * kScreenW + x] != greyA || b[size_t(y) * kScreenW + x] != greyB;
            // The nearest match within one pixel: edges may sit a pixel apart.
            int d = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    d = std::min(d, D3DTest::ChannelDistance(a[size_t(y) * kScreenW + x],
                                                             b[size_t(y + dy) * kScreenW + x + dx]));
            out.worst = std::max(out.worst, d);
            over += d > tolerance;
        }
    out.shareOver = drawn ? double(over) / drawn : 0;
    return out;
}

// Pixels of the region that differ from the grey screen, and whether any channel went below it.
struct Marks
{
    int drawn = 0;
    bool darkened = false;
};

Marks MarksOnGrey(const std::vector<uint32_t>& px, const Rect& r)
{
    Marks m;
    const uint32_t grey = px[0]; // the corner is never reached by a particle
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
            const uint32_t v = px[size_t(y) * kScreenW + x];
            m.drawn += v != grey;
            for (int s = 0; s < 24; s += 8)
                m.darkened = m.darkened || ((v >> s) & 0xFF) < ((grey >> s) & 0xFF);
        }
    return m;
}

// How far a goes above b at most in a channel, and the share of the region's pixels where a is
// darker than b by more than the tolerance in a channel (against every pixel around it in b,
// since edges may sit a pixel apart).
struct Brightness
{
    int above = 0;
    double shareBelow = 0;
};

Brightness AboveBelow(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const Rect& r, int tolerance)
{
    auto darker = [&](uint32_t p, uint32_t q) {
        for (int s = 0; s < 24; s += 8)
            if (int((q >> s) & 0xFF) - int((p >> s) & 0xFF) > tolerance)
                return true;
        return false;
    };
    Brightness out;
    int below = 0;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
            const uint32_t p = a[size_t(y) * kScreenW + x];
            for (int s = 0; s < 24; s += 8)
                out.above = std::max(out.above, int((p >> s) & 0xFF) - int((b[size_t(y) * kScreenW + x] >> s) & 0xFF));
            bool all = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    all = all && darker(p, b[size_t(y + dy) * kScreenW + x + dx]);
            below += all;
        }
    out.shareBelow = double(below) / (r.mWidth * r.mHeight);
    return out;
}

} // namespace

TEST(Particles3D, BothEnginesDrawLikeSoftwareButAdditiveAdds)
{
    ParticleScratch scratch;
    scratch.Write("res/effects.ptc", kSpreading);
    scratch.WriteParams("spark", BuiltInParams(1, -1));
    scratch.WriteParams("puff", BuiltInParams(6, -1));
    for (int32_t bits : {32, 16}) {
        SCOPED_TRACE(bits);
        // Each path rounds its blends its own way; 16-bit pixels round in 5- and 6-bit fields,
        // one 5-bit step being 8 levels.
        const int tolerance = bits == 32 ? 12 : 20;
        const auto hard = Render(bits, true);
        const auto soft = Render(bits, false);
        ASSERT_EQ(hard.size(), 3u);
        ASSERT_EQ(soft.size(), 3u);
        for (size_t f = 0; f < hard.size(); ++f) {
            SCOPED_TRACE(f);
            for (const Placed& p : kEffects) {
                SCOPED_TRACE(p.name);
                const Marks hardMarks = MarksOnGrey(hard[f], p.region);
                const Marks softMarks = MarksOnGrey(soft[f], p.region);
                EXPECT_GT(hardMarks.drawn, 20);
                EXPECT_GT(softMarks.drawn, 20);
                if (!p.additive) {
                    // The samplers place a particle's edge a fraction of a pixel apart, and software
                    // leaves out the last source row and column of a rotated or scaled draw: the
                    // edges may differ, the rest agrees.
                    const RegionDifference d = Compare(hard[f], soft[f], p.region, tolerance);
                    EXPECT_LE(d.shareOver, kEdgeShare) << "worst difference " << d.worst;
                } else {
                    // Adding never darkens the screen, and it is never darker than blending the
                    // same particle, which is what software does here.
                    EXPECT_FALSE(hardMarks.darkened);
                    const Brightness b = AboveBelow(hard[f], soft[f], p.region, tolerance);
                    EXPECT_LE(b.shareBelow, 0.01);
                    EXPECT_GT(b.above, 40);
                }
            }
        }
    }
}

// One additive particle of each engine on the grey 3-D screen: its middle is the grey plus the
// particle's colour, clamped.
TEST(Particles3D, OneAdditiveParticleOfEachEngineAddsItsColour)
{
    ParticleScratch scratch;
    scratch.Write("res/effects.ptc", R"(PTC1
emitter one
  type o
    rate 100
    life 10 10
    size 16 16
    color 204060 204060
    intensive 1
    texture disc 16 FFFFFF
  end
end
)");
    ParticleParams f;
    f.mRate = 100;
    f.mDuration = -1;
    f.mLifeMin = f.mLifeMax = 10;
    f.mScaleStart = f.mScaleEnd = 1;
    f.mBlend = 1;
    f.mFixedCell = 2; // 3 * 0x203040 = 0x6090C0
    for (int c = 0; c < 4; ++c)
        f.mStartColor[c] = f.mEndColor[c] = 1;
    f.mStartColor[1] = f.mEndColor[1] = 0.5f; // green halved: 0x90 * 127 / 255 = 0x47
    scratch.WriteParams("one", f);

    D3DTest::Display3D display(32, true);
    ASSERT_EQ(display.result, DDInterface::RESULT_OK) << display.dd->mErrorString;
    DDImage* screen = display.dd->mScreenImage;
    ASSERT_TRUE(screen->DrawsIn3D());
    PartsImage parts(4, 1, 8);
    OpenParticleFiles();
    srand(3);
    struct Case
    {
        const char* name;
        bool builtIn;
        uint32_t added; // 0xRRGGBB over the grey
    };
    for (const Case& c : {Case{"one", true, 0x6047C0u}, Case{"one", false, 0x204060u}}) {
        SCOPED_TRACE(c.builtIn);
        std::unique_ptr<ParticlesCommon> e(c.builtIn ? static_cast<ParticlesCommon*>(new Particles(c.name))
                                                     : new Particles2(c.name, 0));
        e->StartAt(Vector2F(100, 100));
        e->Update(0.01f);
        screen->FillRectangle(Rect(0, 0, 200, 200), kGrey, DRAWMODE_NORMAL);
        const uint32_t grey = display.Pixels()[0];
        Graphics g(screen);
        e->Draw(&g);
        const uint32_t got = display.Pixels()[size_t(100) * kScreenW + 100];
        for (int s = 0; s < 24; s += 8) {
            const int want = std::min(255, int((grey >> s) & 0xFF) + int((c.added >> s) & 0xFF));
            EXPECT_NEAR(int((got >> s) & 0xFF), want, 3) << "bits " << s << " got " << std::hex << got;
        }
    }
    ShutdownParticleFiles();
}
