// The interface of every particle effect, whichever engine computes it, and the factory that
// picks the engine by name: the built-in engine when "data\particles\<name>" exists, else the
// particle library.
#pragma once

#include "framework/graphics/Vector2F.h"

#include <string>

namespace Pavo {

class Graphics;

class ParticlesCommon
{
public:
    virtual ~ParticlesCommon() = default;

    // Places the emitter without moving live particles, then starts.
    virtual void StartAt(const Vector2F& point) = 0;
    virtual void Start() = 0;
    // No new particles; the live ones run out.
    virtual void StopEmitting() = 0;
    virtual void MoveTo(const Vector2F& point, bool moveLiveParticles) = 0;
    // Restarts the animation and advances it by seconds at once.
    virtual void Rewind(float seconds) = 0;
    virtual void SetLooping(bool on) = 0;
    virtual void Draw(Graphics* g) = 0;
    virtual void Update(float seconds) = 0;
    // Nothing more to show. An effect never started is never finished.
    virtual bool IsFinished() = 0;
    virtual bool IsBuiltInEngine() = 0;
};

// A new, unstarted effect; the caller owns it. Never null.
ParticlesCommon* CreateParticleEffect(const std::string& name);
// A new, unstarted copy of a template, by the template's engine.
ParticlesCommon* CloneParticleEffect(ParticlesCommon* templ);

} // namespace Pavo
