// The built-in engine: the parameter file, emission, motion, the cell shown and the draw.
#include "ParticlesTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/particles/Particles.h"
#include "platform/win32/WinRand.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace Pavo;

namespace {

// Builds the baseline parameters each test edits: 100 particles a second, endless duration (-1), a
// life of exactly 1 s, scale 1 and opaque white from start to end. One 0.01 s step therefore emits
// one particle.
ParticleParams Basic()
{
    ParticleParams f;
    f.mRate = 100;
    f.mDuration = -1;
    f.mLifeMin = f.mLifeMax = 1;
    f.mScaleStart = f.mScaleEnd = 1;
    f.mBlend = 6;
    for (int c = 0; c < 4; ++c)
        f.mStartColor[c] = f.mEndColor[c] = 1;
    return f;
}

// Follows the mNext links from FirstParticle, so the vector keeps the engine's list order. The
// tests read index 0 as the oldest particle and the tail as the newest.
std::vector<const Particle*> Live(const Particles& e)
{
    std::vector<const Particle*> out;
    for (const Particle* p = e.FirstParticle(); p; p = p->mNext)
        out.push_back(p);
    return out;
}

// srand(11) seeds the random jitter so particle positions repeat between runs. scratch makes a
// temporary folder the current directory. parts installs a 4 x 2 strip of 8-pixel cells, eight
// cells in all, as IMAGE_PARTS.
class ParticlesEngine : public ::testing::Test
{
protected:
    void SetUp() override { srand(11); }
    ParticleScratch scratch;
    PartsImage parts{4, 2, 8};
};

} // namespace

TEST(ParticleParamsFile, ReadsLittleEndianFieldsAndMendsBadValues)
{
    ParticleParams f = Basic();
    f.mFixedCell = -3;
    f.mRate = 123456; // above the limit
    f.mDirection = 1.25f;
    f.mFollowsMotion = 1;
    f.mTangentialMax = 7.5f;
    f.mEndColor[2] = 0.25f;
    f.mAlphaVariation = 0.5f;
    uint8_t bytes[128];
    // -3 written little-endian puts 0xFD in byte 0 and 0xFF in byte 1. The follows-motion flag
    // lands in byte 28.
    f.Write(bytes);
    EXPECT_EQ(bytes[0], 0xFD);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[28], 1);
    const float infinity = std::numeric_limits<float>::infinity();
    // Overwrites the speed-max field after Write, so Read meets a non-finite value and must
    // replace it with 0.
    std::memcpy(bytes + 36, &infinity, 4); // speed max

    ParticleParams read;
    read.Read(bytes, sizeof bytes);
    EXPECT_EQ(read.mFixedCell, -3);
    // The 123456 written comes back clamped to 10000. A negative rate comes back as 0, as the end
    // of this test shows.
    EXPECT_EQ(read.mRate, 10000);
    EXPECT_EQ(read.mDirection, 1.25f);
    EXPECT_EQ(read.mFollowsMotion, 1);
    EXPECT_EQ(read.mTangentialMax, 7.5f);
    EXPECT_EQ(read.mEndColor[2], 0.25f);
    EXPECT_EQ(read.mAlphaVariation, 0.5f);
    EXPECT_EQ(read.mSpeedMax, 0.0f); // not finite: 0

    // A short file: only whole fields it reaches are read; the rest keep their start values.
    ParticleParams shortRead;
    // With 98 bytes, bytes 96..99 are not whole, so mStartColor[2] and every field after it keep
    // the values of a fresh ParticleParams. Here those are 0 for blue and 1 for the alphas.
    shortRead.Read(bytes, 98);
    EXPECT_EQ(shortRead.mStartColor[1], 1.0f); // bytes 92..95
    EXPECT_EQ(shortRead.mStartColor[2], 0.0f); // bytes 96..99, cut
    EXPECT_EQ(shortRead.mStartColor[3], 1.0f);
    EXPECT_EQ(shortRead.mEndColor[3], 1.0f);
    f.mRate = -5;
    f.Write(bytes);
    read.Read(bytes, 128);
    EXPECT_EQ(read.mRate, 0);
}

TEST_F(ParticlesEngine, MissingOrUnsafeNamesAreNotLoaded)
{
    scratch.WriteParams("ok", Basic());
    // A real file sits at data/escape. The "..\\escape" and "../escape" names fail only because of
    // the path, not because the file is absent.
    scratch.Write("data/escape", std::string(128, '\0'));
    EXPECT_TRUE(Particles("ok").IsLoaded());
    for (const char* name : {"missing", "..\\escape", "../escape", "sub/ok", "c:ok", ""})
        EXPECT_FALSE(Particles(name).IsLoaded()) << name;
    // A short file still counts as loaded.
    scratch.WriteParams("short", Basic(), 10);
    Particles shortFile("short");
    EXPECT_TRUE(shortFile.IsLoaded());
    EXPECT_EQ(shortFile.GetParams().mRate, 100);
    EXPECT_EQ(shortFile.GetParams().mLifeMax, 0.0f);
    EXPECT_EQ(shortFile.GetParams().mStartColor[3], 1.0f);
}

TEST_F(ParticlesEngine, EdgeCases)
{
    struct Case
    {
        const char* name;
        float duration;
        int rate;
        int updates;
        int expectLive;
        bool expectFinished;
    };
    const Case cases[] = {
        // 50 per second in 0.01 s steps: one every second update.
        {"rate 50", -1, 50, 9, 4, false},
        {"rate 50, ten updates", -1, 50, 10, 5, false},
        // Endless: never finishes by itself.
        {"duration -1", -1, 100, 300, 100, false},
        // Duration 0: stopped in the first update before any particle.
        {"duration 0", 0, 100, 1, 0, true},
        {"duration 0.055", 0.055f, 100, 10, 5, false},
    };
    for (const Case& c : cases) {
        ParticleParams f = Basic();
        f.mDuration = c.duration;
        f.mRate = c.rate;
        // Keeps each death clear of 1.0 s, where a hundred float sums of 0.01 could land on either
        // side. It also caps the endless case at 100 live particles: one born per step, each gone
        // before its hundredth step.
        f.mLifeMin = f.mLifeMax = 0.995f; // clear of the step sums' rounding
        scratch.WriteParams("e", f);
        Particles e("e");
        EXPECT_FALSE(e.IsFinished()) << c.name; // never started: not finished
        e.Start();
        for (int i = 0; i < c.updates; ++i)
            e.Advance(0.01f);
        EXPECT_EQ(e.GetLiveCount(), c.expectLive) << c.name;
        EXPECT_EQ(e.IsFinished(), c.expectFinished) << c.name;
    }
    // Endless emission ends after StopEmitting and the last particle's death.
    scratch.WriteParams("endless", Basic());
    Particles e("endless");
    e.Start();
    // An endless duration shows as the kClockEndless sentinel rather than a countdown.
    EXPECT_EQ(e.GetClock(), Particles::kClockEndless);
    for (int i = 0; i < 50; ++i)
        e.Advance(0.01f);
    e.StopEmitting();
    e.Advance(0.01f);
    // One step after StopEmitting, the particles are still alive. The next 100 steps (1 s) outlast
    // the 0.995 s life, and only then is the effect finished.
    EXPECT_FALSE(e.IsFinished());
    for (int i = 0; i < 100; ++i)
        e.Advance(0.01f);
    EXPECT_TRUE(e.IsFinished());
    // Start again begins emitting anew.
    e.Start();
    e.Advance(0.01f);
    // Start resets emission, so one step again gives exactly one particle.
    EXPECT_EQ(e.GetLiveCount(), 1);
}

TEST_F(ParticlesEngine, MovingWhileEmittingLeavesATrailAndAfterStoppingJumps)
{
    ParticleParams f = Basic();
    f.mRate = 1000; // ten per update
    scratch.WriteParams("trail", f);
    Particles e("trail");
    e.StartAt(Vector2F(0, 0));
    e.Advance(0.01f);
    const int before = e.GetLiveCount();
    // Moving without carrying while emitting places the next step's ten particles along the path
    // from 0 to 100. They are not all put at the new position.
    e.MoveTo(Vector2F(100, 0), false);
    e.Advance(0.01f);
    auto live = Live(e);
    ASSERT_EQ(live.size(), static_cast<size_t>(before + 10));
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = before; i < live.size(); ++i) {
        lo = std::min(lo, live[i]->mX);
        hi = std::max(hi, live[i]->mX);
    }
    // Spread along the way (within the 2-pixel jitter), not bunched at the end.
    EXPECT_LT(lo, 30);
    EXPECT_GT(hi, 70);
    // The older ones stayed where they were.
    EXPECT_LT(live[0]->mX, 3);

    // Moving the live particles along shifts them all.
    const float x0 = live[0]->mX;
    // Carrying shifts existing particles by the move, 100 to 110, so x grows by exactly 10.
    e.MoveTo(Vector2F(110, 0), true);
    EXPECT_EQ(live[0]->mX, x0 + 10);

    e.StopEmitting();
    // The move happens while not emitting, so no trail is laid. After Start, the ten new particles
    // appear at 500 within the 2-pixel jitter.
    e.MoveTo(Vector2F(500, 0), false);
    e.Start();
    e.Advance(0.01f);
    live = Live(e);
    for (size_t i = live.size() - 10; i < live.size(); ++i)
        EXPECT_NEAR(live[i]->mX, 500, 2.01f);
}

TEST_F(ParticlesEngine, ColourWithoutVariationRunsFromStartToEnd)
{
    ParticleParams f = Basic();
    f.mRate = 100;
    f.mLifeMin = f.mLifeMax = 0.5f;
    const float start[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    const float end[4] = {1.0f, 0.0f, 0.5f, 0.0f};
    std::memcpy(f.mStartColor, start, sizeof start);
    std::memcpy(f.mEndColor, end, sizeof end);
    scratch.WriteParams("fade", f);
    Particles e("fade");
    e.Start();
    e.Advance(0.01f);
    const Particle* p = e.FirstParticle();
    ASSERT_NE(p, nullptr);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(p->mColor[c], start[c]) << c;
    for (int i = 0; i < 49; ++i)
        e.Advance(0.01f);
    // Just before its death it has all but reached the end colour, alpha included.
    ASSERT_EQ(e.FirstParticle(), p);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(p->mColor[c], end[c] + (start[c] - end[c]) * 0.02f, 1e-4) << c;
}

TEST_F(ParticlesEngine, AParticleAtTheEmitterGetsNoRadialOrTangentialPush)
{
    ParticleParams f = Basic();
    f.mRadialMin = f.mRadialMax = 1000;
    f.mTangentialMin = f.mTangentialMax = 1000;
    f.mRate = 100;
    scratch.WriteParams("push", f);
    Particles e("push");
    e.StartAt(Vector2F(0, 0));
    e.Advance(0.01f);
    Particle* p = const_cast<Particle*>(e.FirstParticle());
    ASSERT_NE(p, nullptr);
    p->mX = 0;
    p->mY = 0;
    p->mVelX = p->mVelY = 0;
    e.StopEmitting();
    e.Advance(0.01f);
    // At distance zero there is no direction to push along, so a push of 1000 still leaves the
    // particle at the origin.
    EXPECT_EQ(p->mX, 0.0f);
    EXPECT_EQ(p->mY, 0.0f);
    // Off the emitter: pushed away by radial (x) and clockwise by tangential (y).
    p->mX = 10;
    e.Advance(0.01f);
    EXPECT_GT(p->mX, 10.0f);
    EXPECT_GT(p->mY, 0.0f);
}

TEST_F(ParticlesEngine, CellsOverLifeAndGuardedIndices)
{
    ParticleParams f = Basic();
    f.mFixedCell = 5;
    scratch.WriteParams("cells", f);
    Particle p{};
    p.mLife = 1;
    {
        Particles e("cells");
        EXPECT_EQ(e.CellIndex(p), 5);
        f.mFixedCell = 99;
        scratch.WriteParams("cells", f);
        // A fixed cell of 99 is clamped to the last of the eight cells, 7.
        EXPECT_EQ(Particles("cells").CellIndex(p), 7); // clamped into the 8 cells
    }
    {
        // Each block's strip replaces the fixture's as IMAGE_PARTS. Its destructor leaves the
        // global null. With an animation on the strip, the cell follows age, not the fixed cell.
        PartsImage once(4, 2, 8, ImageAnimation::ANIM_ONCE);
        Particles e("cells");
        std::vector<int> shown;
        for (float age : {0.0f, 0.13f, 0.25f, 0.5f, 0.99f})
            shown.push_back((p.mAge = age, e.CellIndex(p)));
        // ANIM_ONCE maps age / life over the eight cells and rounds down. For example, 0.13 * 8 =
        // 1.04 gives cell 1, and 0.99 * 8 = 7.92 gives cell 7.
        EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 4, 7}));
        p.mAge = std::numeric_limits<float>::quiet_NaN();
        EXPECT_EQ(e.CellIndex(p), 0);
        p.mAge = 0.5f;
        p.mLife = 0; // infinite share of the life
        EXPECT_EQ(e.CellIndex(p), 7);
        p.mLife = 1;
    }
    {
        PartsImage loop(4, 2, 8, ImageAnimation::ANIM_LOOP, 5);
        Particles e("cells");
        p.mAge = 0.47f; // 47 hundredths / 5 = 9 -> 9 mod 8
        EXPECT_EQ(e.CellIndex(p), 1);
        PartsImage noDelay(4, 2, 8, ImageAnimation::ANIM_LOOP, 0);
        Particles zero("cells");
        p.mAge = 0.03f; // a delay of 0 counts as 1
        // With the delay taken as 1, 3 hundredths of age give cell 3. An age of 1e30 must still
        // wrap into 0..7.
        EXPECT_EQ(zero.CellIndex(p), 3);
        p.mAge = 1e30f;
        const int huge = zero.CellIndex(p);
        EXPECT_GE(huge, 0);
        EXPECT_LT(huge, 8);
    }
}

TEST_F(ParticlesEngine, DrawsOneCellPerParticleAndRestoresTheMode)
{
    ParticleParams f = Basic();
    // Cell 6 of a four-column strip is column 6 % 4 = 2 and row 6 / 4 = 1.
    f.mFixedCell = 6; // column 2, row 1
    f.mRate = 100;
    f.mLifeMin = f.mLifeMax = 10;
    const float tint[4] = {1.0f, 0.5f, 1.0f, 1.0f};
    std::memcpy(f.mStartColor, tint, sizeof tint);
    std::memcpy(f.mEndColor, tint, sizeof tint);
    scratch.WriteParams("one", f);
    Particles e("one");
    e.StartAt(Vector2F(20, 20));
    e.Advance(0.01f);
    ASSERT_EQ(e.GetLiveCount(), 1);
    Particle* p = const_cast<Particle*>(e.FirstParticle());
    p->mX = 20;
    p->mY = 20;

    MemoryImage dest;
    dest.CreateBlank(40, 40);
    Graphics g(&dest);
    g.mDrawMode = DRAWMODE_ADDITIVE;
    e.Draw(&g);
    // Draw must leave the caller's draw mode and colorize flag as it found them.
    EXPECT_EQ(g.mDrawMode, DRAWMODE_ADDITIVE);
    EXPECT_FALSE(g.mColorizeImages);
    // Cell 6 is 7 * 0x203040 = 0xE151C0; green halved by the colour (255 * 0.5 -> 127).
    const int expected[4] = {0xFF, 0xE1, 0x51 * 127 / 255, 0xC0};
    const uint32_t got = dest.GetPixelAt(20, 20);
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(static_cast<int>((got >> (24 - 8 * c)) & 0xFF), expected[c], 2) << c;
    EXPECT_EQ(dest.GetPixelAt(5, 5), 0u);
    EXPECT_EQ(dest.GetPixelAt(25, 20) >> 24, 0u); // 8 wide: ends before x = 24
    // Without "IMAGE_PARTS" nothing is drawn.
    Pavo::IMAGE_PARTS = nullptr;
    Particles blind("one");
    blind.StartAt(Vector2F(5, 5));
    blind.Advance(0.01f);
    MemoryImage other;
    other.CreateBlank(10, 10);
    Graphics g2(&other);
    blind.Draw(&g2);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(other.GetPixels()[i], 0u);
}

TEST(ParticlesHelpers, ColourAndAngleConversions)
{
    const float in[4] = {0.5f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    const Color c = FloatColorToColor(in);
    // 0.5 * 255 = 127.5 comes out as 127. Values above 1 clamp to 255, and negatives and NaN give
    // 0.
    EXPECT_EQ(c.mRed, 127);
    EXPECT_EQ(c.mGreen, 255);
    EXPECT_EQ(c.mBlue, 0);
    EXPECT_EQ(c.mAlpha, 0);
    // (1, 0) gives a quarter turn and (0, -1) a half turn.
    EXPECT_FLOAT_EQ(VectorAngle(Vector2F(1, 0)), 1.5707964f);
    EXPECT_FLOAT_EQ(VectorAngle(Vector2F(0, -1)), 3.1415927f);
}
