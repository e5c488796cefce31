// Drawing library effects: atlases shared by texture sets, one-frame atlases, types without
// textures, the tint, additive types, and the caller's drawing state left as it was.
#include "LibraryEffectsFixture.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/particles/Particles2.h"
#include "framework/particles/Particles2_TextureManager.h"

#include <memory>

using namespace Pavo;

namespace {

// Started, updated a few steps and drawn once into a scratch image.
void DrawOnce(Particles2& e, MemoryImage& dest, int updates = 5)
{
    e.StartAt(Vector2F(32, 32));
    for (int i = 0; i < updates; ++i)
        e.Update(0.01f);
    Graphics g(&dest);
    e.Draw(&g);
}

int TypeTextureId(HM_EMITTER e, int type)
{
    Magic_LockParticlesType(e, type);
    const int id = Magic_GetTextureID();
    Magic_UnlockParticlesType();
    return id;
}

} // namespace

TEST_F(LibraryEffects, AtlasesAreSharedBySameTexturesInTheSameOrder)
{
    MemoryImage dest;
    dest.CreateBlank(64, 64);
    Particles2 a("shared_a", 0), b("shared_b", 0), s("swapped", 0);
    Particles2_TextureManager* manager = GetParticleTextureManager();
    ASSERT_NE(manager, nullptr);
    DrawOnce(a, dest, 0);
    EXPECT_EQ(manager->GetAtlasCount(), 1);
    DrawOnce(b, dest, 0);
    EXPECT_EQ(manager->GetAtlasCount(), 1);
    EXPECT_EQ(TypeTextureId(b.GetEmitter(), 0), 1);
    DrawOnce(s, dest, 0);
    EXPECT_EQ(manager->GetAtlasCount(), 2);
    EXPECT_EQ(TypeTextureId(s.GetEmitter(), 0), 2);
    // Two 8 x 8 frames side by side: the atlas is the union of their places, 16 x 8.
    const TextureAtlas* atlas = manager->GetAtlas(1);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->mTextureCount, 2);
    EXPECT_EQ(atlas->mImage->mWidth, 16);
    EXPECT_EQ(atlas->mImage->mHeight, 8);
    // The red disc's centre at (4, 4) and the green star's at (12, 4) (blending rounds by a step).
    EXPECT_GE(atlas->mImage->GetPixelAt(4, 4) & 0xFFFFFFu, 0xFE0000u);
    EXPECT_EQ(atlas->mImage->GetPixelAt(4, 4) & 0x00FFFFu, 0u);
    EXPECT_GE(atlas->mImage->GetPixelAt(12, 4) & 0x00FFFFu, 0x00FE00u);
    EXPECT_EQ(atlas->mImage->GetPixelAt(12, 4) & 0xFF00FFu, 0u);
}

TEST_F(LibraryEffects, OneFrameIsItsOwnAtlasAndATypeWithoutTexturesIsSkipped)
{
    MemoryImage dest;
    dest.CreateBlank(64, 64);
    Particles2 glow("glow", 0);
    DrawOnce(glow, dest);
    const TextureAtlas* atlas = GetParticleTextureManager()->GetAtlas(TypeTextureId(glow.GetEmitter(), 0));
    ASSERT_NE(atlas, nullptr);
    Magic_LockParticlesType(glow.GetEmitter(), 0);
    const MAGIC_TEXTURE* frame = Magic_GetTexture(0);
    const uint32_t* pixels = reinterpret_cast<const uint32_t*>(frame->data + MAGIC_TEXTURE_HEADER_BYTES);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(atlas->mImage->GetPixelAt(x, y), pixels[y * 8 + x]) << x << "," << y;
    Magic_UnlockParticlesType();

    // "bare": its first type has particles but no textures; the second still draws.
    MemoryImage bareDest;
    bareDest.CreateBlank(64, 64);
    Particles2 bare("bare", 0);
    DrawOnce(bare, bareDest);
    EXPECT_EQ(TypeTextureId(bare.GetEmitter(), 0), 0);
    EXPECT_NE(TypeTextureId(bare.GetEmitter(), 1), 0);
    EXPECT_NE(bareDest.GetPixelAt(32, 32), 0u);
    // Every lock was released: nothing is locked after the draw.
    EXPECT_EQ(Magic_GetNextParticle(), nullptr);
}

TEST_F(LibraryEffects, TintStateAndModeAfterADraw)
{
    Particles2 glow("glow", 0);
    glow.StartAt(Vector2F(20, 20));
    for (int i = 0; i < 5; ++i)
        glow.Update(0.01f);
    struct Case
    {
        const char* name;
        bool colorize;
        Color color;
        int32_t mode;
        uint32_t centre; // the opaque disc's middle, white particles
    };
    const Case cases[] = {
        {"untinted", false, Color(10, 20, 30, 40), DRAWMODE_ADDITIVE, 0xFFFFFFFFu},
        {"tinted", true, Color(255, 0, 128, 255), DRAWMODE_NORMAL, 0xFFFF0080u},
    };
    for (const Case& c : cases) {
        MemoryImage dest;
        dest.CreateBlank(40, 40);
        Graphics g(&dest);
        g.mTransX = 3;
        g.mTransY = 4;
        g.SetClip(0, 0, 5, 5); // particles are not limited to the caller's clip
        g.mColorizeImages = c.colorize;
        g.mColor = c.color;
        g.mDrawMode = c.mode;
        const Rect clip = g.mClipRect;
        glow.Draw(&g);
        EXPECT_EQ(g.mColorizeImages, c.colorize) << c.name;
        EXPECT_EQ(g.mColor, c.color) << c.name;
        EXPECT_EQ(g.mDrawMode, c.mode) << c.name;
        EXPECT_EQ(g.mClipRect, clip) << c.name;
        EXPECT_EQ(g.mTransX, 3.0f);
        EXPECT_EQ(g.mTransY, 4.0f);
        const uint32_t got = dest.GetPixelAt(23, 24);
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.centre >> shift) & 0xFF), 2)
                << c.name << " bits " << shift;
    }
}
