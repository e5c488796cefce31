// The library adapter: the start-up walk, effects by name from the first file, the steps of
// interpolating and fixed-step emitters, moving, rewinding and freeing emitters.
#include "LibraryEffectsFixture.h"

#include "framework/log/ProcessLog.h"
#include "framework/particles/Particles2.h"
#include "framework/particles/ParticlesCommon.h"
#include "platform/magic/MagicCounters.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace Pavo;

namespace {

std::vector<MAGIC_PARTICLE> LibraryParticles(HM_EMITTER e)
{
    std::vector<MAGIC_PARTICLE> out;
    for (int i = 0; i < Magic_GetParticlesTypeCount(e); ++i) {
        Magic_LockParticlesType(e, i);
        while (MAGIC_PARTICLE* p = Magic_GetNextParticle())
            out.push_back(*p);
        Magic_UnlockParticlesType();
    }
    return out;
}

} // namespace

TEST_F(LibraryEffects, WalkMakesAGroupPerEmitterAndPerFolderWithEmitters)
{
    const auto& files = GetEmitterFiles();
    ASSERT_EQ(files.size(), 2u); // the broken file is skipped; ".PTC" counts
    const EmitterFile& first = *files[0];
    EXPECT_NE(first.mFile, 0);
    // Seven emitters, "empty" (folders without emitters) adds nothing, "group" one group of two.
    ASSERT_EQ(first.mGroupCount, 8);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(first.mGroups[static_cast<size_t>(i)]->mEmitterCount, 1) << i;
    EXPECT_EQ(first.mGroups[7]->mEmitterCount, 2);
    EXPECT_EQ(files[1]->mGroupCount, 1);
    // After the walk the file is back at its root: names of the root load.
    Particles2 glow("glow", 0);
    EXPECT_NE(glow.GetEmitter(), 0);
}

TEST_F(LibraryEffects, EffectsByNameComeFromTheFirstFileAndOnlyMissingOnesAreLogged)
{
    const std::string logPath = scratch.Root() + "/log.html";
    ProcessLogWin32* log = Singletone<ProcessLog>::Instance();
    log->Open(logPath.c_str());
    {
        std::unique_ptr<ParticlesCommon> glow(CreateParticleEffect("glow"));
        EXPECT_FALSE(glow->IsBuiltInEngine());
        EXPECT_NE(static_cast<Particles2*>(glow.get())->GetEmitter(), 0);
        Particles2 second("only_second", 0);
        EXPECT_EQ(second.GetEmitter(), 0);
        // Emitter 0: the library answers false, so a started effect is finished after one update.
        second.Start();
        second.Update(0.01f);
        EXPECT_TRUE(second.IsFinished());
    }
    log->Close();
    std::ifstream in(logPath);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t count = 0;
    for (size_t at = text.find("Particles not loaded"); at != std::string::npos;
         at = text.find("Particles not loaded", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
    // The line names the effect and the file it was looked for in.
    EXPECT_NE(text.find("Particles not loaded: no effect \"only_second\" in \"res\\effects.ptc\""),
              std::string::npos)
        << text;
}

TEST_F(LibraryEffects, FixedStepEmitterAdvancesOneStepPerUpdate)
{
    Particles2 ticker("ticker", 0);
    ticker.Update(0.5f); // not started: nothing
    EXPECT_EQ(Magic_GetPosition(ticker.GetEmitter()), 0.0);
    ticker.Start();
    ticker.Update(0.5f);
    EXPECT_EQ(Magic_GetPosition(ticker.GetEmitter()), 25.0);
    ticker.Update(0.001f);
    EXPECT_EQ(Magic_GetPosition(ticker.GetEmitter()), 50.0);
    Particles2 glow("glow", 0);
    glow.Start();
    glow.Update(0.035f);
    EXPECT_NEAR(Magic_GetPosition(glow.GetEmitter()), 35.0, 1e-4);
}

TEST_F(LibraryEffects, MoveToKeepsOrCarriesTheLiveParticles)
{
    Particles2 ticker("ticker", 0);
    ticker.StartAt(Vector2F(100, 100));
    for (int i = 0; i < 8; ++i)
        ticker.Update(0.01f);
    const auto before = LibraryParticles(ticker.GetEmitter());
    ASSERT_FALSE(before.empty());
    // Carried: the library's records stay, the position moves them on screen.
    ticker.MoveTo(Vector2F(130, 90), true);
    auto now = LibraryParticles(ticker.GetEmitter());
    ASSERT_EQ(now.size(), before.size());
    for (size_t i = 0; i < now.size(); ++i)
        EXPECT_EQ(now[i].x, before[i].x);
    EXPECT_EQ(ticker.GetPosition().mX, 130.0f);
    // Kept: moved back by as much, so they stay where they are on screen.
    ticker.MoveTo(Vector2F(100, 100), false);
    now = LibraryParticles(ticker.GetEmitter());
    for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i].x, before[i].x + 30);
        EXPECT_EQ(now[i].y, before[i].y - 10);
    }
}

TEST_F(LibraryEffects, RewindShowsAMinuteInOneCall)
{
    for (const char* name : {"glow", "ticker"}) {
        Particles2 e(name, 0);
        e.SetLooping(true);
        e.Start();
        e.Rewind(60);
        EXPECT_EQ(Magic_GetPosition(e.GetEmitter()), 60000.0) << name;
        EXPECT_FALSE(LibraryParticles(e.GetEmitter()).empty()) << name;
        EXPECT_FALSE(e.IsFinished());
        e.Update(0.01f);
        EXPECT_FALSE(e.IsFinished()) << name;
    }
}

TEST_F(LibraryEffects, ClonesAreIndependentAndDroppedEffectsFreeTheirParticles)
{
    std::unique_ptr<ParticlesCommon> templ(CreateParticleEffect("ticker"));
    for (int i = 0; i < 20; ++i) {
        std::unique_ptr<ParticlesCommon> copy(CloneParticleEffect(templ.get()));
        copy->StartAt(Vector2F(10, 10));
        for (int k = 0; k < 10; ++k)
            copy->Update(0.01f);
        ASSERT_GT(MagicLiveParticleTotal(), 0);
    }
    EXPECT_EQ(MagicLiveParticleTotal(), 0);
    // The template was never started.
    EXPECT_TRUE(LibraryParticles(static_cast<Particles2*>(templ.get())->GetEmitter()).empty());
    const int32_t emitters = MagicEmitterCount();
    { std::unique_ptr<ParticlesCommon> extra(CloneParticleEffect(templ.get())); }
    EXPECT_EQ(MagicEmitterCount(), emitters);
}
