// The particle writer's output read back as the program reads it: every particle file opens and
// walks, every sample effect loads by name with its engine, finishes unless looped, and every
// library texture sits at its exact place in its sheet.
#include "GlobalLayerFixture.h"

#include "framework/particles/Particles.h"
#include "framework/particles/Particles2.h"
#include "platform/magic/MagicCounters.h"
#include "platform/magic/PtcDefinition.h"

#include <cstdlib>
#include <map>
#include <memory>

using namespace Pavo;

namespace {

// Two clusters named as content that declares them passes them to the writer.
int RunWriter(const std::string& folder)
{
    const std::string command = std::string(PAVO_PTCGEN) + " '" + folder + "' manor garden";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SampleContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(RunWriter(scratch.Root()), 0);
        srand(9);
        OpenParticleFiles();
    }
    void TearDown() override { ShutdownParticleFiles(); }

    ParticleScratch scratch;
    PartsImage parts{4, 2, 16};
};

} // namespace

TEST_F(SampleContent, EveryFileOpensAndWalks)
{
    const auto& files = GetEmitterFiles();
    ASSERT_EQ(files.size(), 2u); // effects.ptc, then extras.ptc
    EXPECT_EQ(files[0]->mGroupCount, 7); // with the hidden-object library's "flame"
    // extras: "ambient" (fireflies and drips, its empty folder adds nothing), "ui", "dust".
    ASSERT_EQ(files[1]->mGroupCount, 3);
    EXPECT_EQ(files[1]->mGroups[0]->mEmitterCount, 2);
    for (const EmitterFile* file : files)
        for (const EmitterGroup* group : file->mGroups)
            for (HM_EMITTER e : group->mEmitters)
                EXPECT_NE(e, 0);
}

TEST_F(SampleContent, EverySampleNameLoadsWithItsEngineAndEnds)
{
    struct Case
    {
        const char* name;
        bool builtIn;
    };
    const Case cases[] = {{"notebook", true},    {"lightarrow", true}, {"clock_big", true},   {"clock_small", true},
                          {"Hint", false},       {"1_Sky", false},     {"12_lght_l", false},  {"hg_house_2", false},
                          {"flash_manor", false}, {"flash_garden", false}};
    for (const Case& c : cases) {
        std::unique_ptr<ParticlesCommon> effect(CreateParticleEffect(c.name));
        ASSERT_EQ(effect->IsBuiltInEngine(), c.builtIn) << c.name;
        if (!c.builtIn) {
            EXPECT_NE(static_cast<Particles2*>(effect.get())->GetEmitter(), 0) << c.name;
        }
        effect->StartAt(Vector2F(100, 100));
        int updates = 0;
        while (!effect->IsFinished() && updates < 3000) {
            effect->Update(0.01f);
            ++updates;
        }
        EXPECT_TRUE(effect->IsFinished()) << c.name << " runs without end unless looped";
        EXPECT_GT(updates, 5) << c.name;
    }
    // The names of the second file are not served.
    Particles2 fireflies("fireflies", 0);
    EXPECT_EQ(fireflies.GetEmitter(), 0);
}

TEST_F(SampleContent, EveryTextureSitsAtItsExactSheetPlace)
{
    int checked = 0;
    for (const EmitterFile* file : GetEmitterFiles()) {
        for (const EmitterGroup* group : file->mGroups) {
            for (HM_EMITTER e : group->mEmitters) {
                for (int type = 0; type < Magic_GetParticlesTypeCount(e); ++type) {
                    Magic_LockParticlesType(e, type);
                    int x = 0;
                    for (int i = 0; i < Magic_GetTextureCount(); ++i) {
                        const MAGIC_TEXTURE* t = Magic_GetTexture(i);
                        const float sw = static_cast<float>(t->sheetWidth), sh = static_cast<float>(t->sheetHeight);
                        EXPECT_EQ(static_cast<int>(sw * t->left), x);
                        EXPECT_EQ(static_cast<int>(sh * t->top), 0);
                        EXPECT_EQ(static_cast<int>((t->right - t->left) * sw), t->frameWidth);
                        EXPECT_EQ(static_cast<int>((t->bottom - t->top) * sh), t->frameHeight);
                        if (Magic_GetTextureCount() == 1) {
                            EXPECT_EQ(t->sheetWidth, t->frameWidth);
                            EXPECT_EQ(t->sheetHeight, t->frameHeight);
                        }
                        x += t->frameWidth;
                        ++checked;
                    }
                    Magic_UnlockParticlesType();
                }
            }
        }
    }
    EXPECT_GE(checked, 15);
}

TEST_F(SampleContent, EveryLibraryEffectStaysFarUnderTheLibraryLimits)
{
    // The limits are for hostile files: the real effects must never meet them, so they play
    // exactly as they would without them.
    const int64_t clampsBefore = MagicClampedUpdateCount();
    int emitters = 0;
    for (const EmitterFile* file : GetEmitterFiles()) {
        std::map<int32_t, size_t> frames; // identity -> pixel bytes
        for (const EmitterGroup* group : file->mGroups) {
            for (HM_EMITTER e : group->mEmitters) {
                ++emitters;
                for (int type = 0; type < Magic_GetParticlesTypeCount(e); ++type) {
                    Magic_LockParticlesType(e, type);
                    for (int i = 0; i < Magic_GetTextureCount(); ++i) {
                        const MAGIC_TEXTURE* t = Magic_GetTexture(i);
                        frames[t->identity] = static_cast<size_t>(t->frameWidth) * t->frameHeight * 4;
                    }
                    Magic_UnlockParticlesType();
                }
                // Shown as if it had looped for a minute, the heaviest call a caller makes.
                HM_EMITTER copy = 0;
                ASSERT_EQ(Magic_DuplicateEmitter(e, &copy), MAGIC_SUCCESS);
                Magic_SetLoopMode(copy, MAGIC_LOOP);
                Magic_SetPosition(copy, 0);
                const int64_t work = MagicParticleStepTotal();
                Magic_Update(copy, 60000.0);
                EXPECT_LT(MagicParticleStepTotal() - work, Pavo::Magic::kMaxParticleStepsPerUpdate / 20);
                Magic_UnloadEmitter(copy);
            }
        }
        size_t bytes = 0;
        for (const auto& [identity, size] : frames)
            bytes += size;
        EXPECT_LT(bytes, Pavo::Magic::kMaxTextureBytesPerFile / 20);
    }
    EXPECT_GE(emitters, 10);
    EXPECT_EQ(MagicClampedUpdateCount(), clampsBefore);
}

TEST(SampleContentWriter, FailsWhereItCannotWrite)
{
    ParticleScratch scratch;
    scratch.Write("blocked", "a file where the folder should be");
    EXPECT_EQ(RunWriter(scratch.Root() + "/blocked"), 1);
}
