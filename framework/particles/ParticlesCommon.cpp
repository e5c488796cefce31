/*
 * Picks the engine per effect name and copies templates with the engine that made them.
 */
#include "framework/particles/ParticlesCommon.h"

#include "framework/particles/Particles.h"
#include "framework/particles/Particles2.h"

namespace Pavo {

ParticlesCommon* CreateParticleEffect(const std::string& name)
{
    // The built-in engine is tried first; when it did not load a parameter file it is discarded
    // and the library engine is used instead.
    auto* builtIn = new Particles(name);
    if (builtIn->IsLoaded())
        return builtIn;
    delete builtIn;
    return new Particles2(name, 0);
}

ParticlesCommon* CloneParticleEffect(ParticlesCommon* templ)
{
    // The cast relies on IsBuiltInEngine being true only for Particles.
    if (templ->IsBuiltInEngine())
        return new Particles(*static_cast<Particles*>(templ));
    return new Particles2(*static_cast<Particles2*>(templ));
}

} // namespace Pavo
