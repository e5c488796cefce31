// The handle of an effect on the global layer. It empties when its slot goes; a handle the layer
// does not own is freed by its holder with Delete.
#pragma once

#include "framework/graphics/Vector2F.h"

namespace Pavo {

class ParticlesCommon;

class GlobalParticlesHandle
{
public:
    GlobalParticlesHandle(ParticlesCommon* effect, bool listOwned) : mEffect(effect), mListOwned(listOwned) {}
    GlobalParticlesHandle(const GlobalParticlesHandle&) = delete;
    GlobalParticlesHandle& operator=(const GlobalParticlesHandle&) = delete;

    // These do nothing once the slot is gone.
    void StartAt(const Vector2F& point);
    // The emitter goes to the point; live particles stay where they are.
    void MoveTo(const Vector2F& point);
    void SetLooping();
    void StopEmitting();

    // The holder advances and draws the effect itself: the layer leaves the slot alone until the
    // handle is deleted (then the slot is the layer's again and runs out there).
    void SetDrawnByHolder() { mDrawnByHolder = true; }

    // Detaches the handle from its slot (the effect runs on until finished) and frees it.
    static void Delete(GlobalParticlesHandle* handle);

    ParticlesCommon* mEffect;
    bool mListOwned;
    bool mDrawnByHolder = false;
};

struct EffectSlot
{
    GlobalParticlesHandle* mHandle = nullptr;
    ParticlesCommon* mEffect = nullptr; // owned
};

} // namespace Pavo
