// Drawing a library effect: per type, its textures' atlas and one transformed draw per particle.
#include "framework/particles/Particles2.h"

#include "framework/graphics/DrawTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/DDImage.h"
#include "framework/particles/EmitterFile.h"
#include "framework/particles/Particles2_TextureManager.h"

#include <algorithm>

namespace Pavo {

namespace {

// Used to turn the library's particle angle from degrees into the radians that Rotate takes.
constexpr float kPi = 3.1415927f;

// Multiplies a particle channel by the tint channel scaled to 0..255, e.g. tint 128 and channel
// 200 give 128 * 200 / 255 = 100; a tint of 255 keeps the channel.
int32_t TintChannel(int32_t tint, uint32_t channel)
{
    return std::clamp(tint * static_cast<int32_t>(channel) / 255, 0, 255);
}

} // namespace

void Particles2::Draw(Graphics* g)
{
    Particles2_TextureManager* manager = GetParticleTextureManager();
    // Without a texture manager no atlas can be found or built, so nothing is drawn.
    if (!mStarted || mFinished || !manager)
        return;
    // Colorize flag, colour, clip and draw mode are all changed below; the state saved here is
    // restored at the end.
    g->SaveState();
    const int types = Magic_GetParticlesTypeCount(mEmitter);
    float ex = 0, ey = 0;
    Magic_GetEmitterPosition(mEmitter, &ex, &ey);
    // Read before colorizing is forced on: the caller's colour when it was tinting, else white,
    // which leaves particle colours unchanged.
    const Color tint = g->mColorizeImages ? g->mColor : Color::White;
    g->mColorizeImages = true;
    const float originX = mPosition.mX + ex;
    const float originY = mPosition.mY + ey;
    ParticleTexture* table = GetParticleTextureTable();
    // Types are drawn from last to first, so type 0 ends up on top.
    for (int i = types - 1; i >= 0; --i) {
        Magic_LockParticlesType(mEmitter, i);
        // The shared table holds kParticleTextureTableSize records; textures beyond that are not
        // copied.
        const int count = std::min(Magic_GetTextureCount(), kParticleTextureTableSize);
        for (int j = 0; j < count; ++j) {
            const MAGIC_TEXTURE* t = Magic_GetTexture(j);
            // A missing texture leaves a default-constructed record in its slot.
            table[j] = t ? *t : ParticleTexture();
        }
        int32_t id = Magic_GetTextureID();
        // ID 0 means the type has no atlas yet: reuse one with the same identities or build one,
        // then store its number in the library so later draws skip the search.
        if (id == 0) {
            id = manager->FindAtlas(count);
            if (id == 0)
                id = manager->BuildAtlas(count);
            Magic_SetTextureID(id);
        }
        const TextureAtlas* atlas = manager->GetAtlas(id);
        // A type without textures, or whose only frame has no pixels, has nothing to draw with.
        if (!atlas || !atlas->mImage) {
            Magic_UnlockParticlesType();
            continue;
        }
        // Particles are not limited to the caller's clip.
        g->mClipRect = Rect(0, 0, g->mDestImage->mWidth, g->mDestImage->mHeight);
        // Intensive types blend additively.
        g->mDrawMode = Magic_IsIntensive() ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL;
        while (const MAGIC_PARTICLE* p = Magic_GetNextParticle()) {
            // Particles whose texture index falls outside the copied records are skipped.
            if (p->texture < 0 || p->texture >= count)
                continue;
            const ParticleTexture& tex = table[p->texture];
            // The particle colour is packed with alpha in the top byte, then red, green and blue.
            g->mColor = Color(TintChannel(tint.mRed, (p->color >> 16) & 0xFF),
                              TintChannel(tint.mGreen, (p->color >> 8) & 0xFF), TintChannel(tint.mBlue, p->color & 0xFF),
                              TintChannel(tint.mAlpha, p->color >> 24));
            DrawTransform transform;
            // Order matters: anchor to the origin, scale so the frame width matches the particle
            // size, rotate, then move to the particle's place plus the emitter and adapter
            // positions. Example: size 32 on a 64-wide frame scales by 0.5.
            transform.Translate(-tex.anchorX, -tex.anchorY);
            const float s = p->size / static_cast<float>(tex.frameWidth);
            transform.Scale(s, s);
            transform.Rotate(p->angle * kPi / 180.0f);
            transform.Translate(p->x + originX, p->y + originY);
            const float sw = static_cast<float>(tex.sheetWidth);
            const float sh = static_cast<float>(tex.sheetHeight);
            // The source rectangle is the texture's normalised coordinates times the sheet size,
            // e.g. left 0.25 on a 256-wide sheet starts at x 64.
            const Rect source(static_cast<int32_t>(sw * tex.left), static_cast<int32_t>(sh * tex.top),
                              static_cast<int32_t>((tex.right - tex.left) * sw),
                              static_cast<int32_t>((tex.bottom - tex.top) * sh));
            g->DrawImagePartTransformed(atlas->mImage, transform, source, 0, 0, true);
        }
        Magic_UnlockParticlesType();
    }
    g->RestoreState();
}

} // namespace Pavo
