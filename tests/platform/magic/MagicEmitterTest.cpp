// Emitters of the particle library: steps of interpolating and fixed-step emitters, the end of the
// animation, looping, rewinding, duplicates, the locked type's particles, stale handles, and that a
// run is repeatable from the seed.
#include "MagicTestSupport.h"

#include "platform/magic/Magic.h"
#include "platform/magic/MagicCounters.h"
#include "platform/magic/PtcDefinition.h"
#include "platform/win32/WinRand.h"

#include <cmath>
#include <vector>

namespace {

const char* kEffects = R"(PTC1
emitter burst
  length 0.5
  step 10
  position 5 -3
  type sparks
    rate 100
    life 0.2 0.2
    speed 100 100
    direction 90
    texture disc 8 FFFFFF
  end
end
emitter ticker
  interpolation 0
  step 25
  length 10
  type dots
    rate 40
    life 1 1
    texture spark 4 FF8000
  end
end
emitter delayed
  delay 0.25
  length 1
  loop 1
  type t
    rate 10
    life 0.5 0.5
  end
end
)";

class MagicEmitter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        srand(1);
        ASSERT_EQ(Magic_OpenFile(scratch.Write("fx.ptc", kEffects).c_str(), &file), MAGIC_SUCCESS);
    }
    void TearDown() override
    {
        Magic_CloseFile(file);
        EXPECT_EQ(MagicLiveParticleTotal(), 0);
    }
    HM_EMITTER Load(const char* name)
    {
        HM_EMITTER e = 0;
        EXPECT_EQ(Magic_LoadEmitter(file, name, &e), MAGIC_SUCCESS);
        return e;
    }
    static std::vector<MAGIC_PARTICLE> Particles(HM_EMITTER e, int type)
    {
        std::vector<MAGIC_PARTICLE> out;
        Magic_LockParticlesType(e, type);
        while (MAGIC_PARTICLE* p = Magic_GetNextParticle())
            out.push_back(*p);
        Magic_UnlockParticlesType();
        return out;
    }

    PtcScratch scratch;
    HM_FILE file = 0;
};

} // namespace

TEST_F(MagicEmitter, InterpolatingEmitterStepsEmitsMovesAndEnds)
{
    HM_EMITTER e = Load("burst");
    EXPECT_TRUE(Magic_IsInterpolationMode(e));
    EXPECT_EQ(Magic_GetUpdateTime(e), 10.0);
    float x = 0, y = 0;
    Magic_GetEmitterPosition(e, &x, &y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, -3.0f);
    // 100 per second over 35 ms in steps of at most 10: 10 + 10 + 10 + 5 ms, one particle per 10.
    EXPECT_TRUE(Magic_Update(e, 35));
    EXPECT_EQ(Magic_GetPosition(e), 35.0);
    auto live = Particles(e, 0);
    ASSERT_EQ(live.size(), 3u);
    // Direction 90 is to the right: the oldest, made in the first step, moved 1 + 1 + 0.5 pixels.
    EXPECT_NEAR(live[0].x, 2.5f, 1e-4);
    EXPECT_NEAR(live[0].y, 0.0f, 1e-4);
    EXPECT_EQ(live[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(live[0].size, 16.0f);
    // After 0.5 s no more are made; the last dies 0.2 s later and the update reports the end.
    EXPECT_TRUE(Magic_Update(e, 500));
    EXPECT_FALSE(Magic_Update(e, 200));
    EXPECT_TRUE(Particles(e, 0).empty());
}

TEST_F(MagicEmitter, FixedStepEmitterAdvancesInWholeStepsAndCarriesTheRest)
{
    HM_EMITTER e = Load("ticker");
    EXPECT_FALSE(Magic_IsInterpolationMode(e));
    const double step = Magic_GetUpdateTime(e);
    EXPECT_EQ(step, 25.0);
    Magic_Update(e, step);
    EXPECT_EQ(Magic_GetPosition(e), 25.0);
    Magic_Update(e, 10); // no whole step yet
    EXPECT_EQ(Magic_GetPosition(e), 25.0);
    Magic_Update(e, 40); // 50 ms carried: two steps
    EXPECT_EQ(Magic_GetPosition(e), 75.0);
    Magic_Update(e, 20); // 20 left over
    Magic_SetPosition(e, 0); // clears the carried time and the particles
    Magic_Update(e, 20);
    EXPECT_EQ(Magic_GetPosition(e), 0.0);
    EXPECT_TRUE(Particles(e, 0).empty());
}

TEST_F(MagicEmitter, InterruptEndsOnceTheLiveOnesAreGone)
{
    HM_EMITTER e = Load("ticker");
    for (int i = 0; i < 10; ++i)
        Magic_Update(e, 25);
    ASSERT_FALSE(Particles(e, 0).empty());
    Magic_SetInterrupt(e, true);
    int updates = 0;
    while (Magic_Update(e, 25))
        ++updates;
    // No new particles: the last of life 1 s dies within 40 steps.
    EXPECT_LE(updates, 40);
    EXPECT_GE(updates, 30);
}

TEST_F(MagicEmitter, LoopingRunsOnAndHugeUpdatesCostOnlyTheLastCycle)
{
    HM_EMITTER e = Load("delayed");
    EXPECT_EQ(Magic_GetInterval1(e), 250.0);
    // Nothing before the start delay.
    Magic_Update(e, 240);
    EXPECT_TRUE(Particles(e, 0).empty());
    // A day in one call: ends quickly, still running, with a steady number of particles.
    EXPECT_TRUE(Magic_Update(e, 86400000.0));
    EXPECT_EQ(Magic_GetPosition(e), 240.0 + 86400000.0);
    const size_t steady = Particles(e, 0).size();
    EXPECT_GE(steady, 4u);
    EXPECT_LE(steady, 6u);
    // Without looping it ends once past its cycle and its particles.
    Magic_SetLoopMode(e, MAGIC_NOLOOP);
    Magic_SetPosition(e, 0);
    EXPECT_TRUE(Magic_Update(e, 1000));
    EXPECT_FALSE(Magic_Update(e, 1000));
}

TEST_F(MagicEmitter, AHugeUpdateOfAHeavyEmitterIsClampedLoggedAndPlaysOn)
{
    // 1000 a second for an hour each, looping: steady at the live limit only after 10 s. Within
    // the limit an update may step it (1 + 2 x 10000 live per step bound) this many times.
    const std::string heavy = "  loop 1\n  length 3600\n  type t\n    rate 1000\n    life 3600 3600\n  end\nend\n";
    HM_FILE more = 0;
    ASSERT_EQ(Magic_OpenFile(scratch.Write("heavy.ptc", "PTC1\nemitter smooth\n" + heavy +
                                                        "emitter stepped\n  interpolation 0\n" + heavy)
                                 .c_str(),
                             &more),
              MAGIC_SUCCESS);
    const int64_t steps = Pavo::Magic::kMaxParticleStepsPerUpdate / (1 + 2 * 10000);
    for (const char* name : {"smooth", "stepped"}) {
        SCOPED_TRACE(name);
        HM_EMITTER e = 0;
        ASSERT_EQ(Magic_LoadEmitter(more, name, &e), MAGIC_SUCCESS);
        const int64_t work = MagicParticleStepTotal();
        const int64_t clamps = MagicClampedUpdateCount();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(Magic_Update(e, 1e7));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "magic: emitter " + std::string(name) + ": an update of 10000000 ms simulates only its last " +
                      std::to_string(steps * 10) + " ms (at most 4000000 particle-steps a call)\n");
        EXPECT_LE(MagicParticleStepTotal() - work, Pavo::Magic::kMaxParticleStepsPerUpdate);
        EXPECT_EQ(MagicClampedUpdateCount(), clamps + 1);
        // The whole time has passed; what shows is the last part simulated, 10 born per step.
        EXPECT_EQ(Magic_GetPosition(e), 1e7);
        EXPECT_EQ(Particles(e, 0).size(), static_cast<size_t>(steps * 10));
        // Frame by frame it goes on unclamped.
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Magic_Update(e, 10));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Particles(e, 0).size(), static_cast<size_t>(steps * 10 + 30));
        EXPECT_EQ(MagicClampedUpdateCount(), clamps + 1);
        // Showing it as if it had run for a minute is clamped the same way.
        Magic_SetPosition(e, 0);
        ::testing::internal::CaptureStderr();
        Magic_Update(e, 60000);
        EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Particles(e, 0).size(), static_cast<size_t>(steps * 10));
    }
    Magic_CloseFile(more);
}

TEST_F(MagicEmitter, DuplicatesShareDefinitionAndTextureIdButNotTime)
{
    HM_EMITTER e = Load("burst");
    Magic_SetLoopMode(e, MAGIC_LOOP);
    Magic_Update(e, 100);
    HM_EMITTER d = 0;
    ASSERT_EQ(Magic_DuplicateEmitter(e, &d), MAGIC_SUCCESS);
    EXPECT_EQ(Magic_GetPosition(d), 0.0);
    EXPECT_TRUE(Particles(d, 0).empty());
    // Looping came along: past the half second it still emits.
    Magic_Update(d, 800);
    EXPECT_FALSE(Particles(d, 0).empty());
    Magic_LockParticlesType(e, 0);
    Magic_SetTextureID(7);
    Magic_UnlockParticlesType();
    Magic_LockParticlesType(d, 0);
    EXPECT_EQ(Magic_GetTextureID(), 7);
    EXPECT_FALSE(Magic_IsIntensive());
    Magic_UnlockParticlesType();
    HM_EMITTER none = 5;
    EXPECT_EQ(Magic_DuplicateEmitter(0, &none), MAGIC_ERROR);
    EXPECT_EQ(none, 0);
}

TEST_F(MagicEmitter, MoveParticleMovesTheLastReturned)
{
    HM_EMITTER e = Load("burst");
    Magic_Update(e, 30);
    const auto before = Particles(e, 0);
    ASSERT_EQ(before.size(), 3u);
    Magic_LockParticlesType(e, 0);
    Magic_GetNextParticle();
    Magic_GetNextParticle();
    Magic_MoveParticle(10, -20);
    Magic_UnlockParticlesType();
    Magic_MoveParticle(1000, 1000); // nothing locked: nothing moves
    const auto after = Particles(e, 0);
    EXPECT_EQ(after[0].x, before[0].x);
    EXPECT_EQ(after[1].x, before[1].x + 10);
    EXPECT_EQ(after[1].y, before[1].y - 20);
    EXPECT_EQ(after[2].y, before[2].y);
}

TEST_F(MagicEmitter, StaleAndNullHandlesDoNothing)
{
    HM_EMITTER e = Load("burst");
    ASSERT_EQ(Magic_UnloadEmitter(e), MAGIC_SUCCESS);
    for (HM_EMITTER h : {HM_EMITTER(0), e, HM_EMITTER(-4)}) {
        EXPECT_FALSE(Magic_Update(h, 10));
        EXPECT_EQ(Magic_GetParticlesTypeCount(h), 0);
        EXPECT_EQ(Magic_GetPosition(h), 0.0);
        EXPECT_EQ(Magic_GetUpdateTime(h), 0.0);
        EXPECT_EQ(Magic_LockParticlesType(h, 0), MAGIC_ERROR);
        EXPECT_EQ(Magic_UnloadEmitter(h), MAGIC_ERROR);
        float x = 1, y = 1;
        Magic_GetEmitterPosition(h, &x, &y);
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
    }
}

TEST_F(MagicEmitter, UnloadingRunningEmittersFreesTheirParticles)
{
    for (int i = 0; i < 50; ++i) {
        HM_EMITTER e = Load("ticker");
        HM_EMITTER d = 0;
        Magic_DuplicateEmitter(e, &d);
        Magic_Update(e, 500);
        Magic_Update(d, 500);
        ASSERT_GT(MagicLiveParticleTotal(), 0);
        Magic_UnloadEmitter(e);
        Magic_UnloadEmitter(d);
        ASSERT_EQ(MagicLiveParticleTotal(), 0);
    }
}

TEST_F(MagicEmitter, SameSeedSameParticles)
{
    auto run = [&] {
        srand(42);
        HM_EMITTER e = Load("ticker");
        for (int i = 0; i < 20; ++i)
            Magic_Update(e, 25);
        auto out = Particles(e, 0);
        Magic_UnloadEmitter(e);
        return out;
    };
    const auto a = run();
    const auto b = run();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].angle, b[i].angle);
        EXPECT_EQ(a[i].color, b[i].color);
    }
}
