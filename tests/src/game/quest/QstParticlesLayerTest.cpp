// The particles layer over the particle library: the effect starts at the layer's position, runs
// forward by the start time, follows the layer when it moves and draws in the layer's colour;
// a clone runs an effect of its own.
#include "QuestTestSupport.h"

#include "src/game/quest/Layer/QstParticlesLayer.h"
#include "src/game/quest/Layer/QstParticlesLayerData.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/cGlobalParticles.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

class ParticlesLayerTest : public QuestFixture
{
protected:
    void SetUp() override
    {
        QuestFixture::SetUp();
        // The library's files are this test's own: what an earlier test left open goes first.
        ShutdownGlobalParticles();
        std::filesystem::create_directories("res");
        std::ofstream("res/quest_test.ptc", std::ios::binary) << "PTC1\n"
                                                                 "emitter quest_glow\n"
                                                                 "  length 0.5\n"
                                                                 "  type g\n"
                                                                 "    rate 200\n"
                                                                 "    life 0.3 0.3\n"
                                                                 "    texture disc 8 FFFFFF\n"
                                                                 "  end\n"
                                                                 "end\n";
        OpenParticleFiles();
    }
    void TearDown() override
    {
        ShutdownGlobalParticles();
        std::filesystem::remove("res/quest_test.ptc");
        QuestFixture::TearDown();
    }
    static std::vector<uint32_t> Drawn(QstLayer& layer)
    {
        MemoryImage target;
        Fill(target, 64, 48, 0xFF000000u);
        Graphics g(&target);
        g.mColor = Color::White;
        layer.Draw(&g, DrawTransform(), nullptr);
        return Pixels(target);
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 64 + x]; }
};

} // namespace

TEST_F(ParticlesLayerTest, EffectFollowsTheLayerInItsColour)
{
    auto* data = new QstParticlesLayerData(0);
    data->mEffectName = "quest_glow";
    data->mStartTime = 0.1f;
    data->mColor = Color(0, 255, 0, 255);
    QstParticlesLayer layer(data);
    EXPECT_EQ(layer.mEffect, nullptr);
    EXPECT_EQ(Drawn(layer), std::vector<uint32_t>(64 * 48, 0xFF000000u)) << "no effect before Restart";
    layer.mX = 20;
    layer.mY = 20;
    layer.Restart();
    ASSERT_NE(layer.mEffect, nullptr);

    // Run forward by the start time: particles are there before any update.
    std::vector<uint32_t> pixels = Drawn(layer);
    EXPECT_GT((At(pixels, 20, 20) >> 8) & 0xFF, 100u);
    EXPECT_EQ(At(pixels, 20, 20) & 0xFF00FF, 0u) << "green only";
    EXPECT_EQ(At(pixels, 50, 40), 0xFF000000u);

    // Moved: live particles go along, the old place goes dark.
    layer.mX = 45;
    layer.mY = 35;
    layer.Update(0.02f);
    pixels = Drawn(layer);
    EXPECT_GT((At(pixels, 45, 35) >> 8) & 0xFF, 100u);
    EXPECT_EQ(At(pixels, 20, 20), 0xFF000000u);
    EXPECT_EQ(layer.mAlpha, 1.0f);

    // Long past the effect's length it loops on.
    for (int i = 0; i < 200; ++i)
        layer.Update(0.01f);
    EXPECT_FALSE(layer.mEffect->IsFinished());
    EXPECT_GT((At(Drawn(layer), 45, 35) >> 8) & 0xFF, 100u);

    std::unique_ptr<QstLayer> copy(layer.Clone());
    auto* clone = dynamic_cast<QstParticlesLayer*>(copy.get());
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->mEffect, nullptr);
    EXPECT_NE(clone->mEffect, layer.mEffect);
    EXPECT_EQ(clone->mData, layer.mData);
    // A new clone stands at 0, 0 and starts its effect there.
    EXPECT_GT((At(Drawn(*clone), 1, 1) >> 8) & 0xFF, 50u);
}
