// The global effect layer: one widget over the whole application, above the boards, that owns the
// effects game code starts by name and steps them by 0.01 s per update.
#pragma once

#include "framework/particles/GlobalParticlesHandle.h"
#include "framework/widgets/Widget.h"

#include <map>
#include <string>
#include <vector>

namespace Pavo {

class cGlobalParticles : public Widget
{
public:
    cGlobalParticles();
    ~cGlobalParticles() override;

    // The handle of a new, unstarted effect; null when no template can be made for the name.
    GlobalParticlesHandle* AddEffect(const std::string& name, bool listOwned);
    void DestroySlot(EffectSlot& slot);
    void RemoveAllEffects();
    // Destroys every cached template (shutdown, after RemoveAllEffects).
    void DestroyTemplates();

    void Update() override;
    void Draw(Graphics& g) override;

    std::vector<EffectSlot> mSlots;
    std::map<std::string, ParticlesCommon*> mTemplates;
};

// The one layer, made on first use (after the particle pool, so the pool outlives it).
cGlobalParticles* GetGlobalParticles();
// The instance while it exists, else null.
extern cGlobalParticles* gGlobalParticles;

// Start-up: bounds of the application, added to its widget manager, particle files opened.
void InitGlobalParticles();
// Shutdown: off the widget manager, every effect and template destroyed, particle files closed.
void ShutdownGlobalParticles();

} // namespace Pavo
