// Both engines drawn frame by frame onto surface images of a 32-bit and a 16-bit display: the
// pictures repeat exactly on a second run from the same seed, and they show the effects.
#include "GlobalLayerFixture.h"

#include "framework/particles/ParticlesCommon.h"
#include "tests/framework/images/DDImageTestUtil.h"

#include <memory>
#include <vector>

using namespace Pavo;

namespace {

std::vector<uint64_t> RunOnSurface(DDTest::TestDisplay& display)
{
    srand(21);
    auto target = display.Image(std::vector<uint32_t>(128 * 96, 0xFF101820u), 128, 96);
    EXPECT_TRUE(target->CreateSurfaceFromPixels());
    std::vector<std::unique_ptr<ParticlesCommon>> effects;
    const char* names[] = {"spark", "puff", "glow", "ticker"};
    for (int i = 0; i < 4; ++i) {
        effects.emplace_back(CreateParticleEffect(names[i]));
        effects.back()->StartAt(Vector2F(20.0f + 28.0f * static_cast<float>(i), 48));
    }
    std::vector<uint64_t> hashes;
    for (int frame = 0; frame < 40; ++frame) {
        Graphics g(target.get());
        for (auto& e : effects) {
            e->Update(0.01f);
            e->Draw(&g);
        }
        const auto px = DDTest::SurfacePixels(target->mSurface);
        uint64_t h = 1469598103934665603ull;
        for (uint32_t v : px)
            h = (h ^ v) * 1099511628211ull;
        hashes.push_back(h);
    }
    return hashes;
}

} // namespace

TEST(SurfaceFrames, BothEnginesRepeatOnThirtyTwoAndSixteenBitSurfaces)
{
    ParticleScratch scratch;
    WriteLibraryFiles(scratch);
    scratch.WriteParams("spark", BuiltInParams(1, -1));
    scratch.WriteParams("puff", BuiltInParams(6, 0.2f));
    for (const char* layout : {"32", "565"}) {
        DDTest::TestDisplay display(layout);
        // The strip and the atlases belong to this display: made and freed while it lives.
        PartsImage parts(4, 1, 8);
        OpenParticleFiles();
        const auto first = RunOnSurface(display);
        const auto second = RunOnSurface(display);
        ShutdownParticleFiles();
        EXPECT_EQ(first, second) << layout;
        EXPECT_NE(first[5], first[30]) << layout;
    }
}
